// The hotkey's help screen, the command keys, and the four marker commands.
#include <gtest/gtest.h>

#include "commands/local_commands.h"
#include "config/configuration.h"
#include "pc/pc.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "screen/console.h"
#include "screen/video.h"
#include "session.h"

namespace vk::test {
namespace {

const std::string key_A = bytes({0x0F, 0x1E, 0x41});
const std::string key_b = bytes({0x0F, 0x30, 0x62});
// A delay and a text run: the delay is not cut, since no keystroke record follows it.
const std::string delay_then_text = bytes({0x00, 0x01, 0x00, 0x00, 0x01, 0x58});

TEST(LocalCommand, EscChangesNothingAndTheWaitGoesOn) {
    Session s;
    s.start(key_A);
    s.command("Esc");
    s.steps("key A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(key_A));
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_FALSE(s.beeped());
}

TEST(LocalCommand, UnknownKeyShowsTheErrorBoxAndTheWaitGoesOn) {
    Session s;
    s.start(key_A);
    s.command("x");
    s.steps("snap\nkey Esc\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_NE(s.snap(0).find("Unknown local command"), std::string::npos) << s.snap(0);
    EXPECT_EQ(hex(s.tutorial()), hex(key_A));
    EXPECT_EQ(s.steps_left(), 0u);
}

// A key typed before the hotkey was seen: dropped when the editor reads the buffer itself,
// the command key when it reads through the BIOS.
struct DiscardCase {
    int use_bios_keyboard;
    bool typed_key_is_command;
};

class KeyboardDiscard : public ::testing::TestWithParam<DiscardCase> {};

TEST_P(KeyboardDiscard, KeyTypedBeforeTheHotkey) {
    Session s;
    config.use_bios_keyboard = static_cast<std::uint8_t>(GetParam().use_bios_keyboard);
    s.pc.press_now(0x2D78);  // x
    // With the x taken as the command, the error box waits for Esc; otherwise Esc is
    // the command key.
    s.steps("snap\nkey Esc");
    EXPECT_EQ(run_local_command(WaitPoint::key_wait), 0);
    bool error_shown = s.snap(0).find("Unknown local command") != std::string::npos;
    EXPECT_EQ(error_shown, GetParam().typed_key_is_command) << s.snap(0);
    EXPECT_TRUE(s.pc.pc.keyboard_buffer_empty());
    EXPECT_EQ(s.steps_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothModes, KeyboardDiscard,
                         ::testing::Values(DiscardCase{0, false}, DiscardCase{1, true}));

// Each marker key at the key wait for A: the marker goes where the keystroke record
// began, the name of A stays up, A ends that wait untaken and is then taken by the
// keystroke record read again.
struct MarkerCase {
    const char* key;
    int sub_code;
    int ignore_delays;
    int key_mode;
};

class MarkerAtKeyWait : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerAtKeyWait, GoesInFrontOfTheKeystrokeRecord) {
    const MarkerCase& c = GetParam();
    Session s;
    s.start(key_A);
    s.command(c.key);
    s.steps("snap\nkey A");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(bytes({0x09, c.sub_code}) + key_A));
    EXPECT_EQ(editor.ignore_delays, c.ignore_delays);
    EXPECT_EQ(editor.key_mode, c.key_mode);
    EXPECT_NE(s.snap(0).find("<A>"), std::string::npos) << s.snap(0);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_TRUE(s.pc.pc.keyboard_buffer_empty());
    EXPECT_FALSE(s.beeped());
}

INSTANTIATE_TEST_SUITE_P(FourMarkers, MarkerAtKeyWait,
                         ::testing::Values(MarkerCase{"(", 0xFC, 1, 1}, MarkerCase{")", 0xFB, 0, 1},
                                           MarkerCase{"[", 0xFF, 0, 0}, MarkerCase{"]", 0xFE, 0, 1}));

TEST(MarkerAtDelayWait, GoesInFrontOfTheDelayAndEndsNoWait) {
    Session s;
    s.start(delay_then_text + key_b);
    s.pc.pc.keyboard_event({pc::KeyboardEvent::Kind::shift_keys, 0x0208});  // Alt held
    // Let go of the hotkey while the help screen is up, then the command key.
    s.steps("hold\nkey ]\nkey b");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(bytes({0x09, 0xFE}) + delay_then_text + key_b));
    EXPECT_EQ(editor.key_mode, single_keys);
    // The b was taken by its own wait, not left behind by a pending end of wait.
    EXPECT_TRUE(s.pc.pc.keyboard_buffer_empty());
    EXPECT_EQ(s.steps_left(), 0u);
}

TEST(MarkerAtDelayWait, IgnoreDelaysTakesEffectOnTheDelayReadAgain) {
    Session s;
    s.start(delay_then_text + key_b);
    s.pc.pc.keyboard_event({pc::KeyboardEvent::Kind::shift_keys, 0x0208});
    s.steps("hold\nkey (\nkey b");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(hex(s.tutorial()), hex(bytes({0x09, 0xFC}) + delay_then_text + key_b));
    EXPECT_EQ(editor.ignore_delays, 1);
}

}  // namespace
}  // namespace vk::test
