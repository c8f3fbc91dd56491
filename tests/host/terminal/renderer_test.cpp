// The renderer: the bytes it writes, and what a terminal shows after it.
#include "host/terminal/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace vk::host {
namespace {

// A small terminal that understands what the renderer writes: cursor placement and steps
// (CR, LF, CSI A-D, G, H), SGR, erase, cursor visibility and UTF-8 text, with automatic
// wrap off as the editor sets it. Cells hold the code point and the SGR state as text.
class MiniTerminal {
  public:
    // Glyphs start as '?', which the renderer's erase would replace, so a test that finds U' ' in
    // a cell knows it was erased or written. Pens start as empty strings.
    MiniTerminal(int columns, int rows)
        : columns_(columns), rows_(rows), glyph_(columns * rows, U'?'), pen_of_(columns * rows) {}

    // Takes one unit at a time: CR or LF, a CSI sequence, or a UTF-8 character. Nothing is kept
    // between calls for an unfinished unit, so each call needs whole sequences and whole
    // characters. The ASSERT macros return from the function they stand in; one that fails in
    // control() is recorded, but write() carries on after that sequence.
    void write(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\r' || bytes[i] == '\n') {
                if (bytes[i] == '\r') column_ = 0;
                // LF keeps the column and does not scroll: on the last row it does nothing. A move
                // to the start of the next row therefore needs both "\n" and "\r".
                if (bytes[i] == '\n' && row_ + 1 < rows_) ++row_;
                ++i;
                continue;
            }
            if (bytes[i] == '\x1B') {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[');
                // The parameters run from here up to the first byte in 0x40 to 0x7E. For
                // "\x1B[11;41H", control() gets "11;41" and 'H'.
                std::size_t j = i + 2;
                while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
                ASSERT_LT(j, bytes.size());
                control(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
                continue;
            }
            auto lead = static_cast<unsigned char>(bytes[i]);
            std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // The mask strips the length marker from the lead byte, and the loop adds six bits per
            // following byte. For E2 98 BA, 0xE2 & 0x0F is 2, then 2 << 6 | 0x18 is 0x98, then
            // 0x98 << 6 | 0x3A is 0x263A.
            char32_t cp = n == 1 ? lead : n == 2 ? lead & 0x1Fu : n == 3 ? lead & 0x0Fu : lead & 7u;
            for (std::size_t k = 1; k < n; ++k) cp = cp << 6 | (bytes[i + k] & 0x3F);
            i += n;
            // CR, LF and ESC were taken above, so this catches the other codes below 0x20, such as
            // a tab or a bell sent raw instead of as a glyph.
            ASSERT_GE(cp, 0x20u) << "a control byte on the screen";
            // CSI H does not clamp its target, so the cursor can stand outside the grid; a
            // character written there is dropped instead of indexing past the vectors.
            if (column_ < columns_ && row_ < rows_) {
                glyph_[row_ * columns_ + column_] = cp;
                pen_of_[row_ * columns_ + column_] = pen();
            }
            // With wrap off the cursor stays in the last column, and a further character
            // overwrites that cell. After a write at column 79 of 80 the cursor is still at 79.
            if (column_ + 1 < columns_) ++column_;
        }
    }

    char32_t glyph(int column, int row) const { return glyph_[row * columns_ + column]; }
    const std::string& pen_at(int column, int row) const {
        return pen_of_[row * columns_ + column];
    }
    int column() const { return column_; }
    int row() const { return row_; }
    bool cursor_visible() const { return cursor_visible_; }

  private:
    // Each ';' opens a new value that starts at 0, so an omitted parameter reads as 0: "" gives
    // {0} and "4;11" gives {4, 11}. Only digits and ';' may be passed in.
    std::vector<int> numbers(const std::string& params) {
        std::vector<int> v{0};
        for (char c : params) {
            if (c == ';')
                v.push_back(0);
            else
                v.back() = v.back() * 10 + (c - '0');
        }
        return v;
    }
    // Applies one CSI sequence to the cursor, the cells or the pen. Anything not modelled here
    // fails the test, so a renderer that starts to use a new sequence needs a new branch.
    void control(const std::string& params, char final_byte) {
        // The "?25" pair must be matched before numbers() runs, because '?' is not a digit.
        if (params == "?25" && final_byte == 'h') {
            cursor_visible_ = true;
            return;
        }
        if (params == "?25" && final_byte == 'l') {
            cursor_visible_ = false;
            return;
        }
        auto v = numbers(params);
        // A missing or zero count means one, so "\x1B[C" steps one column. J and m read v
        // directly, since zero has its own meaning there.
        int n = std::max(v[0], 1);
        if (final_byte == 'A') {
            row_ = std::max(row_ - n, 0);
        } else if (final_byte == 'B') {
            row_ = std::min(row_ + n, rows_ - 1);
        } else if (final_byte == 'C') {
            column_ = std::min(column_ + n, columns_ - 1);
        } else if (final_byte == 'D') {
            column_ = std::max(column_ - n, 0);
        } else if (final_byte == 'G') {
            // Columns on the wire count from one: "\x1B[31G" leaves column_ at 30.
            column_ = std::min(n, columns_) - 1;
        } else if (final_byte == 'H') {
            // Row and column both count from one and default to one: "\x1B[3;4H" gives row 2,
            // column 3, and "\x1B[H" gives the top left cell.
            row_ = std::max(v[0], 1) - 1;
            column_ = v.size() > 1 ? std::max(v[1], 1) - 1 : 0;
        } else if (final_byte == 'J') {
            // Only the whole-screen erase is accepted. It leaves the cursor where it was and gives
            // cells an empty pen, which differs from the "fg bg" of a blank written with default
            // colours.
            ASSERT_EQ(v[0], 2);
            std::fill(glyph_.begin(), glyph_.end(), U' ');
            std::fill(pen_of_.begin(), pen_of_.end(), std::string());
        } else if (final_byte == 'm') {
            // One sequence may carry several settings, applied from left to right. An empty
            // parameter list arrives as a single 0, so "\x1B[m" resets the pen.
            for (std::size_t k = 0; k < v.size(); ++k) {
                int p = v[k];
                // Both extended forms, 5;n and 2;r;g;b, end up as the same six hex digits, so
                // expected pens don't depend on which form was sent. at() throws if the parameters
                // are cut short.
                if ((p == 38 || p == 48) && v.at(k + 1) == 5) {
                    // The two VGA colours that the 256-colour cube holds exactly.
                    ASSERT_TRUE(v.at(k + 2) == 16 || v.at(k + 2) == 231) << v.at(k + 2);
                    (p == 38 ? fg_ : bg_) = v.at(k + 2) == 16 ? "000000" : "FFFFFF";
                    // Steps over the 5 and the colour number; the loop's own increment then
                    // reaches the next setting. Without this, the 5 would be taken as blink.
                    k += 2;
                } else if (p == 38 || p == 48) {
                    ASSERT_EQ(v.at(k + 1), 2);
                    char buf[16];
                    // Levels become two hex digits each: 170, 85, 0 gives "AA5500".
                    std::snprintf(buf, sizeof buf, "%02X%02X%02X", v.at(k + 2), v.at(k + 3),
                                  v.at(k + 4));
                    (p == 38 ? fg_ : bg_) = buf;
                    k += 4;
                } else if (p == 0) {
                    fg_ = bg_ = "";
                    bold_ = underline_ = blink_ = reverse_ = false;
                } else if (p == 1 || p == 22)
                    bold_ = p == 1;
                else if (p == 4 || p == 24)
                    underline_ = p == 4;
                else if (p == 5 || p == 25)
                    blink_ = p == 5;
                else if (p == 7 || p == 27)
                    reverse_ = p == 7;
                else if (p == 39)
                    fg_ = "";
                else if (p == 49)
                    bg_ = "";
                else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
                    fg_ = std::to_string(p);
                else if (p >= 40 && p <= 47)
                    bg_ = std::to_string(p);
                else
                    FAIL() << "SGR " << p;
            }
        } else {
            FAIL() << "unexpected control " << params << final_byte;
        }
    }
    // Writes the pen as text for comparison. The order is fixed, so expected strings must list
    // bold, underline, blink and reverse in that order. Default colours leave nothing after "fg"
    // and "bg"; 16-colour pens keep their SGR number, as in "fg93 bg44".
    std::string pen() const {
        std::string s = "fg" + fg_ + " bg" + bg_;
        if (bold_) s += " bold";
        if (underline_) s += " underline";
        if (blink_) s += " blink";
        if (reverse_) s += " reverse";
        return s;
    }

    int columns_, rows_;
    // Both grids are stored row by row, at row * columns_ + column, with rows and columns counted
    // from zero.
    std::vector<char32_t> glyph_;
    std::vector<std::string> pen_of_;
    int column_ = 0, row_ = 0;
    bool cursor_visible_ = true;
    std::string fg_, bg_;
    bool bold_ = false, underline_ = false, blink_ = false, reverse_ = false;
};

// Holds a screen of 80 by 25 cells in the PC text layout, a character byte followed by its
// attribute byte. Tests change cells between calls to frame() on the same Renderer, whose returned
// bytes then cover only the difference from what it drew before.
class RendererTest : public ::testing::Test {
  protected:
    RendererTest() { cells.fill(0); }
    void put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
        // Two bytes per cell: column 39 of row 10 is cell 839, so its character is at 1678 and its
        // attribute at 1679. No bounds are checked here.
        std::size_t i = static_cast<std::size_t>(row * 80 + column) * 2;
        cells[i] = ch;
        cells[i + 1] = attr;
    }
    // Mode 3 is a colour text mode; tests pass 7 for the monochrome reading of the same
    // attributes.
    std::string frame(Renderer& r, int cursor_column = 0, int cursor_row = 0,
                      std::uint8_t mode = 3) {
        return r.frame(ScreenFrame{cells.data(), cursor_column, cursor_row, mode});
    }
    std::array<std::uint8_t, screen_bytes> cells{};
};

TEST_F(RendererTest, FirstFrameIsWholeThenNothingForAnUnchangedFrame) {
    Renderer r(ColourDepth::ansi16);
    MiniTerminal term(80, 25);
    for (int c = 0; c < 80; ++c) put(c, 24, static_cast<std::uint8_t>('A' + c % 26), 0x1E);
    std::string first = frame(r, 5, 3);
    // rfind with position 0 can match only at the start, which makes this a prefix check. The
    // reset comes ahead of the erase because many terminals fill erased cells with the current
    // background.
    EXPECT_EQ(first.rfind("\x1B[0m\x1B[?25l\x1B[2J", 0), 0u) << "starts afresh";
    term.write(first);
    EXPECT_EQ(term.glyph(0, 0), U' ');
    EXPECT_EQ(term.glyph(25, 24), U'Z');
    EXPECT_EQ(term.pen_at(25, 24), "fg93 bg44");  // yellow on blue
    EXPECT_EQ(term.column(), 5);
    EXPECT_EQ(term.row(), 3);
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(frame(r, 5, 3), "");
}

TEST_F(RendererTest, OneCellChangeIsSmall) {
    Renderer r(ColourDepth::ansi16);
    frame(r);
    put(40, 10, 'X', 0x00);
    // The new cell has the same attribute 0x00 as the rest of the screen, so no SGR is expected:
    // only the move to row 11, column 41 counted from one, the character, and the cursor's return
    // home.
    EXPECT_EQ(frame(r), "\x1B[11;41HX\x1B[H");
}

// A character typed in a new colour, the cursor after it: the colour that changed, the
// character, and no move at all, in 24-bit colour too.
TEST_F(RendererTest, ATypedCellInANewColourFitsIn24Bytes) {
    for (auto depth : {ColourDepth::ansi16, ColourDepth::truecolour}) {
        for (int colour = 0; colour < 16; ++colour) {
            for (bool background : {false, true}) {
                // Bit 7 of the attribute is blink, which leaves three bits and so only colours 0
                // to 7 for the background.
                if (background && colour > 7) continue;
                cells.fill(0);
                for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] = 0x07;
                Renderer r(depth);
                // The cursor already stands on the cell to be typed, and the next frame asks for
                // the column where writing leaves it, so neither side of the character needs a
                // move.
                frame(r, 39, 10);
                auto attr = static_cast<std::uint8_t>(background ? colour << 4 | 7 : colour);
                put(39, 10, 0xDB, attr);
                std::string bytes = frame(r, 40, 10);
                // The longest colour spelled out, "\x1B[48;2;170;170;170m", takes 19 bytes and the
                // full block 3 in UTF-8, 22 together. A separate cursor move or a repeated
                // foreground would break the limit.
                EXPECT_LE(bytes.size(), 24u) << "colour " << colour << (background ? " behind" : "");
            }
        }
    }
}

// Cursor steps: the shortest of an absolute place and a step from where the cursor is.
TEST_F(RendererTest, TheCursorTakesTheShortestWay) {
    struct Case {
        int from_column, from_row, to_column, to_row;
        const char* bytes;
    };
    // Column 10 to 30 is a tie, as "\x1B[20C" and "\x1B[31G" are both five bytes, and the absolute
    // form is expected. From 70 to 2 the absolute "\x1B[3G" wins by one byte over "\x1B[68D".
    const Case cases[] = {
        {10, 5, 11, 5, "\x1B[C"},   {10, 5, 30, 5, "\x1B[31G"}, {10, 5, 9, 5, "\x1B[D"},
        {10, 5, 0, 5, "\r"},        {10, 5, 10, 6, "\n"},       {10, 5, 10, 2, "\x1B[3A"},
        {10, 5, 0, 6, "\n\r"},      {70, 5, 2, 5, "\x1B[3G"},   {40, 20, 0, 0, "\x1B[H"},
        {40, 20, 3, 2, "\x1B[3;4H"},
    };
    for (const auto& c : cases) {
        Renderer r(ColourDepth::ansi16);
        // The first frame puts the cursor at the starting place. The cells don't change
        // afterwards, so the second frame holds nothing but the move.
        frame(r, c.from_column, c.from_row);
        EXPECT_EQ(frame(r, c.to_column, c.to_row), c.bytes)
            << c.from_column << "," << c.from_row << " to " << c.to_column << "," << c.to_row;
    }
}

TEST_F(RendererTest, WithoutUtf8EveryGlyphIsOneAsciiCharacter) {
    Renderer r(RenderOptions{ColourDepth::ansi16, Glyphs::ascii, false});
    MiniTerminal term(80, 25);
    const std::uint8_t bytes[] = {0xC9, 0xCD, 0xBA, 0xC4, 0xB3, 0xDA, 0xDB, 0xB0, 0x82, 0x01, 'k'};
    const char32_t shown[] = {U'+', U'-', U'|', U'-', U'|', U'+', U'#', U'#', U'e', U'@', U'k'};
    for (int i = 0; i < 11; ++i) put(i, 3, bytes[i], 0x07);
    std::string out = frame(r);
    // Looks at the raw bytes, since the terminal model would decode UTF-8 without complaint.
    for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
    term.write(out);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(term.glyph(i, 3), shown[i]) << i;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int ch = 0; ch < 256; ++ch) {
        char a = cp437_ascii(static_cast<std::uint8_t>(ch));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "character " << ch;
    }
}

TEST_F(RendererTest, NoColorDrawsTheMonochromeAttributes) {
    // The frame is still in colour mode 3 and the depth is 24-bit; the last option must override
    // both. 0x1E then counts only for its intensity bit 0x08, and 0x01 means underline instead of
    // blue.
    Renderer r(RenderOptions{ColourDepth::truecolour, Glyphs::utf8, true});
    MiniTerminal term(80, 25);
    put(1, 1, 'a', 0x1E);  // yellow on blue: intense
    put(2, 1, 'b', 0x70);  // reverse
    put(3, 1, 'c', 0x01);  // underline
    term.write(frame(r));
    EXPECT_EQ(term.pen_at(1, 1), "fg bg bold");
    EXPECT_EQ(term.pen_at(2, 1), "fg bg reverse");
    EXPECT_EQ(term.pen_at(3, 1), "fg bg underline");
}

TEST_F(RendererTest, AHintCoversTheBottomRowUntilItIsTakenAway) {
    Renderer r(ColourDepth::ansi16);
    MiniTerminal term(80, 25);
    for (int c = 0; c < 80; ++c) put(c, 24, 'z', 0x07);
    term.write(frame(r));
    r.set_hint("Press F12");
    term.write(frame(r));
    EXPECT_EQ(term.glyph(0, 24), U'P');
    EXPECT_EQ(term.glyph(8, 24), U'2');
    // "Press F12" fills columns 0 to 8, so column 9 must still show the screen's own character.
    EXPECT_EQ(term.glyph(9, 24), U'z');
    // The cells under the hint never changed in the buffer, so the renderer has to notice by
    // itself that they need drawing again.
    r.set_hint({});
    term.write(frame(r));
    for (int c = 0; c < 10; ++c) EXPECT_EQ(term.glyph(c, 24), U'z') << c;
}

TEST_F(RendererTest, TheRowBelowTheScreenShowsItsLineOnlyWhereThereIsOne) {
    for (int rows : {25, 26}) {
        SCOPED_TRACE(rows);
        Renderer r(ColourDepth::ansi16);
        MiniTerminal term(80, rows);
        // Must match the size given to MiniTerminal; the renderer learns the room it has only
        // through this call.
        r.set_terminal_size(80, rows);
        for (int c = 0; c < 80; ++c) put(c, 24, 'z', 0x07);
        term.write(frame(r));
        r.set_below_screen("stop 12 of 40");
        std::string bytes = frame(r);
        term.write(bytes);
        if (rows == 25) {
            EXPECT_EQ(bytes, "") << "no room below the screen";
            continue;
        }
        EXPECT_EQ(term.glyph(0, 25), U's');
        EXPECT_EQ(term.glyph(12, 25), U'0');
        EXPECT_EQ(term.glyph(0, 24), U'z') << "the screen is untouched";
        // One character shorter than the line before: its last '0' moves from column 12 to 11, and
        // column 12 has to be blanked.
        r.set_below_screen("stop 9 of 40");
        term.write(frame(r));
        EXPECT_EQ(term.glyph(11, 25), U'0');
        EXPECT_EQ(term.glyph(12, 25), U' ') << "the longer line is gone";
        // The line is not set again here, so the renderer must still hold it and include it in the
        // whole frame.
        r.redraw();
        term.write(frame(r));
        EXPECT_EQ(term.glyph(5, 25), U'9') << "a whole frame draws it again";
    }
}

TEST_F(RendererTest, EveryOneCellChangeFitsIn32Bytes) {
    for (auto depth : {ColourDepth::ansi16, ColourDepth::truecolour}) {
        for (int attr = 0; attr < 256; ++attr) {
            cells.fill(0);
            for (std::size_t i = 1; i < cells.size(); i += 2) cells[i] = 0x07;
            Renderer r(depth);
            // Starts and ends in the bottom row, with the change in the last cell. The cursor
            // can't go past column 79 after the write, so the way back to column 0 is part of the
            // measured bytes.
            frame(r, 79, 24);
            put(79, 24, 0xDB, static_cast<std::uint8_t>(attr));
            std::string bytes = frame(r, 0, 24);
            // 24-bit colours spell out their levels: only a new character keeps it short.
            std::size_t limit = depth == ColourDepth::ansi16 || attr == 0x07 ? 32 : 64;
            EXPECT_LE(bytes.size(), limit) << "attribute " << attr;
        }
    }
}

TEST_F(RendererTest, ChangedCellsLandWhereTheyBelong) {
    // The fixed seed makes a failure repeat on the next run. Neither the generator nor the cells
    // are reset between configurations, so each one starts from the screen the last one left.
    std::mt19937 random(4);
    for (auto depth : {ColourDepth::ansi16, ColourDepth::truecolour}) {
        for (std::uint8_t mode : {std::uint8_t{3}, std::uint8_t{7}}) {
          for (bool cast : {false, true}) {
            const RenderOptions options{.depth = depth, .cast = cast};
            Renderer r(options);
            // Larger than the 80 by 25 screen, so that text straying to the right has somewhere to
            // show.
            MiniTerminal term(100, 30);
            r.set_terminal_size(100, 30);
            for (int round = 0; round < 20; ++round) {
                for (int k = 0; k < 40; ++k) {
                    put(static_cast<int>(random() % 80), static_cast<int>(random() % 25),
                        static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
                }
                term.write(frame(r, 3, 4, mode));
                // The same screen drawn whole on a fresh terminal looks the same.
                MiniTerminal fresh(100, 30);
                // A new Renderer has drawn nothing yet, so its first frame is whole. Comparing the
                // two terminals shows whether the accumulated small updates lost or misplaced a
                // cell or a colour.
                Renderer whole(options);
                whole.set_terminal_size(100, 30);
                fresh.write(frame(whole, 3, 4, mode));
                for (int row = 0; row < 25; ++row) {
                    for (int column = 0; column < 80; ++column) {
                        ASSERT_EQ(term.glyph(column, row), fresh.glyph(column, row));
                        ASSERT_EQ(term.pen_at(column, row), fresh.pen_at(column, row))
                            << column << "," << row << " round " << round;
                    }
                }
                // Two renderers could share a mistake and still agree, so one cell, column 7 of
                // row 4, is also checked against the code page table.
                std::uint8_t ch = cells[(4 * 80 + 7) * 2];
                std::uint8_t attr = cells[(4 * 80 + 7) * 2 + 1];
                // The mask ignores intensity (0x08) and blink (0x80), so 0x00, 0x08, 0x80 and 0x88
                // all hide the character in mode 7.
                bool hidden = mode == 7 && (attr & 0x77) == 0;
                EXPECT_EQ(term.glyph(7, 4), hidden ? U' ' : pc::cp437_to_unicode(ch));
                EXPECT_EQ(term.glyph(85, 4), U' ') << "beyond the screen stays blank";
            }
          }
        }
    }
}

// In a cast every ESC is six bytes of JSON, and the theme makes grey on black the
// terminal's own colours.
TEST_F(RendererTest, ACastWritesShortGapsAgainAndGreyOnBlackAsTheTerminalsOwn) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> changes;  // column, character, attribute on row 3
        const char* terminal;
        const char* cast;
    };
    // Skipping two cells with "\x1B[2C" costs nine bytes once ESC is escaped, against two for
    // "..", so the cast writes the gap again. In the second case the gap has the colour of 'Y', so
    // the pen changes before the gap and not after it.
    const Case cases[] = {
        {"two cells apart in one colour", {{10, 'X', 0x1E}, {13, 'Y', 0x1E}},
         "\x1B[4;11H\x1B[93;44mX\x1B[2CY\x1B[H", "\x1B[4;11H\x1B[93;44mX..Y\x1B[H"},
        {"the gap in the next cell's colour", {{10, 'X', 0x1E}, {13, 'Y', 0x07}},
         "\x1B[4;11H\x1B[93;44mX\x1B[2C\x1B[37;40mY\x1B[H", "\x1B[4;11H\x1B[93;44mX\x1B[m..Y\x1B[H"},
        {"a gap too long to write again", {{10, 'X', 0x07}, {30, 'Y', 0x07}},
         "\x1B[4;11H\x1B[37mX\x1B[31GY\x1B[H", "\x1B[4;11H\x1B[mX\x1B[31GY\x1B[H"},  // from black on black
    };
    for (const Case& c : cases) {
        cells.fill(0);
        for (int column = 0; column < 80; ++column) put(column, 3, '.', 0x07);
        for (int column = 11; column < 13; ++column) put(column, 3, '.', 0x1E);
        // The gap in columns 11 and 12 takes the colour of the last change, so it can be written
        // again without an extra pen change.
        if (c.changes.back()[2] == 0x07) {
            for (int column = 11; column < 13; ++column) put(column, 3, '.', 0x07);
        }
        Renderer terminal(ColourDepth::ansi16);
        Renderer cast(RenderOptions{.cast = true});
        // Both renderers first draw the base screen. Its last row is black on black, and that is
        // the pen the expected bytes start from.
        frame(terminal);
        frame(cast);
        for (const auto& [column, ch, attr] : c.changes) {
            put(column, 3, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr));
        }
        EXPECT_EQ(frame(terminal), c.terminal) << c.what;
        EXPECT_EQ(frame(cast), c.cast) << c.what;
    }
}

// One attribute byte and the pen it must produce, in the text form of MiniTerminal::pen(). PC
// colours have blue as 1 and red as 4, while SGR has them the other way round, so 0x14, red on
// blue, becomes "fg31 bg44" and not "fg34 bg41".
struct PenCase {
    const char* what;
    ColourDepth depth;
    std::uint8_t mode;
    std::uint8_t attr;
    const char* pen;
};

// clang-format off
const PenCase pen_cases[] = {
    {"BIOS red on blue, ANSI order",   ColourDepth::ansi16,     3, 0x14, "fg31 bg44"},
    {"BIOS blue on red",               ColourDepth::ansi16,     3, 0x41, "fg34 bg41"},
    {"brown on cyan",                  ColourDepth::ansi16,     3, 0x36, "fg33 bg46"},
    {"intense white on black",         ColourDepth::ansi16,     3, 0x0F, "fg97 bg40"},
    {"light red",                      ColourDepth::ansi16,     3, 0x0C, "fg91 bg40"},
    {"blinking grey",                  ColourDepth::ansi16,     3, 0x87, "fg37 bg40 blink"},
    {"exact brown",                    ColourDepth::truecolour, 3, 0x06, "fgAA5500 bg000000"},
    {"exact light blue on grey",       ColourDepth::truecolour, 3, 0x79, "fg5555FF bgAAAAAA"},
    {"exact white on red, blinking",   ColourDepth::truecolour, 3, 0xCF, "fgFFFFFF bgAA0000 blink"},
    {"mono normal",                    ColourDepth::ansi16,     7, 0x07, "fg bg"},
    {"mono underline",                 ColourDepth::ansi16,     7, 0x01, "fg bg underline"},
    {"mono intense underline",         ColourDepth::ansi16,     7, 0x09, "fg bg bold underline"},
    {"mono intense",                   ColourDepth::truecolour, 7, 0x0F, "fg bg bold"},
    {"mono reverse",                   ColourDepth::ansi16,     7, 0x70, "fg bg reverse"},
    {"mono blinking normal",           ColourDepth::ansi16,     7, 0x87, "fg bg blink"},
};
// clang-format on

class RendererPens : public ::testing::WithParamInterface<PenCase>, public RendererTest {};

TEST_P(RendererPens, AttributeLooksRight) {
    const PenCase& c = GetParam();
    Renderer r(c.depth);
    MiniTerminal term(80, 25);
    put(10, 2, 'k', c.attr);
    term.write(frame(r, 0, 0, c.mode));
    EXPECT_EQ(term.pen_at(10, 2), c.pen) << c.what;
    EXPECT_EQ(term.glyph(10, 2), U'k');
}

// Runs the test once for each entry of pen_cases, so a new row there is enough to add a case.
INSTANTIATE_TEST_SUITE_P(Attributes, RendererPens, ::testing::ValuesIn(pen_cases));

// Intensity alone doesn't make the character visible, hence 0x08 beside 0x00. In colour mode the
// character is still written for attribute 0x00, as OneCellChangeIsSmall expects.
TEST_F(RendererTest, MonochromeBlackOnBlackHidesTheCharacter) {
    Renderer r(ColourDepth::ansi16);
    MiniTerminal term(80, 25);
    put(1, 1, 'S', 0x00);
    put(2, 1, 'S', 0x08);
    term.write(frame(r, 0, 0, 7));
    EXPECT_EQ(term.glyph(1, 1), U' ');
    EXPECT_EQ(term.glyph(2, 1), U' ');
}

TEST_F(RendererTest, ControlCodesShowAsThePcGlyphs) {
    Renderer r(ColourDepth::ansi16);
    MiniTerminal term(80, 25);
    // Sent raw, 0x0D would move the cursor and 0x1B would start a sequence; in screen memory they
    // are ordinary characters with a glyph.
    const std::uint8_t bytes[] = {0x00, 0x01, 0x03, 0x0D, 0x1B, 0x1F, 0x7F, 0xB0, 0xC9, 0xFF};
    const char32_t glyphs[] = {U' ', U'☺', U'♥', U'♪', U'←', U'▼', U'⌂', U'░', U'╔', U'\u00A0'};
    for (int i = 0; i < 10; ++i) put(i, 0, bytes[i], 0x07);
    term.write(frame(r));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(term.glyph(i, 0), glyphs[i]) << i;
}

TEST_F(RendererTest, CursorOffTheScreenIsHiddenAndComesBack) {
    Renderer r(ColourDepth::ansi16);
    MiniTerminal term(80, 25);
    // Rows run from 0 to 24, so row 25 is the first one off the screen.
    term.write(frame(r, 0, 25));
    EXPECT_FALSE(term.cursor_visible());
    EXPECT_EQ(frame(r, 0, 25), "");
    std::string back = frame(r, 9, 24);
    // Only the column is set, as drawing the last cell left the cursor in row 24. The move comes
    // before the cursor is shown, so it doesn't appear at the old place first.
    EXPECT_EQ(back, "\x1B[10G\x1B[?25h");
    term.write(back);
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(frame(r, 10, 24), "\x1B[C");
}

TEST_F(RendererTest, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
    Renderer r(ColourDepth::ansi16);
    put(0, 0, 'Q', 0x07);
    frame(r);
    // One row too few is enough for the notice to replace the screen.
    r.set_terminal_size(80, 24);
    std::string notice = frame(r);
    EXPECT_NE(notice.find(Renderer::small_notice), std::string::npos);
    EXPECT_EQ(notice.find('Q'), std::string::npos);
    EXPECT_EQ(frame(r), "") << "the notice is written once";
    r.set_terminal_size(40, 10);
    MiniTerminal small(40, 10);
    small.write(frame(r));
    // The notice has to be cut at the terminal's width. With wrap off, any surplus would pile up
    // in column 39 and leave the notice's last character there.
    EXPECT_EQ(small.glyph(39, 0), static_cast<char32_t>(Renderer::small_notice[39]));
    const std::string size = "This one is 40 x 10";
    for (std::size_t i = 0; i < size.size(); ++i) {
        EXPECT_EQ(small.glyph(static_cast<int>(i), 1), static_cast<char32_t>(size[i])) << i;
    }
    r.set_terminal_size(120, 40);
    // MiniTerminal can't be resized, so a fresh one stands in for the enlarged window; the frame
    // must therefore be whole to show 'Q'.
    MiniTerminal big(120, 40);
    big.write(frame(r));
    EXPECT_EQ(big.glyph(0, 0), U'Q');
}

TEST_F(RendererTest, ResizeAndRedrawDrawEverything) {
    Renderer r(ColourDepth::ansi16);
    frame(r);
    r.set_terminal_size(81, 25);
    // The screen has 2000 cells of at least one byte each, so a larger size means that all of them
    // were written along with the control sequences.
    EXPECT_GT(frame(r).size(), 2000u);
    EXPECT_EQ(frame(r), "");
    r.redraw();
    EXPECT_GT(frame(r).size(), 2000u);
    EXPECT_GT(frame(r, 0, 0, 7).size(), 2000u) << "a new video mode";
}

TEST(RendererColourDepth, FromColorterm) {
    EXPECT_EQ(colour_depth_from("truecolor"), ColourDepth::truecolour);
    EXPECT_EQ(colour_depth_from("24bit"), ColourDepth::truecolour);
    EXPECT_EQ(colour_depth_from(""), ColourDepth::ansi16);
    // getenv returns a null pointer for an unset variable, so null has to be accepted like an
    // empty value.
    EXPECT_EQ(colour_depth_from(nullptr), ColourDepth::ansi16);
}

TEST(RendererColourDepth, NeverTrueColourWhereTheTerminalTypeSaysItCannot) {
    struct Case {
        const char *colorterm, *term, *sty, *tmux;
        ColourDepth depth;
    };
    // A set sty forces 16 colours whatever the terminal type says. "screen-256color" is used by
    // both screen and tmux, so it gets 24-bit colour only when tmux is set as well. A capable type
    // without colorterm stays at 16.
    const Case cases[] = {
        {"truecolor", "xterm-256color", nullptr, nullptr, ColourDepth::truecolour},
        {"truecolor", "screen", "1234.pts-0", nullptr, ColourDepth::ansi16},
        {"truecolor", "xterm-256color", "1234.pts-0", nullptr, ColourDepth::ansi16},
        {"truecolor", "screen-256color", nullptr, nullptr, ColourDepth::ansi16},
        {"truecolor", "screen-256color", nullptr, "/tmp/tmux-0/default,1,0", ColourDepth::truecolour},
        {"truecolor", "vt100", nullptr, nullptr, ColourDepth::ansi16},
        {"truecolor", "linux", nullptr, nullptr, ColourDepth::ansi16},
        {nullptr, "xterm-kitty", nullptr, nullptr, ColourDepth::ansi16},
    };
    for (const auto& c : cases) {
        // The failure message streams c.term as a C string, so every row needs a non-null term;
        // the other three may be null.
        EXPECT_EQ(colour_depth_from(c.colorterm, c.term, c.sty, c.tmux), c.depth)
            << c.term << (c.sty ? " in screen" : "");
    }
}

}  // namespace
}  // namespace vk::host
