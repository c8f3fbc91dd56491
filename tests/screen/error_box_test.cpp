#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.h"
#include "support/watch_host.h"
#include "pc/timing.h"
#include "screen/console.h"
#include "screen/error_box.h"
#include "screen/video.h"
#include "support/test_pc.h"

namespace vk::test {
namespace {

// What the speaker sounds for a requested frequency: the timer clock divided by the
// divisor that the editor computes.
unsigned heard(unsigned hz) { return static_cast<unsigned>(pc::pit_clock_hz / (1193181u / hz)); }

std::string inner_row(const std::string& text) {
    std::size_t columns = 0;  // characters, not UTF-8 bytes
    for (char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return "║ " + text + std::string(77 - columns, ' ') + "║";
}

class ErrorBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.field_colour = 0x4F;
        before_ = fill_screen_with_pattern(t);
        set_cursor(1, 25);
    }

    void expect_no_trace() {
        EXPECT_EQ(t.video_bytes(), before_);
        EXPECT_EQ(t.cursor(), "1,25");
        EXPECT_EQ(console.console_cursor.row, 25);
        EXPECT_EQ(t.steps_left(), 0u);
        EXPECT_FALSE(t.pc.speaker().sounding());
    }

    // What the speaker sounded each time the box looked for a key.
    std::vector<unsigned> heard_per_pass() const {
        std::vector<unsigned> hz;
        for (const Sight& s : watch.sights) hz.push_back(s.speaker_hz);
        return hz;
    }

    TestPc t;
    WatchHost watch{t};
    std::vector<std::uint8_t> before_;
};

TEST_F(ErrorBoxTest, ShowsTitleMessageAndPromptWithTheCursorBehindIt) {
    t.key("Esc");
    EXPECT_EQ(show_error_box("Could not find tutorial file '%s'", "LESSON.TUT"), 0);
    const Sight& s = watch.last();
    EXPECT_EQ(s.row(2).substr(0, 9), "╔══");
    EXPECT_EQ(s.row(3), inner_row("VELKOR  Error:"));
    EXPECT_EQ(s.row(4), inner_row("Could not find tutorial file 'LESSON.TUT'"));
    EXPECT_EQ(s.row(5), inner_row("Type <ESC> to continue:"));
    EXPECT_EQ(s.row(6).substr(0, 9), "╚══");
    EXPECT_EQ(s.cursor, "27,5");
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(s.attribute(c, 6), 0x4F);
    EXPECT_EQ(s.row(7), t.row(7));
    expect_no_trace();
    EXPECT_TRUE(t.host.speaker.empty());
}

TEST_F(ErrorBoxTest, OtherKeysAreReadAndIgnored) {
    t.key("a");
    t.key("Enter");
    t.key("Up");
    t.key("Space");
    t.key("Esc");
    show_error_box("Unknown local command");
    EXPECT_EQ(watch.last().row(4), inner_row("Unknown local command"));
    expect_no_trace();
}

TEST_F(ErrorBoxTest, MessageIsCutTo79CharactersAnd77AreShown) {
    std::string name(120, 'N');
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char>('A' + i % 26);
    t.key("Esc");
    show_error_box("Could not open new tutorial file '%s'", name.c_str());
    std::string message = "Could not open new tutorial file '" + name;
    EXPECT_EQ(watch.last().row(4), inner_row(message.substr(0, 77)));
    expect_no_trace();
}

// A message that names a file keeps the end of the name: the path gives way in its middle,
// and a name in UTF-8 is shown in code page 437.
TEST_F(ErrorBoxTest, ANamedFileKeepsItsEndAndIsShownInCodePage437) {
    struct Case {
        std::string name;
        std::string shown;
    };
    std::string folder = "/home/author/" + std::string(150, 'f') + "/";
    for (const Case& c : {
             Case{"/work/lesson.tut", "/work/lesson.tut"},
             Case{folder + "chapter10.tut", "/home/author/ffffffff...fffffff/chapter10.tut"},
             Case{folder + "\u00f6vning.tut", "/home/author/ffffffff...ffffffffff/\u00f6vning.tut"},
             Case{folder + std::string(60, 'n'), "..." + std::string(42, 'n')},
         }) {
        t.key("Esc");
        show_name_error_box("Could not find tutorial file '%s'", c.name);
        EXPECT_EQ(watch.last().row(4), inner_row("Could not find tutorial file '" + c.shown + "'")) << c.name;
    }
    expect_no_trace();
}

struct ThresholdCase {
    const char* name;
    std::uint32_t ticks;
    bool sounds;
};

// The parameter base first: the fixture holds a whole PC, too far for the sanitizer's vptr check.
class AlarmThreshold : public ::testing::WithParamInterface<ThresholdCase>, public ErrorBoxTest {};

TEST_P(AlarmThreshold, StartsOnlyAfter182Ticks) {
    config.beep_frequency = 1000;
    idle_pass(t);  // the box takes its start tick first
    t.tick(GetParam().ticks);
    idle_pass(t, 3);
    t.key("Esc");
    show_error_box("no comment to delete!");
    EXPECT_EQ(!t.host.speaker.empty(), GetParam().sounds);
    expect_no_trace();
}

INSTANTIATE_TEST_SUITE_P(Ticks, AlarmThreshold,
                         ::testing::Values(ThresholdCase{"EscAt182IsSilent", 182, false},
                                           ThresholdCase{"At183ItSounds", 183, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ErrorBoxTest, AlarmRisesOneHertzAPassAndStartsAgainAtTwiceTheFrequency) {
    config.beep_frequency = 1000;
    idle_pass(t);
    t.tick(183);
    constexpr int passes = 1003;
    idle_pass(t, passes);
    t.key("Esc");
    show_error_box("commentary file not found");

    // Silent on the first pass; from then on each pass has sounded the next frequency:
    // 1000 ... 1999, then 1000 again.
    std::vector<unsigned> expected{0};
    for (int i = 0; i <= passes; ++i) expected.push_back(heard(1000 + i % 1000));
    EXPECT_EQ(heard_per_pass(), expected);
    EXPECT_EQ(t.host.speaker.back(), 0u);  // off at the end
    expect_no_trace();
}

TEST_F(ErrorBoxTest, KeysOtherThanEscDoNotStopTheAlarm) {
    config.beep_frequency = 500;
    idle_pass(t);
    t.tick(200);
    idle_pass(t, 2);
    t.key("x");
    idle_pass(t, 2);
    t.key("Esc");
    show_error_box("could not save existing commentary");
    // The x pass reads the key instead of stepping the alarm.
    std::vector<unsigned> expected{0, heard(500), heard(501), heard(502), heard(502), heard(503),
                                   heard(504)};
    EXPECT_EQ(heard_per_pass(), expected);
    expect_no_trace();
}

TEST_F(ErrorBoxTest, AlarmAtZeroHertzIsSilentButEscIsStillNeeded) {
    config.beep_frequency = 0;
    idle_pass(t);
    t.tick(1000);
    idle_pass(t, 50);
    t.key("Esc");
    show_error_box("Could not close tutorial file!");
    EXPECT_TRUE(t.host.speaker.empty());
    EXPECT_EQ(watch.sights.size(), 52u);
    expect_no_trace();
}

TEST_F(ErrorBoxTest, AlarmWrapsAtTwiceTheFrequencyComputedIn16Bits) {
    // Twice 40000 is 14464 in 16 bits, so every step is at or above it and goes back to
    // 40000 at once.
    config.beep_frequency = 40000;
    idle_pass(t);
    t.tick(183);
    idle_pass(t, 3);
    t.key("Esc");
    show_error_box("Could not delete old tutorial file");
    std::vector<unsigned> expected{0, heard(40000), heard(40000), heard(40000), heard(40000)};
    EXPECT_EQ(heard_per_pass(), expected);
    expect_no_trace();
}

}  // namespace
}  // namespace vk::test
