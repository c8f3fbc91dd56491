// The PC's text screen as a picture takes it: 80 x 25 cells of character and attribute,
// and the hardware cursor.
#pragma once

#include <array>
#include <cstdint>

#include "pc/screen_geometry.h"

namespace vk::pc {
class Pc;
}

namespace vk::vktut {

inline constexpr int text_columns = screen_columns;
inline constexpr int text_rows = screen_rows;

struct TextScreen {
    std::array<std::uint8_t, text_columns * text_rows * 2> cells{};  // character, attribute, row by row
    int cursor_column = 0;  // 0-based; a cursor off the screen is hidden
    int cursor_row = 0;

    std::uint8_t character(int column, int row) const { return cells[(row * text_columns + column) * 2]; }
    std::uint8_t attribute(int column, int row) const { return cells[(row * text_columns + column) * 2 + 1]; }
    bool cursor_shown() const {
        return cursor_column >= 0 && cursor_column < text_columns && cursor_row >= 0 && cursor_row < text_rows;
    }
    friend bool operator==(const TextScreen&, const TextScreen&) = default;
};

// What the PC's display shows now.
TextScreen capture_screen(const pc::Pc& pc);

// An attribute's colours as the VGA shows them with blink on (its default): the low
// nibble is the foreground, bits 4-6 the background; bit 7 blinks the foreground, shown
// here steadily, as it stands when blink is visible.
inline std::uint8_t foreground_of(std::uint8_t attribute) { return attribute & 0x0F; }
inline std::uint8_t background_of(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

}  // namespace vk::vktut
