// The editor's keyboard: through the BIOS service or straight from the BIOS buffer, the
// hotkey on the shift-state byte, and the keyboard and timer hooks on the vector table.
#include "input/keyboard.h"

#include <gtest/gtest.h>

#include "config/configuration.h"
#include "pc/bios_data.h"
#include "pc/dos_file.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "support/files.h"
#include "support/test_pc.h"

namespace vk {
namespace {

// Gives each test a fresh simulated PC. The configuration is global and not reset here, so a test
// sets the keyboard mode it depends on.
class Keyboard : public ::testing::Test {
  protected:
    Keyboard() { tpc.pc.set_host(nullptr); }  // keys go in by hand here, nobody waits

    // Reads a word of the BIOS data area directly, so a test can see the buffer pointers without
    // going through the code under test.
    std::uint16_t word(std::uint16_t offset) {
        return tpc.pc.memory().peek_word(pc::bda::at(offset));
    }
    // Reports the modifier bits as a keyboard event, the way the host would, instead of writing
    // the shift-state byte itself.
    void shift_keys(std::uint16_t bits) {
        tpc.pc.keyboard_event({pc::KeyboardEvent::Kind::shift_keys, bits});
    }

    test::TestPc tpc;
};

struct ModeCase {
    const char* name;
    std::uint8_t use_bios;
    std::vector<std::uint16_t> stored;
    std::vector<std::uint16_t> read;
};

TEST_F(Keyboard, BothModesReadTheBufferInOrder) {
    // With the BIOS, an E0h low byte becomes zero (48E0h reads as 4800h), keypad Enter E00Dh reads
    // as 1C0Dh, and 8500h and 8D00h, which older keyboards lack, are dropped. Direct mode hands
    // back each word as it lies in the buffer.
    const ModeCase cases[] = {
        {"bios_translates", 1, {0x48E0, 0xE00D, 0x1E61}, {0x4800, 0x1C0D, 0x1E61}},
        {"bios_drops_extended_only", 1, {0x8500, 0x8D00, 0x3B00}, {0x3B00}},
        {"direct_as_stored",
         0,
         {0x48E0, 0xE00D, 0x8500, 0x8D00, 0x01F0},
         {0x48E0, 0xE00D, 0x8500, 0x8D00, 0x01F0}},
    };
    for (const auto& c : cases) {
        config.use_bios_keyboard = c.use_bios;
        for (auto w : c.stored) tpc.press_now(w);
        std::vector<std::uint16_t> got;
        while (key_ready()) got.push_back(read_key());
        EXPECT_EQ(got, c.read) << c.name;
        // Dropped keys must have left the buffer too; one merely skipped over would turn up in the
        // next case.
        EXPECT_TRUE(tpc.pc.keyboard_buffer_empty()) << c.name;
    }
}

TEST_F(Keyboard, DirectModeWrapsTheHeadFromTheEndWordToTheStartWord) {
    config.use_bios_keyboard = 0;
    // Equal head and tail mean an empty buffer. 3Ch is the last slot before the end at 3Eh, so the
    // first key goes there and the second to 1Eh. Reading the first must take the head to 1Eh, not
    // 3Eh.
    tpc.pc.memory().poke_word(pc::bda::at(pc::bda::kbd_head), 0x003C);
    tpc.pc.memory().poke_word(pc::bda::at(pc::bda::kbd_tail), 0x003C);
    tpc.press_now(0x1E61);
    tpc.press_now(0x3062);
    EXPECT_EQ(read_key(), 0x1E61);
    EXPECT_EQ(word(pc::bda::kbd_head), 0x001E);
    EXPECT_EQ(read_key(), 0x3062);
    EXPECT_EQ(word(pc::bda::kbd_head), 0x0020);
}

TEST_F(Keyboard, DirectModeFollowsTheBufferBoundsItFinds) {
    // A program that moved the buffer elsewhere in segment 0040h.
    config.use_bios_keyboard = 0;
    // The two slots are 0100h and 0102h, and 0104h is the first offset past them. The key is
    // stored at 0102h, which sends the tail, and after the read the head, round to 0100h. Code
    // with the usual 1Eh and 3Eh built in would miss this.
    for (auto [offset, value] : {std::pair{pc::bda::kbd_start, 0x0100},
                                 {pc::bda::kbd_end, 0x0104},
                                 {pc::bda::kbd_head, 0x0102},
                                 {pc::bda::kbd_tail, 0x0102}}) {
        tpc.pc.memory().poke_word(pc::bda::at(offset), static_cast<std::uint16_t>(value));
    }
    tpc.press_now(0x1E61);
    EXPECT_EQ(word(pc::bda::kbd_tail), 0x0100);
    EXPECT_EQ(read_key(), 0x1E61);
    EXPECT_EQ(word(pc::bda::kbd_head), 0x0100);
}

TEST_F(Keyboard, AskingLeavesTheKeyInTheBuffer) {
    for (std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{0}}) {
        config.use_bios_keyboard = mode;
        EXPECT_EQ(key_ready(), 0);
        tpc.press_now(0x1E61);
        EXPECT_EQ(key_ready(), 1);
        // Asked twice on purpose: the first call must not have taken the key.
        EXPECT_EQ(key_ready(), 1);
        // This query goes by the BIOS in either mode, and must see the same key that direct mode
        // sees.
        EXPECT_EQ(bios_key_available(), 1);
        EXPECT_EQ(read_key(), 0x1E61);
        EXPECT_EQ(key_ready(), 0);
        EXPECT_EQ(bios_key_available(), 0);
    }
}

TEST(WaitKey, PassesOverKeysWithoutACharacter) {
    struct Case {
        const char* keys;
        std::uint16_t result;
        std::size_t left;  // key steps not yet carried out
    };
    // Up, F1 and Alt-X have a zero character byte and are passed over. 48E0h is passed over as
    // well, because the BIOS read turns it into 4800h, so the third key, Ctrl-A, gives 1.
    const Case cases[] = {
        {"Up F1 Esc", 27, 0},
        {"Alt-X Enter", 13, 0},
        {"a b", 'a', 0},
        {"Ctrl-Left 48E0 Ctrl-A", 1, 0},
    };
    for (const auto& c : cases) {
        // A new PC for each case, so a key left unread, such as the b after a, cannot answer the
        // next one.
        test::TestPc tpc;
        config.use_bios_keyboard = 0;  // wait_key uses the BIOS whatever the mode says
        tpc.key(c.keys);
        EXPECT_EQ(wait_key(), c.result) << c.keys;
    }
}

TEST_F(Keyboard, HotkeyHeldWhenEveryKeyOfTheMaskIsDown) {
    struct Case {
        std::uint8_t mask;
        std::uint16_t shift;  // shift-state bits held
        std::uint8_t locks;   // lock bits already on
        bool held;
    };
    // The hotkey is held when the shift state contains all the bits of the mask; extra bits do no
    // harm. With mask 0Ch, 0Eh passes, while 04h lacks bit 3 and fails. F0h consists of lock bits
    // and fails too. A zero mask asks for nothing, so it counts as held.
    const Case cases[] = {
        {0x0C, 0x0C, 0x00, true},  {0x0C, 0x0D, 0x00, true},  {0x0C, 0x0E, 0x00, true},
        {0x0C, 0x0C, 0x40, true},  {0x0C, 0x04, 0x00, false}, {0x0C, 0x08, 0x00, false},
        {0x0C, 0x00, 0xF0, false}, {0x00, 0x00, 0x00, true},  {0x00, 0x0F, 0x50, true},
        {0x03, 0x03, 0x00, true},  {0x03, 0x01, 0x00, false}, {0x02, 0x02, 0x00, true},
        {0x0F, 0x0F, 0x00, true},  {0x0F, 0x07, 0x00, false},
    };
    for (const auto& c : cases) {
        config.hotkey_mask = c.mask;
        // Overwrites the whole byte first, which also clears the modifier bits left by the case
        // before.
        tpc.pc.memory().poke(pc::bda::at(pc::bda::shift_state), c.locks);
        shift_keys(c.shift);
        EXPECT_EQ(hotkey_held(), c.held)
            << std::hex << "mask " << int{c.mask} << " shift " << c.shift;
    }
}

// Adds a resident program that counts each interrupt and passes it on to the BIOS, so tests can
// tell which handlers a key or tick went through.
class Hooks : public Keyboard {
  protected:
    // A resident program already hooked both interrupts before the editor started.
    Hooks() {
        // Both vectors are read before they are replaced below. Read afterwards, they would point
        // at the resident handlers, which would then call themselves without end.
        bios_keyboard = tpc.pc.vector(9);
        bios_timer = tpc.pc.vector(8);
        tpc.pc.register_handler(resident_keyboard, [this](pc::Regs& r) {
            ++resident_keys;
            // Passing the interrupt on is what gets the key into the buffer; without this call
            // read_key would find nothing.
            tpc.pc.call(bios_keyboard, r);
        });
        tpc.pc.register_handler(resident_timer, [this](pc::Regs& r) {
            ++resident_ticks;
            tpc.pc.call(bios_timer, r);
        });
        tpc.pc.set_vector(9, resident_keyboard);
        tpc.pc.set_vector(8, resident_timer);
    }

    static constexpr pc::FarPtr resident_keyboard{0x0700, 0x0123};
    static constexpr pc::FarPtr resident_timer{0x0700, 0x0456};
    pc::FarPtr bios_keyboard, bios_timer;
    int resident_keys = 0, resident_ticks = 0;
};

TEST_F(Hooks, InstallChainsToWhatWasThereAndRemovePutsItBack) {
    install_hooks();
    EXPECT_EQ(tpc.pc.vector(9), mem::keyboard_hook);
    EXPECT_EQ(tpc.pc.vector(8), mem::timer_hook);

    // Keys and ticks still reach the BIOS data area, through the editor's hooks and then
    // the resident program's.
    tpc.press_now(0x1E61);
    tpc.pc.timer_tick();
    // Exactly one call for one key: the chain neither skips the resident program nor enters it
    // twice.
    EXPECT_EQ(resident_keys, 1);
    EXPECT_EQ(resident_ticks, 1);
    EXPECT_EQ(read_key(), 0x1E61);
    EXPECT_EQ(tpc.pc.tick_count(), 1u);

    remove_hooks();
    EXPECT_EQ(tpc.pc.vector(9), resident_keyboard);
    EXPECT_EQ(tpc.pc.vector(8), resident_timer);
    tpc.press_now(0x3062);
    // The count still goes up after removal, so the resident program is back in direct service and
    // not just named in the vector.
    EXPECT_EQ(resident_keys, 2);
    EXPECT_EQ(read_key(), 0x3062);
}

// INT 9 and INT 8 really pass through the editor's hooks: each goes on to the vector the
// hook saved, whatever that now holds.
TEST_F(Hooks, KeysAndTicksGoThroughTheHooks) {
    install_hooks();
    int keys_seen = 0, ticks_seen = 0;
    tpc.pc.register_handler(pc::FarPtr{0x0900, 0}, [&](pc::Regs& r) {
        ++keys_seen;
        tpc.pc.call(bios_keyboard, r);
    });
    tpc.pc.register_handler(pc::FarPtr{0x0900, 0x10}, [&](pc::Regs& r) {
        ++ticks_seen;
        tpc.pc.call(bios_timer, r);
    });
    // Changed after install_hooks, which saves the vectors it finds. Pointing the saved ones at
    // the counting handlers shows that the hooks follow these fields at each interrupt. The
    // resident program is bypassed, hence its count of 0 below.
    keyboard.saved_keyboard_vector = {0x0900, 0};
    keyboard.saved_timer_vector = {0x0900, 0x10};
    tpc.press_now(0x1E61);
    tpc.pc.timer_tick();
    EXPECT_EQ(keys_seen, 1);
    EXPECT_EQ(ticks_seen, 1);
    EXPECT_EQ(resident_keys, 0);
    EXPECT_EQ(read_key(), 0x1E61);
    EXPECT_EQ(tpc.pc.tick_count(), 1u);
    remove_hooks();
}

}  // namespace
}  // namespace vk
