/*
 * Runs a program's output through libvterm's state layer and keeps the resulting screen as PC
 * glyphs and VGA attributes. write feeds the bytes; libvterm calls back into EmulationCallbacks,
 * which change cells, pen and modes and mark the rows they touch; refresh then redraws only those
 * rows of a Frame, while frame draws them all. The main and the alternate screen each have a table
 * of row order, so a full-width scroll turns indexes instead of copying cells. What the terminal
 * sends back goes to the answer callback, except while input_modes probes for the current modes.
 */
#include "record/emulation.h"

#include <algorithm>
#include <cstdlib>

#include "record/glyphs.h"

namespace vk::record {

namespace {

// libvterm reads its input in pieces no larger than this, as the recorder reads a program's
// output; a single huge write would let its parser hold all of it.
constexpr std::size_t largest_piece = 16384;

// The first 16 indexed colours have a direct PC counterpart; others are turned into RGB and
// matched to the nearest. The colour is taken by value because the conversion overwrites it.
int vga_colour(const VTermState* state, VTermColor colour) {
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        return vga_colour_for_ansi(colour.indexed.idx);
    }
    vterm_state_convert_color_to_rgb(state, &colour);
    return nearest_vga_colour({colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

}  // namespace

// libvterm takes plain function pointers, so these are static and find their Emulation through the
// user pointer given at registration. A return of 1 tells libvterm that the event was handled.
struct EmulationCallbacks {
    static Emulation& self(void* user) { return *static_cast<Emulation*>(user); }

    static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
        Emulation& e = self(user);
        if (pos.row < 0 || pos.row >= e.rows_ || pos.col < 0 || pos.col >= e.columns_) return 0;
        GridCell& c = e.cell(pos.row, pos.col);
        // Only the first code point counts: combining marks after it are not kept. Without one the
        // cell keeps its old content.
        if (info->chars[0]) {
            c.character = info->chars[0];
            // Printable ASCII has the same codes in the PC's character set, so only other
            // characters need the lookup.
            c.glyph = c.character >= 0x20 && c.character < 0x7F ? static_cast<std::uint8_t>(c.character)
                                                                 : cp437_for(c.character);
            // The attribute is a pair, for the normal and the reversed screen, so reversing the
            // whole screen needs no cell recoloured.
            c.attribute = e.pen_attribute_;
        }
        // The right half of a wide character, where the terminal has room for it.
        for (int column = pos.col + 1; column < pos.col + info->width && column < e.columns_;
             ++column) {
            // A character of width 2 in column 10 marks column 11. write_row reads the mark to
            // blank that cell and to put a ? in column 10.
            e.cell(pos.row, column).character = wide_rest;
        }
        c.protected_cell = info->protected_cell;
        // write_piece needs this to know whether there is a character to repeat.
        e.last_glyph_width_ = info->width;
        e.touched_[static_cast<std::size_t>(pos.row)] = true;
        return 1;
    }
    static int scrollrect(VTermRect rect, int downward, int rightward, void* user) {
        self(user).scroll(rect, downward, rightward);
        return 1;
    }
    static int erase(VTermRect rect, int selective, void* user) {
        self(user).erase(rect, selective != 0);
        return 1;
    }
    static int setpenattr(VTermAttr attr, VTermValue* value, void* user) {
        Emulation& e = self(user);
        switch (attr) {
            case VTERM_ATTR_BOLD: e.bold_ = value->boolean; break;
            case VTERM_ATTR_BLINK: e.blink_ = value->boolean; break;
            case VTERM_ATTR_REVERSE: e.reverse_ = value->boolean; break;
            case VTERM_ATTR_FOREGROUND: e.fg_ = value->color; break;
            case VTERM_ATTR_BACKGROUND: e.bg_ = value->color; break;
            default: return 1;  // no look on the PC's screen
        }
        // Both attributes are worked out here once, so putglyph and erase only copy them.
        e.pen_changed();
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        Emulation& e = self(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE: e.cursor_visible_ = value->boolean != 0; break;
            case VTERM_PROP_MOUSE: e.mouse_ = value->number; break;
            case VTERM_PROP_ALTSCREEN:
                e.active_ = value->boolean ? 1 : 0;
                // No cell has changed, but another grid is now shown, so every row has to be
                // redrawn.
                e.touch(0, record::rows);
                break;
            case VTERM_PROP_REVERSE:
                e.reverse_video_ = value->boolean != 0;
                // write_row picks the other attribute of each cell from now on, which alters rows
                // that no glyph touched.
                e.touch(0, record::rows);
                break;
            default: break;
        }
        return 1;
    }
    static int resize(int height, int width, VTermPos* delta, void* user) {
        // delta goes by reference: resized writes into it how far libvterm has to move its cursor.
        self(user).resized(height, width, *delta);
        return 1;
    }
    static int setlineinfo(int row, const VTermLineInfo* now, const VTermLineInfo* before,
                           void* user) {
        Emulation& e = self(user);
        // A line of double width shows its left half; the right half is erased.
        if (now->doublewidth && !before->doublewidth) {
            // On 80 columns this clears columns 40 to 79.
            e.erase(VTermRect{row, row + 1, e.columns_ / 2, e.columns_}, false);
        }
        return 1;
    }
    static void output(const char* bytes, std::size_t length, void* user) {
        Emulation& e = self(user);
        // Bytes caused by a probe must not reach the program as if a key had been pressed.
        if (e.probing_) {
            e.probed_.append(bytes, length);
        } else if (e.answer_) {
            e.answer_(std::string_view(bytes, length));
        }
    }
};

namespace {

// The entries are positional and follow the order of libvterm's struct. libvterm keeps the pointer
// rather than a copy, so the table has to live as long as the terminals that use it.
const VTermStateCallbacks state_callbacks = {
    &EmulationCallbacks::putglyph,     // putglyph
    nullptr,                           // movecursor: the cursor is asked for when needed
    &EmulationCallbacks::scrollrect,   // scrollrect
    nullptr,                           // moverect: scrollrect does it all
    &EmulationCallbacks::erase,        // erase
    nullptr,                           // initpen
    &EmulationCallbacks::setpenattr,   // setpenattr
    &EmulationCallbacks::settermprop,  // settermprop
    nullptr,                           // bell
    &EmulationCallbacks::resize,       // resize
    &EmulationCallbacks::setlineinfo,  // setlineinfo
};

}  // namespace

// libvterm and the grid get the same clamped size, so the positions it reports match the cells: a
// height of 0 becomes 1, and one above record::rows becomes record::rows.
Emulation::Emulation(int height, int width, Answer answer)
    : vt_(vterm_new(std::clamp(height, 1, record::rows), std::clamp(width, 1, record::columns))),
      state_(vterm_obtain_state(vt_)),
      answer_(std::move(answer)),
      rows_(std::clamp(height, 1, record::rows)),
      columns_(std::clamp(width, 1, record::columns)) {
    // Each screen starts with its rows in their natural order. Scrolling permutes the table, and
    // every access to a row goes through it.
    for (auto& order : order_) {
        for (int r = 0; r < record::rows; ++r) order[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(r);
    }
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &EmulationCallbacks::output, this);
    vterm_state_set_callbacks(state_, &state_callbacks, this);
    // Must come after the callbacks are set: the hard reset reports the starting pen and
    // properties and erases the screen through them, which gives the grid its first content.
    vterm_state_reset(state_, 1);
    touch(0, record::rows);
}

Emulation::~Emulation() {
    // Frees the state as well, since state_ belongs to vt_.
    vterm_free(vt_);
}

// 40000 bytes go in as 16384, 16384 and 7232. A cut may fall inside an escape sequence; scan_ is a
// member so that the next piece carries on where this one stopped.
void Emulation::write(std::string_view program_output) {
    while (!program_output.empty()) {
        std::size_t n = std::min(program_output.size(), largest_piece);
        write_piece(program_output.substr(0, n));
        program_output.remove_prefix(n);
    }
}

// REP (CSI n b) with no character to repeat loops for ever in libvterm 0.1: its final byte
// becomes one that libvterm ignores. Everything else goes through as it came.
void Emulation::write_piece(std::string_view piece) {
    using In = SequenceScan::In;
    // The first byte not yet given to libvterm. Bytes are passed on in runs, and the scan only
    // breaks a run at a REP.
    std::size_t from = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const auto b = static_cast<unsigned char>(piece[i]);
        // ESC begins a new sequence from whatever state the scan is in, even in the middle of a
        // CSI.
        if (b == 0x1B) {
            scan_.in = In::escape;
            continue;
        }
        switch (scan_.in) {
            case In::text:
                break;
            case In::escape:
                if (b == 0x18 || b == 0x1A) {  // CAN, SUB
                    scan_.in = In::text;
                    break;
                }
                // Controls, DEL and bytes above act inside an escape and leave it going;
                // so does an intermediate: ESC % [ is a CSI too.
                if (b <= 0x2F || b >= 0x7F) break;
                scan_.in = b == '[' ? In::csi : In::text;
                // The marks belong to one sequence and must not leak into the next.
                scan_.leader = scan_.intermediate = false;
                if (b == 'c') last_glyph_width_ = 0;  // a reset forgets the last character
                break;
            // Parameter digits and separators match no branch below and leave the scan inside the
            // sequence.
            case In::csi:
                if (b == 0x18 || b == 0x1A) {  // CAN, SUB
                    scan_.in = In::text;
                } else if (b >= 0x3C && b <= 0x3F) {
                    scan_.leader = true;
                } else if (b >= 0x20 && b <= 0x2F) {
                    scan_.intermediate = true;
                } else if (b >= 0x40 && b <= 0x7E) {
                    scan_.in = In::text;
                    // Only a plain CSI n b is REP. A leader as in CSI ? 5 b, or an intermediate
                    // before the final, makes it another sequence.
                    if (b == 'b' && !scan_.leader && !scan_.intermediate) {
                        // What came before decides whether there is a character to repeat.
                        vterm_input_write(vt_, piece.data() + from, i - from);
                        // For A followed by CSI 5 b, the bytes up to the 5 have just been written,
                        // so putglyph has seen the A and the width is 1. The b is then the first
                        // byte of the next run and goes through. Had nothing been printed, y takes
                        // its place and from steps over it.
                        from = i;
                        if (last_glyph_width_ < 1) {
                            vterm_input_write(vt_, "y", 1);  // an unassigned final: nothing happens
                            from = i + 1;
                        }
                    }
                }
                break;
        }
    }
    // An unfinished sequence is passed on as well, since libvterm keeps its own place between
    // writes.
    vterm_input_write(vt_, piece.data() + from, piece.size() - from);
}

// Only libvterm is told here; the grid follows when it calls back into resized().
void Emulation::resize(int height, int width) {
    vterm_set_size(vt_, std::clamp(height, 1, record::rows), std::clamp(width, 1, record::columns));
}

void Emulation::touch(int first_row, int end_row) {
    for (int r = std::max(first_row, 0); r < std::min(end_row, record::rows); ++r) {
        touched_[static_cast<std::size_t>(r)] = true;
    }
}

void Emulation::pen_changed() {
    CellLook look;
    // The default test comes first, as a default colour would otherwise be matched by libvterm's
    // own RGB value for it. Defaults are colour 7 on 0.
    look.fg = VTERM_COLOR_IS_DEFAULT_FG(&fg_) ? 7 : vga_colour(state_, fg_);
    look.bg = VTERM_COLOR_IS_DEFAULT_BG(&bg_) ? 0 : vga_colour(state_, bg_);
    look.bold = bold_;
    look.blink = blink_;
    look.reverse = reverse_;
    pen_attribute_[0] = attribute_for(look);
    // The second attribute is for a reversed screen, where text that is itself reversed looks
    // normal again.
    look.reverse = !reverse_;
    pen_attribute_[1] = attribute_for(look);
}

// The rectangle is clipped to the grid. A selective erase spares the cells marked as protected.
void Emulation::erase(VTermRect rect, bool selective) {
    const int end_row = std::min(rect.end_row, rows_), end_column = std::min(rect.end_col, columns_);
    for (int row = std::max(rect.start_row, 0); row < end_row; ++row) {
        for (int column = std::max(rect.start_col, 0); column < end_column; ++column) {
            GridCell& c = cell(row, column);
            if (selective && c.protected_cell) continue;
            // Character 0 means never written since the erase. resized() counts only such cells as
            // blank; a space the program printed is 0x20 and is not blank.
            c = GridCell{0, ' ', pen_attribute_, false};  // erased with the whole pen, as libvterm 0.1 does
        }
    }
    touch(rect.start_row, end_row);
}

// Whole rows of a screen-wide scroll are turned in their order; anything narrower moves
// the cells.
void Emulation::scroll(VTermRect rect, int downward, int rightward) {
    // Margins set before a resize may reach beyond the screen, or stand the wrong way round.
    rect.start_row = std::max(rect.start_row, 0);
    rect.start_col = std::max(rect.start_col, 0);
    rect.end_row = std::min(rect.end_row, rows_);
    rect.end_col = std::min(rect.end_col, columns_);
    if (rect.end_row <= rect.start_row || rect.end_col <= rect.start_col) return;
    const int height = rect.end_row - rect.start_row, width = rect.end_col - rect.start_col;
    // Nothing inside the rectangle survives such a move. The test also keeps the rotation points
    // and copy widths below within range.
    if (std::abs(downward) >= height || std::abs(rightward) >= width) {
        erase(rect, false);
        return;
    }
    if (rightward == 0 && rect.start_col == 0 && rect.end_col >= columns_) {
        auto& order = order_[static_cast<std::size_t>(active_)];
        auto first = order.begin() + rect.start_row, last = order.begin() + rect.end_row;
        if (downward > 0) {
            // A positive downward moves the content up. With five rows and a step of 1 the order 0
            // 1 2 3 4 becomes 1 2 3 4 0: the old top row now stands at the bottom and is erased at
            // the end.
            std::rotate(first, first + downward, last);
        } else {
            std::rotate(first, last + downward, last);
        }
    } else {
        // A positive rightward moves the content left. With 80 columns and a step of 3, the 77
        // cells from column 3 on go to column 0, and columns 77 to 79 come free.
        const int dest_column = rect.start_col + std::max(0, -rightward);
        const int src_column = rect.start_col + std::max(0, rightward);
        const int move_width = width - std::abs(rightward);
        // Called only with a nonzero downward, so source and destination are different rows and
        // cannot overlap.
        auto copy_row = [&](int dest_row) {
            const Row& from = screens_[active_][order_[active_][dest_row + downward]];
            Row& to = screens_[active_][order_[active_][dest_row]];
            std::copy_n(from.begin() + src_column, move_width, to.begin() + dest_column);
        };
        // The destination rows whose source lies inside the rectangle: for rows 5 to 14 and a
        // downward of 2 they are 5 to 12, read from 7 to 14.
        const int dest_first = rect.start_row + std::max(0, -downward);
        const int dest_end = rect.end_row - std::max(0, downward);
        if (downward == 0) {
            for (int row = dest_first; row < dest_end; ++row) {
                Row& line = screens_[active_][order_[active_][row]];
                auto from = line.begin() + src_column;
                // Within one row the two ranges may overlap, so the copy has to run from the end
                // the cells move towards.
                if (dest_column < src_column) {
                    std::copy(from, from + move_width, line.begin() + dest_column);
                } else {
                    std::copy_backward(from, from + move_width, line.begin() + dest_column + move_width);
                }
            }
        } else if (downward > 0) {
            for (int row = dest_first; row < dest_end; ++row) copy_row(row);
        } else {
            // Moving down starts at the bottom and moving up at the top, so no row is overwritten
            // before it has been read.
            for (int row = dest_end - 1; row >= dest_first; --row) copy_row(row);
        }
    }
    touch(rect.start_row, rect.end_row);
    // The strip that the move uncovered: a downward of 1 over rows 0 to 24 leaves row 24, and one
    // of -1 leaves row 0. It takes the look of the current pen.
    VTermRect fresh = rect;
    if (downward > 0) fresh.start_row = rect.end_row - downward;
    if (downward < 0) fresh.end_row = rect.start_row - downward;
    if (rightward > 0) fresh.start_col = rect.end_col - rightward;
    if (rightward < 0) fresh.end_col = rect.start_col - rightward;
    erase(fresh, false);
}

// A new size: fewer rows push the screen up as far as the rows below the cursor are blank;
// new cells are erased with the pen.
void Emulation::resized(int height, int width, VTermPos& delta) {
    const int old_rows = rows_;
    // Only the main screen is pushed up; the alternate one is simply cut at the bottom.
    if (active_ == 0 && height < old_rows) {
        VTermPos cursor{};
        vterm_state_get_cursorpos(state_, &cursor);
        int row = old_rows - 1;
        // Climbs from the bottom over blank rows and stops at the first row with content or the
        // cursor. Going from 25 rows to 20 with the cursor in row 21 and blanks below, it stops at
        // 21, the push is 22 - 20 = 2, and the cursor ends in row 19.
        for (; row >= height; --row) {
            bool blank = true;
            for (int column = 0; column < columns_ && blank; ++column) {
                blank = cell(row, column).character == 0;
            }
            if (!blank || cursor.row == row) break;
        }
        // Never past the cursor: above the top it would take libvterm's line
        // attributes out of their array. What does not fit below it is cut.
        const int push = std::min(row + 1 - height, cursor.row);
        if (push > 0) {
            // The rows that come free at the bottom are dropped below.
            auto& order = order_[0];
            std::rotate(order.begin(), order.begin() + push, order.begin() + old_rows);
            // Moves libvterm's cursor up along with the text.
            delta.row -= push;
        }
    }
    const GridCell fresh{0, ' ', pen_attribute_, false};
    for (int screen = 0; screen < 2; ++screen) {
        for (int row = 0; row < record::rows; ++row) {
            Row& line = screens_[screen][order_[screen][row]];
            // Cells inside both the old and the new size are kept; everything else is cleared, out
            // to the full record size, so growing again later does not bring old text back. This
            // needs the old columns_, so the members are set only after the loop.
            const int keep = row < std::min(height, old_rows) ? std::min(width, columns_) : 0;
            std::fill(line.begin() + keep, line.end(), fresh);
        }
    }
    rows_ = height;
    columns_ = width;
    touch(0, record::rows);
}

// A cell takes two bytes, glyph then attribute. The frame always has the full record size, so a
// smaller screen is filled up with grey spaces on black.
void Emulation::write_row(Frame& f, int row) const {
    std::uint8_t* out = f.cells.data() + static_cast<std::ptrdiff_t>(row * record::columns * 2);
    if (row >= rows_) {
        for (int column = 0; column < record::columns; ++column) {
            out[2 * column] = ' ';
            out[2 * column + 1] = 0x07;
        }
        return;
    }
    const Row& line = screens_[active_][order_[active_][row]];
    const int reverse = reverse_video_ ? 1 : 0;
    for (int column = 0; column < columns_; ++column) {
        const GridCell& c = line[static_cast<std::size_t>(column)];
        std::uint8_t glyph = c.glyph;
        // The attribute is still the cell's own, so the background of an erased cell shows.
        if (c.character == 0 || c.character == wide_rest) {
            glyph = ' ';  // empty, or the right half of a wide character
        } else if (column + 1 < columns_ && line[static_cast<std::size_t>(column + 1)].character == wide_rest) {
            glyph = '?';  // a wide character has no PC glyph
        }
        out[2 * column] = glyph;
        out[2 * column + 1] = c.attribute[static_cast<std::size_t>(reverse)];
    }
    for (int column = columns_; column < record::columns; ++column) {
        out[2 * column] = ' ';
        out[2 * column + 1] = 0x07;
    }
}

// Leaves the touched marks alone, so a later refresh still redraws the rows marked before this
// call.
Frame Emulation::frame() const {
    Frame f;
    for (int row = 0; row < record::rows; ++row) write_row(f, row);
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    f.cursor_row = pos.row;
    // Keeps the cursor within the columns of the grid.
    f.cursor_column = std::min(pos.col, columns_ - 1);
    f.cursor_visible = cursor_visible_;
    return f;
}

// The frame must already hold the earlier state, since untouched rows are not drawn. The marks are
// cleared on the way, so only one frame can be kept up to date by this. A touched row counts as a
// change even if it looks the same.
bool Emulation::refresh(Frame& f) {
    bool changed = false;
    for (int row = 0; row < record::rows; ++row) {
        if (!touched_[static_cast<std::size_t>(row)]) continue;
        touched_[static_cast<std::size_t>(row)] = false;
        write_row(f, row);
        changed = true;
    }
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    const int column = std::min(pos.col, columns_ - 1);
    // No callback is set for cursor moves, so the position is compared with the frame's here.
    if (pos.row != f.cursor_row || column != f.cursor_column || cursor_visible_ != f.cursor_visible) {
        f.cursor_row = pos.row;
        f.cursor_column = column;
        f.cursor_visible = cursor_visible_;
        changed = true;
    }
    return changed;
}

// Runs a call that makes libvterm send something and returns those bytes instead of passing them
// to the answer callback.
std::string Emulation::probe(const std::function<void()>& send) {
    probing_ = true;
    probed_.clear();
    send();
    probing_ = false;
    return probed_;
}

InputModes Emulation::input_modes() {
    InputModes m;
    // The Up key is sent as ESC O A in application mode and as ESC [ A otherwise.
    m.cursor_keys_application =
        probe([&] { vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE); }) == "\x1BOA";
    // Outside application mode the keypad's 0 is sent as the plain digit.
    m.keypad_application =
        probe([&] { vterm_keyboard_key(vt_, VTERM_KEY_KP_0, VTERM_MOD_NONE); }) != "0";
    // The paste markers are sent only while bracketed paste is on, so any output at all means yes.
    m.bracketed_paste = !probe([&] {
                             vterm_keyboard_start_paste(vt_);
                             vterm_keyboard_end_paste(vt_);
                         }).empty();
    m.mouse = mouse_ & 3;
    if (m.mouse) {
        // A wheel step changes no button state; its report shows the encoding asked for.
        m.mouse_sgr =
            probe([&] { vterm_mouse_button(vt_, 4, true, VTERM_MOD_NONE); }).starts_with("\x1B[<");
    }
    return m;
}

}  // namespace vk::record
