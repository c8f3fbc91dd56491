// The console as a teletype on the whole screen, and the status line at the right end of
// row 25. Screens are compared as text.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <string>

#include "config/configuration.h"
#include "pc/program_memory.h"
#include "screen/video.h"
#include "support/test_pc.h"

namespace vk {
namespace {

// A screen as text ends every row with a line break and drops trailing blanks, so n empty rows are
// n line breaks.
std::string blank_rows(int n) {
    return std::string(static_cast<std::size_t>(n), '\n');
}

// The test PC is a member, so it exists before the constructor body draws on it. The blank line
// comes first because clear_screen paints with its colour; every test then starts on an empty
// screen in attribute 7 with the cursor at column 1 of row 25.
class Console : public ::testing::Test {
  protected:
    Console() {
        build_blank_line(7);
        clear_screen();
    }
    test::TestPc tpc;
};

TEST_F(Console, ClearScreenPaintsSpacesInTheTextColourAndGoesToRow25) {
    EXPECT_EQ(tpc.screen(), blank_rows(25));
    for (int row : {1, 13, 25}) {
        for (int column : {1, 80}) {
            EXPECT_EQ(tpc.character(column, row), ' ');
            EXPECT_EQ(tpc.attribute(column, row), 7);
        }
    }
    EXPECT_EQ(tpc.cursor(), "1,25");
    build_blank_line(0x1E);
    clear_screen();
    EXPECT_EQ(tpc.attribute(40, 12), 0x1E);
}

TEST_F(Console, LinesAppearOnRow25AndScrollUp) {
    console_printf("a\r\nb");
    // "a" is written on row 25 and moves up to row 24 at the line feed, where "b" takes its place:
    // 23 empty rows and two lines make 25.
    EXPECT_EQ(tpc.screen(), blank_rows(23) + "a\nb\n");
    EXPECT_EQ(tpc.cursor(), "2,25");
    console_printf("\r\nline %d of %s\r\n", 3, "three");
    // Two more line feeds scroll twice. "a" and "b" are now on rows 22 and 23, the new line is on
    // row 24, and row 25 is empty with the cursor at its start.
    EXPECT_EQ(tpc.screen(), blank_rows(21) + "a\nb\nline 3 of three\n\n");
    EXPECT_EQ(tpc.cursor(), "1,25");
}

TEST_F(Console, TeletypeRules) {
    struct Case {
        const char* name;
        std::uint8_t column, row;  // where the cursor stands
        const char* text;
        const char* cursor;    // afterwards
        std::string row_text;  // the cursor's starting row afterwards
    };
    // The wrap is put off until another character comes. From column 79, "ab" fills columns 79 and
    // 80 and the cursor stays at 80; a "c" then goes to column 1 of the next row. Thus "ab\r\nc"
    // also puts "c" on row 11, where wrapping at once would have left row 11 empty.
    const Case cases[] = {
        {"line_feed_above_25", 5, 10, "\n", "5,11", ""},
        {"lone_lf_keeps_the_column", 5, 25, "x\ny", "7,25", "     y"},  // x scrolled up
        {"carriage_return", 5, 10, "ab\rc", "2,10", "c   ab"},
        {"backspace_at_1", 1, 10, "\b", "1,10", ""},
        {"backspace_keeps_char", 3, 10, "ab\bc", "5,10", "  ac"},
        {"tab_and_bell_are_cells", 1, 10, "\t\a", "3,10", "○•"},
        {"wraps_after_80", 79, 10, "abc", "2,11", std::string(78, ' ') + "ab"},
        {"wrap_waits_for_a_character", 79, 10, "ab", "80,10", std::string(78, ' ') + "ab"},
        {"full_line_and_line_end", 79, 10, "ab\r\nc", "2,11", std::string(78, ' ') + "ab"},
        {"wrap_on_row_25_scrolls", 80, 25, "ab", "2,25", "b"},
    };
    for (const auto& c : cases) {
        clear_screen();
        // Set after clear_screen, which moves the cursor to row 25.
        set_cursor(c.column, c.row);
        // Goes byte by byte through console_putc, so no format handling stands between the text
        // and the teletype rules.
        for (const char* p = c.text; *p; ++p) console_putc(static_cast<std::uint8_t>(*p));
        EXPECT_EQ(tpc.cursor(), c.cursor) << c.name;
        EXPECT_EQ(tpc.row(c.row), c.row_text) << c.name;
    }
}

TEST_F(Console, OutputFollowsAReplayedCursor) {
    // The cursor is moved from outside the console's own output, and the next character must go
    // there, not where the last output ended.
    set_cursor(40, 12);
    console_printf("X");
    EXPECT_EQ(tpc.character(40, 12), 'X');
    EXPECT_EQ(tpc.cursor(), "41,12");
}

TEST_F(Console, WritesInTheConsoleAttribute) {
    // Set apart from the blank line's colour, which is still 7, so the 1F can't come from clearing
    // the screen.
    console.console_attribute = 0x1F;
    console_printf("a");
    EXPECT_EQ(tpc.attribute(1, 25), 0x1F);
}

TEST_F(Console, ALongTextIsShownWholeOnTheRowsBelow) {
    set_cursor(1, 1);
    // The text is 201 characters long: 80 on row 1, then 20 x, the bar and 59 y on row 2, and the
    // other 41 y on row 3, which leaves the cursor at column 42.
    console_printf("%s|%s", std::string(100, 'x').c_str(), std::string(100, 'y').c_str());
    EXPECT_EQ(tpc.row(1), std::string(80, 'x'));
    EXPECT_EQ(tpc.row(2), std::string(20, 'x') + "|" + std::string(59, 'y'));
    EXPECT_EQ(tpc.row(3), std::string(41, 'y'));
    EXPECT_EQ(tpc.cursor(), "42,3");
}

// Text that once ran past column 80 of row 25 landed in the memory behind the screen.
TEST_F(Console, NothingIsWrittenBehindTheScreen) {
    const pc::Memory& m = tpc.pc.memory();
    // 80 columns by 25 rows at two bytes a cell are 4000 bytes, so this is the first address past
    // the screen. The 400 bytes from there are noted before the output and compared after it.
    std::uint32_t behind = tpc.pc.display_buffer().linear() + 4000;
    std::string before;
    for (std::uint32_t i = 0; i < 400; ++i) before += static_cast<char>(m.peek(behind + i));
    console_printf("%s", std::string(300, 'z').c_str());
    for (std::uint32_t i = 0; i < 400; ++i) ASSERT_EQ(m.peek(behind + i), static_cast<std::uint8_t>(before[i])) << i;
    // The 300 characters start at column 1 of row 25 and scroll three times: three full rows take
    // 240 and the last 60 stay here.
    EXPECT_EQ(tpc.row(25), std::string(60, 'z'));
}

TEST_F(Console, ResetScrollsOneRowAndBlanksRow25) {
    console_printf("top\r\nbottom");
    console_reset();
    // Before the reset "top" is on row 24 and "bottom" on row 25; one scroll moves them to 23 and
    // 24 and leaves row 25 blank.
    EXPECT_EQ(tpc.screen(), blank_rows(22) + "top\nbottom\n\n");
    EXPECT_EQ(tpc.cursor(), "1,25");
}

// The base constructor has cleared the screen by now. 79 dots fill row 25 up to the last column
// without a wrap, so overwritten cells stand out, and the cursor is parked at 5,3 to show whether
// the status line moves it.
class StatusLine : public Console {
  protected:
    StatusLine() {
        config.field_colour = 0x70;
        console_printf("%s", std::string(79, '.').c_str());
        set_cursor(5, 3);
    }
};

TEST_F(StatusLine, EndsAtColumn80InTheFieldColourAndLeavesTheRest) {
    struct Case {
        const char* text;
        int first_column;
    };
    // The first column is 81 less the length: "Waiting..." has 10 characters and starts at 71,
    // "<a>" has 3 and starts at 78.
    for (Case c : {Case{"Waiting...", 71}, Case{"<a>", 78}, Case{"<Ctrl-PgDn>", 70}}) {
        clear_screen();
        console_printf("%s", std::string(79, '.').c_str());
        set_cursor(5, 3);
        status_print("%s", c.text);
        std::string want = std::string(static_cast<std::size_t>(c.first_column - 1), '.') + c.text;
        EXPECT_EQ(tpc.row(25), want);
        // The cell just left of the text must keep its old colour, so the field is no wider than
        // the text.
        EXPECT_EQ(tpc.attribute(c.first_column - 1, 25), 7);
        for (int column = c.first_column; column <= 80; ++column)
            EXPECT_EQ(tpc.attribute(column, 25), 0x70);
        EXPECT_EQ(tpc.cursor(), "5,3");  // the cursor stays
    }
}

TEST_F(StatusLine, AnEmptyTextWritesNothing) {
    status_print("%s", "");
    EXPECT_EQ(tpc.row(25), std::string(79, '.'));
    // Column 80 is where any text would end, so its unchanged colour shows that no empty field was
    // painted.
    EXPECT_EQ(tpc.attribute(80, 25), 7);
}

TEST_F(StatusLine, ALongTextIsCutAndStillEndsAtColumn80) {
    status_print("%s", (std::string(90, 'x') + "END").c_str());
    // Of the 93 characters the first 79 are kept and "END" is lost. They fill columns 2 to 80, so
    // the dot in column 1 remains.
    EXPECT_EQ(tpc.row(25), "." + std::string(79, 'x'));
}

}  // namespace
}  // namespace vk
