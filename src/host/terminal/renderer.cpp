#include "host/terminal/renderer.h"

#include <algorithm>
#include <cstring>

#include "pc/cp437.h"
#include "pc/vga_palette.h"

namespace vk::host {

namespace {

using pc::Rgb;
using pc::vga_palette;

// BIOS order has blue in bit 0 and red in bit 2; ANSI the other way round.
int ansi_colour(int bios) {
    return (bios & 1) << 2 | (bios & 2) | (bios & 4) >> 2;
}

void put_number(std::string& out, unsigned n) {
    out += std::to_string(n);
}

bool starts_with(const char* s, std::string_view prefix) {
    return s && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// Code page 437 in ASCII: a letter without its accent, a line as + - |, a block as #.
// clang-format off
constexpr char ascii_low[] = " @@vo*^*o0o?+!!*><|!PS_|^v><L-^v";  // 00h-1Fh
constexpr char ascii_high[] =                                       // 80h-FFh
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--24!<>" "###|++++++|+++++"
    "++++-++++++++-++" "+++++++++++#####" "aBGpSsutPTOd8pen" "=+><()/~o..vn2# ";
// clang-format on
static_assert(sizeof ascii_low - 1 == 32);
static_assert(sizeof ascii_high - 1 == 128);

}  // namespace

char cp437_ascii(std::uint8_t ch) {
    if (ch < 0x20) return ascii_low[ch];
    if (ch == 0x7F) return '^';
    if (ch < 0x80) return static_cast<char>(ch);
    return ascii_high[ch - 0x80];
}

ColourDepth colour_depth_from(const char* colorterm) {
    if (colorterm &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::truecolour;
    }
    return ColourDepth::ansi16;
}

ColourDepth colour_depth_from(const char* colorterm, const char* term, const char* sty,
                              const char* tmux) {
    bool gnu_screen = (sty && *sty) || (starts_with(term, "screen") && !(tmux && *tmux));
    bool few_colours = starts_with(term, "vt") || starts_with(term, "ansi") ||
                       starts_with(term, "linux") || starts_with(term, "dumb");
    if (gnu_screen || few_colours) return ColourDepth::ansi16;
    return colour_depth_from(colorterm);
}

void Renderer::set_below_screen(std::string_view text) {
    text = text.substr(0, screen_columns);
    if (text == below_screen_) return;
    below_screen_.assign(text);
    below_screen_changed_ = true;
}

void Renderer::set_terminal_size(int columns, int rows) {
    if (columns == term_columns_ && rows == term_rows_) return;
    term_columns_ = columns;
    term_rows_ = rows;
    whole_ = true;
    notice_shown_ = false;
}

// How a cell's attribute looks. On a monochrome adapter the attribute is no colour pair:
// foreground 1 on black underlines, black on 7 reverses, black on black hides, bit 3 is
// intensity.
Renderer::Look Renderer::look_of(std::uint8_t attribute, bool monochrome) const {
    monochrome = monochrome || monochrome_;
    Look look;
    look.pen.blink = (attribute & 0x80) != 0;
    if (!monochrome) {
        look.pen.fg = static_cast<std::int8_t>(attribute & 0x0F);
        look.pen.bg = static_cast<std::int8_t>(attribute >> 4 & 0x07);
        // A cast's theme makes the terminal's own colours the PC's light grey on black,
        // as it maps the 16 colours to the PC's.
        const bool themed = cast_ && depth_ == ColourDepth::ansi16;
        if (themed && look.pen.fg == 7) look.pen.fg = -1;
        if (themed && look.pen.bg == 0) look.pen.bg = -1;
        return look;
    }
    int fg = attribute & 0x07, bg = attribute >> 4 & 0x07;
    look.pen.bold = (attribute & 0x08) != 0;
    if (fg == 0 && bg == 0) {
        look.invisible = true;
        look.pen = Pen{};
    } else if (fg == 0 && bg == 7) {
        look.pen.reverse = true;
    } else if (fg == 1 && bg == 0) {
        look.pen.underline = true;
    }
    return look;
}

void Renderer::put_colour(std::string& out, int colour, bool background) const {
    if (colour < 0) {
        out += background ? "49" : "39";
    } else if (depth_ == ColourDepth::truecolour && (colour == 0 || colour == 15)) {
        // Black and white are in the 256-colour cube exactly, and shorter said so.
        out += background ? "48;5;" : "38;5;";
        out += colour == 0 ? "16" : "231";
    } else if (depth_ == ColourDepth::truecolour) {
        const Rgb& c = vga_palette[colour];
        out += background ? "48;2;" : "38;2;";
        put_number(out, c.r);
        out += ';';
        put_number(out, c.g);
        out += ';';
        put_number(out, c.b);
    } else {
        int base = background ? 40 : (colour & 8 ? 90 : 30);
        put_number(out, static_cast<unsigned>(base + ansi_colour(colour & 7)));
    }
}

// The SGR parameters that take the terminal from pen `from` to pen `to`.
std::string Renderer::pen_change(const Pen& from, const Pen& to) const {
    std::string params;
    auto add = [&params](std::string_view p) {
        if (!params.empty()) params += ';';
        params += p;
    };
    if (to.bold != from.bold) add(to.bold ? "1" : "22");
    if (to.underline != from.underline) add(to.underline ? "4" : "24");
    if (to.blink != from.blink) add(to.blink ? "5" : "25");
    if (to.reverse != from.reverse) add(to.reverse ? "7" : "27");
    if (to.fg != from.fg) {
        std::string c;
        put_colour(c, to.fg, false);
        add(c);
    }
    if (to.bg != from.bg) {
        std::string c;
        put_colour(c, to.bg, true);
        add(c);
    }
    return params;
}

// One SGR that changes only what differs, to keep a small change small; in a cast a reset
// first where that is shorter.
void Renderer::put_pen(std::string& out, const Pen& pen) {
    if (pen == pen_) return;
    std::string params = pen_change(pen_, pen);
    if (cast_) {
        std::string from_reset = pen_change(Pen{}, pen);
        if (from_reset.empty()) {
            params.clear();  // CSI m alone resets
        } else if (from_reset.size() + 2 < params.size()) {
            params = "0;" + from_reset;
        }
    }
    out += "\x1B[";
    out += params;
    out += 'm';
    pen_ = pen;
}

namespace {

std::string csi_count(unsigned n, char final_byte) {
    std::string s = "\x1B[";
    if (n != 1) put_number(s, n);
    s += final_byte;
    return s;
}

}  // namespace

// The shortest way there: absolute, or a step from where the cursor is (CR, LF, CSI n A-D,
// CSI n G).
void Renderer::move_to(std::string& out, int column, int row) {
    if (column == at_column_ && row == at_row_) return;
    std::string best = "\x1B[";
    if (row > 0 || column > 0) put_number(best, static_cast<unsigned>(row + 1));
    if (column > 0) {
        best += ';';
        put_number(best, static_cast<unsigned>(column + 1));
    }
    best += 'H';
    if (at_column_ >= 0 && at_row_ >= 0) {
        std::string step;
        int down = row - at_row_;
        if (down == 1) {
            step += '\n';  // output processing is off: a plain line feed
        } else if (down > 0) {
            step += csi_count(static_cast<unsigned>(down), 'B');
        } else if (down < 0) {
            step += csi_count(static_cast<unsigned>(-down), 'A');
        }
        int right = column - at_column_;
        if (right != 0) {
            std::string across = column == 0 ? std::string("\r")
                                 : right > 0 ? csi_count(static_cast<unsigned>(right), 'C')
                                             : csi_count(static_cast<unsigned>(-right), 'D');
            std::string to_column = csi_count(static_cast<unsigned>(column + 1), 'G');
            step += to_column.size() <= across.size() ? to_column : across;
        }
        if (step.size() < best.size()) best = step;
    }
    out += best;
    at_column_ = column;
    at_row_ = row;
}

void Renderer::put_glyph(std::string& out, std::uint8_t ch, bool invisible) const {
    if (glyphs_ == Glyphs::ascii) {
        out += invisible ? ' ' : cp437_ascii(ch);
    } else {
        pc::append_utf8(out, invisible ? U' ' : pc::cp437_to_unicode(ch));
    }
}

// Where the cursor stands left of `column` on its row, writes the cells between again
// when, as a cast's JSON text, they are shorter than the move over them, and all in the
// pen already set or in the one the cell at `column` sets.
bool Renderer::rewrite_gap(std::string& out, const std::uint8_t* cells, bool monochrome, int column,
                           int row) {
    constexpr std::size_t json_escape_extra = 5;  // ESC is written \u001b
    if (row != at_row_ || at_column_ < 0 || column <= at_column_) return false;
    const std::string move =
        std::min(csi_count(static_cast<unsigned>(column - at_column_), 'C'),
                 csi_count(static_cast<unsigned>(column + 1), 'G'),
                 [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    const std::size_t move_cost = move.size() + json_escape_extra;
    const auto look_at = [&](int c) {
        return look_of(cells[static_cast<std::size_t>(row * screen_columns + c) * 2 + 1],
                       monochrome);
    };
    const Pen pen = look_at(at_column_).pen;
    if (!(pen == pen_) && !(pen == look_at(column).pen)) return false;
    std::string glyphs;
    std::size_t cost = 0;
    for (int c = at_column_; c < column; ++c) {
        const std::size_t i = static_cast<std::size_t>(row * screen_columns + c) * 2;
        const Look look = look_of(cells[i + 1], monochrome);
        if (!(look.pen == pen)) return false;
        const std::size_t before = glyphs.size();
        put_glyph(glyphs, cells[i], look.invisible);
        cost += glyphs.size() - before;
        if (glyphs.back() == '"' || glyphs.back() == '\\') ++cost;
        if (cost >= move_cost) return false;
    }
    put_pen(out, pen);
    out += glyphs;
    at_column_ = column;
    return true;
}

void Renderer::set_hint(std::string_view text) {
    hint_ = text.substr(0, screen_columns);
}

std::string Renderer::notice() {
    if (notice_shown_) return {};
    notice_shown_ = true;
    whole_ = true;  // the screen comes back whole once there is room
    std::string out = "\x1B[0m\x1B[?25l\x1B[2J\x1B[H";
    const auto fit = static_cast<std::size_t>(term_columns_ > 0 ? term_columns_ : 0);
    out += small_notice.substr(0, fit);
    if (term_rows_ >= 2) {
        // The present size, so that a user resizing by hand sees how far there is to go.
        const std::string size =
            "This one is " + std::to_string(term_columns_) + " x " + std::to_string(term_rows_);
        out += "\x1B[2;1H" + size.substr(0, fit);
    }
    pen_ = Pen{};
    at_column_ = at_row_ = -1;
    cursor_visible_ = false;
    return out;
}

std::string Renderer::frame(const ScreenFrame& given) {
    if (term_columns_ < screen_columns || term_rows_ < screen_rows) return notice();
    ScreenFrame screen = given;
    std::array<std::uint8_t, screen_bytes> with_hint;
    if (!hint_.empty()) {
        std::memcpy(with_hint.data(), given.cells, screen_bytes);
        for (std::size_t i = 0; i < hint_.size(); ++i) {
            std::size_t at = ((screen_rows - 1) * screen_columns + i) * 2;
            with_hint[at] = static_cast<std::uint8_t>(hint_[i]);
            with_hint[at + 1] = 0x70;  // black on grey, as the status line's own messages
        }
        screen.cells = with_hint.data();
    }
    std::string out;
    bool monochrome = screen.video_mode == 7;
    bool whole = whole_ || screen.video_mode != shown_mode_;
    if (whole) {
        // Reset, hide the cursor while drawing, and clear what lies beyond 80 x 25.
        out += "\x1B[0m\x1B[?25l\x1B[2J";
        pen_ = Pen{};
        at_column_ = at_row_ = -1;
        cursor_visible_ = false;
    }
    for (int row = 0; row < screen_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            std::size_t i = static_cast<std::size_t>(row * screen_columns + column) * 2;
            std::uint8_t ch = screen.cells[i], attr = screen.cells[i + 1];
            if (!whole && shown_[i] == ch && shown_[i + 1] == attr) continue;
            shown_[i] = ch;
            shown_[i + 1] = attr;
            Look look = look_of(attr, monochrome);
            if (!cast_ || !rewrite_gap(out, screen.cells, monochrome, column, row))
                move_to(out, column, row);
            put_pen(out, look.pen);
            put_glyph(out, ch, look.invisible);
            // Automatic wrap is off: in the terminal's last column the cursor stays there.
            at_column_ = column + 1 < term_columns_ ? column + 1 : column;
        }
    }
    shown_mode_ = screen.video_mode;
    whole_ = false;
    // A whole frame has cleared the row already; it needs writing only when it holds text.
    if (term_rows_ > screen_rows && ((whole && !below_screen_.empty()) || below_screen_changed_)) {
        move_to(out, 0, screen_rows);
        put_pen(out, Pen{});
        out += below_screen_;
        out.append(static_cast<std::size_t>(screen_columns) - below_screen_.size(), ' ');
        at_column_ = -1;
    }
    below_screen_changed_ = false;

    bool visible = screen.cursor_column >= 0 && screen.cursor_column < screen_columns &&
                   screen.cursor_row >= 0 && screen.cursor_row < screen_rows;
    if (visible) {
        move_to(out, screen.cursor_column, screen.cursor_row);
        if (!cursor_visible_) out += "\x1B[?25h";
    } else if (cursor_visible_) {
        out += "\x1B[?25l";
    }
    cursor_visible_ = visible;
    return out;
}

}  // namespace vk::host
