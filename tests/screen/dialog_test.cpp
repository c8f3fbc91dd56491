/*
 * Drives the text-screen dialogs with scripted keys on a test PC and checks both what they answer
 * and what they draw. A test queues its keys first, because a dialog call returns only when a key
 * has ended it. While the call runs, watch records the screen, so the box can still be examined
 * through watch.last() after it has been taken down. The fixture paints a pattern and keeps a copy
 * in before_; comparing with that copy finds cells written outside the box or not put back. The
 * parameterised suites run one such script per table entry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "support/watch_host.h"
#include "screen/console.h"
#include "screen/dialog.h"
#include "screen/video.h"
#include "support/test_pc.h"

namespace vk::test {
namespace {

constexpr std::uint8_t field_colour = 0x1E;

// A frame character takes three bytes in UTF-8, so these 80 characters make a string of 240 bytes.
const std::string top_frame = "╔" + [] {
    std::string s;
    for (int i = 0; i < 78; ++i) s += "═";
    return s;
}() + "╗";
// Cutting three bytes at each end removes the two corners whole: 240 - 6 leaves 234 bytes, the 78
// horizontal bars.
const std::string bottom_frame = "╚" + top_frame.substr(3, top_frame.size() - 6) + "╝";

// A row inside a full-width box: frame, a space, the text padded to column 79, frame.
std::string inner_row(const std::string& text) {
    // The padding counts bytes, so text must be plain ASCII and at most 77 long; with more, the
    // unsigned subtraction wraps and the string constructor throws. For "abd" it adds 74 spaces: 1
    // + 1 + 3 + 74 + 1 = 80 columns.
    return "║ " + text + std::string(77 - text.size(), ' ') + "║";
}

class DialogTest : public ::testing::Test {
protected:
    // The configuration is shared state, so the colour is set again before each test.
    // expect_no_trace repeats the cursor position 40,12 as literals, so the two must change
    // together.
    void SetUp() override {
        config.field_colour = field_colour;
        before_ = fill_screen_with_pattern(t);
        set_cursor(40, 12);
    }

    // No trace of the dialog: the screen byte for byte, the hardware cursor and the
    // console's idea of it are as before, and every scripted key was read.
    void expect_no_trace() {
        EXPECT_EQ(t.video_bytes(), before_);
        EXPECT_EQ(t.cursor(), "40,12");
        EXPECT_EQ(console.console_cursor.column, 40);
        EXPECT_EQ(console.console_cursor.row, 12);
        EXPECT_EQ(t.steps_left(), 0u);
    }

    // Every cell of rows first..last is in the field colour; the rows around are untouched.
    void expect_box_rows(const Sight& s, int first, int last) {
        for (int r = 1; r <= 25; ++r) {
            for (int c = 1; c <= 80; ++c) {
                // Columns and rows count from 1. The offset is that of the character byte; the
                // attribute is the byte after it.
                std::size_t at = Sight::cell(c, r);
                if (r >= first && r <= last) {
                    // A failed ASSERT leaves this helper at the first wrong cell instead of
                    // reporting up to 2000 of them. The calling test still goes on to its next
                    // check.
                    ASSERT_EQ(s.attribute(c, r), field_colour) << c << "," << r;
                } else {
                    ASSERT_EQ(s.video[at], before_[at]) << c << "," << r;
                    ASSERT_EQ(s.video[at + 1], before_[at + 1]) << c << "," << r;
                }
            }
        }
    }

    // t must stay declared before watch, which is constructed from it; destruction then runs in
    // the reverse order.
    TestPc t;
    WatchHost watch{t};
    std::vector<std::uint8_t> before_;
};

// ---- line editing -----------------------------------------------------------------------

TEST_F(DialogTest, AskTextShowsPromptAndTypedTextThenLeavesNoTrace) {
    t.type("abc");
    t.key("BackSpace");
    t.key("d");
    t.key("Enter");
    char buffer[76];
    EXPECT_EQ(ask_text("Name of tutorial file to update:", buffer, 76), 0);
    EXPECT_STREQ(buffer, "abd");

    // Just before the Enter: the box, abd under the prompt, the cursor behind the d.
    const Sight& s = watch.last();
    EXPECT_EQ(s.row(2), top_frame);
    EXPECT_EQ(s.row(3), inner_row("Name of tutorial file to update:"));
    EXPECT_EQ(s.row(4), inner_row("abd"));
    EXPECT_EQ(s.row(5), bottom_frame);
    // Text begins at column 3, behind the frame and a space, so abd fills columns 3 to 5 and the
    // cursor waits at 6.
    EXPECT_EQ(s.cursor, "6,4");
    EXPECT_EQ(s.console_cursor.column, 6);
    expect_box_rows(s, 2, 5);
    expect_no_trace();
}

TEST_F(DialogTest, AskTextOfSize76TakesSeventyFiveCharactersSilently) {
    std::string typed(80, 'x');
    // Running letters instead of one repeated character make a lost, doubled or shifted character
    // visible in the comparison.
    for (std::size_t i = 0; i < typed.size(); ++i) typed[i] = static_cast<char>('A' + i % 26);
    t.type(typed);
    t.key("Enter");
    char buffer[76];
    // With no zero anywhere beforehand, the string read below ends inside the array only if
    // ask_text itself writes the terminator at index 75.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(ask_text("Name:", buffer, 76), 0);
    EXPECT_EQ(std::string(buffer), typed.substr(0, 75));
    EXPECT_EQ(watch.last().row(4), inner_row(typed.substr(0, 75)));
    // Column 3 plus 75 characters gives 78, still inside the right frame at column 80.
    EXPECT_EQ(watch.last().cursor, "78,4");
    // The five surplus characters are dropped without a beep.
    EXPECT_TRUE(t.host.speaker.empty());
    expect_no_trace();
}

// One script for ask_text. After Enter the buffer must equal text exactly; after Esc only its
// beginning is compared.
struct LineCase {
    const char* name;
    std::vector<std::string> keys;  // one key step each
    int result;
    std::string text;               // what the buffer then holds (up to a terminating zero)
};

// The parameter base first: the fixture holds a whole PC, too far for the sanitizer's vptr check.
class LineEditing : public ::testing::WithParamInterface<LineCase>, public DialogTest {};

TEST_P(LineEditing, GivesTheTextTyped) {
    const LineCase& c = GetParam();
    for (const std::string& k : c.keys) t.key(k);
    char buffer[76];
    std::memset(buffer, 0, sizeof buffer);
    // Old contents show whether the field starts empty or edits what it was given. The zeros
    // behind them keep strlen inside the array when Esc writes no terminator.
    std::strcpy(buffer, "old text");
    EXPECT_EQ(ask_text("Prompt:", buffer, 76), c.result);
    // This compares only as many characters as the case names, so an empty text passes here
    // whatever the buffer holds; the exact check below covers that case.
    EXPECT_EQ(std::string(buffer, std::strlen(buffer)).substr(0, c.text.size()), c.text);
    if (c.result == 0) {
        EXPECT_STREQ(buffer, c.text.c_str());
    }
    expect_no_trace();
}

// In the Esc case n, e and w replace the first three characters of "old text", which gives "new
// text". The names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(
        LineCase{"Empty", {"Enter"}, 0, ""},
        LineCase{"StartsEmptyWhateverTheBufferHeld", {"z", "Enter"}, 0, "z"},
        LineCase{"BackspaceOnEmptyFieldDoesNothing", {"BackSpace", "BackSpace", "q", "Enter"}, 0, "q"},
        LineCase{"BackspaceRemovesAll", {"a", "b", "BackSpace", "BackSpace", "c", "Enter"}, 0, "c"},
        LineCase{"TabArrowsAndHighCharactersIgnored",
                 {"a", "Tab", "Up", "F1", "0080", "00FF", "7F7F", "Ctrl-A", "b", "Enter"}, 0, "ab"},
        LineCase{"SpaceAndTildeAreTaken", {"Space", "~", "Enter"}, 0, " ~"},
        // Esc leaves what was typed in the buffer, with no terminating zero of its own.
        LineCase{"EscGivesMinusOne", {"n", "e", "w", "Esc"}, -1, "new text"}),
    [](const auto& p) { return std::string(p.param.name); });

// A name question left with Esc keeps what was typed; what Backspace took back is gone.
TEST_F(DialogTest, EscAfterBackspaceLeavesOnlyWhatStands) {
    t.type("new");
    t.key("BackSpace");
    t.key("Esc");
    // The initialiser zeroes all 76 bytes, so the text has an end although Esc adds none.
    char buffer[76] = "";
    EXPECT_EQ(ask_text("P", buffer, 76), -1);
    // Backspace has to clear the w at index 2 in the buffer as well as on the screen; otherwise
    // this would read "new".
    EXPECT_STREQ(buffer, "ne");
}

TEST_F(DialogTest, BackspaceErasesTheLastCharacterShown) {
    t.type("abc");
    t.key("BackSpace");
    t.key("Enter");
    char buffer[76];
    EXPECT_EQ(ask_text("P", buffer, 76), 0);
    const Sight& s = watch.last();
    EXPECT_EQ(s.row(4), inner_row("ab"));
    // The c stood at column 3 + 2 = 5. It must become a blank in the field colour, and the cursor
    // must step back onto it.
    EXPECT_EQ(s.character(5, 4), ' ');
    EXPECT_EQ(s.attribute(5, 4), field_colour);
    EXPECT_EQ(s.cursor, "5,4");
    expect_no_trace();
}

TEST_F(DialogTest, AskPasswordShowsAsterisksAndStoresTheCharacters) {
    t.type("sec");
    t.key("BackSpace");
    t.key("t");
    t.key("Enter");
    char buffer[60];
    EXPECT_EQ(ask_password("Enter password: ", buffer, 60), 0);
    EXPECT_STREQ(buffer, "set");
    // After the Backspace two asterisks remain; after the t three.
    ASSERT_GE(watch.sights.size(), 3u);
    // The last sight was taken before the Enter, so the one before it shows the field after the
    // Backspace and before the t.
    EXPECT_EQ(watch.sights[watch.sights.size() - 2].row(4), inner_row("**"));
    // The trailing space of the prompt cannot be told from the padding, so the expected text
    // leaves it out.
    EXPECT_EQ(watch.last().row(3), inner_row("Enter password:"));
    EXPECT_EQ(watch.last().row(4), inner_row("***"));
    EXPECT_EQ(watch.last().cursor, "6,4");
    expect_no_trace();
}

TEST_F(DialogTest, AskPasswordEscGivesMinusOne) {
    t.type("ab");
    t.key("Esc");
    char buffer[60];
    EXPECT_EQ(ask_password("Enter password: ", buffer, 60), -1);
    expect_no_trace();
}

TEST_F(DialogTest, FileNameQuestionsHaveTheirOwnPromptsAndSize76) {
    // Both answers are queued at once: the first question must stop reading at its Enter and leave
    // the rest for the second.
    t.type(std::string(80, 'e'));
    t.key("Enter");
    t.type("notes.txt");
    t.key("Enter");
    char editor_name[80];
    char file_name[80];
    EXPECT_EQ(ask_editor_name(editor_name, "DTE"), 0);
    // This has to be checked before the second question runs, because that call records newer
    // sights.
    EXPECT_EQ(watch.last().row(3), inner_row("Name of text editor program (default DTE):"));
    EXPECT_EQ(ask_edit_file_name(file_name), 0);
    EXPECT_EQ(watch.last().row(3), inner_row("Name of text file to edit (default VKEDIT.TMP):"));
    EXPECT_EQ(std::string(editor_name), std::string(75, 'e'));
    EXPECT_STREQ(file_name, "notes.txt");
    expect_no_trace();
}

TEST_F(DialogTest, PromptLongerThan77ShowsItsFirst77Characters) {
    std::string prompt;
    // Running digits show where the cut falls: the 77th character, at index 76, is a 6. inner_row
    // then adds no padding, so the right frame must have survived too.
    for (int i = 0; i < 90; ++i) prompt += static_cast<char>('0' + i % 10);
    t.key("Enter");
    char buffer[76];
    EXPECT_EQ(ask_text(prompt.c_str(), buffer, 76), 0);
    EXPECT_EQ(watch.last().row(3), inner_row(prompt.substr(0, 77)));
    expect_no_trace();
}

// ---- yes/no and numbers -----------------------------------------------------------------

struct AnswerCase {
    const char* name;
    std::vector<std::string> keys;
    // 1 for yes, 2 for no, -1 for Esc.
    int result;
};

class YesNo : public ::testing::WithParamInterface<AnswerCase>, public DialogTest {};

TEST_P(YesNo, Answers) {
    for (const std::string& k : GetParam().keys) t.key(k);
    const char* question = "Change password? (y/n): ";
    EXPECT_EQ(ask_yes_no(question), GetParam().result);
    const Sight& s = watch.last();
    EXPECT_EQ(s.row(2), top_frame);
    EXPECT_EQ(s.row(3), inner_row("Change password? (y/n):"));
    EXPECT_EQ(s.row(4), bottom_frame);
    // Right behind the question, which has a trailing space: nothing is echoed there.
    EXPECT_EQ(s.cursor, std::to_string(std::strlen(question) + 3) + ",3");
    // Three rows, not the four of ask_text, because the answer is taken on the question's own row.
    expect_box_rows(s, 2, 4);
    expect_no_trace();
}

// These keys need no Enter after them. Enter itself is no answer either: in OtherKeysIgnored the
// question stays open until the N.
INSTANTIATE_TEST_SUITE_P(
    Keys, YesNo,
    ::testing::Values(AnswerCase{"LowerY", {"y"}, 1}, AnswerCase{"UpperY", {"Y"}, 1},
                      AnswerCase{"LowerN", {"n"}, 2}, AnswerCase{"UpperN", {"N"}, 2},
                      AnswerCase{"OtherKeysIgnored", {"x", "1", "Enter", "Space", "Up", "N"}, 2},
                      AnswerCase{"Esc", {"a", "Esc"}, -1}),
    [](const auto& p) { return std::string(p.param.name); });

struct NumberCase {
    const char* name;
    std::string text;
    int result;
    std::int16_t number;
};

class AskNumber : public ::testing::WithParamInterface<NumberCase>, public DialogTest {};

TEST_P(AskNumber, ReadsTheTextAsADecimalNumber) {
    const NumberCase& c = GetParam();
    if (!c.text.empty()) t.type(c.text);
    t.key(c.result == 0 ? "Enter" : "Esc");
    // A start value that no Enter case expects: it must survive Esc, while Enter has to replace it
    // even when no digit was typed.
    std::int16_t number = 77;
    const char* question = "Undo back to step:";
    EXPECT_EQ(ask_number(question, &number), c.result);
    EXPECT_EQ(number, c.number);
    // The digits are echoed right behind the question.
    std::string shown = c.text.substr(0, 19);
    // The field shows whatever was typed, such as the x of "12x"; what counts as a number is
    // decided only after Enter.
    EXPECT_EQ(watch.last().row(3), inner_row(std::string(question) + shown));
    expect_no_trace();
}

// Values keep their low 16 bits, read as signed: 70000 - 65536 = 4464 and 40000 - 65536 = -25536.
// The long case has 16 zeros before 123456, so its first 19 characters end in 123.
INSTANTIATE_TEST_SUITE_P(
    Texts, AskNumber,
    ::testing::Values(NumberCase{"Plain", "12", 0, 12}, NumberCase{"StopsAtNonDigit", "12x", 0, 12},
                      NumberCase{"Empty", "", 0, 0}, NumberCase{"Negative", "-5", 0, -5},
                      NumberCase{"Plus", "+8", 0, 8},
                      NumberCase{"LeadingBlanks", "   42", 0, 42},
                      NumberCase{"NoDigits", "x12", 0, 0}, NumberCase{"SignOnly", "-", 0, 0},
                      NumberCase{"Low16Bits", "70000", 0, 4464},
                      NumberCase{"WrapsNegative", "40000", 0, -25536},
                      NumberCase{"NineteenDigitsAtMost", "0000000000000000123456", 0, 123},
                      NumberCase{"EscKeepsNumber", "55", -1, 77}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- digit menu and the box itself ------------------------------------------------------

struct DigitCase {
    const char* name;
    std::vector<std::string> keys;
    std::int16_t choices;
    int result;
    // The digit less one, so key 9 gives 8; 99 means that nothing was stored.
    int choice;
};

class DigitMenu : public ::testing::WithParamInterface<DigitCase>, public DialogTest {};

TEST_P(DigitMenu, TakesOnlyTheDigitsOfItsChoices) {
    const DigitCase& c = GetParam();
    for (const std::string& k : c.keys) t.key(k);
    const char* lines[] = {"1 one", "2 two"};
    std::uint8_t choice = 99;
    // The argument after the result pointer depends on the field routine: here it is the number of
    // choices, while edit_line_field takes the buffer size there.
    EXPECT_EQ(dialog_box(20, 8, 60, 11, {lines, 2}, 30, 10, &choice, c.choices, digit_menu_field),
              c.result);
    EXPECT_EQ(choice, c.choice);
    // Nothing is echoed at the field or anywhere else in the box.
    std::string second;
    for (int col = 20; col <= 60; ++col) second += static_cast<char>(watch.last().character(col, 10));
    // The row is 41 columns wide: 7 up to the end of "2 two", 33 blanks and the frame. The field
    // at column 30 lies among the blanks, so an echo would show.
    EXPECT_EQ(second, "\xBA 2 two" + std::string(33, ' ') + "\xBA");
    expect_no_trace();
}

// The digits accepted follow from choices and not from the lines shown: the Nine case takes a 9
// although the box lists two lines.
INSTANTIATE_TEST_SUITE_P(
    Keys, DigitMenu,
    ::testing::Values(DigitCase{"One", {"1"}, 2, 0, 0}, DigitCase{"Two", {"2"}, 2, 0, 1},
                      DigitCase{"ZeroAndThreeIgnored", {"0", "3", "a", "2"}, 2, 0, 1},
                      DigitCase{"Nine", {"9"}, 9, 0, 8},
                      DigitCase{"Esc", {"3", "Esc"}, 2, -1, 99}),
    [](const auto& p) { return std::string(p.param.name); });

struct MenuCase {
    const char* name;
    std::int16_t top;
    int line_count;  // the first of these lines of menu_text
    const char* key;
    int result;
    int choice;
};

class NumberedMenu : public ::testing::WithParamInterface<MenuCase>, public DialogTest {};

// The box stands over columns 15 to 65 from its top row, one line per inner row, and the
// digit is taken behind the last line at column 28.
TEST_P(NumberedMenu, FramesItsLinesInTheMiddleAndTakesADigitBehindTheLast) {
    const MenuCase& c = GetParam();
    const char* menu_text[] = {"Menu", "", "    1. first", "    2. second", "    3. third", "", "Selection:"};
    t.key(c.key);
    std::uint8_t choice = 99;
    EXPECT_EQ(ask_menu(c.top, {menu_text, c.line_count}, &choice, 3), c.result);
    EXPECT_EQ(choice, c.choice);
    const Sight& s = watch.last();
    // Top frame, lines, bottom frame: seven lines from row 11 put the bottom at 11 + 7 + 1 = 19
    // and the digit field on row 18.
    const int bottom = c.top + c.line_count + 1;
    EXPECT_EQ(s.cursor, "28," + std::to_string(bottom - 1));
    for (int r = 1; r <= 25; ++r) {
        for (int col = 1; col <= 80; ++col) {
            std::size_t at = Sight::cell(col, r);
            // expect_box_rows cannot serve here, since this box leaves columns 1 to 14 and 66 to
            // 80 of its own rows untouched.
            if (r >= c.top && r <= bottom && col >= 15 && col <= 65) {
                ASSERT_EQ(s.attribute(col, r), field_colour) << col << "," << r;
            } else {
                ASSERT_EQ(s.video[at], before_[at]) << col << "," << r;
                ASSERT_EQ(s.video[at + 1], before_[at + 1]) << col << "," << r;
            }
        }
    }
    // Cells hold code page 437: 0xC9 is the upper left corner of the double frame, 0xBC the lower
    // right one.
    EXPECT_EQ(s.character(15, c.top), 0xC9);
    EXPECT_EQ(s.character(65, bottom), 0xBC);
    const std::string last = menu_text[c.line_count - 1];
    std::string shown;
    for (int col = 17; col < 17 + static_cast<int>(last.size()); ++col) {
        shown += static_cast<char>(s.character(col, bottom - 1));
    }
    // With five lines the last is "    3. third" in columns 17 to 28, so the cursor stands on its
    // d. The line reads whole only if the field is not blanked first.
    EXPECT_EQ(shown, last);
    expect_no_trace();
}

INSTANTIATE_TEST_SUITE_P(
    Menus, NumberedMenu,
    ::testing::Values(MenuCase{"SevenLinesFromRow11", 11, 7, "3", 0, 2},
                      MenuCase{"FiveLinesFromRow4", 4, 5, "1", 0, 0},
                      MenuCase{"Esc", 12, 7, "Esc", -1, 99}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DialogTest, SmallBoxFramesItsLinesAndCutsThemAtTheFrame) {
    t.key("Enter");
    // Inner text columns 12 to 19: eight characters of each line.
    const char* lines[] = {"short", "exactly8", "much longer line", "not shown"};
    char buffer[10];
    // Rows 6 to 8 hold three lines, so the fourth is dropped. The field at 13,7 lies on top of
    // "exactly8", which must stay readable while nothing is typed.
    EXPECT_EQ(dialog_box(10, 5, 20, 9, {lines, 4}, 13, 7, buffer, 10, edit_line_field), 0);
    const Sight& s = watch.last();
    auto middle = [&](int r) {
        std::string text;
        for (int c = 10; c <= 20; ++c) text += static_cast<char>(s.character(c, r));
        return text;
    };
    EXPECT_EQ(middle(5), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(middle(6), "\xBA short   \xBA");
    EXPECT_EQ(middle(7), "\xBA exactly8\xBA");
    EXPECT_EQ(middle(8), "\xBA much lon\xBA");
    EXPECT_EQ(middle(9), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
    EXPECT_EQ(s.cursor, "13,7");
    for (int r = 5; r <= 9; ++r) {
        // The columns just outside the frame show whether a long line ran over it.
        EXPECT_EQ(s.video[Sight::cell(9, r)], before_[Sight::cell(9, r)]);
        EXPECT_EQ(s.video[Sight::cell(21, r)], before_[Sight::cell(21, r)]);
        for (int c = 10; c <= 20; ++c) EXPECT_EQ(s.attribute(c, r), field_colour);
    }
    expect_no_trace();
}

TEST_F(DialogTest, DialogReturnsToACursorThatConsoleOutputMoved) {
    console_printf("xy");  // the console cursor moves to 42,12 with the hardware cursor
    // The printed xy changed the screen, so the picture to return to is taken again. The checks
    // are written out below because expect_no_trace insists on 40,12.
    before_ = t.video_bytes();
    t.key("y");
    EXPECT_EQ(ask_yes_no("Sure? "), 1);
    EXPECT_EQ(t.video_bytes(), before_);
    EXPECT_EQ(t.cursor(), "42,12");
    EXPECT_EQ(console.console_cursor.column, 42);
}

}  // namespace
}  // namespace vk::test
