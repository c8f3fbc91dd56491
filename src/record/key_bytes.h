// A recorded key typed into a program again: the bytes an xterm-like terminal sends for a
// PC key word, in the cursor-key mode the program asked for. They are checked against the
// terminal host's key decoder, so that vkrec would record the same word for them.
#pragma once

#include <cstdint>
#include <string>

namespace vk::record {

// Empty when no terminal sends such a key (Ctrl-Break, F11 and F12 words, Alt with a
// keypad number, ...).
std::string key_bytes(std::uint16_t word, bool cursor_keys_application = false);

}  // namespace vk::record
