// Keys that a terminal keeps for itself (a menu, zoom) and never sends to the program: a
// stop on one of them can only be passed with Space there.
#pragma once

#include <cstdint>

namespace vk::host {

enum class TerminalFamily : std::uint8_t { other, vte, konsole, urxvt, alacritty, foot };

// Which terminal the program runs in, as far as its environment tells (VTE_VERSION,
// KONSOLE_VERSION, TERM, ...); tmux and screen pass these on from the terminal around them.
TerminalFamily terminal_family_from_environment();

// Whether that terminal keeps the key with this PC word.
bool terminal_keeps_key(TerminalFamily family, std::uint16_t word);

}  // namespace vk::host
