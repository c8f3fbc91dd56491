// The VGA's 8 x 16 character generator for code page 437, and its text cells of 9 x 16
// pixels (720 x 400 for 80 x 25, the text mode's own size).
#pragma once

#include <array>
#include <cstdint>

namespace vk::vktut {

inline constexpr int glyph_width = 8;
inline constexpr int cell_width = 9;
inline constexpr int cell_height = 16;

// The glyph of a byte: one byte a line from the top, bit 7 the leftmost pixel.
const std::array<std::uint8_t, cell_height>& vga_glyph(std::uint8_t ch);

// One line of a cell as the VGA draws it: 9 pixels, bit 8 the leftmost. The ninth column
// repeats the eighth for the line-drawing characters C0h-DFh (so that their lines join the
// next cell) and is blank for every other character.
inline std::uint16_t cell_line(std::uint8_t ch, int line) {
    const std::uint16_t bits = static_cast<std::uint16_t>(vga_glyph(ch)[static_cast<std::size_t>(line)] << 1);
    const bool line_drawing = ch >= 0xC0 && ch <= 0xDF;
    return line_drawing ? static_cast<std::uint16_t>(bits | ((bits >> 1) & 1)) : bits;
}

}  // namespace vk::vktut
