/*
 * Builds the SVG as one string, in painting order: a black rectangle over the whole picture, the
 * coloured backgrounds, the text, then the cursor. Later elements cover earlier ones, so this
 * order must stay. Positions are computed in cells and multiplied by the cell size only when an
 * element is written. Text colours go through the classes f0 to f15 of the style element, while
 * rectangles carry their colour directly.
 */
#include "export/svg_file.h"

#include <cstdio>
#include <vector>

#include "export/markup_text.h"
#include "export/screen_pixels.h"
#include "export/vga_font.h"
#include "pc/cp437.h"
#include "pc/vga_palette.h"

namespace vk::vktut {

namespace {

// Where the text's baseline stands in a cell: the VGA font's letters sit on line 12.
constexpr int baseline = 12;

std::string hex_colour(std::uint8_t index) {
    const pc::Rgb& c = pc::vga_palette[index & 0x0F];
    // "#", six hex digits and the closing zero fill the 8 bytes exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// A cell that shows no glyph: a blank character, or one drawn in its own background.
bool shows_nothing(std::uint8_t ch, std::uint8_t attribute) {
    return ch == 0x00 || ch == 0x20 || ch == 0xFF || foreground_of(attribute) == background_of(attribute);
}

// Measured in cells, not pixels; svg_file scales it when writing.
struct Rect {
    int column, row, columns, rows;
    std::uint8_t colour;
};

// Runs of one background colour in each row, black left out (it is the picture's own);
// a run that a row repeats exactly lengthens the rectangle above.
std::vector<Rect> background_rects(const TextScreen& screen) {
    std::vector<Rect> rects;
    std::vector<std::size_t> above, here;  // the rectangles that the row above ended in
    for (int row = 0; row < text_rows; ++row) {
        here.clear();
        for (int column = 0; column < text_columns;) {
            const std::uint8_t colour = background_of(screen.attribute(column, row));
            int end = column + 1;
            while (end < text_columns && background_of(screen.attribute(end, row)) == colour) ++end;
            if (colour != 0) {
                bool joined = false;
                // Everything in `above` reaches down to the previous row, so adding one to its
                // height covers this run. Start, width and colour must all match: a run at columns
                // 10-19 under one at 10-20 begins a new rectangle.
                for (std::size_t i : above) {
                    Rect& r = rects[i];
                    if (r.column == column && r.columns == end - column && r.colour == colour) {
                        ++r.rows;
                        // Listed again so that the next row can lengthen it further. Indexes are
                        // kept rather than pointers because push_back may move the rectangles.
                        here.push_back(i);
                        joined = true;
                        break;
                    }
                }
                if (!joined) {
                    rects.push_back({column, row, end - column, 1, colour});
                    here.push_back(rects.size() - 1);
                }
            }
            column = end;
        }
        // This also drops rectangles that the row did not continue, so the same run after a gap
        // starts afresh.
        above.swap(here);
    }
    return rects;
}

void append_rect(std::string& out, int x, int y, int width, int height, std::uint8_t colour) {
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" fill=\"" + hex_colour(colour) + "\"/>\n";
}

// One row's text: each run of one foreground colour (blank cells join any run) as a text
// element as wide as its cells, so that any monospaced font lines up with the cells.
void append_row_text(std::string& out, const TextScreen& screen, int row) {
    for (int column = 0; column < text_columns;) {
        const std::uint8_t ch = screen.character(column, row);
        const std::uint8_t attribute = screen.attribute(column, row);
        if (shows_nothing(ch, attribute)) {
            ++column;
            continue;
        }
        const std::uint8_t colour = foreground_of(attribute);
        // `end` searches ahead while `last` stays on the last visible cell of this colour. Blanks
        // between two words are thus kept and blanks after the last word are left out: "AB  C"
        // followed by spaces gives five cells.
        int end = column + 1, last = column;
        for (; end < text_columns; ++end) {
            const std::uint8_t c = screen.character(end, row), a = screen.attribute(end, row);
            if (shows_nothing(c, a)) continue;
            if (foreground_of(a) != colour) break;
            last = end;
        }
        std::string text;
        for (int i = column; i <= last; ++i) {
            const std::uint8_t c = screen.character(i, row);
            // A hidden character is written as a space, so text drawn in its own background colour
            // does not turn up when the SVG is searched or copied.
            pc::append_utf8(text, shows_nothing(c, screen.attribute(i, row)) ? U' ' : pc::cp437_to_unicode(c));
        }
        const int cells = last - column + 1;
        out += "<text x=\"" + std::to_string(column * cell_width) + "\" y=\"" +
               std::to_string(row * cell_height + baseline) + "\" class=\"f" + std::to_string(colour) + "\"";
        // Stretches the run to its cells whatever the font's own advance: five cells become 45
        // units. A single cell has no following glyph to keep aligned, so it goes without.
        if (cells > 1) {
            out += " textLength=\"" + std::to_string(cells * cell_width) + "\" lengthAdjust=\"spacingAndGlyphs\"";
        }
        out += ">";
        append_markup_text(out, text);
        out += "</text>\n";
        // Goes back to just after the last visible cell; the blanks already looked at are skipped
        // again at the top of the loop.
        column = last + 1;
    }
}

}  // namespace

std::string svg_file(const TextScreen& screen, std::string_view title) {
    const int width = text_columns * cell_width, height = text_rows * cell_height;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xml:space=\"preserve\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
           std::to_string(height) + "\">\n<title>";
    append_markup_text(out, title);
    out += "</title>\n<style>text{font-family:\"vkedit cp437\",\"DejaVu Sans Mono\",monospace;font-size:16px;"
           "white-space:pre}";
    for (std::uint8_t i = 0; i < 16; ++i) out += ".f" + std::to_string(i) + "{fill:" + hex_colour(i) + "}";
    out += "</style>\n";
    append_rect(out, 0, 0, width, height, 0);
    for (const Rect& r : background_rects(screen)) {
        append_rect(out, r.column * cell_width, r.row * cell_height, r.columns * cell_width, r.rows * cell_height,
                    r.colour);
    }
    for (int row = 0; row < text_rows; ++row) append_row_text(out, screen, row);
    if (screen.cursor_shown()) {
        append_rect(out, screen.cursor_column * cell_width, screen.cursor_row * cell_height + cursor_first_line,
                    cell_width, cursor_last_line - cursor_first_line + 1,
                    foreground_of(screen.attribute(screen.cursor_column, screen.cursor_row)));
    }
    return out + "</svg>\n";
}

}  // namespace vk::vktut
