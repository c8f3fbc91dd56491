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
#include "stream/record_kinds.h"
#include "stream/screen_records.h"

namespace vk {

namespace {

constexpr std::uint8_t bios_video = 0x10;

std::uint16_t word_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// The length of a record of kind `lead` at p, as the table gives it; 0 when it reaches
// past the `left` bytes there.
template <std::uint8_t lead>
[[gnu::always_inline]] inline std::size_t fitting(const std::uint8_t* p, std::size_t left) {
    constexpr RecordKind kind = record_kinds[lead];
    std::size_t length = kind.length;
    if constexpr (kind.count_at != 0) {
        if (left <= kind.count_at) return 0;
        length += count_of(p[kind.count_at]);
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

namespace {

// One span's replay. The fields most records change are kept here rather than in
// EditorState (stores into the screen could otherwise alias them), and written back
// before anything else reads them.
class SpanReplay {
public:
    SpanReplay(EditorState& e, std::uint8_t* screen)
        : e_(e),
          screen_(screen),
          cursor_at_end_(pc::machine().bios_serves(bios_video)),
          screen_offset_(e.screen_offset),
          run_count_(e.run_count),
          column_(e.cursor_column),
          row_(e.cursor_row),
          key_count_(e.key_count),
          skip_target_(e.skip_target),
          can_end_(!e.fast_forward_to_end) {}

    // Fast-forward ends at the next record start that is not a delay; the key count
    // changes only at keystroke records.
    bool ends() const { return can_end_ && key_count_ >= skip_target_; }

    // The record at p as feed_byte leaves it once its last byte is fed: its length, or 0
    // where the span leaves it to the byte path (a command record, a record-start byte of
    // 10h or more, a record that reaches past the span).
    [[gnu::always_inline]] std::size_t replay(const std::uint8_t* p, std::size_t left) {
        std::size_t length = 0;
        switch (p[0]) {
            case op::text_run:
                if ((length = fitting<op::text_run>(p, left))) text_run(p, length);
                break;
            case op::cursor:
                if ((length = fitting<op::cursor>(p, left))) cursor(p);
                break;
            case op::cursor_character:
                if ((length = fitting<op::cursor_character>(p, left))) cursor_character(p);
                break;
            case op::keystroke:
                if ((length = fitting<op::keystroke>(p, left))) keystroke(p);
                break;
            case op::data_block:
                if ((length = fitting<op::data_block>(p, left))) run_count_ = 0;
                break;
            case 0x07: case 0x08: case 0x0B: case 0x0D: case 0x0E:  // filler records
                length = fitting<0x07>(p, left);
                break;
            case op::horizontal_run:
                if ((length = fitting<op::horizontal_run>(p, left))) line(p, horizontal_run);
                break;
            case op::vertical_run:
                if ((length = fitting<op::vertical_run>(p, left))) line(p, vertical_run);
                break;
            case op::rectangle:
                if ((length = fitting<op::rectangle>(p, left))) rectangle(p);
                break;
            case op::block_move:
                if ((length = fitting<op::block_move>(p, left))) move(p);
                break;
            default:
                break;
        }
        return length;
    }

    // Puts the fields back, and the cursor where it ended.
    void finish() {
        e_.screen_offset = screen_offset_;
        e_.run_count = run_count_;
        e_.cursor_column = column_;
        e_.cursor_row = row_;
        e_.key_count = key_count_;
        if (cursor_moved_) set_cursor(column_, row_);
    }

private:
    void text_run(const std::uint8_t* p, std::size_t length) {
        screen_offset_ = text_into(screen_, word_at(p + 1), p + 4, length - 4);
        run_count_ = 0;
    }

    void cursor(const std::uint8_t* p) {
        column_ = static_cast<std::uint8_t>(p[1] + 1);
        row_ = static_cast<std::uint8_t>(p[2] + 1);
        move_cursor();
    }

    void cursor_character(const std::uint8_t* p) {
        std::int32_t cell = (row_ - 1) * row_bytes + (column_ - 1) * 2;
        if (cell >= 0 && cell <= screen_bytes - 2) screen_[cell] = p[1];
        column_ = static_cast<std::uint8_t>(column_ + 1);
        move_cursor();
    }

    // In fast-forward a keystroke record only counts itself.
    void keystroke(const std::uint8_t* p) {
        e_.key_scan = p[1];
        ++key_count_;
    }

    // The records whose work is screen_records.cpp's, with their operands in EditorState.
    void line(const std::uint8_t* p, void (*run)(EditorState&, std::uint8_t)) {
        e_.screen_offset = word_at(p + 1);
        e_.run_count = count_of(p[3]);
        run(e_, p[4]);
        load();
    }
    void rectangle(const std::uint8_t* p) {
        e_.screen_offset = word_at(p + 1);
        e_.run_count = count_of(p[3]);
        e_.rect_height = count_of(p[4]);
        rectangle_fill(e_, p[5]);
        load();
    }
    void move(const std::uint8_t* p) {
        e_.screen_offset = word_at(p + 1);
        e_.source_offset = word_at(p + 3);
        e_.run_count = word_at(p + 5);
        block_move(e_);
        load();
    }
    void load() {
        screen_offset_ = e_.screen_offset;
        run_count_ = e_.run_count;
    }

    // Where the cursor moves through the BIOS's own service, only its last place matters;
    // a hooked INT 10h sees every move.
    void move_cursor() {
        if (cursor_at_end_) {
            cursor_moved_ = true;
        } else {
            set_cursor(column_, row_);
        }
    }

    EditorState& e_;
    std::uint8_t* const screen_;
    const bool cursor_at_end_;
    bool cursor_moved_ = false;
    std::uint16_t screen_offset_, run_count_;
    std::uint8_t column_, row_;
    std::int16_t key_count_;
    const std::int16_t skip_target_;
    const bool can_end_;
};

}  // namespace

std::size_t fast_forward_span(const std::uint8_t* bytes, std::size_t count, std::int32_t at, bool cut_before_key) {
    EditorState& e = editor;
    std::uint8_t* screen = screen_bytes_in_host();
    if (!e.fast_forward || e.interpreter_state != state::record_start || !screen) return 0;
    pc::DosFile& out = *e.work_out;
    SpanReplay replay(e, screen);
    bool ends = replay.ends();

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
        if (bytes[i] == op::delay) {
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
        std::size_t length = replay.replay(bytes + i, count - i);
        if (length == 0) break;
        if (bytes[i] == op::keystroke) ends = replay.ends();
        last = i;
        last_from = record_from;
        i = record_from = i + length;
    }
    if (last != count) {
        e.in_record_start = at + static_cast<std::int32_t>(last_from);
        e.out_record_start = out_at + static_cast<std::int32_t>(last - unwritten);
    }
    if (unwritten < i) write_out(i);
    replay.finish();
    return i;
}

}  // namespace vk
