/*
 * Follows the record grammar without drawing, to find where records begin and end. walk_byte must
 * change its fields just as feed_byte changes the editor's, because a lead byte of 10h or more can
 * enter a state that uses an offset or count left by earlier records. split_records runs a whole
 * stream through a RecordWalker and collects the results.
 */
#include "stream/record_walk.h"

namespace vk {

namespace {

// A horizontal or vertical run moves the offset behind itself and leaves run_count at
// 65535 only when it fits on the screen; otherwise nothing changes.
void run_fields(WalkFields& f, std::uint32_t step, std::uint32_t limit) {
    // Worked out in 32 bits, so a large count cannot wrap back under the limit. A horizontal run
    // at 3998 with count 1 ends at 4000 and fits; with count 2 it ends at 4002 and leaves both
    // fields as they were.
    const std::uint32_t end = f.screen_offset + step * f.run_count;
    if (end <= limit) {
        f.screen_offset = static_cast<std::uint16_t>(end);
        // The leftover matters: a later lead byte of 13h or C1h would take 65535 bytes on the
        // strength of it.
        f.run_count = 0xFFFF;
    }
    f.state = state::record_start;
}

void count_down(WalkFields& f) {
    // Starting from 0, the count wraps to 65535, so the record takes 65536 bytes, as in
    // feed_data_bytes.
    f.run_count = static_cast<std::uint16_t>(f.run_count - 1);
    if (f.run_count == 0) f.state = state::record_start;
}

}  // namespace

void walk_byte(WalkFields& f, std::uint8_t b) {
    using namespace state;
    switch (f.state) {
        case record_start: f.state = first_state(b); break;
        case text_offset_high: case hline_offset_high: case vline_offset_high: case rect_offset_high:
        case move_dest_high:
            f.screen_offset = static_cast<std::uint16_t>(b << 8);
            ++f.state;
            break;
        case text_offset_low: case hline_offset_low: case vline_offset_low: case rect_offset_low:
        case move_dest_low:
            f.screen_offset = static_cast<std::uint16_t>(f.screen_offset | b);
            ++f.state;
            break;
        case text_count: case hline_count: case vline_count: case data_count:
            f.run_count = count_of(b);
            ++f.state;
            break;
        case text_data:
            // The offset stops at the screen's end as in text_run_byte; a later run entered
            // directly tests its fit from this value.
            if (f.screen_offset < screen_bytes) f.screen_offset = static_cast<std::uint16_t>(f.screen_offset + 2);
            count_down(f);
            break;
        case cursor_column: f.state = cursor_row; break;
        case hline_byte: run_fields(f, 2, horizontal_run_limit); break;
        case vline_byte: run_fields(f, 160, vertical_run_limit); break;
        case rect_width: f.run_count = count_of(b); f.state = rect_height; break;
        // The height is not kept, since no record's end depends on it; the width is, because it
        // shares run_count.
        case rect_height: f.state = rect_byte; break;
        case move_source_high: f.state = move_source_low; break;
        case move_source_low: f.state = move_count_high; break;
        case move_count_high: f.run_count = static_cast<std::uint16_t>(b << 8); f.state = move_count_low; break;
        case move_count_low: f.run_count = static_cast<std::uint16_t>(f.run_count | b); f.state = record_start; break;
        case command_sub_code:
            // Other sub-codes, the markers among them, end the record at once.
            f.state = b == sub::commentary ? commentary_text : b == sub::password ? password_text : record_start;
            break;
        case commentary_text:
            if (b == 0) {
                f.state = commentary_tail;
                f.tail_count = 0;
            }
            break;
        case commentary_tail:
            // The test is >= because a lead byte of 92h enters here without a reset: after a
            // finished commentary tail_count is still 4, so the next byte makes it 5 and ends the
            // record.
            if (++f.tail_count >= 4) f.state = record_start;
            break;
        case password_text: if (b == 0) f.state = record_start; break;
        case data_bytes: count_down(f); break;
        case state::key_scan: f.state = key_character; break;
        case skip_to_fe: f.state = b == 0xFE ? skip_to_ff : skip_to_fe; break;
        case skip_to_ff: if (b == 0xFF) f.state = record_start; break;
        default: f.state = record_start; break;  // the last byte of its record, fillers, unknown states
    }
}

std::vector<Record> split_records(std::span<const std::uint8_t> bytes) {
    std::vector<Record> records;
    RecordWalker walker;
    auto keep = [&](const Record& r) { records.push_back(r); };
    walker.walk(bytes, keep);
    // Must follow walk: it adds a last record that the stream cuts short, marked incomplete. Empty
    // input gives no records.
    walker.finish(keep);
    return records;
}

}  // namespace vk
