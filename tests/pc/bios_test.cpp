// The PC's interrupt vectors and BIOS services: handlers called through whatever a vector
// holds, the keyboard ring in the BIOS data area, INT 16h's translation of key words,
// video mode and cursor, the DOS vector calls and the multitasker's answers, the tick count.
#include <gtest/gtest.h>

#include <vector>

#include "pc/host.h"
#include "pc/bios_data.h"
#include "pc/pc.h"

namespace vk::pc {
namespace {

class CountingHost : public host::Host {
  public:
    void key_wait(Pc&) override { ++key_waits; }
    void idle(Pc&) override { ++idles; }
    void speaker_changed(Pc&, unsigned hz) override { heard.push_back(hz); }
    int key_waits = 0;
    int idles = 0;
    std::vector<unsigned> heard;
};

class Bios : public ::testing::Test {
  protected:
    explicit Bios(PcOptions options = {}) : pc(options) { pc.set_host(&host); }

    std::uint16_t word(std::uint16_t offset) const {
        return pc.memory().peek_word(bda::at(offset));
    }
    void press(std::uint16_t key) { pc.keyboard_event({KeyboardEvent::Kind::key, key}); }
    Regs service16(std::uint8_t ah) {
        Regs r;
        r.set_ah(ah);
        pc.interrupt(0x16, r);
        return r;
    }
    int keys_in_buffer() const {
        int n = (word(bda::kbd_tail) - word(bda::kbd_head)) / 2;
        return n < 0 ? n + 16 : n;
    }

    Pc pc;
    CountingHost host;
};

TEST_F(Bios, VectorsAreFarPointersInTheVectorTable) {
    pc.set_vector(0x60, FarPtr{0x1234, 0x5678});
    EXPECT_EQ(pc.memory().peek_word(FarPtr{0, 0x180}), 0x5678);  // offset first
    EXPECT_EQ(pc.memory().peek_word(FarPtr{0, 0x182}), 0x1234);  // then segment
    pc.memory().poke_word(FarPtr{0, 0x184}, 0x0010);
    pc.memory().poke_word(FarPtr{0, 0x186}, 0x3000);
    EXPECT_EQ(pc.vector(0x61), (FarPtr{0x3000, 0x0010}));
}

TEST_F(Bios, AnInterruptCallsWhateverTheVectorPointsAt) {
    std::vector<std::uint16_t> seen;
    pc.register_handler(FarPtr{0x3000, 0x0010}, [&](Regs& r) {
        seen.push_back(r.ax);
        r.bx = 0x4242;
    });
    // Another spelling of the same linear address reaches the same code.
    pc.set_vector(0x60, FarPtr{0x3001, 0x0000});
    Regs r;
    r.ax = 0x1111;
    pc.interrupt(0x60, r);
    EXPECT_EQ(seen, std::vector<std::uint16_t>{0x1111});
    EXPECT_EQ(r.bx, 0x4242);

    pc.set_vector(0x60, FarPtr{0x3000, 0x0020});
    EXPECT_THROW(pc.interrupt(0x60, r), std::logic_error);
}

TEST_F(Bios, DosGetsAndSetsVectors) {
    Regs set;
    set.ax = 0x2560;
    set.ds = 0x3000;
    set.dx = 0x0010;
    pc.interrupt(0x21, set);
    EXPECT_EQ(pc.vector(0x60), (FarPtr{0x3000, 0x0010}));

    Regs get;
    get.ax = 0x3560;
    pc.interrupt(0x21, get);
    EXPECT_EQ(get.es, 0x3000);
    EXPECT_EQ(get.bx, 0x0010);
}

// A resident program's hook in front of the BIOS keyboard handler: keys reach the buffer
// only by way of INT 9, so the hook sees every one.
TEST_F(Bios, KeysReachTheBufferThroughWhateverInt9Holds) {
    FarPtr bios = pc.vector(9);
    int hook_calls = 0;
    pc.register_handler(FarPtr{0x3000, 0}, [&](Regs& r) {
        ++hook_calls;
        pc.call(bios, r);
    });
    pc.set_vector(9, FarPtr{0x3000, 0});
    press(0x1E61);
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(keys_in_buffer(), 1);

    // A hook that does not chain swallows the key.
    pc.register_handler(FarPtr{0x3000, 0}, [&](Regs&) { ++hook_calls; });
    press(0x3062);
    EXPECT_EQ(hook_calls, 2);
    EXPECT_EQ(keys_in_buffer(), 1);
}

TEST_F(Bios, TicksReachTheCountThroughWhateverInt8Holds) {
    FarPtr bios = pc.vector(8);
    int hook_calls = 0;
    pc.register_handler(FarPtr{0x3000, 0}, [&](Regs& r) {
        ++hook_calls;
        pc.call(bios, r);
    });
    pc.set_vector(8, FarPtr{0x3000, 0});
    pc.timer_tick();
    pc.timer_tick();
    EXPECT_EQ(hook_calls, 2);
    EXPECT_EQ(pc.tick_count(), 2u);
}

TEST_F(Bios, KeyboardBufferStartsEmptyWithTheUsualBounds) {
    EXPECT_EQ(word(bda::kbd_start), 0x001E);
    EXPECT_EQ(word(bda::kbd_end), 0x003E);
    EXPECT_EQ(word(bda::kbd_head), 0x001E);
    EXPECT_EQ(word(bda::kbd_tail), 0x001E);
    EXPECT_TRUE(pc.keyboard_buffer_empty());
}

TEST_F(Bios, TheBufferHoldsFifteenKeysAndDropsTheSixteenth) {
    for (std::uint16_t i = 0; i < 16; ++i) press(static_cast<std::uint16_t>(0x1E00 + 'a' + i));
    EXPECT_TRUE(pc.keyboard_buffer_full());
    EXPECT_EQ(keys_in_buffer(), 15);
    for (std::uint16_t i = 0; i < 15; ++i) EXPECT_EQ(service16(0x00).ax, 0x1E00 + 'a' + i);
    EXPECT_TRUE(pc.keyboard_buffer_empty());
}

TEST_F(Bios, TheRingWrapsFromTheEndWordToTheStartWord) {
    pc.memory().poke_word(bda::at(bda::kbd_head), 0x003C);
    pc.memory().poke_word(bda::at(bda::kbd_tail), 0x003C);
    press(0x1E61);
    EXPECT_EQ(pc.memory().peek_word(bda::at(0x003C)), 0x1E61);
    EXPECT_EQ(word(bda::kbd_tail), 0x001E);
    press(0x3062);
    EXPECT_EQ(pc.memory().peek_word(bda::at(0x001E)), 0x3062);
    EXPECT_EQ(service16(0x00).ax, 0x1E61);
    EXPECT_EQ(word(bda::kbd_head), 0x001E);
    EXPECT_EQ(service16(0x00).ax, 0x3062);
    EXPECT_EQ(word(bda::kbd_head), 0x0020);
}

TEST_F(Bios, CtrlBreakEmptiesTheBufferAndStoresWordZero) {
    press(0x1E61);
    press(0x3062);
    pc.keyboard_event({KeyboardEvent::Kind::ctrl_break, 0});
    EXPECT_EQ(keys_in_buffer(), 1);
    EXPECT_EQ(service16(0x00).ax, 0x0000);
}

TEST_F(Bios, ShiftKeysChangeOnlyTheirBitsOfTheShiftState) {
    pc.memory().poke(bda::at(bda::shift_state), 0x40);  // Caps Lock on
    pc.keyboard_event({KeyboardEvent::Kind::shift_keys, bda::ctrl | bda::alt | 0x0300});
    EXPECT_EQ(pc.memory().peek(bda::at(bda::shift_state)), 0x4C);
    EXPECT_EQ(pc.memory().peek(bda::at(bda::shift_state2)), 0x03);
    pc.keyboard_event({KeyboardEvent::Kind::shift_keys, bda::left_shift});
    EXPECT_EQ(pc.memory().peek(bda::at(bda::shift_state)), 0x42);
    EXPECT_EQ(pc.memory().peek(bda::at(bda::shift_state2)), 0x00);
}

struct Translation {
    std::uint16_t stored;
    std::uint16_t handed_out;
};

// What INT 16h AH=00h gives for a word in the buffer (a 101-key keyboard on an AT BIOS).
TEST_F(Bios, StandardKeyServiceTranslatesGreyKeyWords) {
    const Translation cases[] = {
        {0x1E61, 0x1E61},  // a
        {0x48E0, 0x4800},  // grey Up
        {0x73E0, 0x7300},  // Ctrl-grey-Left
        {0x53E0, 0x5300},  // grey Del
        {0xE00D, 0x1C0D},  // keypad Enter
        {0xE00A, 0x1C0A},  // Ctrl-keypad-Enter
        {0xE02F, 0x352F},  // keypad /
        {0x00E0, 0x00E0},  // Alt-224: character E0h with no scan code stays
        {0x00F0, 0x00F0},  // Alt-240: character F0h with no scan code stays
        {0x8400, 0x8400},  // Ctrl-PgUp is the highest scan code that comes through
        {0x0000, 0x0000},  // Ctrl-Break
    };
    for (const auto& c : cases) {
        press(c.stored);
        EXPECT_EQ(service16(0x00).ax, c.handed_out) << std::hex << c.stored;
        EXPECT_TRUE(pc.keyboard_buffer_empty());
    }
}

TEST_F(Bios, StandardKeyServicePassesOverWordsOfTheExtendedServiceOnly) {
    const std::uint16_t extended_only[] = {
        0x8500, 0x8600,  // F11, F12
        0x8700, 0x8C00,  // Shift-F11 .. Alt-F12
        0x8D00, 0x9100,  // Ctrl-Up, Ctrl-Down
        0x8DE0, 0x94E0,  // grey Ctrl-Up, grey Ctrl-Tab
        0x1EF0, 0x01F0,  // character F0h with a scan code
    };
    for (std::uint16_t word : extended_only) {
        press(word);
        press(0x1E61);
        EXPECT_EQ(service16(0x00).ax, 0x1E61) << std::hex << word;
        EXPECT_TRUE(pc.keyboard_buffer_empty()) << std::hex << word;
    }
}

TEST_F(Bios, KeyStatusLeavesTheKeyButRemovesExtendedOnlyWords) {
    press(0x8500);
    press(0x8D00);
    press(0x48E0);
    Regs r = service16(0x01);
    EXPECT_FALSE(r.zero_flag);
    EXPECT_EQ(r.ax, 0x4800);
    EXPECT_EQ(keys_in_buffer(), 1);  // the two extended-only words are gone, Up stays
    EXPECT_EQ(service16(0x01).ax, 0x4800);
    EXPECT_EQ(service16(0x00).ax, 0x4800);
}

TEST_F(Bios, KeyStatusSetsTheZeroFlagWhenNothingIsThere) {
    EXPECT_TRUE(service16(0x01).zero_flag);
    EXPECT_EQ(host.key_waits, 1);  // the host may deliver keys at that point

    press(0x8600);  // F12 alone: removed, and the buffer counts as empty
    EXPECT_TRUE(service16(0x01).zero_flag);
    EXPECT_TRUE(pc.keyboard_buffer_empty());
}

TEST_F(Bios, VideoServiceSetsTheCursorOfAPage) {
    Regs r;
    r.ax = 0x0200;
    r.bx = 0x0000;
    r.dx = 0x180B;  // row 24, column 11 (0-based)
    pc.interrupt(0x10, r);
    EXPECT_EQ(pc.memory().peek(bda::at(bda::cursor_pos)), 0x0B);
    EXPECT_EQ(pc.memory().peek(bda::at(bda::cursor_pos + 1)), 0x18);

    r.ax = 0x0200;
    r.bx = 0x0100;  // page 1 has its own slot
    r.dx = 0x0102;
    pc.interrupt(0x10, r);
    EXPECT_EQ(pc.memory().peek(bda::at(bda::cursor_pos + 2)), 0x02);
    EXPECT_EQ(pc.memory().peek(bda::at(bda::cursor_pos)), 0x0B);
}

TEST_F(Bios, PlainDosAnswersTheMultitaskerCheckWithFFh) {
    Regs wrong;
    wrong.ax = 0x2B01;
    wrong.cx = 0x1234;  // not the installation check: a Set Date with a bad date
    wrong.dx = 0x5351;
    pc.interrupt(0x21, wrong);
    EXPECT_EQ(wrong.al(), 0xFF);
}

// A tone is started as gate on, mode, divisor: the gate opening over the count of an
// earlier tone must not be heard as a blip at the old pitch.
TEST_F(Bios, AToneStartedOverAnOldCountIsHeardAsTheNewTone) {
    auto tone = [&](std::uint16_t divisor) {
        pc.out_port(0x61, 0x03);
        pc.out_port(0x43, 0xB6);
        pc.out_port(0x42, static_cast<std::uint8_t>(divisor));
        pc.out_port(0x42, static_cast<std::uint8_t>(divisor >> 8));
    };
    tone(1193);
    pc.out_port(0x61, 0x00);
    tone(2386);
    pc.out_port(0x61, 0x00);
    EXPECT_EQ(host.heard, (std::vector<unsigned>{1000, 0, 500, 0}));

    // Opening the gate alone over the old count does sound it, from the next service point.
    pc.out_port(0x61, 0x03);
    EXPECT_EQ(host.heard.size(), 4u);
    pc.bios_word(bda::tick_count);
    EXPECT_EQ(host.heard.back(), 500u);
}

TEST_F(Bios, TheTickCountWrapsAtMidnight) {
    pc.memory().poke_dword(bda::at(bda::tick_count), bda::ticks_per_day - 2);
    pc.timer_tick();
    EXPECT_EQ(pc.tick_count(), 0x1800AFu);
    EXPECT_EQ(pc.memory().peek(bda::at(bda::midnight)), 0);
    pc.timer_tick();
    EXPECT_EQ(pc.tick_count(), 0u);
    EXPECT_EQ(pc.memory().peek(bda::at(bda::midnight)), 1);
    pc.timer_tick();
    EXPECT_EQ(pc.tick_count(), 1u);
}

TEST_F(Bios, ReadingTheBufferHeadOfAnEmptyBufferIsAKeyWait) {
    pc.bios_word(bda::tick_count);
    EXPECT_EQ(host.key_waits, 0);
    pc.bios_word(bda::kbd_head);
    EXPECT_EQ(host.key_waits, 1);
    press(0x1E61);
    pc.bios_word(bda::kbd_head);
    EXPECT_EQ(host.key_waits, 1);
}

// ---- the answers that depend on how the PC is set up ---------------------------------

struct PcSetup {
    const char* name;
    PcOptions options;
    std::uint8_t mode;  // INT 10h AH=0Fh
    bool multitasker;   // INT 21h AX=2B01h answered
    FarPtr shadow;      // INT 10h AH=FEh with ES:DI = 1111:2222 in
};

class BiosSetup : public ::testing::TestWithParam<PcSetup> {};

TEST_P(BiosSetup, VideoModeMultitaskerCheckAndShadowBuffer) {
    const PcSetup& s = GetParam();
    Pc pc(s.options);
    CountingHost host;
    pc.set_host(&host);

    Regs mode;
    mode.ax = 0x0F00;
    pc.interrupt(0x10, mode);
    EXPECT_EQ(mode.al(), s.mode);
    EXPECT_EQ(mode.ah(), 80);

    Regs check;
    check.ax = 0x2B01;
    check.cx = 0x4445;
    check.dx = 0x5351;
    pc.interrupt(0x21, check);
    EXPECT_EQ(check.al() != 0xFF, s.multitasker);

    Regs shadow;
    shadow.ax = 0xFE00;
    shadow.es = 0x1111;
    shadow.di = 0x2222;
    pc.interrupt(0x10, shadow);
    EXPECT_EQ((FarPtr{shadow.es, shadow.di}), s.shadow);

    // The time-slice release reaches the host only when a multitasker is there.
    for (std::uint16_t ax : {std::uint16_t{0x101A}, std::uint16_t{0x1000}, std::uint16_t{0x1025}}) {
        Regs r;
        r.ax = ax;
        pc.interrupt(0x15, r);
    }
    EXPECT_EQ(host.idles, s.multitasker ? 1 : 0);
    EXPECT_EQ(pc.stack_switch_depth(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Setups, BiosSetup,
    ::testing::Values(
        PcSetup{"colour_with_multitasker", {}, 3, true, {0xB800, 0}},
        PcSetup{"mono_with_multitasker", {.video_mode = 7}, 7, true, {0xB000, 0}},
        PcSetup{"colour_plain_dos", {.multitasker = false}, 3, false, {0x1111, 0x2222}},
        PcSetup{
            "mono_plain_dos", {.video_mode = 7, .multitasker = false}, 7, false, {0x1111, 0x2222}},
        PcSetup{"shadow_elsewhere", {.shadow_buffer = {0x9000, 0x0100}}, 3, true, {0x9000, 0x0100}},
        PcSetup{"shadow_without_multitasker",
                {.multitasker = false, .shadow_buffer = {0x9000, 0x0100}},
                3,
                false,
                {0x1111, 0x2222}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::pc
