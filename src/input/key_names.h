// Names of keys as the status line shows them: "<a>", "<F1>", "<Ctrl-Left>".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vk {

// Indexed by character code; every entry holds a name.
extern const std::array<const char*, 256> ascii_key_names;

// Indexed by scan code, for keys whose character byte is 0; 97 entries hold a name, the
// rest are nullptr.
extern const std::array<const char*, 256> scan_key_names;

// The name of a key word (scan << 8 | character): a key with a character is named by its
// character alone, whatever its scan code; a key without one by its scan code. nullptr
// when the scan table has no name for it.
const char* key_name(std::uint16_t key);

// The name of a key word without a character that the table above leaves unnamed, by the
// key that gives it ("<Shift-Tab>" for 0F00, "<F11>" for 8500); nullptr for any other
// word. The editor asks for these as Space; the learner is shown these names.
const char* key_own_name(std::uint16_t key);

// The ASCII character (01h-7Eh) that a name of ascii_key_names stands for: "<g>" 'g',
// "<Enter>" 0Dh; 0 for any other name. A stop named so needs no other word of its text.
char character_named(std::string_view name);

}  // namespace vk
