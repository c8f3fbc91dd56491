// A short run of the stream fuzz target's checks on seeded random streams, biased towards
// the bytes that start records and the offsets near the end of the screen.
#include <gtest/gtest.h>

#include <random>

#include "support/stream_fuzz_entry.h"

namespace vk::test {
namespace {

std::vector<std::uint8_t> random_stream(std::mt19937& rng) {
    static const std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0A,
                                               0x0C, 0x0F, 0x0F, 0x9E, 0x9F, 0xA0, 0xFF, 0xFE,
                                               0x13, 0x33, 0x43, 0x54, 0x65, 0xC1, 0x10, 0x50};
    std::uniform_int_distribution<int> length(0, 600), pick(0, 3), any(0, 255);
    std::uniform_int_distribution<std::size_t> which(0, sizeof interesting - 1);
    std::vector<std::uint8_t> s(static_cast<std::size_t>(length(rng)));
    for (auto& b : s)
        b = static_cast<std::uint8_t>(pick(rng) == 0 ? any(rng) : interesting[which(rng)]);
    return s;
}

struct FuzzSetup {
    const char* name;
    pc::PcOptions options;
};

class StreamFuzz : public ::testing::TestWithParam<FuzzSetup> {};

TEST_P(StreamFuzz, SeededRandomStreamsKeepToTheScreenAndReachTheWorkFile) {
    std::mt19937 rng(20261222);
    for (int i = 0; i < 1500; ++i) {
        std::vector<std::uint8_t> s = random_stream(rng);
        std::string fault = fuzz_stream(s.data(), s.size(), GetParam().options);
        ASSERT_EQ(fault, "") << "stream " << i << " of " << s.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StreamFuzz,
    ::testing::Values(FuzzSetup{"video_memory", {}},
                      FuzzSetup{"shadow_near_segment_top", {.shadow_buffer = {0x9000, 0xF000}}},
                      FuzzSetup{"monochrome", {.video_mode = 7, .multitasker = false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The checker itself: a byte on the screen is fine, one just outside it is noticed.
TEST(ScreenGuards, NoticeAByteWrittenJustOutsideTheScreen) {
    reset_editor_globals();
    pc::Pc pc;
    ScreenGuards guards(pc.memory());
    const std::uint32_t base = video.screen_base.linear();
    pc.memory().poke(base + 3999, 0x41);
    EXPECT_EQ(guards.check(), "");
    pc.memory().poke(base + 4000, 0x41);
    EXPECT_NE(guards.check(), "");
    pc.memory().poke(base + 4000, guard_byte);
    pc.memory().poke(base - 1, 0x41);
    EXPECT_NE(guards.check(), "");
}

}  // namespace
}  // namespace vk::test
