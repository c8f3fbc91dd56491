// Clock facts of the PC: the timer chip's input clock and the tick it gives the BIOS.
#pragma once

namespace vk::pc {

inline constexpr long pit_clock_hz = 1193182;          // 14.31818 MHz / 12
inline constexpr double ticks_per_second = pit_clock_hz / 65536.0;  // 18.2065 ticks/s

}  // namespace vk::pc
