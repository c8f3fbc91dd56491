/*
 * Converts between host nanoseconds and timer clocks, and from those works out which tick a moment
 * falls in. TickClock counts from a start moment plus a phase; ticks_at() rounds down and
 * time_of_tick() rounds up, so the two agree. tick_start_for() splits a time of day into a count
 * and a phase that a clock can start from.
 */
#include "host/terminal/tick_clock.h"

#include <algorithm>
#include <ctime>

namespace vk::host {

std::uint64_t pit_clocks_in(std::int64_t ns) {
    if (ns <= 0) return 0;
    auto seconds = static_cast<std::uint64_t>(ns / ns_per_second);
    auto rest = static_cast<std::uint64_t>(ns % ns_per_second);
    return seconds * pit_hz + rest * pit_hz / ns_per_second;
}

std::int64_t ns_for_pit_clocks(std::uint64_t clocks) {
    std::uint64_t seconds = clocks / pit_hz, rest = clocks % pit_hz;
    // Rounded up, so that at the returned moment the clocks have surely passed.
    return static_cast<std::int64_t>(seconds * ns_per_second +
                                     (rest * ns_per_second + pit_hz - 1) / pit_hz);
}

std::uint64_t TickClock::ticks_at(std::int64_t now_ns) const {
    return (phase_ + pit_clocks_in(now_ns - start_ns_)) / pit_per_tick;
}

// With a phase of 65535 the first tick is one clock away: 838.1 ns, rounded up to 839, the first
// moment at which ticks_at() gives 1. The tick must be at least 1 when the phase is not 0, or the
// unsigned subtraction wraps.
std::int64_t TickClock::time_of_tick(std::uint64_t tick) const {
    return start_ns_ + ns_for_pit_clocks(tick * pit_per_tick - phase_);
}

TickStart tick_start_for(std::int64_t ns_since_midnight) {
    std::uint64_t clocks = pit_clocks_in(ns_since_midnight);
    // A day holds a little more than 1800B0h ticks; the BIOS count never reaches it.
    std::uint64_t ticks = std::min<std::uint64_t>(clocks / pit_per_tick, 0x1800AF);
    return {static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(clocks % pit_per_tick)};
}

std::int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * ns_per_second + t.tv_nsec;
}

std::int64_t ns_since_local_midnight() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::tm local{};
    localtime_r(&t.tv_sec, &local);
    std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return seconds * ns_per_second + t.tv_nsec;
}

}  // namespace vk::host
