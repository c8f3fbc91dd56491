// The configuration reader: line scan, the nine parameters, and every failure message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "config/config_fixture.h"
#include "config/configuration.h"
#include "pc/program_exit.h"
#include "screen/console.h"
#include "screen/video.h"

namespace vk::test {
namespace {

// Gives a case's own name to its test. GoogleTest wants these names unique within a suite and made
// of letters, digits and underscores, which is why they are written like no_line_end_at_the_end.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& tested) {
    return tested.param.name;
}

// The message for a file that ends after n counted parameter lines; the title and skipped lines
// are not in n. Parameters are numbered from 0 in these tests, so the last of the 26 is number 25.
std::string not_enough(int n) {
    return "Error in 'vkedit.VK': not enough parameters: only " + std::to_string(n) +
           " (required 26)";
}

// ---- Which lines count -----------------------------------------------------------------

struct ScanCase {
    const char* name;
    std::string text;
    std::string message;  // empty: the file reads without a fault
};

// Puts skipped lines before and between the 26 values: empty ones, ones holding only a blank or a
// tab, and remarks, which start with a blank or a tab. If one of them counted, the values behind
// it would move to the wrong parameters.
std::string standard_with_remarks() {
    auto v = standard_values();
    std::string text = "title\n \n\t\n\n";
    for (const std::string& value : v) text += value + "\n remark\n\n\tanother remark\n";
    return text;
}

// A title and the first count values, with tail directly behind the last line end. A count of 24
// gives parameters 0 to 23, so the hotkey is the last one in.
std::string first_lines(int count, const std::string& tail) {
    auto v = standard_values();
    std::string text = "title\n";
    for (int i = 0; i < count; ++i) text += v[static_cast<std::size_t>(i)] + "\n";
    return text + tail;
}

// 26 parameter lines from line 1 on: the first of them is taken as the title.
std::string without_title() {
    auto v = standard_values();
    std::string text = "0\n";
    for (int i = 0; i < 25; ++i) text += v[static_cast<std::size_t>(i)] + "\n";
    return text;
}

// ConfigTest already is a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test. The other parameterised suites here are
// built the same way.
class ConfigScan : public ::testing::WithParamInterface<ScanCase>, public ConfigTest {};

TEST_P(ConfigScan, CountsParameterLines) {
    const ScanCase& c = GetParam();
    // The result is empty when the file reads through and holds the exit code when it fails. An
    // empty optional does not equal 1, so the check further down also catches a file that was
    // wrongly accepted.
    auto code = read_config(c.text);
    if (c.message.empty()) {
        EXPECT_FALSE(code.has_value()) << console_output();
        // Ctrl 4 and Alt 8 make 12. The hotkey is parameter 23, so its mask shows that skipped
        // lines before it did not shift the count.
        EXPECT_EQ(config.hotkey_mask, 12);
    } else {
        EXPECT_EQ(code, 1);
        EXPECT_EQ(console_lines().back(), c.message);
    }
}

// A file that yields no text, because Ctrl-Z comes first or it holds only carriage returns, gives
// the read error; a title alone, even without a line end, gives a count of 0. In
// ctrl_z_ends_the_text the three lines behind the Ctrl-Z would bring the 24 to 27, so the count of
// 24 shows that they are not seen. The unterminated quote in the 27th parameter line would be
// refused if it were parsed.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigScan,
    ::testing::Values(
        ScanCase{"standard", standard_config(), ""}, ScanCase{"crlf", standard_config("\r\n"), ""},
        ScanCase{"no_line_end_at_the_end",
                 standard_config().substr(0, standard_config().size() - 1), ""},
        ScanCase{"title_only", "vkedit configuration\n", not_enough(0)},
        ScanCase{"title_without_line_end", "vkedit configuration", not_enough(0)},
        ScanCase{"parameters_from_line_1", without_title(), not_enough(25)},
        ScanCase{"a_27th_line_is_ignored", standard_config() + "\"unterminated\n", ""},
        ScanCase{"skipped_lines_anywhere", standard_with_remarks(), ""},
        ScanCase{"ctrl_z_ends_the_text", first_lines(24, "\x1A") + "\"CA\"\n0\n0\n",
                 not_enough(24)},
        ScanCase{"nul_ends_the_text", first_lines(20, std::string(1, '\0')) + standard_config(),
                 not_enough(20)},
        ScanCase{"ctrl_z_first", "\x1A" + standard_config(),
                 "error reading config file 'vkedit.VK'"},
        ScanCase{"empty_file", "", "error reading config file 'vkedit.VK'"},
        ScanCase{"carriage_returns_only", "\r\r\r", "error reading config file 'vkedit.VK'"}),
    case_name<ScanCase>);

TEST_F(ConfigTest, MissingFileIsNotFound) {
    EXPECT_EQ(read_config_file(), 1);
    EXPECT_EQ(console_output(), "config file 'vkedit.VK' not found");
}

TEST_F(ConfigTest, FolderIsNotAConfigFile) {
    // On Linux a folder can be opened for reading, so a successful open alone would not tell it
    // from a file. It has to give the same message as a missing one.
    std::filesystem::create_directory(dir / "vkedit.VK");
    EXPECT_EQ(read_config_file(), 1);
    EXPECT_EQ(console_output(), "config file 'vkedit.VK' not found");
}

TEST_F(ConfigTest, CarriageReturnsInsideValuesAreDropped) {
    // The carriage returns go before the value is parsed, so the two digits meet and read as 1E.
    // Left in place, the first one would count as a bad digit.
    ASSERT_FALSE(read_config(config_with(3, "1\r\rE")));
    EXPECT_EQ(config.text_colour, 0x1E);
}

// Only the first 8192 bytes of the file are seen, carriage returns included: the last
// parameter line below begins at byte 8192 or later with CR LF line ends, well before it
// with LF line ends.
std::vector<std::string> lines_reaching_the_limit() {
    auto v = standard_values();
    std::vector<std::string> lines(v.begin(), v.begin() + 25);
    std::size_t crlf_size = config_text(lines, "\r\n").size();
    std::string remark = " " + std::string(70, 'r');
    // Each remark takes 71 characters and CR LF, 73 bytes, so the loop stops with 8192 to 8264
    // bytes in front of the last parameter. The remarks start with a blank and add nothing to the
    // count.
    for (; crlf_size < 8192; crlf_size += remark.size() + 2) lines.push_back(remark);
    lines.push_back(v[25]);
    return lines;
}

TEST_F(ConfigTest, ReadsOnlyTheFirst8192BytesOfTheFile) {
    // Parameters 0 to 24 lie within the limit and number 25 begins behind it, so 25 are counted.
    EXPECT_EQ(read_config(config_text(lines_reaching_the_limit(), "\r\n")), 1);
    EXPECT_EQ(console_lines().back(), not_enough(25));
}

TEST_F(ConfigTest, DroppedCarriageReturnsLeaveRoomInTheText) {
    std::string lf = config_text(lines_reaching_the_limit(), "\n");
    // The same lines, with one byte less for each line end. The assertion makes sure that the
    // whole file, last parameter included, lies within the limit; otherwise the success expected
    // below would prove nothing.
    ASSERT_LT(lf.size(), 8192u);
    EXPECT_FALSE(read_config(lf));
}

// The hotkey value's closing quote is byte 8193: the value ends with the text instead.
TEST_F(ConfigTest, ValueCutAtByte8192EndsWithTheText) {
    auto v = standard_values();
    // Parameters 0 to 22 go in first, so that the quoted line added below is number 23, the
    // hotkey.
    std::string text = config_text({v.begin(), v.begin() + 23});
    while (text.size() + 72 < 8189) text += " " + std::string(70, 'r') + "\n";
    // This remark fills the gap up to 8189; the 2 taken off are its blank and its line feed. The
    // opening quote, C and A then become bytes 8190 to 8192.
    text += " " + std::string(8189 - text.size() - 2, 'r') + "\n";
    ASSERT_EQ(text.size(), 8189u);
    EXPECT_EQ(read_config(text + "\"CA\"\n0\n0\n"), 1);
    auto lines = console_lines();
    ASSERT_EQ(lines.size(), 2u);
    // Both keys are named although the closing quote was cut off, and the line still counts as the
    // 24th. The two values behind it are lost.
    EXPECT_EQ(lines[0], "Type <Ctrl-Alt> for local commands");
    EXPECT_EQ(lines[1], not_enough(24));
}

// Values are stored as their lines are read, and a failure takes none of these back. Shell, text
// colour and frequency are parameters 2, 3 and 9 and so come before the faulty number 21.
TEST_F(ConfigTest, EarlierValuesStayWhenALaterLineFails) {
    EXPECT_EQ(read_config(config_with(21, "\"maybe\"")), 1);
    EXPECT_EQ(config.text_colour, 0x1E);
    EXPECT_EQ(config.beep_frequency, 880);
    EXPECT_EQ(config.shell_program, "/bin/sh");
    EXPECT_EQ(config.hotkey_mask, 0);  // parameter 23 was never reached
    EXPECT_EQ(console_output(), "Error in 'vkedit.VK': error in use BIOS parameter");
}

TEST_F(ConfigTest, RemarkAfterAValueIsIgnored) {
    // The value stops at its second quote, so the quotes around buffer belong to the remark and
    // open no new value.
    ASSERT_FALSE(read_config(config_with(21, "\"NO\" keys straight from the \"buffer\"")));
    EXPECT_EQ(config.use_bios_keyboard, 0);
}

// A quoted value that goes on in the next line takes that line with it: it is no
// parameter line of its own.
TEST_F(ConfigTest, ContinuedQuotedValueSwallowsItsNextLine) {
    // The backslash keeps the line end in the value. If the second line counted as parameter 3,
    // the values behind it would move by one and field_colour, number 5, would get what was
    // written for number 4.
    ASSERT_FALSE(read_config(config_with(2, "\"/bin/\\\nsh\" shell")));
    EXPECT_EQ(config.shell_program, "/bin/\nsh");
    EXPECT_EQ(config.field_colour, 0x70);
}

// ---- Colours ----------------------------------------------------------------------------

struct ColourCase {
    const char* value;
    std::uint8_t colour;
    std::uint8_t monochrome;
};

class ColourValue : public ::testing::WithParamInterface<ColourCase>, public ConfigTest {};

// Reads the same value once for each kind of display, since box_colour holds just the attribute
// for the display in use. The reset in between keeps the first result from passing for the second,
// and the path is set again after it.
TEST_P(ColourValue, GivesTheAttribute) {
    const ColourCase& c = GetParam();
    ASSERT_FALSE(read_config(config_with(4, c.value))) << console_output();
    EXPECT_EQ(config.box_colour, c.colour);
    reset_configuration();
    config.config_path = "vkedit.VK";
    video.monochrome_display = 1;
    ASSERT_FALSE(read_config(config_with(4, c.value))) << console_output();
    EXPECT_EQ(config.box_colour, c.monochrome);
}

// An attribute is the first digit times 16 plus the second, with -1 for a character that is no hex
// digit: 7 alone gives 7 * 16 - 1 = 111, or 0x6F, and zz gives -17, which is 239 or 0xEF in a
// byte. A slash behind the two digits starts the monochrome value. Without one, as in 1F-70, both
// displays get the first value.
INSTANTIATE_TEST_SUITE_P(Values, ColourValue,
                         ::testing::Values(ColourCase{"1F/70", 0x1F, 0x70},  //
                                           ColourCase{"1F", 0x1F, 0x1F},     //
                                           ColourCase{"1f/0a", 0x1F, 0x0A},  //
                                           ColourCase{"7 blank", 0x6F,
                                                      0x6F},             // the blank counts as -1
                                           ColourCase{"7", 0x6F, 0x6F},  // so does the line end
                                           ColourCase{"1F/7", 0x1F, 0x6F},   //
                                           ColourCase{"1F-70", 0x1F, 0x1F},  //
                                           ColourCase{"zz", 0xEF, 0xEF}));   // -16 - 1, modulo 256

// Three different values, so that a colour stored in its neighbour's field shows up.
TEST_F(ConfigTest, ColoursFillTheirThreeFields) {
    auto v = standard_values();
    v[3] = "17";
    v[4] = "2E";
    v[5] = "4F";
    ASSERT_FALSE(read_config(config_text({v.begin(), v.end()})));
    EXPECT_EQ(config.text_colour, 0x17);
    EXPECT_EQ(config.box_colour, 0x2E);
    EXPECT_EQ(config.field_colour, 0x4F);
}

// ---- Numbers -----------------------------------------------------------------------------

struct NumberCase {
    const char* value;
    std::uint16_t frequency;  // as parameter 9
    std::uint16_t ticks;      // as parameter 10
};

class NumberValue : public ::testing::WithParamInterface<NumberCase>, public ConfigTest {};

// The same text goes to both parameters, so each case shows the number once cut to 16 bits and
// once turned from milliseconds into timer ticks.
TEST_P(NumberValue, GivesFrequencyAndDuration) {
    const NumberCase& c = GetParam();
    auto v = standard_values();
    v[9] = c.value;
    v[10] = c.value;
    ASSERT_FALSE(read_config(config_text({v.begin(), v.end()})));
    EXPECT_EQ(config.beep_frequency, c.frequency);
    EXPECT_EQ(config.beep_duration, c.ticks);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberValue,
                         ::testing::Values(NumberCase{"0", 0, 0},           //
                                           NumberCase{"27", 27, 0},         //
                                           NumberCase{"28", 28, 1},         //
                                           NumberCase{"500", 500, 9},       //
                                           NumberCase{"1000", 1000, 18},    //
                                           NumberCase{"+1000", 1000, 18},   //
                                           NumberCase{"1000ms", 1000, 18},  //
                                           NumberCase{"-28", 65508, 0},     // cut towards zero
                                           NumberCase{"-1000", 64536, 65519},
                                           NumberCase{"66416", 880,
                                                      1209},          // 16 bits of the frequency
                                           NumberCase{"beep", 0, 0},  //
                                           NumberCase{"-", 0, 0}));

// ---- Quoted texts and their escapes -------------------------------------------------------

struct QuotedCase {
    const char* name;
    std::string written;  // from the opening quote
    std::string value;
    std::size_t consumed;  // characters up to where the scan goes on
};

class QuotedValue : public ::testing::WithParamInterface<QuotedCase>, public ConfigTest {};

TEST_P(QuotedValue, ResolvesEscapes) {
    const QuotedCase& c = GetParam();
    std::string value;
    const char* text = c.written.c_str();
    // The parser returns the place where it stopped: behind the closing quote, or at the NUL that
    // ends the text. Comparing the distance shows that it neither stops early nor runs past the
    // end, which the value alone would not tell.
    const char* next = parse_quoted(value, text);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(static_cast<std::size_t>(next - text), c.consumed);
}

std::string b(std::initializer_list<int> values) {
    return bytes(values);
}

// \D gives byte 253 and one byte of ticks, worked out like the beep duration: 14039 makes 256,
// which is 0 in a byte. Its digits wrap at 16 bits first, so 66536 counts as 1000 and gives 18. A
// dot behind the digits ends the number and is dropped, so 500.5 leaves a 5 in the text. \0x takes
// two hex digits, and a bad or missing one counts as -1: 4 * 16 - 1 = 63, or 0x3F. The end of the
// text closes a value without an error, even in the middle of an escape.
INSTANTIATE_TEST_SUITE_P(
    Escapes, QuotedValue,
    ::testing::Values(
        QuotedCase{"plain", "\"abc\" remark", "abc", 5}, QuotedCase{"empty", "\"\"", "", 2},
        QuotedCase{"cr_lf", "\"a\\r\\nb\"", "a\r\nb", 8}, QuotedCase{"b", "\"\\B\"", b({252}), 4},
        QuotedCase{"d_1000", "\"\\D1000\"", b({253, 18}), 8},
        QuotedCase{"d_500_dot_5", "\"\\D500.5\"", b({253, 9, '5'}), 9},
        QuotedCase{"d_14039", "\"\\D14039\"", b({253, 0}), 9},
        QuotedCase{"d_no_digits", "\"\\Dx\"", b({253, 0, 'x'}), 5},
        QuotedCase{"d_digits_wrap_16_bits", "\"\\D66536\"", b({253, 18}), 9},
        QuotedCase{"hex_41", "\"\\0x41\"", "A", 7}, QuotedCase{"hex_1b", "\"\\0x1b\"", b({27}), 7},
        QuotedCase{"hex_takes_two_only", "\"\\0x414\"", "A4", 8},
        QuotedCase{"hex_bad_digit", "\"\\0x4g\"", b({0x3F}), 7},  // 64 - 1
        QuotedCase{"zero_alone", "\"\\0\"", "0", 4}, QuotedCase{"backslash", "\"\\\\\"", "\\", 4},
        QuotedCase{"quote", "\"say \\\"hi\\\"\"", "say \"hi\"", 12},
        QuotedCase{"other_letter", "\"\\q\\d\"", "qd", 6},
        QuotedCase{"continued_line", "\"ab\\\ncd\"", "ab\ncd", 8},
        QuotedCase{"end_of_text", "\"abc", "abc", 4},
        QuotedCase{"backslash_at_end_of_text", "\"abc\\", "abc", 5},
        QuotedCase{"hex_at_end_of_text", "\"\\0x4", b({0x3F}), 5},
        QuotedCase{"d_at_end_of_text", "\"\\D5", b({253, 0}), 4}),
    case_name<QuotedCase>);

// In a direct call the refusal arrives as a ProgramExit, where read_config would hand back its
// code. The message quotes the text up to the line end only, so the word in the next line stays
// out.
TEST_F(ConfigTest, QuotedValueWithoutQuoteIsRefused) {
    std::string text = "YES remark\nnext";
    std::string value;
    try {
        parse_quoted(value, text.c_str());
        FAIL() << "no error";
    } catch (const vk::pc::ProgramExit& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(last_line_in_full(),
              "Error in 'vkedit.VK': missing \" near 'YES remark'");
}

TEST_F(ConfigTest, LineEndInsideQuotedValueIsRefused) {
    // Without a backslash in front of it, a line end cannot be part of a value. The message quotes
    // from the opening quote on, so it shows where the value began and not where the closing quote
    // was missed.
    EXPECT_EQ(read_config(config_with(22, "\"$p$g remark")), 1);
    EXPECT_EQ(last_line_in_full(),
              "Error in 'vkedit.VK': missing \" near '\"$p$g remark'");
}

TEST_F(ConfigTest, MissingQuoteShowsAtMost50Characters) {
    // The 7 characters of /bin/sh and 43 dashes make the 50; the other 17 dashes and END are cut
    // off.
    EXPECT_EQ(read_config(config_with(2, "/bin/sh" + std::string(60, '-') + "END")), 1);
    EXPECT_EQ(last_line_in_full(),
              "Error in 'vkedit.VK': missing \" near '/bin/sh" + std::string(43, '-') + "'");
}

// ---- Parameter 2: the shell -------------------------------------------------------------

struct ShellCase {
    const char* name;
    const char* value;
    const char* set_to;  // the value of VKEDIT_TEST_SHELL, or null for unset
    const char* shell;
};

class ShellValue : public ::testing::WithParamInterface<ShellCase>, public ConfigTest {};

// A value that names a variable with some text in it is replaced by that text; otherwise the value
// itself is kept. The lookup happens during the read, so the variable has to be set up before it.
TEST_P(ShellValue, NamesAProgramOrAVariable) {
    const ShellCase& c = GetParam();
    ScopedEnv variable("VKEDIT_TEST_SHELL", c.set_to);
    ASSERT_FALSE(read_config(config_with(2, c.value))) << console_output();
    EXPECT_EQ(config.shell_program, c.shell);
}

// An empty variable is treated like an unset one. In the last three cases the variable holds a
// path, which must not be used because the value is not exactly its name.
INSTANTIATE_TEST_SUITE_P(
    Values, ShellValue,
    ::testing::Values(
        ShellCase{"variable_set", "\"VKEDIT_TEST_SHELL\"", "/usr/bin/zsh", "/usr/bin/zsh"},
        ShellCase{"variable_unset", "\"VKEDIT_TEST_SHELL\"", nullptr, "VKEDIT_TEST_SHELL"},
        ShellCase{"variable_empty", "\"VKEDIT_TEST_SHELL\"", "", "VKEDIT_TEST_SHELL"},
        ShellCase{"case_matters", "\"vkedit_test_shell\"", "/usr/bin/zsh", "vkedit_test_shell"},
        ShellCase{"program_path", "\"/bin/sh\"", "/usr/bin/zsh", "/bin/sh"},
        ShellCase{"empty", "\"\"", "/usr/bin/zsh", ""}),
    case_name<ShellCase>);

TEST_F(ConfigTest, ShellOf79CharactersIsKept) {
    // The slash and 78 letters make 79, the longest shell that fits; the next test has one letter
    // more.
    std::string shell = "/" + std::string(78, 's');
    ASSERT_FALSE(read_config(config_with(2, "\"" + shell + "\"")));
    EXPECT_EQ(config.shell_program, shell);
}

TEST_F(ConfigTest, ShellOf80CharactersIsRefused) {
    EXPECT_EQ(read_config(config_with(2, "\"/" + std::string(79, 's') + "\"")), 1);
    EXPECT_EQ(console_output(), "Error in 'vkedit.VK': shell program too long (max 79)");
}

// A value from the environment that only the shell needs does not stop the start: it is
// kept for F9 to report.
TEST_F(ConfigTest, ShellVariableWithTooLongValueIsLeftToTheShell) {
    // These are the same 80 characters that the test before has refused, but from the environment
    // they cost only the shell. shell_program then keeps the variable's name, not a path cut to
    // fit.
    ScopedEnv variable("VKEDIT_TEST_SHELL", ("/" + std::string(79, 's')).c_str());
    EXPECT_FALSE(read_config(config_with(2, "\"VKEDIT_TEST_SHELL\"")));
    EXPECT_EQ(config.shell_program, "VKEDIT_TEST_SHELL");
    ASSERT_EQ(config.shell_faults.size(), 1u);
    EXPECT_EQ(config.shell_faults[0], "Shell not run: VKEDIT_TEST_SHELL is too long (over 79 characters)");
}

// ---- Parameter 21: the keyboard mode ----------------------------------------------------

struct UseBiosCase {
    const char* value;
    std::uint8_t use_bios;
};

class UseBiosValue : public ::testing::WithParamInterface<UseBiosCase>, public ConfigTest {};

TEST_P(UseBiosValue, SetsTheKeyboardMode) {
    ASSERT_FALSE(read_config(config_with(21, GetParam().value))) << console_output();
    EXPECT_EQ(config.use_bios_keyboard, GetParam().use_bios);
}

INSTANTIATE_TEST_SUITE_P(Values, UseBiosValue,
                         ::testing::Values(UseBiosCase{"\"YES\"", 1}, UseBiosCase{"\"yes\"", 1},
                                           UseBiosCase{"\"Yes\"", 1}, UseBiosCase{"\"NO\"", 0},
                                           UseBiosCase{"\"no\"", 0}, UseBiosCase{"\"nO\"", 0}));

TEST_F(ConfigTest, OtherKeyboardModesAreRefused) {
    // The blank inside the quotes belongs to the value, so YES with a blank behind it is a
    // different word. Upper and lower case do not matter, but the whole word has to match.
    for (const char* value : {"\"Y\"", "\"YES \"", "\"\"", "\"YES\\0x00\""}) {
        SCOPED_TRACE(value);
        // The reads share one screen. Without clearing it, the last line could still be the
        // message from the value before.
        clear_screen();
        std::optional<int> code = read_config(config_with(21, value));
        if (std::strcmp(value, "\"YES\\0x00\"") == 0) {
            // The NUL ends the text of the value: it reads as YES.
            EXPECT_FALSE(code);
        } else {
            EXPECT_EQ(code, 1);
            EXPECT_EQ(console_lines().back(), "Error in 'vkedit.VK': error in use BIOS parameter");
        }
    }
}

TEST_F(ConfigTest, UnquotedKeyboardModeIsAMissingQuote) {
    // The opening quote is demanded before the word is looked at, so even a valid word fails for
    // its quote and not with the use BIOS message.
    EXPECT_EQ(read_config(config_with(21, "YES")), 1);
    EXPECT_EQ(last_line_in_full(),
              "Error in 'vkedit.VK': missing \" near 'YES'");
}

// ---- Parameter 22: the prompt -----------------------------------------------------------

struct PromptCase {
    const char* name;
    const char* pattern;
    const char* prompt;  // PROMPT's value, or null for unset
    const char* setting;
};

class PromptValue : public ::testing::WithParamInterface<PromptCase>, public ConfigTest {};

TEST_P(PromptValue, ExpandsTheTemplate) {
    const PromptCase& c = GetParam();
    ScopedEnv prompt("PROMPT", c.prompt);
    ASSERT_FALSE(read_config(config_with(22, std::string("\"") + c.pattern + "\"")))
        << console_output();
    // A prompt that was too long leaves this null, while an empty one gives the text PROMPT= with
    // nothing behind it, so null and empty are different results.
    ASSERT_NE(config.prompt_setting, nullptr);
    EXPECT_STREQ(config.prompt_setting, c.setting);
    EXPECT_EQ(std::getenv("PROMPT") ? std::string(std::getenv("PROMPT")) : "unset",
              c.prompt ? c.prompt : "unset");  // the environment is left alone
}

// The first %s takes PROMPT's value, or nothing when it is unset, and a later %s stays as written.
// A double percent becomes a single one before the s is looked at, so %%s gives the plain text %s.
// It does not use up the replacement either: in 100%% %s the %s is still filled in. A percent sign
// before another character, or at the end, stays.
INSTANTIATE_TEST_SUITE_P(
    Templates, PromptValue,
    ::testing::Values(PromptCase{"no_percent", "$p$g", "$n$g", "PROMPT=$p$g"},
                      PromptCase{"s_with_prompt_unset", "[%s]", nullptr, "PROMPT=[]"},
                      PromptCase{"s_with_prompt_set", "[%s]", "$p$g", "PROMPT=[$p$g]"},
                      PromptCase{"second_s_kept", "%s %s", "x", "PROMPT=x %s"},
                      PromptCase{"double_percent", "100%% %s", "x", "PROMPT=100% x"},
                      PromptCase{"double_percent_then_s", "%%s", "x", "PROMPT=%s"},
                      PromptCase{"other_percent", "%d %", "x", "PROMPT=%d %"},
                      PromptCase{"empty", "", "x", "PROMPT="}),
    case_name<PromptCase>);

TEST_F(ConfigTest, PromptUpTo127CharactersIsKept) {
    // The limit counts the name as well: 7 characters for PROMPT=, 60 letters t and 60 letters p
    // make 127.
    ScopedEnv prompt("PROMPT", std::string(60, 'p').c_str());
    ASSERT_FALSE(read_config(config_with(22, "\"" + std::string(60, 't') + "%s\"")));
    EXPECT_EQ(std::strlen(config.prompt_setting), 127u);
}

TEST_F(ConfigTest, PromptMadeLongerThan127CharactersByPromptIsLeftToTheShell) {
    // One more p makes 128. The template with the name takes only 67 characters, so the excess
    // comes from the environment, and the read succeeds with the prompt left null and a fault
    // noted.
    ScopedEnv prompt("PROMPT", std::string(61, 'p').c_str());
    EXPECT_FALSE(read_config(config_with(22, "\"" + std::string(60, 't') + "%s\"")));
    EXPECT_EQ(config.prompt_setting, nullptr);
    ASSERT_EQ(config.shell_faults.size(), 1u);
    EXPECT_EQ(config.shell_faults[0], "Shell not run: PROMPT makes its prompt too long (over 127 characters)");
}

TEST_F(ConfigTest, PromptTemplateLongerThan127CharactersIsRefused) {
    // With PROMPT unset the %s adds nothing, and the 121 letters and the name make 128 on their
    // own. The excess then comes from the file, so the read fails and no shell fault is noted.
    ScopedEnv prompt("PROMPT", nullptr);
    EXPECT_EQ(read_config(config_with(22, "\"" + std::string(121, 't') + "%s\"")), 1);
    EXPECT_EQ(console_output(), "Error in 'vkedit.VK': prompt too long after expansion (max 127)");
    EXPECT_EQ(config.prompt_setting, nullptr);
    EXPECT_TRUE(config.shell_faults.empty());
}

// ---- Parameter 23: the hotkey -----------------------------------------------------------

struct HotkeyCase {
    const char* letters;
    std::uint8_t mask;
    const char* line;
};

class HotkeyValue : public ::testing::WithParamInterface<HotkeyCase>, public ConfigTest {};

TEST_P(HotkeyValue, SetsTheMaskAndNamesTheKeys) {
    const HotkeyCase& c = GetParam();
    ASSERT_FALSE(read_config(config_with(23, std::string("\"") + c.letters + "\"")))
        << console_output();
    EXPECT_EQ(config.hotkey_mask, c.mask);
    // The line, then an empty line; the cursor waits below both.
    EXPECT_EQ(pc.row(23), c.line);
    EXPECT_EQ(pc.row(24), "");
    EXPECT_EQ(pc.cursor(), "1,25");
}

// R is 1, L is 2, C is 4 and A is 8, in upper or lower case, and the bits are joined: lr gives 3,
// while AA stays 8 because the same bit is set twice. The line still names one key for each
// letter, in the order written. No letters give mask 0 and empty brackets.
INSTANTIATE_TEST_SUITE_P(
    Letters, HotkeyValue,
    ::testing::Values(HotkeyCase{"CA", 12, "Type <Ctrl-Alt> for local commands"},
                      HotkeyCase{"", 0, "Type <> for local commands"},
                      HotkeyCase{"AA", 8, "Type <Alt-Alt> for local commands"},
                      HotkeyCase{"lr", 3, "Type <LeftShift-RightShift> for local commands"},
                      HotkeyCase{"R", 1, "Type <RightShift> for local commands"},
                      HotkeyCase{"aclr", 15,
                                 "Type <Alt-Ctrl-LeftShift-RightShift> for local commands"}));

TEST_F(ConfigTest, UnknownShiftLetterIsRefused) {
    // The key names are written while the letters are read, so Ctrl- is already on the screen when
    // x is refused. The error then starts on a line of its own.
    EXPECT_EQ(read_config(config_with(23, "\"Cx\"")), 1);
    auto lines = console_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Type <Ctrl-");
    EXPECT_EQ(lines.back(), "Error in 'vkedit.VK': unknown shift: x");
}

TEST_F(ConfigTest, UnquotedHotkeyIsAMissingQuote) {
    // The start of the hotkey line is written before the quote is looked for, so this error
    // follows it on the same line.
    EXPECT_EQ(read_config(config_with(23, "CA")), 1);
    EXPECT_EQ(last_line_in_full(),
              "Type <Error in 'vkedit.VK': missing \" near 'CA'");
}

TEST_F(ConfigTest, HotkeyLongerThan127LettersIsRefused) {
    // All 128 letters are valid, so only their number can be the reason for the refusal. The mask
    // stays 0 although Alt was named.
    EXPECT_EQ(read_config(config_with(23, "\"" + std::string(128, 'A') + "\"")), 1);
    EXPECT_EQ(console_lines().back(), "Error in 'vkedit.VK': hotkey parameter too long");
    EXPECT_EQ(config.hotkey_mask, 0);
}

// ---- Messages that name a long path ------------------------------------------------------

class LongConfigPath : public ConfigTest {
  protected:
    LongConfigPath() {
        // The two folder names and /vkedit.VK take 81 characters even without the temporary folder
        // in front. That is more than a screen line of 80, so each message has to shorten the
        // path.
        long_dir = dir / (std::string(40, 'd') + "/" + std::string(30, 'e'));
        std::filesystem::create_directories(long_dir);
        config.config_path = long_dir + "/vkedit.VK";
    }
    std::string long_dir;
};

TEST_F(LongConfigPath, ErrorPrefixKeepsStartAndEndOnOneLine) {
    // A title without parameters brings the count message, whose long ending leaves the path
    // little room. Its start and the whole file name must still show around the dots.
    write_file(long_dir + "/vkedit.VK", "title only\n");
    EXPECT_EQ(read_config_file(), 1);
    std::string line = console_output();
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_TRUE(line.starts_with("Error in '" + config.config_path.substr(0, 10))) << line;
    EXPECT_NE(line.find("..."), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("/vkedit.VK': not enough parameters: only 0 (required 26)")) << line;
}

TEST_F(LongConfigPath, NotFoundMessageFits79Characters) {
    // The folder exists but the file was not written. This message is shorter than the one about
    // the count, so more of the path must show: its first 20 characters, and at least six letters
    // e in front of the file name.
    EXPECT_EQ(read_config_file(), 1);
    std::string line = console_output();
    EXPECT_LE(line.size(), 79u - 2u) << line;
    EXPECT_TRUE(line.starts_with("config file '" + config.config_path.substr(0, 20))) << line;
    EXPECT_NE(line.find("..."), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("eeeeee/vkedit.VK' not found")) << line;
}

TEST_F(LongConfigPath, ReadErrorMessageFits79Characters) {
    // An empty file is found but gives no text, so the read error is expected here and not the one
    // for a missing file.
    write_file(long_dir + "/vkedit.VK", "");
    EXPECT_EQ(read_config_file(), 1);
    std::string line = console_output();
    EXPECT_LE(line.size(), 79u - 2u) << line;
    EXPECT_TRUE(line.starts_with("error reading config file '" + config.config_path.substr(0, 20)))
        << line;
    EXPECT_TRUE(line.ends_with("eeeeee/vkedit.VK'")) << line;
}

TEST(ShortenMiddle, KeepsStartAndEnd) {
    EXPECT_EQ(shorten_middle("abcdefghij", 10), "abcdefghij");
    // The three dots count towards the limit. A limit of 9 leaves 6 characters, 3 for each side; a
    // limit of 8 leaves 5, and the odd one goes to the end, 2 in front and 3 behind. A text
    // exactly as long as the limit is not touched.
    EXPECT_EQ(shorten_middle("abcdefghij", 9), "abc...hij");
    EXPECT_EQ(shorten_middle("abcdefghij", 8), "ab...hij");
}

// The file name with its slash and the dots are set aside first, and the start of the path gets
// the rest: of 24, /chapter10.tut takes 14 and the dots 3, which leaves the 7 of /aaaaaa. Where
// the name does not fit, only the end of the text is kept: a limit of 16 shows the dots and the
// last 13 characters.
TEST(ShortenPath, KeepsTheFileNameWholeWhereItFits) {
    struct Case {
        const char* path;
        std::size_t limit;
        const char* shown;
    };
    for (const Case& c : {
             Case{"/a/b/lesson.tut", 20, "/a/b/lesson.tut"},
             Case{"/aaaaaaaaaa/bbbbbbbbbb/chapter10.tut", 24, "/aaaaaa.../chapter10.tut"},
             Case{"/aaaaaaaaaa/bbbbbbbbbb/lesson.tut", 24, "/aaaaaaaaa.../lesson.tut"},
             Case{"/aaaa/a-very-long-file-name.tut", 16, "...file-name.tut"},
             Case{"no-folder-at-all.tut", 11, "...-all.tut"},
         }) {
        EXPECT_EQ(shorten_path(c.path, c.limit), c.shown) << c.path;
        // Checks the expected text itself, so a case cannot ask for more than its own limit
        // allows.
        EXPECT_LE(std::string(c.shown).size(), c.limit);
    }
}

// ---- Hex digits ------------------------------------------------------------------------------

TEST(HexDigit, UpperAndLowerCaseAndOthers) {
    EXPECT_EQ(parse_hex_digit('0'), 0);
    EXPECT_EQ(parse_hex_digit('9'), 9);
    EXPECT_EQ(parse_hex_digit('a'), 10);
    EXPECT_EQ(parse_hex_digit('F'), 15);
    EXPECT_EQ(parse_hex_digit('g'), -1);
    EXPECT_EQ(parse_hex_digit(' '), -1);
    // The NUL counts as a bad digit, so a hex escape cut off by the end of the text gets -1 for
    // the digit that is not there.
    EXPECT_EQ(parse_hex_digit('\0'), -1);
    EXPECT_EQ(parse_hex_byte("ff"), 255);
    // A bad digit is not caught but goes into the sum: -1 * 16 + 0 = -16. The result therefore has
    // to be signed and wider than a byte until it is stored.
    EXPECT_EQ(parse_hex_byte("g0"), -16);
}

TEST(DuplicateString, CopyOutlivesTheOriginal) {
    std::string original = "PROMPT=$p$g";
    const char* copy = duplicate_string(original.c_str());
    // Overwrites the original with a longer text, so a pointer into its old buffer could no longer
    // be relied on to give the first one. The comparison holds only if the copy has storage of its
    // own.
    original.assign(40, 'x');
    EXPECT_STREQ(copy, "PROMPT=$p$g");
    reset_configuration();
}

}  // namespace
}  // namespace vk::test
