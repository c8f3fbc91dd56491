/*
 * Interprets a command record one byte at a time, with its place kept in editor.interpreter_state
 * between calls, and draws and removes commentary boxes. The sub-code leads to password text,
 * which is skipped to its 00, to a marker, which sets a mode or is dropped from the work file, or
 * to commentary text and its tail, which go to the role once complete unless fast-forward is on.
 * Drawing a box saves the screen in a single area, so one box must be removed before another is
 * drawn.
 */
#include "stream/command_records.h"

#include "config/configuration.h"
#include "input/keyboard.h"
#include "input/show_key_name.h"
#include "input/timing.h"
#include "pc/pc.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "screen/frame.h"
#include "screen/video.h"
#include "stream/format.h"
#include "stream/markers.h"
#include "stream/role.h"
#include "stream/waits.h"

namespace vk {

namespace {

constexpr int tail_size = Commentary::tail_size;
// Room for the longest text, its 00 and the tail lets tail_byte find the whole tail in the buffer.
static_assert(max_commentary_text + 1 + tail_size <= static_cast<int>(commentary_buffer_size));

constexpr std::uint8_t box_space = ' ';
constexpr std::uint8_t line_feed = 0x0A;

bool on_screen(int column, int row) {
    return column >= 1 && column <= screen_columns && row >= 1 && row <= screen_rows;
}

// A box whose tail puts it partly off the screen is drawn only where it lies on it.
void put_box_char(int column, int row, std::uint8_t character) {
    // Tested before the casts: column 257 would become 1 in eight bits and appear at the left
    // edge.
    if (on_screen(column, row)) {
        put_char_keep_attribute(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
                                character);
    }
}

void fill_box(int column, int row, int right, int bottom) {
    // Columns are cut to the screen because a run goes on into the next row: columns 75 to 84 on
    // an 80-column screen leave 6 cells.
    int first = column < 1 ? 1 : column;
    int last = right > screen_columns ? screen_columns : right;
    if (first > last) return;
    pc::Memory& m = pc::machine().memory();
    for (int c = first; c <= last; ++c) {
        m.poke(mem::scratch_cells + 2u * static_cast<unsigned>(c - first), box_space);
        m.poke(mem::scratch_cells + (2u * static_cast<unsigned>(c - first) + 1), config.box_colour);
    }
    for (int r = row; r <= bottom; ++r) {
        if (r < 1 || r > screen_rows) continue;
        put_cells(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(r),
                  static_cast<std::uint16_t>(last - first + 1), mem::scratch_cells);
    }
}

// Runs after fill_box, whose colour the characters keep and whose row in scratch_cells they
// overwrite.
void draw_frame(int column, int row, int right, int bottom) {
    put_box_char(column, row, frame::top_left);
    for (int c = column + 1; c <= right - 1; ++c) put_box_char(c, row, frame::horizontal);
    put_box_char(right, row, frame::top_right);
    for (int r = row + 1; r <= bottom - 1; ++r) {
        put_box_char(column, r, frame::vertical);
        put_box_char(right, r, frame::vertical);
    }
    put_box_char(column, bottom, frame::bottom_left);
    for (int c = column + 1; c <= right - 1; ++c) put_box_char(c, bottom, frame::horizontal);
    put_box_char(right, bottom, frame::bottom_right);
}

void draw_text(int column, int row, const std::uint8_t* text) {
    int c = column + 2;
    int r = row + 1;
    for (const std::uint8_t* p = text; *p != 0; ++p) {
        if (*p == line_feed) {
            c = column + 2;
            ++r;
        } else {
            put_box_char(c, r, *p);
            ++c;
        }
    }
}

void apply_marker(const Marker& marker) {
    std::uint8_t& mode = editor.*marker.mode;
    // Compared only as on or off, so two different nonzero values count as the same mode.
    bool redundant = (mode != 0) == (marker.value != 0);
    if (redundant || (!editor.fast_forward && !role().marker_stays(marker.sub_code, marker.question))) {
        drop_record();
        return;
    }
    mode = marker.value;
}

void sub_code_byte(std::uint8_t b) {
    // Holds for markers and unknown sub-codes, whose record ends with this byte; the two text
    // kinds replace it below.
    editor.interpreter_state = state::record_start;
    if (b == sub::password) {
        editor.interpreter_state = state::password_text;
    } else if (b == sub::commentary) {
        editor.interpreter_state = state::commentary_text;
        editor.commentary_write_pos = 0;
    } else if (const Marker* marker = find_marker(b)) {
        apply_marker(*marker);
    }
}

void store_commentary_byte(std::uint8_t b) {
    if (editor.commentary_write_pos < commentary_buffer_size) {
        editor.commentary_buffer[editor.commentary_write_pos++] = b;
    }
}

void tail_byte(std::uint8_t b) {
    store_commentary_byte(b);
    if (++editor.commentary_tail_count < tail_size) return;
    editor.interpreter_state = state::record_start;
    // Counted in fast-forward too, so that skip_target can be met at a box as well as at a
    // keystroke.
    ++editor.key_count;
    if (editor.fast_forward) return;
    // The text "Hi" takes three bytes with its 00 and the tail four, so the write position is 7
    // and the tail starts at 3.
    std::uint8_t* tail = &editor.commentary_buffer[editor.commentary_write_pos - tail_size];
    role().commentary(Commentary{editor.commentary_buffer.data(), tail});
}

void text_byte(std::uint8_t b) {
    // Text beyond what the buffer holds is copied to the work file but not kept.
    if (b != 0 && editor.commentary_write_pos >= max_commentary_text) return;
    // A 00 gets here even when the text is full, so the stored text is always closed.
    store_commentary_byte(b);
    if (b == 0) {
        editor.interpreter_state = state::commentary_tail;
        editor.commentary_tail_count = 0;
    }
}

}  // namespace

void command_record_byte(std::uint8_t b) {
    switch (editor.interpreter_state) {
        case state::command_sub_code:
            sub_code_byte(b);
            break;
        case state::commentary_text:
            text_byte(b);
            break;
        case state::commentary_tail:
            tail_byte(b);
            break;
        case state::password_text:
            if (b == 0) editor.interpreter_state = state::record_start;
            break;
        default:
            editor.interpreter_state = state::record_start;
            break;
    }
}

void drop_record() {
    pc::DosFile& out = *editor.work_out;
    out.seek(out.tell() - 2);
}

void draw_commentary_box(Commentary box) {
    int right = box.column() + box.width() - 1;
    int bottom = box.row() + box.height() - 1;
    // Must come before any drawing, and covers the whole screen because the key name may be drawn
    // outside the box.
    get_cells(1, 1, screen_cells, mem::commentary_save_area);
    fill_box(box.column(), box.row(), right, bottom);
    draw_frame(box.column(), box.row(), right, bottom);
    draw_text(box.column(), box.row(), box.text);
    show_key_name(keys::esc);
}

void remove_commentary_box() { put_cells(1, 1, screen_cells, mem::commentary_save_area); }

KeyCode wait_for_box_key(bool (*closes)(KeyCode)) {
    for (;;) {
        wait_for_key_or_hotkey(WaitPoint::box_wait);
        // Asked before read_key, since a wait ended by a command may have left no key to read.
        if (take_end_of_wait()) return 0;
        KeyCode k = read_key();
        if (closes(k)) return k;
        beep();
    }
}

}  // namespace vk
