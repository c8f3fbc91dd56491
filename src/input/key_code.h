#pragma once

#include <cstdint>

namespace vk {

// A key as the BIOS hands it out: scan code in the high byte, character in the low byte.
using KeyCode = std::uint16_t;

constexpr std::uint8_t key_char(KeyCode k) { return static_cast<std::uint8_t>(k); }
constexpr std::uint8_t key_scan(KeyCode k) { return static_cast<std::uint8_t>(k >> 8); }

namespace keys {
inline constexpr KeyCode esc = 0x011B;
inline constexpr KeyCode space = 0x3920;
inline constexpr KeyCode enter = 0x1C0D;
inline constexpr KeyCode up = 0x4800;
inline constexpr KeyCode down = 0x5000;
inline constexpr KeyCode left = 0x4B00;
inline constexpr KeyCode right = 0x4D00;
inline constexpr KeyCode alt_x = 0x2D00;
inline constexpr KeyCode f9 = 0x4300;
inline constexpr KeyCode f10 = 0x4400;
}  // namespace keys

}  // namespace vk
