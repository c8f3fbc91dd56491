#include "stream/fast_forward.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "pc/dos_file.h"
#include "pc/pc.h"
#include "stream/editor_state.h"
#include "screen/video.h"
#include "stream/format.h"
#include "stream/screen_records.h"

namespace vk {

namespace {

constexpr std::uint8_t bios_video = 0x10;

std::uint16_t word_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Length of the record that starts at p (at most `left` bytes there), 0 when the span
// leaves it to the byte-by-byte path: a command record, a record-start byte of 10 or more,
// or a record that reaches past the span.
std::size_t record_length(const std::uint8_t* p, std::size_t left) {
    std::size_t length;
    switch (p[0]) {
        case op::text_run: length = left >= 4 ? 4u + count_of(p[3]) : 4; break;
        case op::cursor: case op::keystroke: length = 3; break;
        case op::horizontal_run: case op::vertical_run: length = 5; break;
        case op::rectangle: length = 6; break;
        case op::block_move: length = 7; break;
        case op::cursor_character: case 0x07: case 0x08: case 0x0B: case 0x0D: case 0x0E: length = 2; break;
        case op::data_block: length = left >= 2 ? 2u + count_of(p[1]) : 2; break;
        default: return 0;
    }
    return length <= left ? length : 0;
}

// Data bytes of a text run into every other screen byte from `offset` on, as far as the
// screen goes, as show_text_bytes does; eight at a time where SSE2 is there.
[[gnu::always_inline]] inline std::uint16_t text_into(std::uint8_t* screen, std::uint32_t offset,
                                                      const std::uint8_t* data, std::size_t count) {
    if (offset >= static_cast<std::uint32_t>(screen_bytes)) return static_cast<std::uint16_t>(offset);
    std::size_t shown = std::min<std::size_t>(count, (screen_bytes - offset + 1) / 2);
    std::uint8_t* to = screen + offset;
    std::size_t i = 0;
#ifdef __SSE2__
    // 16 screen bytes take 8 data bytes; the bytes between keep their values. A group ends
    // at a byte it keeps, and the last cell is left to the loop below, so no group reaches
    // past the run (which may end at the screen's last byte).
    const __m128i kept = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (; i + 8 < shown; i += 8) {
        __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + 2 * i));
        __m128i bytes8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + i));
        __m128i spread = _mm_unpacklo_epi8(bytes8, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), _mm_or_si128(_mm_and_si128(cells, kept), spread));
    }
#endif
    for (; i < shown; ++i) to[2 * i] = data[i];
    return static_cast<std::uint16_t>(offset + 2 * shown);
}

// The first byte from `from` on that is not a delay record (delay records are zero
// bytes), or `count`. Eight bytes at a time: most runs are short and end in the first
// word, with no branch per delay.
std::size_t delays_end(const std::uint8_t* bytes, std::size_t from, std::size_t count) {
    std::size_t j = from;
    static_assert(op::delay == 0);
    for (; j + 8 <= count; j += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + j, 8);
        if (word != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return j + static_cast<std::size_t>(std::countr_zero(word)) / 8;
            } else {
                return j + static_cast<std::size_t>(std::countl_zero(word)) / 8;
            }
        }
    }
    while (j < count && bytes[j] == op::delay) ++j;
    return j;
}

}  // namespace

void pass_delays(const std::uint8_t* bytes, std::size_t count, std::int32_t at) {
    EditorState& e = editor;
    e.work_out->write(bytes, count);
    e.delays_cut_before_key = 0;
    e.in_record_start = at + static_cast<std::int32_t>(count) - 1;
    e.out_record_start = e.work_out->tell() - 1;
}

std::size_t fast_forward_span(const std::uint8_t* bytes, std::size_t count, std::int32_t at, bool cut_before_key) {
    EditorState& e = editor;
    std::uint8_t* screen = screen_bytes_in_host();
    if (!e.fast_forward || e.interpreter_state != 0 || !screen) return 0;
    pc::DosFile& out = *e.work_out;
    // Where the cursor moves through the BIOS's own service, only its last place matters;
    // a hooked INT 10h sees every move.
    const bool cursor_at_end = pc::machine().bios_serves(bios_video);
    bool cursor_moved = false;

    // The fields most records change, kept in locals: stores into the screen could
    // otherwise alias them. Written back before anything else reads them.
    std::uint16_t screen_offset = e.screen_offset, run_count = e.run_count;
    std::uint8_t column = e.cursor_column, row = e.cursor_row;
    std::int16_t key_count = e.key_count;
    const std::int16_t skip_target = e.skip_target;
    const bool can_end = !e.fast_forward_to_end;
    // Fast-forward ends at the next record start that is not a delay; the key count
    // changes only at keystroke records.
    bool ends = can_end && key_count >= skip_target;
    auto store = [&] {
        e.screen_offset = screen_offset;
        e.run_count = run_count;
        e.cursor_column = column;
        e.cursor_row = row;
        e.key_count = key_count;
    };
    auto load = [&] {
        screen_offset = e.screen_offset;
        run_count = e.run_count;
    };
    auto move_cursor = [&] {
        if (cursor_at_end) {
            cursor_moved = true;
        } else {
            set_cursor(column, row);
        }
    };

    std::size_t i = 0;
    std::size_t unwritten = 0;         // bytes from here up to i go to the work file as they are
    std::int32_t out_at = out.tell();  // where bytes[unwritten] goes in the work file
    std::size_t record_from = 0;       // where the record at i starts in the input: a cut run's first delay
    // The latest record start: its place in the span and in the input. Every cut comes
    // before it, so its work-file place follows from where the span's writing ends.
    std::size_t last = count, last_from = 0;
    auto write_out = [&](std::size_t upto) {
        out.write(bytes + unwritten, upto - unwritten);
        out_at += static_cast<std::int32_t>(upto - unwritten);
        unwritten = upto;
    };

    while (i < count) {
        const std::uint8_t* p = bytes + i;
        const std::size_t left = count - i;
        if (p[0] == op::delay) {
            std::size_t j = delays_end(bytes, i + 1, count);
            if (j == count) break;
            bool cut_key = bytes[j] == op::keystroke && cut_before_key;
            if (cut_key || (bytes[j] == op::cursor_character && e.delays_cut_before_key)) {
                // Left to the byte path as a whole where it ends fast-forward or the record
                // behind it reaches past the span.
                if (ends || record_length(bytes + j, count - j) == 0) break;
                e.delays_cut_before_key = cut_key ? 1 : 0;
                write_out(i);
                unwritten = j;  // the run is left out
                record_from = i;
                i = j;
                continue;
            }
            // Every delay of the run passes on; the last is the latest record start.
            e.delays_cut_before_key = 0;
            last = last_from = j - 1;
            i = record_from = j;
            continue;
        }
        if (ends) break;
        // Each record as feed_byte leaves it once its last byte is fed.
        std::size_t length;
        switch (p[0]) {
            case op::text_run:
                if (left < 4 || (length = 4u + count_of(p[3])) > left) goto stop;
                screen_offset = text_into(screen, word_at(p + 1), p + 4, length - 4);
                run_count = 0;
                break;
            case op::cursor:
                if ((length = 3) > left) goto stop;
                column = static_cast<std::uint8_t>(p[1] + 1);
                row = static_cast<std::uint8_t>(p[2] + 1);
                move_cursor();
                break;
            case op::cursor_character: {
                if ((length = 2) > left) goto stop;
                std::int32_t cell = (row - 1) * 160 + (column - 1) * 2;
                if (cell >= 0 && cell <= screen_bytes - 2) screen[cell] = p[1];
                column = static_cast<std::uint8_t>(column + 1);
                move_cursor();
                break;
            }
            case op::keystroke:
                if ((length = 3) > left) goto stop;
                // In fast-forward a keystroke record only counts itself.
                e.key_scan = p[1];
                ++key_count;
                ends = can_end && key_count >= skip_target;
                break;
            case op::data_block:
                if (left < 2 || (length = 2u + count_of(p[1])) > left) goto stop;
                run_count = 0;
                break;
            case 0x07: case 0x08: case 0x0B: case 0x0D: case 0x0E:  // filler records
                if ((length = 2) > left) goto stop;
                break;
            case op::horizontal_run:
            case op::vertical_run:
            case op::rectangle:
            case op::block_move:
                if ((length = record_length(p, left)) == 0) goto stop;
                e.screen_offset = word_at(p + 1);
                if (p[0] == op::block_move) {
                    e.source_offset = word_at(p + 3);
                    e.run_count = word_at(p + 5);
                    block_move(e);
                } else if (p[0] == op::rectangle) {
                    e.run_count = count_of(p[3]);
                    e.rect_height = count_of(p[4]);
                    rectangle_fill(e, p[5]);
                } else {
                    e.run_count = count_of(p[3]);
                    (p[0] == op::horizontal_run ? horizontal_run : vertical_run)(e, p[4]);
                }
                load();
                break;
            default:
                goto stop;
        }
        last = i;
        last_from = record_from;
        i = record_from = i + length;
    }
stop:
    if (last != count) {
        e.in_record_start = at + static_cast<std::int32_t>(last_from);
        e.out_record_start = out_at + static_cast<std::int32_t>(last - unwritten);
    }
    if (unwritten < i) write_out(i);
    store();
    if (cursor_moved) set_cursor(column, row);
    return i;
}

}  // namespace vk
