/*
 * Draws framed boxes over the screen and takes one answer from the keyboard in each. The ask_
 * functions choose the box, its lines and a field handler, and hand them to dialog_box, which
 * saves the screen, draws, runs the handler and puts the screen back. The handler writes the
 * answer through the pointer it is given and returns 0, or -1 on Esc. The saved screen, the
 * scratch cell and most line lists are shared storage, so one box must be finished before the next
 * is opened.
 */
#include "screen/dialog.h"

#include <cstring>
#include <string>

#include "config/configuration.h"
#include "input/keyboard.h"
#include "pc/pc.h"
#include "pc/program_memory.h"
#include "screen/console.h"
#include "screen/frame.h"
#include "screen/video.h"

namespace vk {

namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t enter = 0x0D;
constexpr std::uint8_t backspace = 0x08;
constexpr std::uint8_t first_printable = 0x20;
constexpr std::uint8_t last_printable = 0x7E;
constexpr std::uint8_t mask_character = '*';

// The ready-made questions all use a box over the full width from row 2; the answer of
// a two-row box is typed under the prompt, that of a one-row box right behind it.
constexpr std::int16_t box_left = 1;
constexpr std::int16_t box_top = 2;
constexpr std::int16_t box_right = 80;
constexpr std::int16_t two_row_bottom = 5;
constexpr std::int16_t one_row_bottom = 4;
constexpr std::uint8_t text_indent = 3;
constexpr std::uint8_t answer_row = 4;
constexpr std::uint8_t question_row = 3;
constexpr int number_buffer_size = 20;
constexpr std::int16_t yes_no_integer = 2;
// Room for 75 characters and the terminating zero. Typed from column 3 they end in column 77,
// clear of the frame in column 80.
constexpr int file_name_size = 76;
// Numbered menus stand in the middle of the screen.
constexpr std::int16_t menu_left = 15;
constexpr std::int16_t menu_right = 65;
constexpr std::uint8_t menu_field_column = 28;

// Line lists in fixed storage; the first entry of the first three is the caller's text,
// set anew at each call.
const char* text_lines[] = {"", ""};  // ask_text and ask_password
const char* yes_no_lines[] = {""};
const char* number_lines[] = {""};
const char* editor_name_lines[] = {"", ""};  // the default named at each call
const char* const edit_file_name_lines[] = {"Name of text file to edit (default VKEDIT.TMP):", ""};

// A row beyond the list, or a null line, reads as an empty string, so a box may have more inner
// rows than lines.
std::uint8_t line_char(DialogLines lines, int index, int position) {
    if (index >= lines.count || lines.lines[index] == nullptr) return 0;
    return static_cast<std::uint8_t>(lines.lines[index][position]);
}

void draw_horizontal(std::int16_t left, std::int16_t right, std::int16_t row, std::uint8_t first,
                     std::uint8_t last) {
    auto r = static_cast<std::uint8_t>(row);
    put_dialog_char(static_cast<std::uint8_t>(left), r, first);
    for (std::int16_t c = static_cast<std::int16_t>(left + 1); c <= right - 1; ++c) {
        put_dialog_char(static_cast<std::uint8_t>(c), r, frame::horizontal);
    }
    put_dialog_char(static_cast<std::uint8_t>(right), r, last);
}

void draw_text_row(std::int16_t left, std::int16_t right, std::int16_t row, DialogLines lines,
                   int index) {
    auto r = static_cast<std::uint8_t>(row);
    put_dialog_char(static_cast<std::uint8_t>(left), r, frame::vertical);
    put_dialog_char(static_cast<std::uint8_t>(left + 1), r, ' ');
    bool ended = false;
    int position = 0;
    for (std::int16_t c = static_cast<std::int16_t>(left + 2); c <= right - 1; ++c) {
        // Once the terminating zero has been met the line is not read again, and the rest of the
        // row is filled with blanks. A full-width box shows at most 77 characters of a line, in
        // columns 3 to 79.
        std::uint8_t ch = ended ? 0 : line_char(lines, index, position++);
        if (ch == 0) ended = true;
        put_dialog_char(static_cast<std::uint8_t>(c), r, ended ? ' ' : ch);
    }
    put_dialog_char(static_cast<std::uint8_t>(right), r, frame::vertical);
}

// Line editing shared by the plain and the masked field; `echo` is 0 to show the
// character itself.
std::int16_t edit_field(std::uint8_t column, std::uint8_t row, char* buffer, std::int16_t size,
                        std::uint8_t echo) {
    char* p = buffer;
    // k counts the bytes still free, the one for the terminating zero included.
    std::int16_t k = size;
    for (;;) {
        set_cursor(column, row);
        auto c = static_cast<std::uint8_t>(wait_key());
        if (c == esc) return -1;
        if (c >= first_printable && c <= last_printable) {
            // The last free byte is kept for the zero: with a size of 60, k falls to 1 after 59
            // characters and further ones are ignored.
            if (k >= 2) {
                put_dialog_char(column, row, echo ? echo : c);
                ++column;
                *p++ = static_cast<char>(c);
                --k;
            }
        } else if (c == backspace) {
            // At the start of the buffer a backspace does nothing, so neither the pointer nor the
            // column can run left of the field.
            if (p > buffer) {
                --p;
                ++k;
                --column;
                put_dialog_char(column, row, ' ');
                // What stays in the buffer after an Esc is exactly what was typed.
                *p = '\0';
            }
        } else if (c == enter) {
            *p = '\0';
            return 0;
        }
    }
}

// Reduces whatever a handler returns to the two results the callers are promised.
int zero_or_escape(std::int16_t result) { return result == 0 ? 0 : -1; }

// The box has two inner rows: the prompt stands in row 3, and the empty second line clears row 4
// for the answer.
int ask_two_row(const char* const* lines, char* buffer, int size, FieldHandler handler) {
    return zero_or_escape(dialog_box(box_left, box_top, box_right, two_row_bottom, {lines, 2},
                                     text_indent, answer_row, buffer,
                                     static_cast<std::int16_t>(size), handler));
}

std::uint8_t behind(const char* question) {
    // The text begins in column 3, so a question of 9 characters fills columns 3 to 11 and the
    // answer goes to column 12.
    return static_cast<std::uint8_t>(std::strlen(question) + text_indent);
}

// Decimal text to a number as the C library's atoi reads it, kept to its low 16 bits.
std::int16_t parse_number(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Unsigned arithmetic makes an overflow wrap: "70000" gives 4464. Text without digits
        // gives 0.
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
    }
    // Negated while still unsigned: "-12" becomes 65524, which is -12 as a signed 16-bit number.
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
}

}  // namespace

void put_dialog_char(std::uint8_t column, std::uint8_t row, std::uint8_t character) {
    // A cell off the screen is never written, whatever a caller passes.
    int offset = (row - 1) * 160 + (column - 1) * 2;
    if (offset < 0 || offset > 3998) return;
    pc::Memory& m = pc::machine().memory();
    m.poke(mem::scratch_cells, character);
    m.poke(mem::scratch_cells + 1, config.field_colour);
    put_cells(column, row, 1, mem::scratch_cells);
}

std::int16_t dialog_box(std::int16_t left, std::int16_t top, std::int16_t right,
                        std::int16_t bottom, DialogLines lines, std::uint8_t field_column,
                        std::uint8_t field_row, void* field_pointer, std::int16_t field_integer,
                        FieldHandler handler) {
    // A copy, since the cursor is moved to the field before it is put back.
    ConsoleCursor saved_cursor = console.console_cursor;
    // There is one save area for all boxes. A handler that opened a box of its own would overwrite
    // it, and the outer box would then stay on the screen.
    get_cells(1, 1, screen_cells, mem::screen_save_area);

    draw_horizontal(left, right, top, frame::top_left, frame::top_right);
    int index = 0;
    // The frame takes the top and bottom rows; the lines go on the rows between, so a box from row
    // 2 to row 5 shows two.
    for (std::int16_t r = static_cast<std::int16_t>(top + 1); r <= bottom - 1; ++r) {
        draw_text_row(left, right, r, lines, index++);
    }
    draw_horizontal(left, right, bottom, frame::bottom_left, frame::bottom_right);

    set_cursor(field_column, field_row);
    std::int16_t result = handler(field_column, field_row, field_pointer, field_integer);
    // Runs after every return of the handler, Esc included, so callers have nothing to clean up.
    put_cells(1, 1, screen_cells, mem::screen_save_area);
    set_cursor(saved_cursor.column, saved_cursor.row);
    return result;
}

std::int16_t edit_line_field(std::uint8_t column, std::uint8_t row, void* buffer,
                             std::int16_t size) {
    return edit_field(column, row, static_cast<char*>(buffer), size, 0);
}

std::int16_t edit_masked_field(std::uint8_t column, std::uint8_t row, void* buffer,
                               std::int16_t size) {
    return edit_field(column, row, static_cast<char*>(buffer), size, mask_character);
}

std::int16_t digit_menu_field(std::uint8_t, std::uint8_t, void* choice, std::int16_t count) {
    for (;;) {
        int c = wait_key();
        if (c == esc) return -1;
        // With four entries the keys 1 to 4 store 0 to 3; other keys except Esc are ignored. A
        // single key decides, without Enter.
        int d = c - '1';
        if (d >= 0 && d <= count - 1) {
            *static_cast<std::uint8_t*>(choice) = static_cast<std::uint8_t>(d);
            return 0;
        }
    }
}

std::int16_t yes_no_field(std::uint8_t, std::uint8_t, void* answer, std::int16_t) {
    for (;;) {
        int c = wait_key();
        if (c == esc) return -1;
        // Capitals are folded to small letters, so Y and N count too.
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c == 'y' || c == 'n') {
            *static_cast<std::uint8_t*>(answer) = c == 'y' ? 1 : 2;
            return 0;
        }
    }
}

// The buffer gets its terminating zero on Enter or after a backspace. A caller that reads it after
// Esc must have emptied it beforehand.
int ask_text(const char* prompt, char* buffer, int size) {
    text_lines[0] = prompt;
    return ask_two_row(text_lines, buffer, size, edit_line_field);
}

int ask_password(const char* prompt, char* buffer, int size) {
    text_lines[0] = prompt;
    return ask_two_row(text_lines, buffer, size, edit_masked_field);
}

int ask_editor_name(char* buffer, const char* default_name) {
    // Static because editor_name_lines keeps a pointer into this text after the function has
    // returned.
    static std::string question;
    question = std::string("Name of text editor program (default ") + default_name + "):";
    editor_name_lines[0] = question.c_str();
    return ask_two_row(editor_name_lines, buffer, file_name_size, edit_line_field);
}

int ask_edit_file_name(char* buffer) {
    return ask_two_row(edit_file_name_lines, buffer, file_name_size, edit_line_field);
}

int ask_yes_no(const char* question) {
    yes_no_lines[0] = question;
    // yes_no_field stores 1 or 2 here, and that is returned as it stands; 0 never reaches the
    // caller, as the field ends only on an answer or Esc.
    std::uint8_t answer = 0;
    std::int16_t result = dialog_box(box_left, box_top, box_right, one_row_bottom, {yes_no_lines, 1},
                                     behind(question), question_row, &answer, yes_no_integer,
                                     yes_no_field);
    return result == 0 ? answer : -1;
}

int ask_number(const char* question, std::int16_t* number) {
    number_lines[0] = question;
    // May start uninitialised: it is read only after Enter, which has terminated it. On Esc the
    // caller's number is left unchanged.
    char text[number_buffer_size];
    std::int16_t result = dialog_box(box_left, box_top, box_right, one_row_bottom, {number_lines, 1},
                                     behind(question), question_row, text, number_buffer_size,
                                     edit_line_field);
    if (result != 0) return -1;
    *number = parse_number(text);
    return 0;
}

int ask_menu(std::int16_t top, DialogLines lines, std::uint8_t* choice, std::int16_t entries) {
    // One row per line plus the two frame rows: with top 5 and four lines the bottom is row 10,
    // the lines fill rows 6 to 9, and the cursor waits in row 9.
    const auto bottom = static_cast<std::int16_t>(top + lines.count + 1);
    const auto field_row = static_cast<std::uint8_t>(bottom - 1);
    return dialog_box(menu_left, top, menu_right, bottom, lines, menu_field_column, field_row, choice, entries,
                      digit_menu_field) == 0
               ? 0
               : -1;
}

}  // namespace vk
