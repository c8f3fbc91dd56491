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

void text_run_byte(EditorState& e, std::uint8_t b) {
    if (e.screen_offset < screen_bytes) {
        write_screen(e.screen_offset, b);
        e.screen_offset = static_cast<std::uint16_t>(e.screen_offset + 2);
    }
    e.run_count = static_cast<std::uint16_t>(e.run_count - 1);
    e.interpreter_state = e.run_count != 0 ? 0x13 : 0x00;
}

// The cursor moves through INT 10h after every character.
[[gnu::noinline]] void cursor_character(EditorState& e, std::uint8_t b) {
    cursor_character_cell(e, b);
    set_cursor(e.cursor_column, e.cursor_row);
}

// A record-start byte: remember where the record begins in the work file and enter the
// record's first state.
void record_start(EditorState& e, std::uint8_t b) {
    e.out_record_start = e.work_out->tell() - 1;
    if (b >= 0x10) {
        e.interpreter_state = b;
        return;
    }
    e.interpreter_state = static_cast<InterpreterState>(b << 4);
    // The delay step returns at once in fast-forward and with delays ignored; spare the call.
    if (b == op::delay && !e.fast_forward && !e.ignore_delays) delay_step();
}

}  // namespace

std::size_t feed_data_bytes(const std::uint8_t* bytes, std::size_t count) {
    EditorState& e = editor;
    if (e.interpreter_state != 0x13 && e.interpreter_state != 0xC1) return 0;
    // The record ends when the count, taken down by one a byte, comes to 0.
    std::size_t left = e.run_count == 0 ? 0x10000 : e.run_count;
    std::size_t n = count < left ? count : left;
    e.work_out->write(bytes, n);
    if (e.interpreter_state == 0x13) e.screen_offset = show_text_bytes(e.screen_offset, bytes, n);
    e.run_count = static_cast<std::uint16_t>(e.run_count - n);
    if (n == left) e.interpreter_state = 0x00;
    return n;
}

void feed_byte(std::uint8_t b) {
    EditorState& e = editor;
    e.work_out->put(b);

    switch (e.interpreter_state) {
        case 0x00: record_start(e, b); break;
        // offset high and low byte of text, horizontal, vertical, rectangle and move records
        case 0x10: case 0x30: case 0x40: case 0x50: case 0x60:
            e.screen_offset = static_cast<std::uint16_t>(b << 8);
            ++e.interpreter_state;
            break;
        case 0x11: case 0x31: case 0x41: case 0x51: case 0x61:
            e.screen_offset = static_cast<std::uint16_t>(e.screen_offset | b);
            ++e.interpreter_state;
            break;
        case 0x12: case 0x32: case 0x42: case 0xC0:
            e.run_count = count_of(b);
            ++e.interpreter_state;
            break;
        case 0x13: text_run_byte(e, b); break;
        case 0x20:
            e.cursor_column = static_cast<std::uint8_t>(b + 1);
            e.interpreter_state = 0x21;
            break;
        case 0x21:
            e.cursor_row = static_cast<std::uint8_t>(b + 1);
            set_cursor(e.cursor_column, e.cursor_row);
            e.interpreter_state = 0;
            break;
        case 0x33: horizontal_run(e, b); e.interpreter_state = 0; break;
        case 0x43: vertical_run(e, b); e.interpreter_state = 0; break;
        case 0x52:
            e.run_count = count_of(b);
            e.interpreter_state = 0x53;
            break;
        case 0x53:
            e.rect_height = count_of(b);
            e.interpreter_state = 0x54;
            break;
        case 0x54: rectangle_fill(e, b); e.interpreter_state = 0; break;
        case 0x62:
            e.source_offset = static_cast<std::uint16_t>(b << 8);
            e.interpreter_state = 0x63;
            break;
        case 0x63:
            e.source_offset = static_cast<std::uint16_t>(e.source_offset | b);
            e.interpreter_state = 0x64;
            break;
        case 0x64:
            e.run_count = static_cast<std::uint16_t>(b << 8);
            e.interpreter_state = 0x65;
            break;
        case 0x65:
            e.run_count = static_cast<std::uint16_t>(e.run_count | b);
            block_move(e);
            e.interpreter_state = 0;
            break;
        case 0x90: case 0x91: case 0x92: case 0x93: command_record_byte(b); break;
        case 0xA0: cursor_character(e, b); e.interpreter_state = 0; break;
        case 0xC1:
            e.run_count = static_cast<std::uint16_t>(e.run_count - 1);
            e.interpreter_state = e.run_count == 0 ? 0x00 : 0xC1;
            break;
        case 0xF0:
            e.key_scan = b;
            e.interpreter_state = 0xF1;
            break;
        case 0xF1:
            e.interpreter_state = 0;
            keystroke_step(static_cast<KeyCode>(e.key_scan << 8 | b));
            break;
        case 0xFE: e.interpreter_state = b == 0xFE ? 0xFF : 0xFE; break;
        case 0xFF: e.interpreter_state = b == 0xFF ? 0x00 : 0xFF; break;
        default: e.interpreter_state = 0; break;  // filler operands and unknown states
    }
}

}  // namespace vk
