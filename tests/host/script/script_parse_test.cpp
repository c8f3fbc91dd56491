// The step language of the script host, read and checked before the editor starts.
#include <gtest/gtest.h>

#include "host/script/script.h"
#include "pc/bios_data.h"

namespace vk::host {
namespace {

// Passes script text to parse_script and checks the kind, data and source line of the steps that
// come back. Valid scripts go through parse_ok, which expects an empty error list, while the last
// test calls the parser itself because it wants the errors. Keys are 16-bit words with the scan
// code in the high byte and the character in the low one, so a is 1E61.
std::vector<ScriptStep> parse_ok(const std::string& text) {
    std::vector<ScriptError> errors;
    auto steps = parse_script(text, errors);
    EXPECT_TRUE(errors.empty()) << text << ": " << (errors.empty() ? "" : errors[0].message);
    return steps;
}

TEST(ScriptParse, KeysByNameAndByWord) {
    // One key line makes one step however many keys it names. Four hex digits are taken as the key
    // word itself.
    auto steps = parse_ok(
        "key a A % Space Enter Esc Tab BackSpace F1 Shift-F1 Ctrl-F1 Alt-F1 Alt-X Alt-1 Ctrl-A "
        "Up Ctrl-Left PgDn Del 8200 48E0\n");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::key);
    const std::vector<std::uint16_t> want{0x1E61, 0x1E41, 0x0625, 0x3920, 0x1C0D, 0x011B, 0x0F09,
                                          0x0E08, 0x3B00, 0x5400, 0x5E00, 0x6800, 0x2D00, 0x7800,
                                          0x1E01, 0x4800, 0x7300, 0x5100, 0x5300, 0x8200, 0x48E0};
    EXPECT_EQ(steps[0].keys, want);
    EXPECT_EQ(steps[0].line, 1);
}

TEST(ScriptParse, TypeTakesTheRestOfTheLineBlanksIncluded) {
    auto steps = parse_ok("type a b  # not a comment\n");
    ASSERT_EQ(steps.size(), 1u);
    // Equal lengths show that the # and both blanks before it are typed as keys.
    EXPECT_EQ(steps[0].keys.size(), std::string("a b  # not a comment").size());
    EXPECT_EQ(steps[0].keys[0], 0x1E61);
    EXPECT_EQ(steps[0].keys[1], 0x3920);
    EXPECT_EQ(steps[0].keys[4], 0x3920);
}

TEST(ScriptParse, HoldTickSnapCommentsAndBlankLines) {
    // A # after "hold LR" starts a comment, but directly after "key" it is the key to press, 0423.
    auto steps = parse_ok(
        "# a script\n\n   \nhold CA\nhold\nhold LR   # both Shift keys\ntick 1000\nsnap\nkey #\nsnap attributes\n");
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::hold);
    // The mask leaves out the high byte, so only the Ctrl and Alt bits of the low byte are
    // compared.
    EXPECT_EQ(steps[0].shift_bits & 0xFF, pc::bda::ctrl | pc::bda::alt);
    EXPECT_EQ(steps[0].line, 4);
    EXPECT_EQ(steps[1].shift_bits, 0);
    EXPECT_EQ(steps[2].shift_bits, pc::bda::left_shift | pc::bda::right_shift);
    EXPECT_EQ(steps[3].kind, ScriptStep::Kind::tick);
    EXPECT_EQ(steps[3].ticks, 1000u);
    EXPECT_EQ(steps[4].kind, ScriptStep::Kind::snap);
    EXPECT_FALSE(steps[4].attributes);
    EXPECT_EQ(steps[6].kind, ScriptStep::Kind::snap);
    EXPECT_TRUE(steps[6].attributes);
    EXPECT_EQ(steps[5].keys, std::vector<std::uint16_t>{0x0423});
    EXPECT_EQ(steps[5].line, 9);
}

TEST(ScriptParse, EveryFaultyLineIsReportedWithItsNumber) {
    struct Case {
        const char* line;
    };
    const Case faulty[] = {{"kee a"},   {"key Nope"}, {"key"},      {"hold CX"}, {"tick"},
                           {"tick -1"}, {"tick 5x"},  {"snap now"}, {"key 48E"}, {"type a\tb"}};
    std::string text = "snap\n";
    for (const auto& c : faulty) text += std::string(c.line) + "\nkey a\n";
    std::vector<ScriptError> errors;
    parse_script(text, errors);
    ASSERT_EQ(errors.size(), std::size(faulty));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].line, static_cast<int>(2 + 2 * i)) << faulty[i].line;
        EXPECT_FALSE(errors[i].message.empty());
    }
}

}  // namespace
}  // namespace vk::host
