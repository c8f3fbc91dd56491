// The record grammar, once: the interpreter's states by name and the record kinds by lead
// byte. The interpreter, fast-forward, the record walker, and the text form's dump and
// build all read these tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stream/format.h"

namespace vk {

// State of the stream interpreter; 00 means the next byte starts a record.
using InterpreterState = std::uint8_t;

// Every state the interpreter's table knows, with its value. A lead byte L below 10h enters
// state L0h; a lead byte of 10h or more enters the state of its own value, so every value
// is a state: one not named here takes one byte and ends the record.
namespace state {
enum : InterpreterState {
    record_start = 0x00,
    text_offset_high = 0x10, text_offset_low = 0x11, text_count = 0x12, text_data = 0x13,
    cursor_column = 0x20, cursor_row = 0x21,
    hline_offset_high = 0x30, hline_offset_low = 0x31, hline_count = 0x32, hline_byte = 0x33,
    vline_offset_high = 0x40, vline_offset_low = 0x41, vline_count = 0x42, vline_byte = 0x43,
    rect_offset_high = 0x50, rect_offset_low = 0x51, rect_width = 0x52, rect_height = 0x53, rect_byte = 0x54,
    move_dest_high = 0x60, move_dest_low = 0x61, move_source_high = 0x62, move_source_low = 0x63,
    move_count_high = 0x64, move_count_low = 0x65,
    filler_07 = 0x70, filler_08 = 0x80,
    command_sub_code = 0x90, commentary_text = 0x91, commentary_tail = 0x92, password_text = 0x93,
    cursor_character = 0xA0,
    filler_0b = 0xB0,
    data_count = 0xC0, data_bytes = 0xC1,
    filler_0d = 0xD0,
    key_scan = 0xF0, key_character = 0xF1,
    // A lead byte FE or FF enters a skipped block that ends at FE FF.
    skip_to_fe = 0xFE, skip_to_ff = 0xFF,
};
}  // namespace state

// The states above, in order of value.
// clang-format off
inline constexpr InterpreterState table_states[] = {
    0x00, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x30, 0x31, 0x32, 0x33, 0x40, 0x41, 0x42, 0x43,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x70, 0x80, 0x90, 0x91,
    0x92, 0x93, 0xA0, 0xB0, 0xC0, 0xC1, 0xD0, 0xF0, 0xF1, 0xFE, 0xFF,
};
// clang-format on
static_assert(sizeof table_states == 41);

constexpr bool is_table_state(InterpreterState s) {
    for (InterpreterState t : table_states) {
        if (t == s) return true;
    }
    return false;
}

// The state a record-start byte enters.
constexpr InterpreterState first_state(std::uint8_t lead) {
    return lead >= 0x10 ? lead : static_cast<InterpreterState>(lead << 4);
}

// Whether a lead byte makes a filler record: the lead byte and one byte that nothing
// uses. The filler opcodes 07, 08, 0B, 0D, 0E, and the bytes from 10h up that enter a
// filler state or one the table does not know.
constexpr bool is_filler_start(std::uint8_t lead) {
    InterpreterState s = first_state(lead);
    return s == state::filler_07 || s == state::filler_08 || s == state::filler_0b || s == state::filler_0d ||
           !is_table_state(s);
}

// A record kind, by its lead byte (00 to 0F). Its length is `length` bytes, and where
// `count_at` is not 0 the count byte there adds its count (1 to 256); a length of 0 means
// the record is read to its end (command records: sub-code, then what the sub-code reads).
struct RecordKind {
    std::uint8_t lead;
    std::uint8_t length;
    std::uint8_t count_at;
    const char* name;            // as the dump names it
    const char* text_word;       // the text form's word for it
    const char* attribute_word;  // the word where its offset is an attribute byte, or null
};

// clang-format off
// lead             length count  name                        text    attribute
inline constexpr RecordKind record_kinds[] = {
    {op::delay,            1, 0, "delay record",              "delay",  nullptr},
    {op::text_run,         4, 3, "text run",                  "text",   "color"},
    {op::cursor,           3, 0, "cursor record",             "cursor", nullptr},
    {op::horizontal_run,   5, 0, "horizontal run",            "hline",  "hcolor"},
    {op::vertical_run,     5, 0, "vertical run",              "vline",  "vcolor"},
    {op::rectangle,        6, 0, "rectangle",                 "rect",   "rectcolor"},
    {op::block_move,       7, 0, "block move",                "move",   nullptr},
    {0x07,                 2, 0, "filler record",             "filler", nullptr},
    {0x08,                 2, 0, "filler record",             "filler", nullptr},
    {op::command,          0, 0, "command record",            "command", nullptr},
    {op::cursor_character, 2, 0, "cursor character record",   "char",   nullptr},
    {0x0B,                 2, 0, "filler record",             "filler", nullptr},
    {op::data_block,       2, 1, "data block",                "data",   nullptr},
    {0x0D,                 2, 0, "filler record",             "filler", nullptr},
    {0x0E,                 2, 0, "filler record",             "filler", nullptr},
    {op::keystroke,        3, 0, "keystroke record",          "key",    nullptr},
};
// clang-format on
static_assert(sizeof record_kinds / sizeof record_kinds[0] == 16);

// The kind of a lead byte below 10h.
constexpr const RecordKind& record_kind(std::uint8_t lead) { return record_kinds[lead & 0x0F]; }

// Length of the record that starts at p (at most `left` bytes there), when its lead byte
// says it: 0 for a command record, a lead byte of 10h or more, and a record that reaches
// past `left`.
[[gnu::always_inline]] inline std::size_t record_length(const std::uint8_t* p, std::size_t left) {
    if (p[0] >= 0x10) return 0;
    const RecordKind& kind = record_kinds[p[0]];
    std::size_t length = kind.length;
    if (kind.count_at != 0) {
        if (left <= kind.count_at) return 0;
        length += count_of(p[kind.count_at]);
    }
    return length <= left ? length : 0;
}

}  // namespace vk
