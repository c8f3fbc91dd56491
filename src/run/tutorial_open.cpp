/*
 * Gets a tutorial open and past its password. The name and the open input are shared through
 * editor.tutorial_name and editor.tutorial_in: open_named_tutorial fills both, and the other
 * functions work on the input it leaves. The password is read by read_password_head from wherever
 * the input stands, so the two password checks need an input still at its start. One check asks at
 * the screen, the other compares a password it was given.
 */
#include "run/tutorial_open.h"

#include "pc/dos_file.h"
#include "pc/program_exit.h"
#include "stream/editor_state.h"
#include "screen/console.h"
#include "screen/dialog.h"
#include "screen/error_box.h"
#include "stream/format.h"

namespace vk {

namespace {

using pc::DosFile;

constexpr int name_prompt_size = 76;
constexpr int password_field_size = 60;   // at most 59 characters

// Reads the stored password behind 09 FA, unmasked. False when it is longer than can ever
// be typed.
bool read_stored_password(std::string& password) {
    // The zero that ends the password is stored unmasked, so each byte is tested before the mask
    // is taken off. A negative result from get() ends the loop as well.
    for (int c; (c = editor.tutorial_in->get()) > 0;) {
        // Tested before appending: exactly max_password_length characters pass, and one more byte
        // makes the password too long.
        if (password.size() >= static_cast<std::size_t>(max_password_length)) return false;
        password += static_cast<char>(c ^ password_mask);
    }
    return true;
}

}  // namespace

PasswordHead read_password_head() {
    DosFile& in = *editor.tutorial_in;
    PasswordHead head;
    // Even when there is no record, one or two bytes have been consumed here; pass_password_gate
    // seeks back for that reason.
    if (in.get() != op::command || in.get() != sub::password) return head;
    head.kind = read_stored_password(head.text) ? PasswordHead::Kind::stored : PasswordHead::Kind::too_long;
    return head;
}

bool too_large_to_play() { return editor.tutorial_in->size() > DosFile::largest_position; }

bool opens_with_password(const std::optional<std::string>& password, const std::string& name,
                         std::string& error) {
    const PasswordHead head = read_password_head();
    if (head.kind == PasswordHead::Kind::too_long) {
        error = "the password of " + name + " is too long to be typed";
        return false;
    }
    // The text is empty both without a record and with an empty password, so one test covers the
    // two.
    if (head.text.empty()) return true;
    if (!password) {
        error = name + " is locked by a password: give it with --password-file FILE or --password - (standard input)";
        return false;
    }
    if (*password != head.text) {
        error = "wrong password for " + name;
        return false;
    }
    return true;
}

// "C:LESSON" gives 2; a name without any separator gives 0.
std::size_t file_name_start(const std::string& name) {
    std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? 0 : cut + 1;
}

std::size_t complete_tutorial_extension() {
    std::string& name = editor.tutorial_name;
    // The search starts at the file-name part, so the full stop in "DIR.X\LESSON" does not count
    // and ".tut" is still added. "lesson" becomes "lesson.tut" and the result is 6.
    std::size_t dot = name.find('.', file_name_start(name));
    if (dot != std::string::npos) return dot;
    name += ".tut";
    return name.size() - 4;
}

void open_named_tutorial(const TutorialOpening& opening) {
    for (;;) {
        if (editor.tutorial_name.empty()) {
            char typed[name_prompt_size] = "";
            if (ask_text(opening.prompt, typed, name_prompt_size) != 0) throw pc::ProgramExit{1};
            // An empty answer is the name ".tut", reported like any name not found.
            editor.tutorial_name = typed;
        }
        complete_tutorial_extension();
        if (opening.may_open && !opening.may_open()) {
            // An empty name is what makes the next pass ask.
            editor.tutorial_name.clear();
            continue;
        }
        editor.tutorial_in = DosFile::open(editor.tutorial_name, DosFile::Access::read, DosFile::Kind::binary);
        if (editor.tutorial_in) {
            if (opening.opened) opening.opened();
            // DOS finds a file whatever the case of its name; spelled as it stands on disk,
            // the files named after it keep the tutorial's case.
            editor.tutorial_name = pc::host_path(editor.tutorial_name);
            return;
        }
        show_name_error_box("Could not find tutorial file '%s'", editor.tutorial_name);
        editor.tutorial_name.clear();
    }
}

void refuse_too_large_tutorial(const char* what) {
    if (!too_large_to_play()) return;
    // With the name cut to 50 characters this line takes at most 79 columns.
    console_printf("Tutorial file '%.50s' is too large\r\n", editor.tutorial_name.c_str());
    console_printf("(2 GiB or more); it cannot be %s\r\n", what);
    editor.tutorial_in.reset();
    throw pc::ProgramExit{1};
}

PasswordGate pass_password_gate(bool ask_empty) {
    PasswordHead head = read_password_head();
    if (head.kind == PasswordHead::Kind::none) {
        editor.tutorial_in->seek(0);
        return PasswordGate::open;
    }
    if (head.kind == PasswordHead::Kind::too_long) return PasswordGate::too_long;
    const std::string& stored = head.text;
    // A read error cut the password short: nothing is asked, the caller reports it.
    if (editor.tutorial_in->failed() || (stored.empty() && !ask_empty)) return PasswordGate::open;
    // A wrong answer brings the box up again with a fresh buffer; only the exact text or Esc
    // leaves the loop.
    for (;;) {
        char typed[password_field_size] = "";
        if (ask_password("Enter password: ", typed, password_field_size) != 0) return PasswordGate::refused;
        if (stored == typed) return PasswordGate::open;
    }
}

}  // namespace vk
