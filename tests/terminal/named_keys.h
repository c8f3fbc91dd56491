// Every key the status line can name, with the keys that press it in a real terminal
// (xdotool's key names for X terminals, tmux's for tmux), and a tutorial of one key record
// per named key with a marker before each, to see each key pass.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace vk::test {

struct NamedKey {
    std::string name;               // as the status line shows it, without < >
    std::string xdotool;            // the key sequence that presses it; empty: none can
    std::vector<std::string> tmux;  // send-keys arguments; empty: none
};

// The character table's names (each entry), then the keys named by scan code.
std::vector<NamedKey> named_keys();

// The text form of the tutorial: before key i the marker "=K<i>=" (three digits).
std::string key_tutorial(const std::vector<NamedKey>& keys);
std::string marker(std::size_t i);

// Keys that no terminal brings to the editor, and why: Ctrl-Break sends no byte in any
// terminal; Ctrl-Up and Ctrl-Down give words that the BIOS keyboard service drops (the
// editor reads keys through it); Ctrl-@ (0300) has no character, and the editor names such
// a key by its scan code, which has no name: it waits for Space there.
extern const std::set<std::string> unreachable_everywhere;

}  // namespace vk::test
