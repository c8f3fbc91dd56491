// Text cells drawn as the VGA draws them: 9 x 16 pixels a cell in the 16 colours of the
// VGA palette, one palette index a pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "export/text_screen.h"

namespace vk::vktut {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // palette indexes 0-15, row by row

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    friend bool operator==(const IndexedImage&, const IndexedImage&) = default;
};

// The cursor as the VGA's text mode shows it after the BIOS sets the mode: an underline on
// lines 13 and 14 of the cell, in the cell's foreground colour.
inline constexpr int cursor_first_line = 13;
inline constexpr int cursor_last_line = 14;

// The screen as a picture of 720 x 400 pixels times `scale` (1 to 4 each way).
IndexedImage draw_screen(const TextScreen& screen, int scale = 1);

// The screen with one more row of cells below it: `caption` (code page 437) in the colour
// of `attribute`, at the row's start, the rest of the row blank.
IndexedImage draw_screen_with_caption(const TextScreen& screen, std::string_view caption,
                                      std::uint8_t attribute, int scale = 1);

inline constexpr int largest_scale = 4;

}  // namespace vk::vktut
