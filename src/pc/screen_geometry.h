// The text screen of the PC, once: 80 columns of 25 rows, each cell a character byte and
// an attribute byte, row after row.
#pragma once

#include <cstdint>

namespace vk {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr std::uint16_t screen_cells = screen_columns * screen_rows;
inline constexpr int screen_bytes = 2 * screen_cells;  // 4000
inline constexpr int row_bytes = 2 * screen_columns;   // 160

}  // namespace vk
