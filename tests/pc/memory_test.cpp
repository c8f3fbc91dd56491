// Real-mode addressing: segment:offset to linear, the 1 MiB wrap, offsets that wrap inside
// their segment, and words that straddle an offset wrap.
#include "pc/memory.h"

#include <gtest/gtest.h>

#include "pc/far_ptr.h"

namespace vk::pc {
namespace {

struct LinearCase {
    FarPtr p;
    std::uint32_t linear;
};

TEST(FarPtr, LinearAddressIsSegmentTimesSixteenPlusOffsetWrappedAtOneMiB) {
    const LinearCase cases[] = {
        {{0x0000, 0x0000}, 0x00000}, {{0x0040, 0x006C}, 0x0046C}, {{0xB800, 0x0F9F}, 0xB8F9F},
        {{0xFFFF, 0x000F}, 0xFFFFF}, {{0xFFFF, 0x0010}, 0x00000},  // past 1 MiB wraps to 0, as on
                                                                   // an 8086
        {{0xFFFF, 0xFFFF}, 0x0FFEF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.p.linear(), c.linear) << std::hex << c.p.segment << ":" << c.p.offset;
    }
}

TEST(FarPtr, AddingMovesTheOffsetWithinItsSegment) {
    FarPtr p{0xB800, 0xFFFF};
    EXPECT_EQ(p + 1, (FarPtr{0xB800, 0x0000}));
    EXPECT_EQ(p + 0x10001, (FarPtr{0xB800, 0x0000}));
    EXPECT_EQ((FarPtr{0x2000, 0x0010}) + 0x20, (FarPtr{0x2000, 0x0030}));
}

TEST(Memory, AliasesOfOneLinearAddressSeeTheSameByte) {
    auto m = std::make_unique<Memory>();
    m->poke(FarPtr{0x0040, 0x0017}, 0x0C);
    EXPECT_EQ(m->peek(FarPtr{0x0000, 0x0417}), 0x0C);
    EXPECT_EQ(m->peek(FarPtr{0x0041, 0x0007}), 0x0C);
    EXPECT_EQ(m->peek(0x417u), 0x0C);
}

TEST(Memory, WordsAreLittleEndianAndWrapInsideTheSegment) {
    auto m = std::make_unique<Memory>();
    m->poke_word(FarPtr{0x3000, 0x0010}, 0x1E61);
    EXPECT_EQ(m->peek(FarPtr{0x3000, 0x0010}), 0x61);
    EXPECT_EQ(m->peek(FarPtr{0x3000, 0x0011}), 0x1E);

    // A word at offset FFFFh has its high byte at offset 0 of the same segment.
    m->poke_word(FarPtr{0x3000, 0xFFFF}, 0xABCD);
    EXPECT_EQ(m->peek(FarPtr{0x3000, 0xFFFF}), 0xCD);
    EXPECT_EQ(m->peek(FarPtr{0x3000, 0x0000}), 0xAB);
    EXPECT_EQ(m->peek(FarPtr{0x4000, 0xFFFF}.linear()), 0x00);  // the next 64 KiB is untouched
    EXPECT_EQ(m->peek_word(FarPtr{0x3000, 0xFFFF}), 0xABCD);

    m->poke_dword(FarPtr{0x0040, 0x006C}, 0x0018'00AF);
    EXPECT_EQ(m->peek_word(FarPtr{0x0040, 0x006C}), 0x00AF);
    EXPECT_EQ(m->peek_word(FarPtr{0x0040, 0x006E}), 0x0018);
}

TEST(Memory, BlockCopiesStopAtTheEndOfMemory) {
    auto m = std::make_unique<Memory>();
    const std::uint8_t in[4] = {1, 2, 3, 4};
    m->write(memory_size - 2, in, sizeof in);
    EXPECT_EQ(m->peek(memory_size - 2), 1);
    EXPECT_EQ(m->peek(memory_size - 1), 2);
    EXPECT_EQ(m->peek(0u), 0);  // nothing spilled over to address 0
    std::uint8_t out[4] = {9, 9, 9, 9};
    m->read(memory_size - 2, out, sizeof out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 9);
}

}  // namespace
}  // namespace vk::pc
