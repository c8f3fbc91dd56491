/*
 * Runs a byte-driven state machine that finds record ends without drawing anything. A start byte
 * selects a state, operand bytes move the machine on, and state 0 means that the record is over.
 * The offset and the counts outlive a record on purpose, because a later start byte can enter a
 * state that reads them. Splitting a whole stream and testing for a filler start both rest on that
 * same step function.
 */
#include "record_splitter.h"

#include <iterator>

namespace vk::vktut {

namespace {

constexpr int screen_end = 4000;

// Every state the interpreter's table knows; any other takes one byte and ends the record.
// clang-format off
constexpr std::uint8_t table_states[] = {
    0x00, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x30, 0x31, 0x32, 0x33, 0x40, 0x41, 0x42, 0x43,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x70, 0x80, 0x90, 0x91,
    0x92, 0x93, 0xA0, 0xB0, 0xC0, 0xC1, 0xD0, 0xF0, 0xF1, 0xFE, 0xFF,
};
// clang-format on
static_assert(std::size(table_states) == 41);

bool is_table_state(std::uint8_t state) {
    for (std::uint8_t s : table_states) {
        if (s == state) return true;
    }
    return false;
}

// Zero stands for 256, which is why the result needs more than eight bits.
std::uint16_t count_or_256(std::uint8_t b) {
    return b == 0 ? 256 : b;
}

void next(SplitterFields& f) {
    f.state = static_cast<std::uint8_t>(f.state + 1);
}

// A horizontal or vertical run moves the offset behind itself and leaves run_count at
// 65535 only when it fits on the screen; otherwise nothing changes.
void run_fields(SplitterFields& f, int step, int limit) {
    // The sum is made in int so that it cannot wrap before the test. With step 2 and limit 4001,
    // offset 3998 and count 1 give 4000 and fit; count 2 gives 4002 and leaves offset and count
    // alone.
    const int end = f.screen_offset + step * f.run_count;
    if (end <= limit) {
        f.screen_offset = static_cast<std::uint16_t>(end);
        f.run_count = 0xFFFF;
    }
    f.state = 0;
}

// The test follows the decrement, so a count of 0 left by earlier records wraps to 65535 and the
// state takes 65536 bytes.
void count_down(SplitterFields& f) {
    f.run_count = static_cast<std::uint16_t>(f.run_count - 1);
    if (f.run_count == 0) f.state = 0;
}

// A low byte becomes the high digit of its state: 01h enters 10h. 00h stays in state 0 and is a
// whole record by itself. 13h enters the data part of a run at once, with the offset and count
// left from before.
void start_record(SplitterFields& f, std::uint8_t b) {
    f.state = b >= 0x10 ? b : static_cast<std::uint8_t>(b << 4);
}

}  // namespace

// clang-format off
void advance(SplitterFields& f, std::uint8_t b) {
    switch (f.state) {
        case 0x00: start_record(f, b); break;
        case 0x10: case 0x30: case 0x40: case 0x50: case 0x60:
            f.screen_offset = static_cast<std::uint16_t>(b << 8);
            next(f);
            break;
        case 0x11: case 0x31: case 0x41: case 0x51: case 0x61:
            f.screen_offset = static_cast<std::uint16_t>(f.screen_offset | b);
            next(f);
            break;
        case 0x12: case 0x32: case 0x42: case 0xC0:
            f.run_count = count_or_256(b);
            next(f);
            break;
        case 0x13:
            // Only the offset stops moving here; the count still goes down, so the record's length
            // does not depend on the screen.
            if (f.screen_offset < screen_end) {
                f.screen_offset = static_cast<std::uint16_t>(f.screen_offset + 2);
            }
            count_down(f);
            break;
        case 0x20: f.state = 0x21; break;
        case 0x33: run_fields(f, 2, 4001); break;
        case 0x43: run_fields(f, 160, 4159); break;
        case 0x52: f.run_count = count_or_256(b); f.state = 0x53; break;
        case 0x53: f.state = 0x54; break;
        case 0x62: f.state = 0x63; break;
        case 0x63: f.state = 0x64; break;
        // The last two operands of a move stay in run_count, where a later record entered midway
        // can use them.
        case 0x64: f.run_count = static_cast<std::uint16_t>(b << 8); f.state = 0x65; break;
        case 0x65: f.run_count = static_cast<std::uint16_t>(f.run_count | b); f.state = 0; break;
        case 0x90: f.state = b == 0xFD ? 0x91 : b == 0xFA ? 0x93 : 0; break;
        case 0x91:
            if (b == 0) {
                f.state = 0x92;
                f.tail_count = 0;
            }
            break;
        // A complete commentary leaves tail_count at 4, so a later start byte 92h takes just one
        // more byte; on fresh fields it takes four.
        case 0x92:
            f.tail_count = static_cast<std::uint8_t>(f.tail_count + 1);
            if (f.tail_count >= 4) f.state = 0;
            break;
        case 0x93: if (b == 0) f.state = 0; break;
        case 0xC1: count_down(f); break;
        case 0xF0: f.state = 0xF1; break;
        case 0xFE: f.state = b == 0xFE ? 0xFF : 0xFE; break;
        case 0xFF: if (b == 0xFF) f.state = 0; break;
        default: f.state = 0; break;  // 21, 54, A0, F1, the fillers and states not in the table
    }
}
// clang-format on

std::vector<Record> split_records(std::span<const std::uint8_t> bytes) {
    std::vector<Record> records;
    RecordCutter cutter;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // This must be asked before take changes the state, while before() is right only after
        // take. The first byte starts a record, so records.back() exists from then on.
        const bool starts = !cutter.inside_record();
        cutter.take(bytes[i]);
        if (starts) records.push_back({.offset = i, .length = 0, .before = cutter.before()});
        ++records.back().length;
    }
    if (cutter.inside_record()) records.back().complete = false;
    return records;
}

bool is_filler_start(std::uint8_t b) {
    // Fresh fields make b a start byte. 07h reaches 70h and counts as filler, as does 22h, which
    // is no table state; 00h does not.
    SplitterFields f;
    advance(f, b);
    switch (f.state) {
        case 0x70:
        case 0x80:
        case 0xB0:
        case 0xD0:
            return true;
        default:
            return !is_table_state(f.state);
    }
}

}  // namespace vk::vktut
