/*
 * Turns text cells into palette-index pixels, top to bottom. Both public functions allocate a
 * zero-filled image of the right number of rows, paint the cells over all of it and then lay the
 * cursor on top. Each works on its own image, and the captioned variant differs only in the extra
 * row of cells it appends first.
 */
#include "export/screen_pixels.h"

#include <algorithm>

#include "export/vga_font.h"

namespace vk::vktut {

namespace {

// Draws rows of cells (character, attribute) into the image from the top.
void draw_cells(IndexedImage& image, std::span<const std::uint8_t> cells, int scale) {
    const int columns = text_columns;
    const std::size_t rows = cells.size() / (columns * 2);
    for (std::size_t row = 0; row < rows; ++row) {
        for (int line = 0; line < cell_height; ++line) {
            const int y0 = (static_cast<int>(row) * cell_height + line) * scale;
            std::uint8_t* out = &image.pixels[static_cast<std::size_t>(y0) * image.width];
            for (int column = 0; column < columns; ++column) {
                const std::size_t at = (row * columns + column) * 2;
                const std::uint8_t attribute = cells[at + 1];
                const std::uint8_t fg = foreground_of(attribute);
                const std::uint8_t bg = background_of(attribute);
                const std::uint16_t bits = cell_line(cells[at], line);
                for (int x = 0; x < cell_width; ++x) {
                    const std::uint8_t colour = (bits >> (cell_width - 1 - x)) & 1 ? fg : bg;
                    // One font line writes 80 * 9 * scale pixels, exactly the image's width, so
                    // `out` never leaves its line.
                    for (int s = 0; s < scale; ++s) *out++ = colour;
                }
            }
            // The other lines of a scaled line are copies of its first.
            for (int s = 1; s < scale; ++s) {
                std::copy_n(&image.pixels[static_cast<std::size_t>(y0) * image.width], image.width,
                            &image.pixels[static_cast<std::size_t>(y0 + s) * image.width]);
            }
        }
    }
}

void draw_cursor(IndexedImage& image, const TextScreen& screen, int scale) {
    if (!screen.cursor_shown()) return;
    const std::uint8_t fg = foreground_of(screen.attribute(screen.cursor_column, screen.cursor_row));
    const int x0 = screen.cursor_column * cell_width * scale;
    for (int line = cursor_first_line; line <= cursor_last_line; ++line) {
        for (int s = 0; s < scale; ++s) {
            const int y = (screen.cursor_row * cell_height + line) * scale + s;
            std::fill_n(&image.pixels[static_cast<std::size_t>(y) * image.width + x0], cell_width * scale, fg);
        }
    }
}

IndexedImage blank_image(int rows, int scale) {
    IndexedImage image;
    image.width = text_columns * cell_width * scale;
    image.height = rows * cell_height * scale;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
    return image;
}

}  // namespace

IndexedImage draw_screen(const TextScreen& screen, int scale) {
    IndexedImage image = blank_image(text_rows, scale);
    draw_cells(image, screen.cells, scale);
    // The cursor comes after the cells, which would otherwise paint over it.
    draw_cursor(image, screen, scale);
    return image;
}

IndexedImage draw_screen_with_caption(const TextScreen& screen, std::string_view caption, std::uint8_t attribute,
                                      int scale) {
    // The drawing takes one contiguous run of cells, so the caption is appended to a copy;
    // `screen` stays unchanged. A caption longer than 80 bytes is cut off, a shorter one is padded
    // with spaces in the same attribute.
    std::vector<std::uint8_t> cells(screen.cells.begin(), screen.cells.end());
    for (int column = 0; column < text_columns; ++column) {
        const bool inside = static_cast<std::size_t>(column) < caption.size();
        cells.push_back(inside ? static_cast<std::uint8_t>(caption[static_cast<std::size_t>(column)]) : ' ');
        cells.push_back(attribute);
    }
    IndexedImage image = blank_image(text_rows + 1, scale);
    draw_cells(image, cells, scale);
    draw_cursor(image, screen, scale);
    return image;
}

}  // namespace vk::vktut
