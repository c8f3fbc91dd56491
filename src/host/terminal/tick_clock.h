// The PC's timer on the host's monotonic clock: INT 8 at 1193182 / 65536 ticks a second.
#pragma once

#include <cstdint>

namespace vk::host {

inline constexpr std::uint64_t pit_hz = 1193182;      // PIT input clock
inline constexpr std::uint64_t pit_per_tick = 65536;  // divisor 0: one INT 8 per 65536 clocks
inline constexpr std::int64_t ns_per_second = 1'000'000'000;

// Timer clocks in a span of nanoseconds, and back; split by seconds so a day fits in 64 bits.
std::uint64_t pit_clocks_in(std::int64_t ns);
std::int64_t ns_for_pit_clocks(std::uint64_t clocks);

class TickClock {
  public:
    // `start_ns` on the monotonic clock is `phase` timer clocks into the current tick.
    TickClock(std::int64_t start_ns, std::uint32_t phase) : start_ns_(start_ns), phase_(phase) {}

    // Ticks that have fallen due since the start.
    std::uint64_t ticks_at(std::int64_t now_ns) const;
    // When the given tick (1 = the first after the start) falls due.
    std::int64_t time_of_tick(std::uint64_t tick) const;

  private:
    std::int64_t start_ns_;
    std::uint32_t phase_;
};

// Where the BIOS count stands for a moment of the day: ticks since local midnight, and how
// far into the current tick (in timer clocks).
struct TickStart {
    std::uint32_t ticks = 0;
    std::uint32_t phase = 0;
};
TickStart tick_start_for(std::int64_t ns_since_midnight);

// Monotonic and since-local-midnight readings of the system clocks.
std::int64_t monotonic_ns();
std::int64_t ns_since_local_midnight();

}  // namespace vk::host
