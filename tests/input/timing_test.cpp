// Ticks read from the BIOS data area, the speaker through ports 61h, 43h and 42h, and the
// multitasker: its installation check, its shadow buffer and the time-slice release.
#include "input/timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/configuration.h"
#include "pc/bios_data.h"
#include "screen/video.h"
#include "support/test_pc.h"

namespace vk {
namespace {

TEST(CurrentTick, IsTheLowWordOfTheCount) {
    test::TestPc tpc(pc::PcOptions{.start_tick = 0x1FFFE});
    // The count 1FFFEh is cut to its low word. Two ticks later it is 20000h, whose low word is 0.
    EXPECT_EQ(current_tick(), 0xFFFE);
    std::uint16_t start = current_tick();
    tpc.pc.timer_tick();
    tpc.pc.timer_tick();
    EXPECT_EQ(current_tick(), 0x0000);
    // The operands are promoted to int, so the bare difference is -65534; the cast brings it back
    // to 2. Elapsed time has to be worked out this way across the wrap.
    EXPECT_EQ(static_cast<std::uint16_t>(current_tick() - start), 2);  // modulo 65536
}

// Runs each beep test with and without a multitasker. Detection runs in the constructor, after the
// PC exists, because the flag it sets is global and would otherwise be left over from an earlier
// test.
class Beep : public ::testing::TestWithParam<bool> {
  protected:
    Beep() : tpc(pc::PcOptions{.multitasker = GetParam()}) { detect_multitasker(); }
    test::TestPc tpc;
};

TEST_P(Beep, SoundsForTheDurationThenStops) {
    struct Case {
        std::uint16_t hz, ticks;
        std::vector<unsigned> heard;
    };
    // The lists hold the pitches the host was told, with 0 for silence. The divisor has 16 bits:
    // 1193182 / 19 is 62799 and fits, 1193182 / 18 is 66287 and does not. Such a pitch, like 0,
    // makes no sound but takes its time all the same.
    const Case cases[] = {
        {880, 3, {880, 0}},   {880, 0, {880, 0}},  // on and straight off again
        {1000, 1, {1000, 0}}, {19, 1, {19, 0}},    // the lowest pitch that fits the divisor
        {18, 2, {}},                               // nothing sounds, but it still waits
        {0, 1, {}},
    };
    for (const auto& c : cases) {
        config.beep_frequency = c.hz;
        config.beep_duration = c.ticks;
        // The host keeps adding to this list, so it is emptied before each case.
        tpc.host.speaker.clear();
        std::uint32_t before = tpc.pc.tick_count();
        beep();
        beep();  // a second beep sounds the same
        std::vector<unsigned> twice(c.heard);
        twice.insert(twice.end(), c.heard.begin(), c.heard.end());
        EXPECT_EQ(tpc.host.speaker, twice) << c.hz << " Hz";
        EXPECT_EQ(tpc.pc.tick_count() - before, 2u * c.ticks) << c.hz << " Hz";
        // Bits 0 and 1 of port 61h gate the timer channel and the speaker, and both must be off
        // after a beep.
        EXPECT_EQ(tpc.pc.in_port(0x61) & 3, 0) << c.hz << " Hz";
    }
}

TEST_P(Beep, AWaitFromFFF0hFor32TicksEndsAt0010h) {
    // FFF0h + 32 is 10010h, so the low word wraps during the wait. A plain comparison with the end
    // tick 0010h would finish at once; counting the elapsed ticks modulo 65536 does not.
    tpc.pc.memory().poke_dword(pc::bda::at(pc::bda::tick_count), 0xFFF0);
    config.beep_frequency = 880;
    config.beep_duration = 32;
    beep();
    EXPECT_EQ(current_tick(), 0x0010);
}

INSTANTIATE_TEST_SUITE_P(Multitasker, Beep, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "present" : "absent"; });

TEST(SpeakerTone, ChangesPitchWithoutAGapAndStops) {
    test::TestPc tpc;
    speaker_tone(1000);
    EXPECT_EQ(tpc.pc.in_port(0x61) & 3, 3);
    speaker_tone(500);
    speaker_tone(18);  // too low: the tone goes on as it was
    speaker_tone(0);
    EXPECT_EQ(tpc.pc.speaker().frequency(), 500u);
    speaker_off();
    // No 0 between 1000 and 500 means the pitch changed without a pause. The calls with 18 and 0
    // left no trace.
    EXPECT_EQ(tpc.host.speaker, (std::vector<unsigned>{1000, 500, 0}));
    speaker_off();
    // Turning off a silent speaker must not report a second 0.
    EXPECT_EQ(tpc.host.speaker.size(), 3u);
}

TEST(SpeakerTone, KeepsTheOtherBitsOfPort61) {
    test::TestPc tpc;
    // Sets bits outside the speaker's two, so the values below show them surviving: 30h becomes
    // 33h and then 30h again.
    tpc.pc.out_port(0x61, 0x30);
    speaker_tone(1000);
    EXPECT_EQ(tpc.pc.in_port(0x61), 0x33);
    speaker_off();
    EXPECT_EQ(tpc.pc.in_port(0x61), 0x30);
}

// Records the INT 15h calls on their way to the BIOS.
struct Int15Log {
    explicit Int15Log(pc::Pc& pc) {
        // Fetched before the vector is replaced, so the handler goes on to the BIOS and not to
        // itself. The handler also keeps a pointer to this object, which therefore has to stay in
        // place while INT 15h is in use.
        pc::FarPtr bios = pc.vector(0x15);
        pc.register_handler(at, [&pc, bios, this](pc::Regs& r) {
            calls.push_back(r.ax);
            pc.call(bios, r);
        });
        pc.set_vector(0x15, at);
    }
    static constexpr pc::FarPtr at{0x0800, 0x0000};
    std::vector<std::uint16_t> calls;
};

struct MultitaskerCase {
    const char* name;
    pc::PcOptions options;
    std::uint8_t present;
    pc::FarPtr screen_base;
    std::vector<std::uint16_t> yield_calls;
};

class Multitasker : public ::testing::TestWithParam<MultitaskerCase> {};

TEST_P(Multitasker, DetectionShadowBufferAndYield) {
    const auto& c = GetParam();
    test::TestPc tpc(c.options);
    // Comes before detection: the mode gives the ordinary screen address, B000h for mode 7 and
    // B800h otherwise, and detection may then replace it with the shadow buffer.
    select_screen_for_mode(c.options.video_mode);
    // Installed before detection, so the expected list covers INT 15h calls from detection as well
    // as from the yield.
    Int15Log log(tpc.pc);
    detect_multitasker();
    EXPECT_EQ(timing.multitasker_present, c.present);
    EXPECT_EQ(video.screen_base, c.screen_base);
    yield_to_multitasker();
    EXPECT_EQ(log.calls, c.yield_calls);
    // A yield that switched stacks must have switched back by the time it returns.
    EXPECT_EQ(tpc.pc.stack_switch_depth(), 0u);
}

// The AX values in the order they must arrive: switch stacks, give up the time slice, switch back.
const std::vector<std::uint16_t> three_calls{0x101A, 0x1000, 0x1025};

// Empty options mean a colour screen with the multitasker present. In the last case a shadow
// buffer is set up but no multitasker, and the screen address must stay at B800h.
INSTANTIATE_TEST_SUITE_P(
    Setups, Multitasker,
    ::testing::Values(
        MultitaskerCase{"present", {}, 1, {0xB800, 0}, three_calls},
        MultitaskerCase{"absent", {.multitasker = false}, 0, {0xB800, 0}, {}},
        MultitaskerCase{"absent_mono", {.video_mode = 7, .multitasker = false}, 0, {0xB000, 0}, {}},
        MultitaskerCase{"present_mono", {.video_mode = 7}, 1, {0xB000, 0}, three_calls},
        MultitaskerCase{"shadow_elsewhere",
                        {.shadow_buffer = {0x9000, 0x0100}},
                        1,
                        {0x9000, 0x0100},
                        three_calls},
        MultitaskerCase{"shadow_but_absent",
                        {.multitasker = false, .shadow_buffer = {0x9000, 0x0100}},
                        0,
                        {0xB800, 0},
                        {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk
