/*
 * Plays a tutorial byte by byte through a state machine whose position lives in the shared
 * `editor`, so input may be split between calls at any point. Each byte goes to the work file
 * first; the current state then decides what it means and which state reads the next one. Operands
 * collect in `editor` until a record's last byte sets off the drawing, cursor move or key step,
 * while text runs draw as they go. feed_data_bytes is the bulk route through text runs and data
 * blocks and leaves the same fields behind as feed_byte.
 */
#include "stream/interpreter.h"

#include <algorithm>

#include "pc/pc.h"
#include "stream/editor_state.h"
#include "screen/video.h"
#include "stream/command_records.h"
#include "stream/screen_records.h"
#include "stream/format.h"
#include "stream/waits.h"

namespace vk {

namespace {

// Past the end of the screen nothing is drawn and the offset stays put, but the count still goes
// down, so the record takes all its bytes and the next one starts in the right place.
void text_run_byte(EditorState& e, std::uint8_t b) {
    if (e.screen_offset < screen_bytes) {
        write_screen(e.screen_offset, b);
        e.screen_offset = static_cast<std::uint16_t>(e.screen_offset + 2);
    }
    // A count of 0 wraps to 65535 and the run goes on. This can arise when a lead byte of 13h
    // enters text_data directly, without a count byte.
    e.run_count = static_cast<std::uint16_t>(e.run_count - 1);
    e.interpreter_state = e.run_count != 0 ? state::text_data : state::record_start;
}

// The cursor moves through INT 10h after every character.
[[gnu::noinline]] void cursor_character_byte(EditorState& e, std::uint8_t b) {
    cursor_character_cell(e, b);
    set_cursor(e.cursor_column, e.cursor_row);
}

// A record-start byte: remember where the record begins in the work file and enter the
// record's first state.
void record_start_byte(EditorState& e, std::uint8_t b) {
    // feed_byte has already written this byte, so the record begins one position back.
    e.out_record_start = e.work_out->tell() - 1;
    // For a delay byte this gives 00 again: its record is complete in one byte.
    e.interpreter_state = first_state(b);
    if (b >= 0x10) return;
    // The delay step returns at once in fast-forward and with delays ignored; spare the call.
    if (b == op::delay && !e.fast_forward && !e.ignore_delays) delay_step();
}

}  // namespace

std::size_t feed_data_bytes(const std::uint8_t* bytes, std::size_t count) {
    EditorState& e = editor;
    if (e.interpreter_state != state::text_data && e.interpreter_state != state::data_bytes) return 0;
    // The record ends when the count, taken down by one a byte, comes to 0.
    std::size_t left = e.run_count == 0 ? 0x10000 : e.run_count;
    // A span shorter than the record leaves it open: with run_count 5 and 3 bytes given, 3 are
    // taken, run_count becomes 2 and the state stays, so the next call takes at most 2.
    std::size_t n = count < left ? count : left;
    e.work_out->write(bytes, n);
    // Data block bytes go to the work file only; the screen offset must not move for them.
    if (e.interpreter_state == state::text_data) e.screen_offset = show_text_bytes(e.screen_offset, bytes, n);
    e.run_count = static_cast<std::uint16_t>(e.run_count - n);
    if (n == left) e.interpreter_state = state::record_start;
    return n;
}

void feed_byte(std::uint8_t b) {
    EditorState& e = editor;
    e.work_out->put(b);

    using namespace state;
    switch (e.interpreter_state) {
        case record_start: record_start_byte(e, b); break;
        // offset high and low byte of text, horizontal, vertical, rectangle and move records
        case text_offset_high: case hline_offset_high: case vline_offset_high: case rect_offset_high:
        case move_dest_high:
            // The shift also clears the old low byte, which the next state relies on when it ORs
            // its own in: 0F then 9E gives 0F9Eh, offset 3998.
            e.screen_offset = static_cast<std::uint16_t>(b << 8);
            // Stepping by one works because a record's operand states have consecutive values,
            // such as 10h, 11h, 12h, 13h; renumbering them would break this.
            ++e.interpreter_state;
            break;
        case text_offset_low: case hline_offset_low: case vline_offset_low: case rect_offset_low:
        case move_dest_low:
            e.screen_offset = static_cast<std::uint16_t>(e.screen_offset | b);
            ++e.interpreter_state;
            break;
        case text_count: case hline_count: case vline_count: case data_count:
            e.run_count = count_of(b);
            ++e.interpreter_state;
            break;
        case text_data: text_run_byte(e, b); break;
        case cursor_column:
            // Records count columns and rows from 0, the editor's fields from 1. The cursor itself
            // moves only once the row has arrived too.
            e.cursor_column = static_cast<std::uint8_t>(b + 1);
            e.interpreter_state = cursor_row;
            break;
        case cursor_row:
            e.cursor_row = static_cast<std::uint8_t>(b + 1);
            set_cursor(e.cursor_column, e.cursor_row);
            e.interpreter_state = record_start;
            break;
        case hline_byte: horizontal_run(e, b); e.interpreter_state = record_start; break;
        case vline_byte: vertical_run(e, b); e.interpreter_state = record_start; break;
        case rect_width:
            e.run_count = count_of(b);
            e.interpreter_state = rect_height;
            break;
        case rect_height:
            e.rect_height = count_of(b);
            e.interpreter_state = rect_byte;
            break;
        case rect_byte: rectangle_fill(e, b); e.interpreter_state = record_start; break;
        case move_source_high:
            e.source_offset = static_cast<std::uint16_t>(b << 8);
            e.interpreter_state = move_source_low;
            break;
        case move_source_low:
            e.source_offset = static_cast<std::uint16_t>(e.source_offset | b);
            e.interpreter_state = move_count_high;
            break;
        case move_count_high:
            e.run_count = static_cast<std::uint16_t>(b << 8);
            e.interpreter_state = move_count_low;
            break;
        case move_count_low:
            e.run_count = static_cast<std::uint16_t>(e.run_count | b);
            // By now screen_offset holds the destination, source_offset the source and run_count
            // the full 16-bit count, where 0 is not turned into 256.
            block_move(e);
            e.interpreter_state = record_start;
            break;
        case command_sub_code: case commentary_text: case commentary_tail: case password_text:
            // The state is not set here, unlike in the other cases; moving it on is left to
            // command_record_byte.
            command_record_byte(b);
            break;
        case state::cursor_character: cursor_character_byte(e, b); e.interpreter_state = record_start; break;
        case data_bytes:
            e.run_count = static_cast<std::uint16_t>(e.run_count - 1);
            e.interpreter_state = e.run_count == 0 ? record_start : data_bytes;
            break;
        case state::key_scan:
            e.key_scan = b;
            e.interpreter_state = key_character;
            break;
        case key_character:
            // Set before the key step, not after, so that whatever runs inside the step finds the
            // record finished. Scan 0F and character 00 make the key 0F00.
            e.interpreter_state = record_start;
            keystroke_step(static_cast<KeyCode>(e.key_scan << 8 | b));
            break;
        // The closing FE and FF need not be adjacent: once FE is seen, other bytes are passed over
        // until FF. A lead byte of FF starts in the second half and needs no FE.
        case skip_to_fe: e.interpreter_state = b == 0xFE ? skip_to_ff : skip_to_fe; break;
        case skip_to_ff: e.interpreter_state = b == 0xFF ? record_start : skip_to_ff; break;
        default: e.interpreter_state = record_start; break;  // filler operands and unknown states
    }
}

}  // namespace vk
