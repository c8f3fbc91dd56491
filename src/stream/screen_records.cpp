#include "stream/screen_records.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pc/pc.h"
#include "screen/video.h"
#include "stream/format.h"

namespace vk {

// The records' work is done out of line (noinline), so that the dispatch of every byte
// stays small and cheap to enter.

namespace {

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

}  // namespace

void write_screen(std::uint32_t offset, std::uint8_t b) {
    pc::machine().memory().poke(video.screen_base + offset, b);
}

std::uint8_t* screen_bytes_in_host() {
    if (std::uint32_t{video.screen_base.offset} + screen_bytes > 0x10000 ||
        video.screen_base.linear() + screen_bytes > pc::memory_size) {
        return nullptr;
    }
    return pc::machine().memory().data(video.screen_base.linear());
}

std::uint16_t show_text_bytes(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count) {
    // Kept in a local: stores through the byte pointer could otherwise alias it.
    std::uint32_t at = offset;
    std::size_t shown = at < screen_bytes ? std::min<std::size_t>(count, (screen_bytes - at + 1) / 2) : 0;
    if (std::uint8_t* screen = screen_bytes_in_host()) {
        for (std::size_t i = 0; i < shown; ++i, at += 2) screen[at] = bytes[i];
    } else {
        for (std::size_t i = 0; i < shown; ++i, at += 2) write_screen(at, bytes[i]);
    }
    return static_cast<std::uint16_t>(at);
}

// Each run ends with run_count at 65535 and screen_offset just behind it, as a loop that
// tests the count before counting it down leaves them.
[[gnu::noinline]] void horizontal_run(EditorState& e, std::uint8_t b) {
    if (std::uint32_t{e.screen_offset} + 2u * e.run_count > horizontal_run_limit) return;
    write_screen_run(e.screen_offset, 2, e.run_count, b);
    e.screen_offset = static_cast<std::uint16_t>(e.screen_offset + 2u * e.run_count);
    e.run_count = 0xFFFF;
}

[[gnu::noinline]] void vertical_run(EditorState& e, std::uint8_t b) {
    if (std::uint32_t{e.screen_offset} + 160u * e.run_count > vertical_run_limit) return;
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

void cursor_character_cell(EditorState& e, std::uint8_t b) {
    std::int32_t offset = (e.cursor_row - 1) * 160 + (e.cursor_column - 1) * 2;
    if (offset >= 0 && offset <= 3998) write_screen(static_cast<std::uint32_t>(offset), b);
    e.cursor_column = static_cast<std::uint8_t>(e.cursor_column + 1);
}

}  // namespace vk
