// The double-line frame of dialog and commentary boxes, in code page 437.
#pragma once

#include <cstdint>

namespace vk::frame {

inline constexpr std::uint8_t top_left = 0xC9;      // ╔
inline constexpr std::uint8_t top_right = 0xBB;     // ╗
inline constexpr std::uint8_t bottom_left = 0xC8;   // ╚
inline constexpr std::uint8_t bottom_right = 0xBC;  // ╝
inline constexpr std::uint8_t horizontal = 0xCD;    // ═
inline constexpr std::uint8_t vertical = 0xBA;      // ║

}  // namespace vk::frame
