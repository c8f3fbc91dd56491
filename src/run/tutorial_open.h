// Opening a tutorial and its password gate, as every program that plays one does them.
#pragma once

#include <cstddef>
#include <optional>
#include <cstdint>
#include <string>

namespace vk {

// The file-name part of a name: what follows the last backslash, slash or drive colon.
std::size_t file_name_start(const std::string& name);

// Where the extension of editor.tutorial_name begins; ".tut" is added first when its
// file-name part has no full stop.
std::size_t complete_tutorial_extension();

struct TutorialOpening {
    const char* prompt;
    // Before the file is opened, the name completed: false asks for another name (the
    // check has said why). Null: every name may be opened.
    bool (*may_open)() = nullptr;
    // Once it is open, before its name is spelled as on disk.
    void (*opened)() = nullptr;
};

// Opens editor.tutorial_name (completed as above) for reading into editor.tutorial_in,
// asking for a name with the prompt while there is none or it does not open; the name is
// then spelled as it stands on disk. Esc at the prompt ends the program with exit code 1.
void open_named_tutorial(const TutorialOpening& opening);

// Positions in a tutorial are signed 32 bits: one of 2 GiB or more ends the program with
// exit code 1, saying it "cannot be <what>".
void refuse_too_large_tutorial(const char* what);

// What the head of editor.tutorial_in (read from its start) says of a password: none (no
// password record), the stored one unmasked (`text`, empty for an empty password), or one
// longer than can ever be typed. The input stands behind what was read.
struct PasswordHead {
    enum class Kind : std::uint8_t { none, stored, too_long } kind = Kind::none;
    std::string text;
};
PasswordHead read_password_head();

// Positions in a tutorial are signed 32 bits: editor.tutorial_in is too large to play when
// it holds 2 GiB or more.
bool too_large_to_play();

// For a program that is given the password rather than asking for it (vktut export, vkrec
// --check): whether editor.tutorial_in, read from its start, opens with `password`. It opens
// without one when it has no password record at its head or an empty password. False with
// a message naming `name` in `error`. The input's read position is left anywhere.
bool opens_with_password(const std::optional<std::string>& password, const std::string& name,
                         std::string& error);

enum class PasswordGate { open, too_long, refused };

// A password record at the head of editor.tutorial_in is asked for with the masked field
// until it is typed exactly; the input then stands behind it. Without one the input goes
// back to its start. An empty password is asked for only when `ask_empty` is set.
// refused: Esc was pressed; too_long: it can never be typed into the field. After a read
// error the gate opens without asking: the input's failed() is for the caller to report.
PasswordGate pass_password_gate(bool ask_empty);

}  // namespace vk
