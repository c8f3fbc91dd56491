// Framed question boxes drawn over the screen; the screen and cursor come back afterwards.
#pragma once

#include <cstdint>

namespace vk {

struct DialogLines {
    const char* const* lines;
    int count;
};

// Returns 0 when the user finished normally, -1 on Esc.
using FieldHandler = std::int16_t (*)(std::uint8_t column, std::uint8_t row, void* pointer,
                                      std::int16_t integer);

std::int16_t dialog_box(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                        DialogLines lines, std::uint8_t field_column, std::uint8_t field_row,
                        void* field_pointer, std::int16_t field_integer, FieldHandler handler);
void put_dialog_char(std::uint8_t column, std::uint8_t row, std::uint8_t character);

std::int16_t edit_line_field(std::uint8_t column, std::uint8_t row, void* buffer, std::int16_t size);
std::int16_t edit_masked_field(std::uint8_t column, std::uint8_t row, void* buffer, std::int16_t size);
std::int16_t digit_menu_field(std::uint8_t column, std::uint8_t row, void* choice, std::int16_t count);
std::int16_t yes_no_field(std::uint8_t column, std::uint8_t row, void* answer, std::int16_t unused);

int ask_text(const char* prompt, char* buffer, int size);       // 0 on Enter, -1 on Esc
int ask_password(const char* prompt, char* buffer, int size);   // 0 on Enter, -1 on Esc
int ask_editor_name(char* buffer, const char* default_name);    // 76-byte buffer
int ask_edit_file_name(char* buffer);                           // 76-byte buffer
int ask_yes_no(const char* question);                           // 1 yes, 2 no, -1 Esc
int ask_number(const char* question, std::int16_t* number);     // 0, -1 on Esc

// A numbered menu in a box over columns 15 to 65, its top frame on row `top` and one line
// per inner row; the digit of an entry (1 to `entries`) is taken behind the last line and
// `choice` gets its index. 0, -1 on Esc.
int ask_menu(std::int16_t top, DialogLines lines, std::uint8_t* choice, std::int16_t entries);

}  // namespace vk
