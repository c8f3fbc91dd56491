// The two waits of the replay: a keystroke record waits for its key (or Space) with the
// key's name on the status line, a delay record waits for the next tick with "Waiting...".
#include "stream/waits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.h"
#include "host/screen_text.h"
#include "input/timing.h"
#include "pc/bios_data.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "support/test_pc.h"

namespace vk::test {
namespace {

// Sees the status line whenever the editor waits, then lets the test host carry on.
class Watcher : public host::Host {
  public:
    explicit Watcher(TestHost& inner) : inner_(inner) {}
    void key_wait(pc::Pc& pc) override {
        // The row is read before the test host acts, because the key it supplies may end the wait
        // and bring the old status line back.
        look(pc);
        inner_.key_wait(pc);
    }
    void idle(pc::Pc& pc) override {
        look(pc);
        inner_.idle(pc);
    }
    void bios_data_read(pc::Pc& pc, std::uint16_t offset) override {
        inner_.bios_data_read(pc, offset);
    }
    void speaker_changed(pc::Pc& pc, unsigned hz) override { inner_.speaker_changed(pc, hz); }

    std::vector<std::string> status_seen;        // row 25, columns 61-80, at every wait
    std::vector<std::uint8_t> status_attribute;  // of column 80

  private:
    void look(pc::Pc& pc) {
        std::string row = host::screen_row_text(pc, 25);
        // substr throws when its start lies past the end, so a row text of 60 characters or fewer
        // is noted as empty.
        status_seen.push_back(row.size() > 60 ? row.substr(60) : "");
        // Row 25 starts at 24 * 160 = 3840, and column 80 adds 79 * 2 = 158 for its character; the
        // attribute follows at 3999.
        status_attribute.push_back(pc.memory().peek(pc.display_buffer().linear() + 3999));
    }
    TestHost& inner_;
};

constexpr std::uint8_t status_colour = 0x70;
// The timer takes a whole divisor, so a frequency can change on the way to the speaker. Here
// 1193181 / 880 gives 1355 and 1193182 / 1355 gives 880 again, so the configured value can be
// compared directly with what was heard.
constexpr unsigned beep_hz = 880;  // 1193182 / (1193181 / 880)

class Waits : public ::testing::Test {
  protected:
    // The watcher wraps the PC's own test host and then takes its place, so waits pass through
    // both. The status line is painted last, and its bytes are kept for the comparison after a
    // step.
    explicit Waits(pc::PcOptions options = {}) : tpc(options), watcher(tpc.host) {
        tpc.pc.set_host(&watcher);
        detect_multitasker();
        config.hotkey_mask = 0x0C;
        config.field_colour = status_colour;
        config.beep_frequency = beep_hz;
        config.beep_duration = 2;
        paint_status_line();
    }
    // The watcher is destroyed before tpc, so the PC gets its first host back while both still
    // exist.
    ~Waits() override { tpc.pc.set_host(&tpc.host); }

    // Row 25 as something else drew it: characters and attributes the steps must give back.
    void paint_status_line() {
        // Neighbouring columns differ in both character and attribute: column 1 holds 'b' with
        // attribute 1, column 2 'c' with attribute 2. A restore that is shifted or forgets the
        // attributes therefore shows up.
        for (int column = 1; column <= 80; ++column) {
            auto offset = static_cast<std::uint32_t>(3840 + 2 * (column - 1));
            tpc.pc.memory().poke(video_offset(offset),
                                 static_cast<std::uint8_t>('a' + column % 26));
            tpc.pc.memory().poke(video_offset(offset + 1), static_cast<std::uint8_t>(column));
        }
        row25_before = row25_bytes();
    }
    std::uint32_t video_offset(std::uint32_t o) const {
        return tpc.pc.display_buffer().linear() + o;
    }
    std::vector<std::uint8_t> row25_bytes() const {
        std::vector<std::uint8_t> b(160);
        tpc.pc.memory().read(video_offset(3840), b.data(), b.size());
        return b;
    }
    // A beep leaves two entries in the speaker log, its frequency and then 0 for silence, so
    // counting the entries other than 0 counts beeps.
    int beeps() const {
        int n = 0;
        for (unsigned hz : tpc.host.speaker) n += hz != 0;
        return n;
    }

    // Must stand before watcher, whose constructor takes a reference to tpc.host; members are
    // built in the order they are declared.
    TestPc tpc;
    Watcher watcher;
    std::vector<std::uint8_t> row25_before;
};

struct KeyCase {
    const char* name;
    // Scan code in the high byte, character in the low byte: 0x1E61 is scan 1E with 'a', and
    // 0x3B00 is F1, which has no character.
    KeyCode recorded;
    // In the table the last press ends the wait and each one before it is refused with a beep, so
    // beeps is one less than the number of presses.
    std::vector<const char*> presses;  // one key at each wait
    int beeps;
    // A record whose code has no key name shows <Space?>. For 0x0F00 even Shift-Tab is refused,
    // and Space is what ends the wait.
    const char* shown;             // the end of row 25 while it waits
    // The path matters for the grey keys: 48E0 passes for a recorded 0x4800 through the BIOS, but
    // beeps when read directly, and the plain Up key has to follow.
    bool direct_keyboard = false;  // keys straight from the BIOS buffer
};

// GoogleTest finds this through the argument's namespace and prints the case name in failures
// instead of the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const KeyCase key_cases[] = {
    {"a_by_a",                 0x1E61, {"a"},                0, "<a>"},
    {"a_by_other_key_with_a",  0x1E61, {"0061"},             0, "<a>"},
    {"a_by_space",             0x1E61, {"Space"},            0, "<a>"},
    {"a_not_by_A",             0x1E61, {"A", "a"},           1, "<a>"},
    {"a_not_by_ctrl_a",        0x1E61, {"Ctrl-A", "F1", "a"}, 2, "<a>"},
    {"F1_by_F1",               0x3B00, {"F1"},               0, "<F1>"},
    {"F1_by_space",            0x3B00, {"Space"},            0, "<F1>"},
    {"F1_not_by_shift_F1",     0x3B00, {"Shift-F1", "F1"},   1, "<F1>"},
    {"F1_not_by_a",            0x3B00, {"a", "Space"},       1, "<F1>"},
    {"F1_not_by_its_scan_with_a_char", 0x3B00, {"3B01", "F1"}, 1, "<F1>"},
    {"any_key_with_char_20_is_space",  0x3B00, {"3B20"},     0, "<F1>"},
    {"space_by_space",         0x3920, {"Space"},            0, "<Space>"},
    {"space_not_by_a",         0x3920, {"a", "Space"},       1, "<Space>"},
    {"alt_x_exactly",          0x2D00, {"x", "Alt-X"},       1, "<Alt-X>"},
    {"unnamed_only_by_space",  0x0F00, {"Shift-Tab", "Space"}, 1, "<Space?>"},
    {"unnamed_scan_only_by_space", 0x9900, {"9900", "Space"}, 1, "<Space?>", true},
    {"grey_up_through_bios",   0x4800, {"48E0"},             0, "<Up>"},
    {"grey_up_direct_is_not_up", 0x4800, {"48E0", "Up"},     1, "<Up>", true},
    {"grey_enter_through_bios", 0x1C0D, {"E00D"},            0, "<Enter>"},
};
// clang-format on

class KeystrokeStep : public ::testing::TestWithParam<std::tuple<KeyCase, bool>> {};

TEST_P(KeystrokeStep, ComparesRestoresAndBeeps) {
    const auto& [c, multitasker] = GetParam();
    // The PC options depend on the parameter, so the Waits fixture is built here, inside the test,
    // rather than by GoogleTest. The empty TestBody makes the class concrete, and the using lines
    // open the protected members to the test.
    struct Run : Waits {
        explicit Run(bool m) : Waits(pc::PcOptions{.multitasker = m}) {}
        void TestBody() override {}
        using Waits::beeps;
        using Waits::row25_before;
        using Waits::row25_bytes;
        using Waits::tpc;
        using Waits::watcher;
    } run(multitasker);
    config.use_bios_keyboard = c.direct_keyboard ? 0 : 1;
    // The presses are queued beforehand because keystroke_step does not return until its wait is
    // over.
    for (const char* key : c.presses) run.tpc.key(key);

    keystroke_step(c.recorded);

    EXPECT_EQ(run.tpc.steps_left(), 0u) << "keys left over: the wait ended early";
    EXPECT_EQ(run.beeps(), c.beeps);
    std::vector<unsigned> heard;
    for (int i = 0; i < c.beeps; ++i) heard.insert(heard.end(), {beep_hz, 0u});
    EXPECT_EQ(run.tpc.host.speaker, heard);
    ASSERT_FALSE(run.watcher.status_seen.empty());
    // The name stands at the right edge of the row, so the last characters are compared: three of
    // them for "<a>".
    const std::string& shown = run.watcher.status_seen.front();
    EXPECT_EQ(shown.substr(shown.size() - std::string(c.shown).size()), c.shown);
    EXPECT_EQ(run.watcher.status_attribute.front(), status_colour);
    EXPECT_EQ(run.row25_bytes(), run.row25_before);
    EXPECT_EQ(editor.key_count, 1);
    EXPECT_TRUE(run.tpc.pc.keyboard_buffer_empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeystrokeStep,
                         ::testing::Combine(::testing::ValuesIn(key_cases), ::testing::Bool()),
                         [](const auto& info) {
                             // Test names must be unique within the suite, and every key case runs
                             // twice, so the suffix tells the two runs apart.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_multitasker" : "_plain_dos");
                         });

TEST_F(Waits, FastForwardCountsEveryKeystrokeAndWaitsForNone) {
    editor.fast_forward = 1;
    // This key is bait: steps_left still being 1 at the end shows that none of the three records
    // asked for a key.
    tpc.key("a");
    for (KeyCode k : {KeyCode{0x1E61}, KeyCode{0x3B00}, KeyCode{0x0F00}}) keystroke_step(k);
    EXPECT_EQ(editor.key_count, 3);
    EXPECT_EQ(tpc.steps_left(), 1u);
    EXPECT_TRUE(watcher.status_seen.empty());
    EXPECT_EQ(row25_bytes(), row25_before);
}

TEST_F(Waits, AKeyCountOf32767GoesOnTo32768AsSixteenBitsDo) {
    editor.fast_forward = 1;
    editor.key_count = 32767;
    keystroke_step(0x1E61);
    // 7FFFh plus one is 8000h, which a signed 16-bit word reads as -32768.
    EXPECT_EQ(editor.key_count, -32768);
}

TEST_F(Waits, AnEndOfWaitRequestEndsTheNextWaitAndLeavesTheKey) {
    struct Case {
        std::uint8_t key_mode, after;
    };
    // A mode of 2 or 3 asks for the wait to end. Serving the request takes 2 off, so 3 leaves 1
    // and 2 leaves 0, and the next wait runs normally.
    for (Case c : {Case{3, 1}, Case{2, 0}}) {
        editor.key_mode = c.key_mode;
        tpc.key("x");
        keystroke_step(0x1E61);
        EXPECT_EQ(editor.key_mode, c.after);
        EXPECT_EQ(tpc.host.speaker.size(), 0u);  // x was not taken, so it did not beep
        ASSERT_FALSE(tpc.pc.keyboard_buffer_empty());
        // Two reads: the word at kbd_head is the offset of the next key within the BIOS data area,
        // and the word at that offset is the key, scan code 2D with 'x' (78h).
        EXPECT_EQ(tpc.pc.memory().peek_word(
                      pc::bda::at(tpc.pc.memory().peek_word(pc::bda::at(pc::bda::kbd_head)))),
                  0x2D78);
        // The key is there for the record that is read again: it now beeps, then a passes.
        tpc.key("a");
        keystroke_step(0x1E61);
        EXPECT_EQ(editor.key_mode, c.after);
        EXPECT_EQ(beeps(), 1);
        // Cleared so that the second case can again expect a silent first wait.
        tpc.host.speaker.clear();
        EXPECT_TRUE(tpc.pc.keyboard_buffer_empty());
    }
}

TEST_F(Waits, ADelayShowsWaitingForOneTickAndPutsTheStatusLineBack) {
    delay_step();
    EXPECT_EQ(tpc.pc.tick_count(), 1u);
    ASSERT_FALSE(watcher.status_seen.empty());
    const std::string& shown = watcher.status_seen.front();
    EXPECT_EQ(shown.substr(shown.size() - 10), "Waiting...");
    EXPECT_EQ(watcher.status_attribute.front(), status_colour);
    EXPECT_EQ(row25_bytes(), row25_before);
}

TEST_F(Waits, DelaysAreSkippedWhenIgnoredOrFastForwarded) {
    editor.ignore_delays = 1;
    delay_step();
    // Switched off again so that the second delay is skipped on account of fast_forward alone.
    editor.ignore_delays = 0;
    editor.fast_forward = 1;
    delay_step();
    EXPECT_EQ(tpc.pc.tick_count(), 0u);
    EXPECT_TRUE(watcher.status_seen.empty());
    EXPECT_EQ(row25_bytes(), row25_before);
}

// In the first two cases the low word falls, from FFFF to 0000 and from 00AF to 0000, so a test
// for a greater tick would miss the end of the delay. 0x1800AF is the last count of the BIOS day,
// after which it restarts at 0.
struct WrapCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t end;
};

class DelayAcrossWrap : public ::testing::TestWithParam<std::tuple<WrapCase, bool>> {};

// The tick word is compared for a change only, so a delay ends at the next tick wherever
// the count stands, across the 16-bit wrap and across midnight.
TEST_P(DelayAcrossWrap, EndsAtTheNextTick) {
    const auto& [c, multitasker] = GetParam();
    // Built inside the test because the starting tick comes from the parameter and has to be set
    // when the PC is made.
    struct Run : Waits {
        Run(std::uint32_t start, bool m)
            : Waits(pc::PcOptions{.multitasker = m, .start_tick = start}) {}
        void TestBody() override {}
        using Waits::tpc;
    } run(c.start, multitasker);
    delay_step();
    EXPECT_EQ(run.tpc.pc.tick_count(), c.end);
}

INSTANTIATE_TEST_SUITE_P(Ticks, DelayAcrossWrap,
                         ::testing::Combine(::testing::Values(WrapCase{"word_wrap", 0xFFFF,
                                                                       0x10000},
                                                              WrapCase{"midnight", 0x1800AF, 0},
                                                              WrapCase{"plain", 0x1234, 0x1235}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_multitasker" : "_plain_dos");
                         });

}  // namespace
}  // namespace vk::test
