/*
 * Checks two routes to one 16-bit key word, scan code in the high byte and character in the low
 * byte: us_key_word starts from a physical key and its modifiers, key_word_for_name from a written
 * name. Both give an empty optional where the input has no word. The routes differ for cursor
 * keys: UsKey::Up gives 48E0, while the name "Up" gives 4800, the keypad's word. The last test
 * closes the circle by sending table names through key_word_for_name and back through
 * vk::key_name.
 */
#include "pc/us_keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "input/key_names.h"

namespace vk::pc {
namespace {

constexpr KeyMods plain{};
constexpr KeyMods shift{.shift = true};
constexpr KeyMods ctrl{.ctrl = true};
constexpr KeyMods alt{.alt = true};

// An empty word means the combination stores nothing, as for Ctrl with 3, so the table checks
// refusals beside real words.
struct WordCase {
    UsKey key;
    KeyMods mods;
    std::optional<std::uint16_t> word;
};

// Modifiers may change either byte. A goes from 1E61 to 1E41 with Shift and 1E01 with Ctrl,
// keeping scan code 1E, but Alt moves the scan code of 1 from 02 to 78, and Shift that of F1 from
// 3B to 54.
TEST(UsKeyWord, GivesTheWordsAPcStores) {
    // clang-format off
    const WordCase cases[] = {
        {UsKey::A, plain, 0x1E61},      {UsKey::A, shift, 0x1E41},     {UsKey::A, ctrl, 0x1E01},
        {UsKey::A, alt, 0x1E00},        {UsKey::Z, plain, 0x2C7A},     {UsKey::Q, alt, 0x1000},
        {UsKey::M, ctrl, 0x320D},       {UsKey::D1, plain, 0x0231},    {UsKey::D1, shift, 0x0221},
        {UsKey::D1, alt, 0x7800},       {UsKey::D0, alt, 0x8100},      {UsKey::D0, shift, 0x0B29},
        {UsKey::D2, ctrl, 0x0300},      {UsKey::D6, ctrl, 0x071E},     {UsKey::D3, ctrl, std::nullopt},
        {UsKey::Minus, plain, 0x0C2D},  {UsKey::Minus, shift, 0x0C5F}, {UsKey::Minus, ctrl, 0x0C1F},
        {UsKey::Minus, alt, 0x8200},    {UsKey::Equals, shift, 0x0D2B}, {UsKey::Equals, ctrl, std::nullopt},
        {UsKey::Equals, alt, 0x8300},   {UsKey::Backslash, ctrl, 0x2B1C}, {UsKey::LeftBracket, ctrl, 0x1A1B},
        {UsKey::Quote, shift, 0x2822},  {UsKey::Backquote, shift, 0x297E}, {UsKey::Slash, plain, 0x352F},
        {UsKey::Esc, plain, 0x011B},    {UsKey::BackSpace, plain, 0x0E08}, {UsKey::BackSpace, ctrl, 0x0E7F},
        {UsKey::BackSpace, alt, 0x0E00}, {UsKey::Tab, plain, 0x0F09},  {UsKey::Tab, shift, 0x0F00},
        {UsKey::Tab, ctrl, 0x9400},     {UsKey::Tab, alt, 0xA500},     {UsKey::Enter, plain, 0x1C0D},
        {UsKey::Enter, ctrl, 0x1C0A},   {UsKey::Enter, alt, 0x1C00},   {UsKey::Space, plain, 0x3920},
        {UsKey::F1, plain, 0x3B00},     {UsKey::F10, plain, 0x4400},   {UsKey::F1, shift, 0x5400},
        {UsKey::F10, ctrl, 0x6700},     {UsKey::F1, alt, 0x6800},      {UsKey::F11, plain, 0x8500},
        {UsKey::F12, plain, 0x8600},    {UsKey::F11, shift, 0x8700},   {UsKey::F12, alt, 0x8C00},
        {UsKey::Up, plain, 0x48E0},     {UsKey::Left, ctrl, 0x73E0},   {UsKey::Del, plain, 0x53E0},
        {UsKey::PgUp, ctrl, 0x84E0},    {UsKey::PadUp, plain, 0x4800}, {UsKey::PadUp, ctrl, 0x8D00},
        {UsKey::PadHome, ctrl, 0x7700}, {UsKey::PadPgUp, ctrl, 0x8400}, {UsKey::PadDown, ctrl, 0x9100},
        {UsKey::PadEnd, shift, 0x4F31}, {UsKey::PadIns, plain, 0x5200}, {UsKey::PadUp, alt, std::nullopt},
        {UsKey::PadPlus, plain, 0x4E2B}, {UsKey::PadMinus, plain, 0x4A2D}, {UsKey::PadStar, plain, 0x372A},
        {UsKey::PadSlash, plain, 0xE02F}, {UsKey::PadEnter, plain, 0xE00D}, {UsKey::PadEnter, ctrl, 0xE00A},
    };
    // clang-format on
    for (const WordCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "key " << static_cast<int>(c.key) << " shift " << c.mods.shift << " ctrl "
                     << c.mods.ctrl << " alt " << c.mods.alt);
        EXPECT_EQ(us_key_word(c.key, c.mods), c.word);
    }
}

// F5 shows the order in the scan byte: Ctrl-F1 is 5E, so four keys on is 62, whereas Shift would
// have given 58. For X, Ctrl keeps the low five bits of 78h, which is 18h.
TEST(UsKeyWord, AltWinsOverCtrlAndCtrlOverShift) {
    EXPECT_EQ(us_key_word(UsKey::X, {.shift = true, .ctrl = true, .alt = true}), 0x2D00);
    EXPECT_EQ(us_key_word(UsKey::X, {.shift = true, .ctrl = true}), 0x2D18);
    EXPECT_EQ(us_key_word(UsKey::F5, {.shift = true, .ctrl = true}), 0x6200);
}

// The cast relies on the enumerators running from 0 without gaps. Presence of a word is checked
// here, not its value.
TEST(UsKeyWord, EveryKeyGivesAWordUnmodified) {
    for (int k = 0; k < us_key_count; ++k) {
        EXPECT_TRUE(us_key_word(static_cast<UsKey>(k), plain).has_value()) << k;
    }
}

// Different names may share a word: Ctrl-J and Ctrl-Enter both give 1C0A. Alt with a number from
// 128 gives that character with scan code 0, so Alt-200 is 00C8, and four hex digits, in capitals
// or not, stand for themselves.
TEST(KeyWordForName, GivesTheUsKeyboardWord) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"a", 0x1E61},         {"A", 0x1E41},          {"%", 0x0625},          {"+", 0x0D2B},
        {"*", 0x092A},         {"~", 0x297E},          {"Space", 0x3920},      {"Enter", 0x1C0D},
        {"Esc", 0x011B},       {"Tab", 0x0F09},        {"BackSpace", 0x0E08},  {"F1", 0x3B00},
        {"F10", 0x4400},       {"Shift-F1", 0x5400},   {"Ctrl-F1", 0x5E00},    {"Alt-F1", 0x6800},
        {"Alt-X", 0x2D00},     {"Alt-1", 0x7800},      {"Alt-0", 0x8100},      {"Alt -", 0x8200},
        {"Alt =", 0x8300},     {"Ctrl-A", 0x1E01},     {"Ctrl-J", 0x1C0A},     {"Ctrl-@", 0x0300},
        {"Ctrl-^", 0x071E},    {"Ctrl-_", 0x0C1F},     {"Ctrl-\\", 0x2B1C},    {"Up", 0x4800},
        {"Ctrl-Left", 0x7300}, {"Ctrl-Up", 0x8D00},    {"Ctrl-PgUp", 0x8400},  {"PgDn", 0x5100},
        {"Del", 0x5300},       {"Ctrl-Break", 0x0000}, {"Alt-127", 0x0E7F},    {"Alt-128", 0x0080},
        {"Alt-200", 0x00C8},   {"Alt-255", 0x00FF},    {"8200", 0x8200},       {"48E0", 0x48E0},
        {"48e0", 0x48E0},      {"Shift-Tab", 0x0F00},  {"Ctrl-Enter", 0x1C0A}, {"F12", 0x8600},
    };
    for (const auto& [name, word] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(key_word_for_name(name), word);
    }
}

// Near misses at the edges: Alt-126 and Alt-256 lie just outside the accepted 127 to 255, 48E and
// 48E0A are not four digits long, and <a> still has the brackets a caller must strip.
TEST(KeyWordForName, RefusesWhatIsNoKey) {
    for (const char* name : {"", "Foo", "F13", "Alt-12", "Alt-126", "Alt-256", "Ctrl-", "<a>",
                             "Ctrl-3", "48E", "48E0A", "a b", "Alt-Pad5", "Ctrl-Equals"}) {
        EXPECT_EQ(key_word_for_name(name), std::nullopt) << name;
    }
}

// Every name the tables show maps to a word that shows that very name again. The one
// exception is "<Ctrl-@>": a word with character 0 is named from the scan table.
TEST(KeyWordForName, EveryTableNameComesBackAsItself) {
    int checked = 0;
    for (const auto* table : {&vk::ascii_key_names, &vk::scan_key_names}) {
        for (std::size_t i = 0; i < 256; ++i) {
            const char* shown = (*table)[i];
            if (shown == nullptr || (table == &vk::ascii_key_names && i == 0)) continue;
            // Drops the enclosing brackets: <F1> is 4 characters, so 2 are taken from index 1.
            const std::string name(shown + 1, std::strlen(shown) - 2);
            SCOPED_TRACE(name);
            const auto word = key_word_for_name(name);
            ASSERT_TRUE(word.has_value());
            ASSERT_NE(vk::key_name(*word), nullptr);
            EXPECT_EQ(vk::key_name(*word), "<" + name + ">");
            ++checked;
        }
    }
    // Guards against a pass that skipped entries: 255 for characters 1 to 255, 0 being left out,
    // plus 97 named scan codes.
    EXPECT_EQ(checked, 255 + 97);
}

}  // namespace
}  // namespace vk::pc
