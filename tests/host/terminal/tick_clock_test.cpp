// The timer on the monotonic clock: 1193182 / 65536 ticks a second, from a start phase.
#include "host/terminal/tick_clock.h"

#include <gtest/gtest.h>

namespace vk::host {
namespace {

constexpr std::int64_t second = ns_per_second;

TEST(TickClock, RunsAtThePcRate) {
    // One tick lasts 65536 / 1193182 s, about 54.9254 ms, so the first two offsets below fall just
    // before and just after tick 1. Ten seconds make 182.07 ticks, rounded down to 182.
    TickClock clock(5 * second, 0);
    EXPECT_EQ(clock.ticks_at(5 * second), 0u);
    EXPECT_EQ(clock.ticks_at(5 * second + 54'925'000), 0u);
    EXPECT_EQ(clock.ticks_at(5 * second + 54'926'000), 1u);
    EXPECT_EQ(clock.ticks_at(15 * second), 182u);                   // 18.2065 a second
    EXPECT_EQ(clock.ticks_at(5 * second + 3600 * second), 65543u);  // an hour
    EXPECT_EQ(clock.ticks_at(4 * second), 0u) << "before the start";
}

TEST(TickClock, TickTimesAgreeWithTheCount) {
    for (std::uint32_t phase : {0u, 1u, 32768u, 65535u}) {
        TickClock clock(1000, phase);
        // The time of tick n is the first nanosecond that counts n, so one nanosecond earlier
        // still gives n - 1. Starting at 1 keeps n - 1 from wrapping.
        for (std::uint64_t n = 1; n < 200'000; n += 997) {
            std::int64_t t = clock.time_of_tick(n);
            EXPECT_EQ(clock.ticks_at(t), n) << "phase " << phase;
            EXPECT_EQ(clock.ticks_at(t - 1), n - 1) << "phase " << phase;
        }
    }
}

TEST(TickClock, PhaseBringsTheFirstTickForward) {
    TickClock clock(0, 65535);
    EXPECT_EQ(clock.ticks_at(1000), 1u);  // one timer clock is 838 ns
}

TEST(TickStart, TicksSinceMidnight) {
    EXPECT_EQ(tick_start_for(0).ticks, 0u);
    EXPECT_EQ(tick_start_for(0).phase, 0u);
    EXPECT_EQ(tick_start_for(43200 * second).ticks, 786521u);  // noon
    // Plain arithmetic would give 1573042 ticks here, above 0x1800B0 (1573040), so the result has
    // to be held below the limit.
    TickStart late = tick_start_for(86400 * second - 1);
    EXPECT_LT(late.ticks, 0x1800B0u) << "the BIOS count stays below one day";
    TickStart t = tick_start_for(second);
    EXPECT_EQ(t.ticks, 18u);
    // The phase is the remainder in timer clocks: 1193182 - 1179648 = 13534.
    EXPECT_EQ(t.phase, 1193182u - 18u * 65536u);
}

}  // namespace
}  // namespace vk::host
