/*
 * Turns column and row positions into addresses in text-mode screen memory and moves runs of cells
 * between there and program memory. The cell operations get their address from cell_address, which
 * builds on video.screen_base, so a change of mode must set that base before anything is drawn.
 * Copies use host memory directly when both runs are contiguous, and otherwise go byte by byte
 * through peek and poke.
 */
#include "screen/video.h"

#include <cstring>

#include "pc/pc.h"
#include "pc/regs.h"
#include "pc/program_memory.h"
#include "screen/console.h"

namespace vk {

VideoState video;

namespace {
constexpr pc::FarPtr colour_screen{0xB800, 0};
constexpr pc::FarPtr mono_screen{0xB000, 0};
constexpr std::uint8_t mono_mode = 7;
}  // namespace

void select_screen_for_mode(std::uint8_t mode) {
    video.monochrome_display = mode == mono_mode ? 1 : 0;
    video.screen_base = mode == mono_mode ? mono_screen : colour_screen;
}

pc::FarPtr cell_address(std::uint8_t column, std::uint8_t row) {
    // Two bytes a cell and 160 a row: column 80, row 25 gives 24 * 160 + 79 * 2 = 3998. Nothing is
    // checked here, and row 0 would wrap to a large offset.
    return video.screen_base + static_cast<std::uint16_t>((row - 1) * 160 + (column - 1) * 2);
}

// A run that stays inside its segment and below 1 MiB is contiguous in host memory.
bool contiguous(pc::FarPtr p, std::uint16_t count) {
    return std::uint32_t{p.offset} + count <= 0x10000 && p.linear() + count <= pc::memory_size;
}

void copy_bytes_forward(pc::FarPtr dest, pc::FarPtr source, std::uint16_t count) {
    pc::Memory& m = pc::machine().memory();
    if (contiguous(dest, count) && contiguous(source, count)) {
        std::uint8_t* d = m.data(dest.linear());
        const std::uint8_t* s = m.data(source.linear());
        // First byte first: where the destination lies just behind the source, the run repeats.
        if (d <= s || d >= s + count) {
            std::memmove(d, s, count);
        } else {
            // With A B C D at s and d one byte further on, each step reads what the last one
            // wrote, so d receives A A A A; memmove would give A B C D.
            for (std::uint16_t i = 0; i < count; ++i) d[i] = s[i];
        }
        return;
    }
    for (std::uint16_t i = 0; i < count; ++i) m.poke(dest + i, m.peek(source + i));
}

void copy_bytes_backward(pc::FarPtr dest, pc::FarPtr source, std::uint16_t count) {
    pc::Memory& m = pc::machine().memory();
    if (contiguous(dest, count) && contiguous(source, count)) {
        std::uint8_t* d = m.data(dest.linear());
        const std::uint8_t* s = m.data(source.linear());
        // Last byte first: where the destination lies just before the source, the run repeats.
        if (d >= s || d + count <= s) {
            std::memmove(d, s, count);
        } else {
            for (std::uint16_t i = count; i > 0; --i) d[i - 1] = s[i - 1];
        }
        return;
    }
    for (std::uint16_t i = count; i > 0; --i) m.poke(dest + (i - 1u), m.peek(source + (i - 1u)));
}

void swap_bytes(pc::FarPtr first, pc::FarPtr second, std::uint16_t count) {
    pc::Memory& m = pc::machine().memory();
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t a = m.peek(first + i);
        m.poke(first + i, m.peek(second + i));
        m.poke(second + i, a);
    }
}

void put_cells(std::uint8_t column, std::uint8_t row, std::uint16_t count, pc::FarPtr cells) {
    // The byte count has 16 bits, so count must stay below 32768.
    copy_bytes_forward(cell_address(column, row), cells, static_cast<std::uint16_t>(2 * count));
}

void get_cells(std::uint8_t column, std::uint8_t row, std::uint16_t count, pc::FarPtr cells) {
    copy_bytes_forward(cells, cell_address(column, row), static_cast<std::uint16_t>(2 * count));
}

void swap_cells(std::uint8_t column, std::uint8_t row, std::uint16_t count, pc::FarPtr cells) {
    swap_bytes(cell_address(column, row), cells, static_cast<std::uint16_t>(2 * count));
}

void move_screen_block(std::uint8_t source_column, std::uint8_t source_row, std::uint16_t count,
                       std::uint8_t dest_column, std::uint8_t dest_row) {
    pc::FarPtr from = cell_address(source_column, source_row);
    pc::FarPtr to = cell_address(dest_column, dest_row);
    auto bytes = static_cast<std::uint16_t>(2 * count);
    // Goes by reading order, so that overlapping cells are read before they are overwritten: row 3
    // to row 2 copies forward, row 2 to row 3 backward.
    bool forward = dest_row < source_row || (dest_row == source_row && dest_column <= source_column);
    if (forward) {
        copy_bytes_forward(to, from, bytes);
    } else {
        copy_bytes_backward(to, from, bytes);
    }
}

void put_char_keep_attribute(std::uint8_t column, std::uint8_t row, std::uint8_t character) {
    // Overwrites the first byte of scratch_cells, so a run prepared there must be used before this
    // is called. Copying one byte leaves the attribute alone.
    pc::machine().memory().poke(mem::scratch_cells, character);
    copy_bytes_forward(cell_address(column, row), mem::scratch_cells, 1);
}

void set_cursor(std::uint8_t column, std::uint8_t row) {
    console.console_cursor = {column, row};
    pc::Regs r;
    r.set_ah(0x02);
    r.bx = 0;
    // The BIOS counts from 0, with the row in DH and the column in DL: column 5, row 3 gives
    // 0204h.
    r.dx = static_cast<std::uint16_t>((row - 1) << 8 | static_cast<std::uint8_t>(column - 1));
    pc::int86(0x10, r);
}

}  // namespace vk
