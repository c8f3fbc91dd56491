// The terminal emulation as the PC's screen: glyphs in code page 437, colours as VGA
// attributes, the cursor, answers to the program's questions, and the key modes it asks for.
#include <gtest/gtest.h>

#include <string>

#include "record/emulation.h"
#include "record/glyphs.h"

namespace vk::test {
namespace {

using record::Emulation;

std::uint8_t glyph_at(const record::Frame& f, int column, int row) {
    return f.cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
}
std::uint8_t attribute_at(const record::Frame& f, int column, int row) {
    return f.cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
}

struct GlyphCase {
    char32_t in;
    std::uint8_t out;
};

TEST(Glyphs, UnicodeToCodePage437) {
    // clang-format off
    const GlyphCase cases[] = {
        {U'A', 'A'},    {U'é', 0x82},   {U'ñ', 0xA4},   {U'Ü', 0x9A},  {U'ß', 0xE1},  // its own glyph
        {U'─', 0xC4},   {U'│', 0xB3},   {U'┌', 0xDA},   {U'╬', 0xCE},  {U'█', 0xDB},
        {U'☺', 0x01},   {U'•', 0x07},   {U'↑', 0x18},   {U'⌂', 0x7F},  {U'·', 0xFA},
        {U'╭', 0xDA},   {U'╯', 0xD9},   {U'━', 0xCD},   {U'┃', 0xBA},  {U'┄', 0xC4},  // stand-ins
        {U'“', '"'},    {U'’', '\''},   {U'—', '-'},    {U'ã', 'a'},   {U'Ł', 'L'},
        {U'č', 'c'},    {U'✓', 0xFB},   {U'\u00A0', 0xFF},
        {U'中', '?'},   {U'😀', '?'},   {U'€', 'E'},    {U'\u2603', '?'},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(record::cp437_for(c.in), c.out) << "U+" << std::hex << std::uint32_t{c.in};
    }
}

struct AttributeCase {
    const char* sgr;
    std::uint8_t attribute;
};

TEST(Emulation, ColoursBecomeVgaAttributes) {
    // clang-format off
    const AttributeCase cases[] = {
        {"",            0x07},  // the terminal's default colours: light grey on black
        {"31",          0x04},  // red
        {"1;31",        0x0C},  // bold: bright red
        {"91",          0x0C},
        {"33;44",       0x16},  // yellow (brown on a PC) on blue
        {"1;37;41",     0x4F},
        {"101",         0x47},  // a bright background loses its intensity
        {"7",           0x70},  // reverse
        {"1;7",         0x70},  // bold then reverse: the bright colour becomes background
        {"5;32",        0x82},  // blink is bit 7
        {"38;5;203",    0x0C},  // the 256-colour cube: nearest VGA colour
        {"38;2;0;0;170", 0x01}, // 24-bit
        {"38;2;250;250;250;48;2;0;170;0", 0x2F},
        {"4;3;9",       0x07},  // underline, italic, strike: no colour of their own
    };
    // clang-format on
    for (const auto& c : cases) {
        Emulation e(25, 80, nullptr);
        e.write(std::string("\x1B[") + c.sgr + "mX");
        record::Frame f = e.frame();
        EXPECT_EQ(glyph_at(f, 1, 1), 'X') << c.sgr;
        EXPECT_EQ(attribute_at(f, 1, 1), c.attribute) << "SGR " << c.sgr;
        EXPECT_EQ(attribute_at(f, 2, 1), 0x07) << "an untouched cell";
    }
}

TEST(Emulation, TextGlyphsAndTheCursor) {
    Emulation e(25, 80, nullptr);
    e.write("\x1B[3;5H┌─┐ café\r\n\x1B[25;80Hz");
    record::Frame f = e.frame();
    EXPECT_EQ(glyph_at(f, 5, 3), 0xDA);
    EXPECT_EQ(glyph_at(f, 6, 3), 0xC4);
    EXPECT_EQ(glyph_at(f, 12, 3), 0x82);
    EXPECT_EQ(glyph_at(f, 80, 25), 'z');
    EXPECT_EQ(f.cursor_column, 79) << "a cursor that waits to wrap stays in the last column";
    EXPECT_EQ(f.cursor_row, 24);
    EXPECT_TRUE(f.cursor_visible);
    e.write("\x1B[?25l");
    EXPECT_FALSE(e.frame().cursor_visible);
    e.write("\x1B[2J\x1B[H中x");
    f = e.frame();
    EXPECT_EQ(glyph_at(f, 1, 1), '?') << "a wide character";
    EXPECT_EQ(glyph_at(f, 2, 1), ' ');
    EXPECT_EQ(glyph_at(f, 3, 1), 'x');
}

TEST(Emulation, ASmallerTerminalSitsAtTheTopLeft) {
    Emulation e(24, 60, nullptr);
    for (int i = 1; i <= 30; ++i) e.write("line " + std::to_string(i) + "\r\n");
    record::Frame f = e.frame();
    EXPECT_EQ(glyph_at(f, 6, 1), '8') << "30 lines and the cursor's empty one leave line 8 on top";
    EXPECT_EQ(f.cursor_row, 23);
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(glyph_at(f, c, 25), ' ');
}

// Fewer rows push the screen up only as far as the cursor goes: with the rows below it
// full, the cursor ends on the top row (pushed above it, a line attribute written there
// went outside libvterm's array) and the rows below the new bottom are cut.
TEST(Emulation, FewerRowsKeepTheCursorOnTheScreen) {
    Emulation e(24, 80, nullptr);
    for (int row = 1; row <= 24; ++row) {
        e.write("\x1B[" + std::to_string(row) + ";1H" + std::string(1, static_cast<char>('a' + row)));
    }
    e.write("\x1B[3;1H");
    e.resize(13, 80);
    e.write("\x1B#6X");
    record::Frame f = e.frame();
    EXPECT_EQ(f.cursor_row, 0);
    EXPECT_EQ(glyph_at(f, 1, 1), 'X');
    EXPECT_EQ(glyph_at(f, 1, 2), 'a' + 4);
    EXPECT_EQ(glyph_at(f, 1, 13), 'a' + 15);
    EXPECT_EQ(glyph_at(f, 1, 14), ' ');
}

TEST(Emulation, AnswersTheProgramsQuestions) {
    std::string answers;
    Emulation e(25, 80, [&](std::string_view s) { answers += s; });
    e.write("\x1B[5;10H\x1B[6n");
    EXPECT_EQ(answers, "\x1B[5;10R");
    answers.clear();
    e.write("\x1B[c");
    EXPECT_TRUE(answers.starts_with("\x1B[?")) << answers;
}

TEST(Emulation, TheKeyModesTheProgramAsksFor) {
    Emulation e(25, 80, nullptr);
    EXPECT_EQ(e.input_modes(), record::InputModes{});
    e.write("\x1B[?1h\x1B=\x1B[?2004h\x1B[?1002h\x1B[?1006h");
    record::InputModes m = e.input_modes();
    EXPECT_TRUE(m.cursor_keys_application);
    EXPECT_TRUE(m.keypad_application);
    EXPECT_TRUE(m.bracketed_paste);
    EXPECT_EQ(m.mouse, 2);
    EXPECT_TRUE(m.mouse_sgr);
    EXPECT_EQ(e.input_modes(), m) << "asking changes nothing";
    e.write("\x1B[?1l\x1B>\x1B[?2004l\x1B[?1002l");
    EXPECT_EQ(e.input_modes(), record::InputModes{});
}

TEST(Emulation, TheAlternateScreenComesAndGoes) {
    Emulation e(25, 80, nullptr);
    e.write("shell text");
    e.write("\x1B[?1049h\x1B[H\x1B[2Jfull screen");
    EXPECT_EQ(glyph_at(e.frame(), 1, 1), 'f');
    e.write("\x1B[?1049l");
    EXPECT_EQ(glyph_at(e.frame(), 1, 1), 's');
}

}  // namespace
}  // namespace vk::test
