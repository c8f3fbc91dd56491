/*
 * Writes text to the screen cell by cell, as a scrolling teletype and as a right-aligned status
 * text. Characters pass through a scratch cell in the machine's memory, from which put_cells
 * copies them to the screen. The teletype keeps its place in console.console_cursor between calls.
 * Scrolling and clearing copy a prepared blank line, so build_blank_line has to run before them
 * and again when their colour is to change.
 */
#include "screen/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "config/configuration.h"
#include "pc/pc.h"
#include "pc/program_memory.h"
#include "screen/video.h"

namespace vk {

ConsoleState console;

namespace {

constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t last_column = 80;

void put_one_cell(std::uint8_t column, std::uint8_t row, std::uint8_t character, std::uint8_t attribute) {
    pc::Memory& m = pc::machine().memory();
    m.poke(mem::scratch_cells, character);
    m.poke(mem::scratch_cells + 1, attribute);
    put_cells(column, row, 1, mem::scratch_cells);
}

void scroll_up_one_row() {
    // 1920 cells are 24 rows of 80: rows 2 to 25 move up to row 1. Row 25 is blanked only
    // afterwards, or its text would be lost.
    move_screen_block(1, 2, 1920, 1, 1);
    put_cells(1, 25, 80, mem::blank_line);
}

}  // namespace

void build_blank_line(std::uint8_t attribute) {
    pc::Memory& m = pc::machine().memory();
    for (std::uint16_t i = 0; i < 80; ++i) {
        m.poke(mem::blank_line + 2u * i, ' ');
        m.poke(mem::blank_line + (2u * i + 1), attribute);
    }
}

void console_putc(std::uint8_t c) {
    ConsoleCursor& cur = console.console_cursor;
    // The column stays as it is, so a new line at the left edge needs a carriage return as well as
    // a line feed.
    auto next_row = [&cur] {
        if (cur.row == 25) {
            scroll_up_one_row();
        } else {
            ++cur.row;
        }
    };
    switch (c) {
        case line_feed:
            next_row();
            break;
        case carriage_return:
            cur.column = 1;
            break;
        case backspace:
            // Only the cursor moves back; the character there stays until it is overwritten.
            if (cur.column > 1) --cur.column;
            break;
        default:
            // A teletype wraps: a character that finds the line full starts the next one.
            // The wrap waits for that character, so that a line of exactly 80 columns and
            // its line end do not leave an empty row behind.
            if (cur.column > last_column) {
                cur.column = 1;
                next_row();
            }
            put_one_cell(cur.column, cur.row, c, console.console_attribute);
            ++cur.column;
            break;
    }
    if (cur.column > last_column) {
        // The hardware cursor stays on the screen while the wrap waits.
        set_cursor(last_column, cur.row);
        // Column 81 marks the waiting wrap. It is stored after set_cursor, so it stands whatever
        // that call leaves in the cursor.
        cur.column = last_column + 1;
    } else {
        set_cursor(cur.column, cur.row);
    }
}

void console_printf(const char* format, ...) {
    // The whole text, however long: the console wraps it.
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf, which only measures, uses up its argument list; the second needs its
    // own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    for (char c : text) console_putc(static_cast<std::uint8_t>(c));
}

void status_print(const char* format, ...) {
    char text[format_buffer_size];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    int length = n < format_buffer_size ? n : format_buffer_size - 1;
    // The text ends in column 80: 5 characters start at column 76, the longest text of 79 at
    // column 2.
    auto column = static_cast<std::uint8_t>(81 - length);
    for (int i = 0; i < length; ++i, ++column) {
        put_one_cell(column, 25, static_cast<std::uint8_t>(text[i]), config.field_colour);
    }
}

void clear_screen() {
    for (std::uint8_t row = 1; row <= 25; ++row) put_cells(1, row, 80, mem::blank_line);
    set_cursor(1, 25);
}

void console_reset() {
    // The text already on the screen is kept, one row higher, and output goes on in an empty row
    // 25.
    scroll_up_one_row();
    set_cursor(1, 25);
}

}  // namespace vk
