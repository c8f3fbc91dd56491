// One moment of the PC's text screen as a recording sees it.
#pragma once

#include <array>
#include <cstdint>

#include "stream/format.h"

namespace vk::record {

inline constexpr int columns = screen_columns;
inline constexpr int rows = screen_rows;
inline constexpr int cells = columns * rows;

using Cells = std::array<std::uint8_t, screen_bytes>;  // character, attribute, row by row

struct Frame {
    Cells cells{};
    int cursor_column = 0;  // 0-based
    int cursor_row = 0;
    bool cursor_visible = true;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// A screen of blanks in light grey on black.
inline Frame blank_frame() {
    Frame f;
    for (std::size_t i = 0; i < f.cells.size(); i += 2) {
        f.cells[i] = ' ';
        f.cells[i + 1] = 0x07;
    }
    return f;
}

}  // namespace vk::record
