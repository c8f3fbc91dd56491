/*
 * Compares two screens cell by cell, then the cursor, and can describe what differs as indented
 * lines. Each cell is two bytes, the character at an even offset and its attribute after it, so
 * both planes go through one test that also drops ignored cells. Region texts are parsed and
 * turned 0-based first, then the constructor flattens them into a mask with one flag per cell. The
 * yes-or-no answer and the description share that mask and the same cursor rule, so the
 * description is empty exactly when the screens match.
 */
#include "record/screen_check.h"

#include <charconv>
#include <cstdio>

#include "pc/cp437.h"

namespace vk::record {

namespace {

// clang-format off
constexpr const char* vga_colour_names[16] = {
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta",
    "yellow", "white",
};
// clang-format on

std::string attribute_text(std::uint8_t a) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", a);
    // The low four bits pick the foreground and the next three the background; the top bit is
    // blinking, so it is masked out of the index. 0x9E gives "9E (yellow on blue, blinking)".
    std::string s = std::string(hex) + " (" + vga_colour_names[a & 0x0F] + " on " +
                    vga_colour_names[(a >> 4) & 0x07];
    if (a & 0x80) s += ", blinking";
    return s + ")";
}

std::string row_text(const Frame& f, int row) {
    // Trailing spaces are trimmed by moving `end` left, so a blank row gives an empty string.
    int end = columns;
    while (end > 0 && f.cells[static_cast<std::size_t>((row * columns + end - 1) * 2)] == ' ') --end;
    std::string s;
    for (int c = 0; c < end; ++c)
        pc::append_utf8(s, pc::cp437_to_unicode(f.cells[static_cast<std::size_t>((row * columns + c) * 2)]));
    return s;
}

std::string cursor_text(const Frame& f) {
    if (!f.cursor_visible) return "hidden";
    return "column " + std::to_string(f.cursor_column + 1) + ", row " + std::to_string(f.cursor_row + 1);
}

// Consumes the digits from the front of `s` only on success, so calls chain with take() in one
// condition. A minus sign parses; the caller's range check rejects it.
bool read_int(std::string_view& s, int& value) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end == s.data()) return false;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    return true;
}

bool take(std::string_view& s, char c) {
    if (s.empty() || (s[0] != c && !(c == 'x' && s[0] == 'X'))) return false;
    s.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<ScreenRegion> region_from(std::string_view s) {
    ScreenRegion r;
    // The final empty() test refuses trailing text such as "2,5,10x1 ".
    if (!read_int(s, r.row) || !take(s, ',') || !read_int(s, r.column) || !take(s, ',') ||
        !read_int(s, r.width) || !take(s, 'x') || !read_int(s, r.height) || !s.empty())
        return std::nullopt;
    // Checked while still 1-based, hence the minus 1 before adding the size. "2,5,10x1" ends at
    // column 14 and is stored as row 1, column 4.
    if (r.row < 1 || r.column < 1 || r.width < 1 || r.height < 1 || r.row - 1 + r.height > rows ||
        r.column - 1 + r.width > columns)
        return std::nullopt;
    --r.row;
    --r.column;
    return r;
}

ScreenCheck::ScreenCheck(const std::vector<ScreenRegion>& ignored) : ignored_(cells, false) {
    for (const auto& r : ignored) {
        // Writes without a bounds check, so regions must be 0-based and inside the screen.
        // Overlapping ones just set the same flag again.
        for (int y = r.row; y < r.row + r.height; ++y)
            for (int x = r.column; x < r.column + r.width; ++x)
                ignored_[static_cast<std::size_t>(y * columns + x)] = true;
    }
}

// `plane` is 0 for the character and 1 for the attribute.
bool ScreenCheck::cell_differs(const Frame& want, const Frame& got, int cell, int plane) const {
    const auto at = static_cast<std::size_t>(cell * 2 + plane);
    return !ignored_[static_cast<std::size_t>(cell)] && want.cells[at] != got.cells[at];
}

bool ScreenCheck::same(const Frame& want, const Frame& got) const {
    if (want.cursor_visible != got.cursor_visible) return false;
    if (want.cursor_visible &&
        (want.cursor_column != got.cursor_column || want.cursor_row != got.cursor_row))
        return false;
    for (int cell = 0; cell < cells; ++cell) {
        if (cell_differs(want, got, cell, 0) || cell_differs(want, got, cell, 1)) return false;
    }
    return true;
}

std::string ScreenCheck::difference(const Frame& want, const Frame& got) const {
    std::string out;
    for (int row = 0; row < rows; ++row) {
        bool text = false;
        // Stops at the first differing character; one is enough to print the whole row, ignored
        // cells included.
        for (int c = 0; c < columns && !text; ++c) text = cell_differs(want, got, row * columns + c, 0);
        const std::string number = std::to_string(row + 1);
        if (text) {
            out += "  row " + number + " old: " + row_text(want, row) + "\n";
            out += "  row " + number + " new: " + row_text(got, row) + "\n";
        }
        // Colours in runs of cells whose old and new attributes are the same pair.
        for (int c = 0; c < columns;) {
            const int cell = row * columns + c;
            if (!cell_differs(want, got, cell, 1)) {
                ++c;
                continue;
            }
            const std::uint8_t a = want.cells[static_cast<std::size_t>(cell * 2 + 1)];
            const std::uint8_t b = got.cells[static_cast<std::size_t>(cell * 2 + 1)];
            int end = c + 1;
            // An ignored or equal cell ends the run, as does another colour pair.
            while (end < columns && cell_differs(want, got, row * columns + end, 1) &&
                   want.cells[static_cast<std::size_t>((row * columns + end) * 2 + 1)] == a &&
                   got.cells[static_cast<std::size_t>((row * columns + end) * 2 + 1)] == b)
                ++end;
            // With only colours changed, the row is printed once for context; setting `text` keeps
            // later runs from repeating it.
            if (!text) {
                out += "  row " + number + ": " + row_text(got, row) + "\n";
                text = true;
            }
            // `c` is 0-based and `end` is exclusive, so c = 4 and end = 7 print "columns 5-7".
            out += "  row " + number + " colours, column" +
                   (end - c > 1 ? "s " + std::to_string(c + 1) + "-" + std::to_string(end)
                                : " " + std::to_string(c + 1)) +
                   ": old " + attribute_text(a) + ", new " + attribute_text(b) + "\n";
            c = end;
        }
    }
    const bool cursor_same =
        want.cursor_visible == got.cursor_visible &&
        (!want.cursor_visible ||
         (want.cursor_column == got.cursor_column && want.cursor_row == got.cursor_row));
    if (!cursor_same) out += "  cursor old: " + cursor_text(want) + "; new: " + cursor_text(got) + "\n";
    return out;
}

}  // namespace vk::record
