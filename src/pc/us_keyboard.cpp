/*
 * Answers two questions from one constant table: which word a key stores with its modifiers, and
 * which word a key name means. us_key_word indexes the table by the enum value, so the rows must
 * stand in enum order, which is checked at compile time. key_word_for_name tries the fixed forms
 * first (hex word, Ctrl-Break, Alt code, single character, Ctrl-J), then strips modifier prefixes,
 * finds the row for what is left and hands key and modifiers to us_key_word. The order of these
 * attempts matters, as a later one would read some names differently or not at all.
 */
#include "pc/us_keyboard.h"

#include <charconv>
#include <iterator>

namespace vk::pc {

namespace {

// Kept apart from 0 because 0000 is a word in its own right, the one for Ctrl-Break. No key in the
// table stores FFFF, so the marker cannot hide a real word.
constexpr std::uint16_t none = 0xFFFF;  // the PC stores nothing for this combination

// One key with its four words. Combined modifiers have no column: us_key_word picks one of the
// four by priority, so Ctrl-Shift-F1 reads the ctrl column and gives 5E00.
struct KeyRow {
    UsKey key;
    // Rows without a name can be reached through UsKey, but not through find_base. That is how
    // "Home" comes to mean keypad Home with 4700; if the grey key had the same name, its row would
    // be found first and give 47E0.
    const char* name;  // the base name that key names are built from; nullptr: none
    std::uint16_t normal;
    std::uint16_t shift;
    std::uint16_t ctrl;
    std::uint16_t alt;
};

// What INT 9 of an AT BIOS stores for each key of a US 101-key keyboard, Num Lock off.
// The cursor names belong to the keypad keys, whose words the grey keys also turn into
// once the BIOS keyboard service has taken their E0h off. Alt with a keypad digit key
// starts an Alt+keypad code and stores nothing until Alt is released.
// clang-format off
constexpr KeyRow key_rows[] = {
//   key                     name         normal  shift   ctrl    alt
    {UsKey::A,              "A",         0x1E61, 0x1E41, 0x1E01, 0x1E00},
    {UsKey::B,              "B",         0x3062, 0x3042, 0x3002, 0x3000},
    {UsKey::C,              "C",         0x2E63, 0x2E43, 0x2E03, 0x2E00},
    {UsKey::D,              "D",         0x2064, 0x2044, 0x2004, 0x2000},
    {UsKey::E,              "E",         0x1265, 0x1245, 0x1205, 0x1200},
    {UsKey::F,              "F",         0x2166, 0x2146, 0x2106, 0x2100},
    {UsKey::G,              "G",         0x2267, 0x2247, 0x2207, 0x2200},
    {UsKey::H,              "H",         0x2368, 0x2348, 0x2308, 0x2300},
    {UsKey::I,              "I",         0x1769, 0x1749, 0x1709, 0x1700},
    {UsKey::J,              "J",         0x246A, 0x244A, 0x240A, 0x2400},
    {UsKey::K,              "K",         0x256B, 0x254B, 0x250B, 0x2500},
    {UsKey::L,              "L",         0x266C, 0x264C, 0x260C, 0x2600},
    {UsKey::M,              "M",         0x326D, 0x324D, 0x320D, 0x3200},
    {UsKey::N,              "N",         0x316E, 0x314E, 0x310E, 0x3100},
    {UsKey::O,              "O",         0x186F, 0x184F, 0x180F, 0x1800},
    {UsKey::P,              "P",         0x1970, 0x1950, 0x1910, 0x1900},
    {UsKey::Q,              "Q",         0x1071, 0x1051, 0x1011, 0x1000},
    {UsKey::R,              "R",         0x1372, 0x1352, 0x1312, 0x1300},
    {UsKey::S,              "S",         0x1F73, 0x1F53, 0x1F13, 0x1F00},
    {UsKey::T,              "T",         0x1474, 0x1454, 0x1414, 0x1400},
    {UsKey::U,              "U",         0x1675, 0x1655, 0x1615, 0x1600},
    {UsKey::V,              "V",         0x2F76, 0x2F56, 0x2F16, 0x2F00},
    {UsKey::W,              "W",         0x1177, 0x1157, 0x1117, 0x1100},
    {UsKey::X,              "X",         0x2D78, 0x2D58, 0x2D18, 0x2D00},
    {UsKey::Y,              "Y",         0x1579, 0x1559, 0x1519, 0x1500},
    {UsKey::Z,              "Z",         0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    {UsKey::D0,             "0",         0x0B30, 0x0B29, none  , 0x8100},
    {UsKey::D1,             "1",         0x0231, 0x0221, none  , 0x7800},
    {UsKey::D2,             "2",         0x0332, 0x0340, 0x0300, 0x7900},
    {UsKey::D3,             "3",         0x0433, 0x0423, none  , 0x7A00},
    {UsKey::D4,             "4",         0x0534, 0x0524, none  , 0x7B00},
    {UsKey::D5,             "5",         0x0635, 0x0625, none  , 0x7C00},
    {UsKey::D6,             "6",         0x0736, 0x075E, 0x071E, 0x7D00},
    {UsKey::D7,             "7",         0x0837, 0x0826, none  , 0x7E00},
    {UsKey::D8,             "8",         0x0938, 0x092A, none  , 0x7F00},
    {UsKey::D9,             "9",         0x0A39, 0x0A28, none  , 0x8000},
    {UsKey::Minus,          "-",         0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {UsKey::Equals,         "=",         0x0D3D, 0x0D2B, none  , 0x8300},
    {UsKey::LeftBracket,    "[",         0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {UsKey::RightBracket,   "]",         0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {UsKey::Backslash,      "\\",        0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {UsKey::Semicolon,      ";",         0x273B, 0x273A, none  , 0x2700},
    {UsKey::Quote,          "'",         0x2827, 0x2822, none  , 0x2800},
    {UsKey::Backquote,      "`",         0x2960, 0x297E, none  , 0x2900},
    {UsKey::Comma,          ",",         0x332C, 0x333C, none  , 0x3300},
    {UsKey::Period,         ".",         0x342E, 0x343E, none  , 0x3400},
    {UsKey::Slash,          "/",         0x352F, 0x353F, none  , 0x3500},
    {UsKey::Esc,            "Esc",       0x011B, 0x011B, 0x011B, 0x0100},
    {UsKey::BackSpace,      "BackSpace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {UsKey::Tab,            "Tab",       0x0F09, 0x0F00, 0x9400, 0xA500},
    {UsKey::Enter,          "Enter",     0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {UsKey::Space,          "Space",     0x3920, 0x3920, 0x3920, 0x3920},
    {UsKey::F1,             "F1",        0x3B00, 0x5400, 0x5E00, 0x6800},
    {UsKey::F2,             "F2",        0x3C00, 0x5500, 0x5F00, 0x6900},
    {UsKey::F3,             "F3",        0x3D00, 0x5600, 0x6000, 0x6A00},
    {UsKey::F4,             "F4",        0x3E00, 0x5700, 0x6100, 0x6B00},
    {UsKey::F5,             "F5",        0x3F00, 0x5800, 0x6200, 0x6C00},
    {UsKey::F6,             "F6",        0x4000, 0x5900, 0x6300, 0x6D00},
    {UsKey::F7,             "F7",        0x4100, 0x5A00, 0x6400, 0x6E00},
    {UsKey::F8,             "F8",        0x4200, 0x5B00, 0x6500, 0x6F00},
    {UsKey::F9,             "F9",        0x4300, 0x5C00, 0x6600, 0x7000},
    {UsKey::F10,            "F10",       0x4400, 0x5D00, 0x6700, 0x7100},
    {UsKey::F11,            "F11",       0x8500, 0x8700, 0x8900, 0x8B00},
    {UsKey::F12,            "F12",       0x8600, 0x8800, 0x8A00, 0x8C00},
    {UsKey::Home,           nullptr,     0x47E0, 0x47E0, 0x77E0, 0x9700},
    {UsKey::Up,             nullptr,     0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {UsKey::PgUp,           nullptr,     0x49E0, 0x49E0, 0x84E0, 0x9900},
    {UsKey::Left,           nullptr,     0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {UsKey::Right,          nullptr,     0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {UsKey::End,            nullptr,     0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {UsKey::Down,           nullptr,     0x50E0, 0x50E0, 0x91E0, 0xA000},
    {UsKey::PgDn,           nullptr,     0x51E0, 0x51E0, 0x76E0, 0xA100},
    {UsKey::Ins,            nullptr,     0x52E0, 0x52E0, 0x92E0, 0xA200},
    {UsKey::Del,            nullptr,     0x53E0, 0x53E0, 0x93E0, 0xA300},
    {UsKey::PadHome,        "Home",      0x4700, 0x4737, 0x7700, none  },
    {UsKey::PadUp,          "Up",        0x4800, 0x4838, 0x8D00, none  },
    {UsKey::PadPgUp,        "PgUp",      0x4900, 0x4939, 0x8400, none  },
    {UsKey::PadLeft,        "Left",      0x4B00, 0x4B34, 0x7300, none  },
    {UsKey::Pad5,           nullptr,     0x4C00, 0x4C35, 0x8F00, none  },
    {UsKey::PadRight,       "Right",     0x4D00, 0x4D36, 0x7400, none  },
    {UsKey::PadEnd,         "End",       0x4F00, 0x4F31, 0x7500, none  },
    {UsKey::PadDown,        "Down",      0x5000, 0x5032, 0x9100, none  },
    {UsKey::PadPgDn,        "PgDn",      0x5100, 0x5133, 0x7600, none  },
    {UsKey::PadIns,         "Ins",       0x5200, 0x5230, 0x9200, none  },
    {UsKey::PadDel,         "Del",       0x5300, 0x532E, 0x9300, none  },
    {UsKey::PadPlus,        nullptr,     0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {UsKey::PadMinus,       nullptr,     0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {UsKey::PadStar,        nullptr,     0x372A, 0x372A, 0x9600, 0x3700},
    {UsKey::PadSlash,       nullptr,     0xE02F, 0xE02F, 0x9500, 0xA400},
    {UsKey::PadEnter,       nullptr,     0xE00D, 0xE00D, 0xE00A, 0xA600},
};
// clang-format on

static_assert(std::size(key_rows) == us_key_count);

// The size check above would still pass with two rows swapped, and us_key_word would then return
// another key's word without any sign of it. A new key therefore goes into the enum and the table
// at the same position.
constexpr bool rows_follow_enum() {
    for (int i = 0; i < us_key_count; ++i) {
        if (static_cast<int>(key_rows[i].key) != i) return false;
    }
    return true;
}
static_assert(rows_follow_enum());

std::optional<std::uint16_t> word_or_none(std::uint16_t word) {
    if (word == none) return std::nullopt;
    return word;
}

std::optional<std::uint16_t> parse_hex_word(std::string_view text) {
    if (text.size() != 4) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 4, value, 16);
    // from_chars stops at the first character that is no hex digit and still reports success, so
    // "12G4" is caught by the end pointer, which stands at the G.
    if (error != std::errc{} || end != text.data() + 4) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// "Alt-127" to "Alt-255": characters that only Alt with a keypad code gives, except 127,
// which Ctrl-BackSpace stores.
std::optional<std::uint16_t> parse_alt_code(std::string_view name) {
    constexpr std::string_view prefix = "Alt-";
    // Three characters are required after the prefix, so "Alt-1" is left to the modifier path,
    // where it means the 1 key with Alt and gives 7800.
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 3) return std::nullopt;
    const auto digits = name.substr(prefix.size());
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + 3, value);
    // "Alt-F11" also has three characters after the prefix; it fails here at the F and goes on to
    // the modifier path as the F11 key. "Alt-126" fails by its value, and the later lookup finds
    // no key called 126.
    if (error != std::errc{} || end != digits.data() + 3 || value < 127 || value > 255) {
        return std::nullopt;
    }
    if (value == 127) return std::uint16_t{0x0E7F};
    return static_cast<std::uint16_t>(value);
}

// A printable character, from the first key that gives it unshifted or shifted; the main
// keys stand before the keypad, so + is the key beside BackSpace.
std::optional<std::uint16_t> word_for_character(char c) {
    for (const KeyRow& row : key_rows) {
        if (row.normal != none && (row.normal & 0xFF) == static_cast<unsigned char>(c)) {
            return row.normal;
        }
        if (row.shift != none && (row.shift & 0xFF) == static_cast<unsigned char>(c)) {
            return row.shift;
        }
    }
    return std::nullopt;
}

// Ignores case for the one-letter names, so "Ctrl-a" and "Ctrl-A" find the same row. name[1] must
// be the terminator, or the letter f would count as F1 too; it can be read because name[0] is
// already known to be a letter.
bool same_letter(std::string_view base, const char* name) {
    return base.size() == 1 && name[0] >= 'A' && name[0] <= 'Z' && name[1] == '\0' &&
           (base[0] == name[0] || base[0] == name[0] + ('a' - 'A'));
}

// The key that a base name (after its modifiers) stands for; a shifted symbol sets shift.
const KeyRow* find_base(std::string_view base, KeyMods& mods) {
    // Names go first, in a pass of their own: "Alt-7" must find the row named 7 and give 7E00. The
    // pass over shifted characters would find keypad Home for it, whose shift word 4737 carries a
    // 7.
    for (const KeyRow& row : key_rows) {
        if (row.name != nullptr && (base == row.name || same_letter(base, row.name))) {
            return &row;
        }
    }
    if (base.size() != 1) return nullptr;
    for (const KeyRow& row : key_rows) {
        if (row.name != nullptr && row.shift != none &&
            (row.shift & 0xFF) == static_cast<unsigned char>(base[0])) {
            // "Ctrl-^" arrives here with ^, which is the shifted 6. Shift is recorded, but Ctrl
            // outranks it in us_key_word, so the word is 071E from the ctrl column. For "Alt-+"
            // the same steps end at Equals with 8300.
            mods.shift = true;
            return &row;
        }
    }
    return nullptr;
}

// Removes the prefix only when something remains after it. "Alt-" alone therefore stays whole and
// matches no key, while "Ctrl--" leaves "-", and "Alt -" leaves "-" through the prefix that ends
// in a blank.
bool take_prefix(std::string_view& name, std::string_view prefix) {
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return true;
}

}  // namespace

std::optional<std::uint16_t> us_key_word(UsKey key, KeyMods mods) {
    const auto index = static_cast<std::size_t>(key);
    if (index >= std::size(key_rows)) return std::nullopt;
    const KeyRow& row = key_rows[index];
    // A combination that stores nothing ends here: Alt-Shift with keypad Home gives std::nullopt
    // and does not fall back to the shift word 4737.
    if (mods.alt) return word_or_none(row.alt);
    if (mods.ctrl) return word_or_none(row.ctrl);
    if (mods.shift) return word_or_none(row.shift);
    return word_or_none(row.normal);
}

std::optional<std::uint16_t> key_word_for_name(std::string_view name) {
    if (auto word = parse_hex_word(name)) return word;
    if (name == "Ctrl-Break") return std::uint16_t{0x0000};
    // Has to run before the prefixes are stripped: "Alt-200" would otherwise look for a key called
    // 200 and find none.
    if (auto word = parse_alt_code(name)) return word;
    // A single character keeps its case, which find_base would ignore: "A" gives 1E41 here but
    // would give 1E61 as a key name without modifiers.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) return word_for_character(name[0]);
    // Ctrl-J is the line feed, which a PC gives for Ctrl-Enter.
    if (name == "Ctrl-J") return us_key_word(UsKey::Enter, {.ctrl = true});

    KeyMods mods;
    // Runs until a pass takes no prefix, so the modifiers may come in any order. "Alt-Shift-Tab"
    // loses Alt- in the first pass and Shift- in the second, and leaves Tab with both set, which
    // gives A500.
    for (bool more = true; more;) {
        more = false;
        if (take_prefix(name, "Shift-")) more = mods.shift = true;
        if (take_prefix(name, "Ctrl-")) more = mods.ctrl = true;
        if (take_prefix(name, "Alt-") || take_prefix(name, "Alt ")) more = mods.alt = true;
    }
    const KeyRow* row = find_base(name, mods);
    if (row == nullptr) return std::nullopt;
    return us_key_word(row->key, mods);
}

}  // namespace vk::pc
