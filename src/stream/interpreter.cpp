#include "stream/interpreter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/pc.h"
#include "run/editor_state.h"
#include "screen/video.h"
#include "stream/command_records.h"
#include "stream/format.h"
#include "stream/waits.h"

namespace vk {

namespace {

// The screen records' work is done out of line (noinline), so that feed_byte's dispatch of
// every byte stays small and cheap to enter.

// Horizontal, vertical and rectangle records are tested once against these limits before
// anything is written; 4001 lets an attribute run end at offset 3999.
constexpr std::uint32_t horizontal_limit = 4001;
constexpr std::uint32_t vertical_limit = 4159;    // 3999 + 160
constexpr std::uint32_t rectangle_limit = 4161;   // 3999 + 160 + 2

void write_screen(std::uint32_t offset, std::uint8_t b) {
    pc::machine().memory().poke(video.screen_base + offset, b);
}

// The 4000 screen bytes as one host array, when they lie inside their segment (as they do
// but for a shadow buffer near a segment's end); null otherwise. Only held within a record.
std::uint8_t* screen_bytes_in_host() {
    if (std::uint32_t{video.screen_base.offset} + screen_bytes > 0x10000 ||
        video.screen_base.linear() + screen_bytes > pc::memory_size) {
        return nullptr;
    }
    return pc::machine().memory().data(video.screen_base.linear());
}

// Writes b into every other byte from p on, count times, four at a time in 8-byte words:
// the bytes between keep their values.
void fill_every_other(std::uint8_t* p, std::uint32_t count, std::uint8_t b) {
    constexpr std::uint64_t kept = 0xFF00FF00FF00FF00u;
    const std::uint64_t put = b * 0x0001000100010001u;
    static_assert(std::endian::native == std::endian::little);
    std::uint32_t i = 0;
    // Each word ends at a byte it keeps; the last cell is left to the bytewise loop, so no
    // word reaches past the run (a run of attributes may end at the screen's last byte).
    for (; i + 4 < count; i += 4, p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        w = (w & kept) | put;
        std::memcpy(p, &w, 8);
    }
    for (; i < count; ++i, p += 2) *p = b;
}

// Writes b at offset, offset + step, ... count times; the caller has checked the bounds.
void write_screen_run(std::uint32_t offset, std::uint32_t step, std::uint32_t count, std::uint8_t b) {
    if (std::uint8_t* screen = screen_bytes_in_host()) {
        if (step == 2) {
            fill_every_other(screen + offset, count, b);
            return;
        }
        for (std::uint32_t i = 0; i < count; ++i, offset += step) screen[offset] = b;
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i, offset += step) write_screen(offset, b);
}

void text_run_byte(EditorState& e, std::uint8_t b) {
    if (e.screen_offset < screen_bytes) {
        write_screen(e.screen_offset, b);
        e.screen_offset = static_cast<std::uint16_t>(e.screen_offset + 2);
    }
    e.run_count = static_cast<std::uint16_t>(e.run_count - 1);
    e.interpreter_state = e.run_count != 0 ? 0x13 : 0x00;
}

// Each run ends with run_count at 65535 and screen_offset just behind it, as a loop that
// tests the count before counting it down leaves them.
[[gnu::noinline]] void horizontal_run(EditorState& e, std::uint8_t b) {
    if (std::uint32_t{e.screen_offset} + 2u * e.run_count > horizontal_limit) return;
    write_screen_run(e.screen_offset, 2, e.run_count, b);
    e.screen_offset = static_cast<std::uint16_t>(e.screen_offset + 2u * e.run_count);
    e.run_count = 0xFFFF;
}

[[gnu::noinline]] void vertical_run(EditorState& e, std::uint8_t b) {
    if (std::uint32_t{e.screen_offset} + 160u * e.run_count > vertical_limit) return;
    write_screen_run(e.screen_offset, 160, e.run_count, b);
    e.screen_offset = static_cast<std::uint16_t>(e.screen_offset + 160u * e.run_count);
    e.run_count = 0xFFFF;
}

// Bottom row first, as the height is counted down to 65535; every byte gets the same value.
[[gnu::noinline]] void rectangle_fill(EditorState& e, std::uint8_t b) {
    if (std::uint32_t{e.screen_offset} + 160u * e.rect_height + 2u * e.run_count > rectangle_limit) return;
    if (e.run_count == screen_columns) {
        // Whole rows lie end to end: one run.
        write_screen_run(e.screen_offset, 2, std::uint32_t{e.run_count} * e.rect_height, b);
        e.rect_height = 0xFFFF;
        return;
    }
    while (e.rect_height-- != 0) {
        write_screen_run(std::uint32_t{e.screen_offset} + 160u * e.rect_height, 2, e.run_count, b);
    }
}

[[gnu::noinline]] void block_move(EditorState& e) {
    pc::FarPtr dest = video.screen_base + e.screen_offset;
    pc::FarPtr source = video.screen_base + e.source_offset;
    if (e.screen_offset < e.source_offset) {
        if (std::uint32_t{e.source_offset} + e.run_count <= screen_bytes) copy_bytes_forward(dest, source, e.run_count);
    } else if (std::uint32_t{e.screen_offset} + e.run_count <= screen_bytes) {
        copy_bytes_backward(dest, source, e.run_count);
    }
}

[[gnu::noinline]] void cursor_character(EditorState& e, std::uint8_t b) {
    std::int32_t offset = (e.cursor_row - 1) * 160 + (e.cursor_column - 1) * 2;
    if (offset >= 0 && offset <= 3998) write_screen(static_cast<std::uint32_t>(offset), b);
    e.cursor_column = static_cast<std::uint8_t>(e.cursor_column + 1);
    set_cursor(e.cursor_column, e.cursor_row);
}

std::uint16_t count_of(std::uint8_t n) { return n == 0 ? 256 : n; }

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
    if (e.interpreter_state == 0x13) {
        // Kept in locals: stores through the byte pointer could otherwise alias them.
        std::uint32_t offset = e.screen_offset;
        std::size_t shown = offset < screen_bytes ? std::min<std::size_t>(n, (screen_bytes - offset + 1) / 2) : 0;
        if (std::uint8_t* screen = screen_bytes_in_host()) {
            for (std::size_t i = 0; i < shown; ++i, offset += 2) screen[offset] = bytes[i];
        } else {
            for (std::size_t i = 0; i < shown; ++i, offset += 2) write_screen(offset, bytes[i]);
        }
        e.screen_offset = static_cast<std::uint16_t>(offset);
    }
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
