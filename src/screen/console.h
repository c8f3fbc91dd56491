// The console: the whole screen as a teletype whose new lines appear on row 25, and the
// status line at the right end of row 25.
#pragma once

#include <cstdint>

namespace vk {

struct ConsoleCursor {
    std::uint8_t column = 1;
    std::uint8_t row = 25;
};

struct ConsoleState {
    ConsoleCursor console_cursor;
    std::uint8_t console_attribute = 7;
};
extern ConsoleState console;

// Formatted texts of the status line and the error box are cut to 79 characters, as an
// 80-byte buffer holds.
inline constexpr int format_buffer_size = 80;

// Teletype output: a text longer than the line wraps at column 80 onto the next row.
void console_putc(std::uint8_t c);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void status_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clear_screen();
void console_reset();
// Fills the blank line with spaces in this attribute.
void build_blank_line(std::uint8_t attribute);

}  // namespace vk
