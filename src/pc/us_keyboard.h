// The US 101-key keyboard as a PC BIOS stores it: which key word (scan code in the high
// byte, character in the low byte) INT 9 puts into the keyboard buffer for a key and its
// modifiers, and which key a key name stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vk::pc {

// clang-format off
enum class UsKey : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    D0, D1, D2, D3, D4, D5, D6, D7, D8, D9,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Backquote,
    Comma, Period, Slash,
    Esc, BackSpace, Tab, Enter, Space,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del,  // grey cluster
    PadHome, PadUp, PadPgUp, PadLeft, Pad5, PadRight, PadEnd, PadDown, PadPgDn, PadIns, PadDel,
    PadPlus, PadMinus, PadStar, PadSlash, PadEnter,
};
// clang-format on

inline constexpr int us_key_count = static_cast<int>(UsKey::PadEnter) + 1;

struct KeyMods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The key word that INT 9 stores for this key with these modifiers, or std::nullopt when
// a PC stores nothing (Ctrl-3, Alt with a keypad digit). Alt wins over Ctrl, Ctrl over
// Shift. Grey cluster keys store character E0h (48E0 grey Up, 73E0 Ctrl-grey-Left); the
// keypad keys store 00 (4800), as Num Lock off; grey Enter is E00D, grey / E02F. F11 and
// F12 give words 85xx to 8Cxx, which only the extended keyboard service returns.
std::optional<std::uint16_t> us_key_word(UsKey key, KeyMods mods);

// The word a US keyboard gives for a key name as the key-name tables write it, without
// the angle brackets ("a" 1E61, "A" 1E41, "Space" 3920, "Enter" 1C0D, "F1" 3B00, "Up"
// 4800, "Ctrl-A" 1E01, "Ctrl-J" 1C0A, "Alt-X" 2D00, "Alt -" 8200, "Ctrl-Break" 0000,
// "Alt-200" 00C8, "Alt-127" 0E7F), or the word itself as exactly four hex digits ("48E0").
// Cursor keys are named in the form the BIOS hands them out, without E0h. Beyond the
// table names, Shift-, Ctrl- and Alt- combine with any key ("Shift-Tab", "Ctrl-Enter",
// "Alt-F11"). std::nullopt for a name that is none of these.
std::optional<std::uint16_t> key_word_for_name(std::string_view name);

}  // namespace vk::pc
