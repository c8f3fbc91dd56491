#include "commands/local_commands.h"

#include <array>

#include "commands/commentary_edit.h"
#include "commands/run_control.h"
#include "config/configuration.h"
#include "input/keyboard.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "screen/error_box.h"
#include "screen/video.h"
#include "stream/format.h"
#include "stream/markers.h"

namespace vk {

LocalCommandState local_commands;

namespace {

using pc::DosFile;

constexpr std::size_t help_read_limit = 4000;  // bytes of the help file ever read
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t help_cursor_column = 78;
constexpr std::uint8_t help_cursor_row = 24;

// The command key is read through the BIOS whatever the keyboard mode, so that a key
// typed while the help screen is up is seen even when the editor reads the buffer itself.
KeyCode bios_read_key() {
    pc::Regs r;
    r.set_ah(0x00);
    pc::int86(0x16, r);
    return r.ax;
}

void discard_waiting_keys() {
    while (bios_key_available()) bios_read_key();
}

// A character key counts by its character alone; others by the whole word.
KeyCode command_key_of(KeyCode k) { return key_char(k) != 0 ? key_char(k) : k; }

std::uint8_t no_command(KeyCode, WaitPoint) { return 0; }
std::uint8_t commentary_command(KeyCode, WaitPoint w) { return edit_commentary(w); }
std::uint8_t commentary_asking_names(KeyCode, WaitPoint w) {
    commentary_edit.ask_editor_names = 1;
    return edit_commentary(w);
}
std::uint8_t delete_command(KeyCode, WaitPoint w) { return delete_commentary(w); }
std::uint8_t undo_command(KeyCode, WaitPoint w) { return undo_keys(w); }
std::uint8_t exit_command(KeyCode, WaitPoint w) { return exit_menu(w); }
std::uint8_t shell_command(KeyCode, WaitPoint) { return dos_shell(); }

struct LocalCommand {
    KeyCode key;
    std::uint8_t (*run)(KeyCode, WaitPoint);
};

// The four marker keys are looked up in markers.h before this table.
// command key            command
constexpr LocalCommand command_table[] = {
    {0x1B,                 no_command},
    {'C',                  commentary_command},
    {'c',                  commentary_command},
    {'E',                  commentary_asking_names},
    {'e',                  commentary_asking_names},
    {'D',                  delete_command},
    {'d',                  delete_command},
    {'U',                  undo_command},
    {'u',                  undo_command},
    {keys::alt_x,          exit_command},
    {keys::f10,            exit_command},
    {keys::f9,             shell_command},
};
static_assert(sizeof command_table / sizeof command_table[0] == 12);

// The help image: the first 2000 characters other than line feeds, laid down so that the
// last of them lands in row 25, column 80; cells in front of a shorter text are blank.
void build_help_image(const std::uint8_t* text, std::size_t length) {
    std::array<std::uint8_t, 2 * screen_cells> image;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < length && characters < screen_cells; ++i) {
        if (text[i] != line_feed) ++characters;
    }
    std::size_t cell = screen_cells - characters;
    for (std::size_t i = 0; i < cell; ++i) {
        image[2 * i] = ' ';
        image[2 * i + 1] = config.text_colour;
    }
    for (std::size_t i = 0; i < length && cell < screen_cells; ++i) {
        if (text[i] == line_feed) continue;
        image[2 * cell] = text[i];
        image[2 * cell + 1] = config.text_colour;
        ++cell;
    }
    pc::machine().memory().write(mem::screen_save_area.linear(), image.data(), image.size());
}

}  // namespace

std::uint8_t run_local_command(WaitPoint wait_point) {
    // Commands work at a record start; right after a commentary fed during a delay wait the
    // interpreter is inside that record until the wait ends and its row byte is read.
    if (editor.interpreter_state != 0) return 0;
    show_help_screen();
    if (!config.use_bios_keyboard) discard_waiting_keys();
    KeyCode typed = bios_read_key();
    restore_help_screen();
    KeyCode key = command_key_of(typed);
    if (const Marker* marker = marker_for_key(key)) return insert_marker(*marker, wait_point);
    for (const LocalCommand& command : command_table) {
        if (command.key == key) return command.run(key, wait_point);
    }
    show_error_box("Unknown local command");
    return 0;
}

void show_help_screen() {
    LocalCommandState& s = local_commands;
    s.help_saved_cursor = console.console_cursor;
    s.help_screen_up = false;
    auto file = DosFile::open(config.help_path, DosFile::Access::read, DosFile::Kind::text);
    if (!file) {
        show_name_error_box("Sorry, help file '%s' not available", config.help_path);
        return;
    }
    std::array<std::uint8_t, help_read_limit> text;
    std::size_t length = 0;
    for (int c; length < text.size() && (c = file->get()) >= 0;) text[length++] = static_cast<std::uint8_t>(c);
    bool unreadable = file->failed();
    file->close();
    if (unreadable) {
        show_name_error_box("Could not read help file '%s'", config.help_path);
        return;
    }
    build_help_image(text.data(), length);
    swap_cells(1, 1, screen_cells, mem::screen_save_area);
    s.help_screen_up = true;
    set_cursor(help_cursor_column, help_cursor_row);
}

void restore_help_screen() {
    LocalCommandState& s = local_commands;
    if (s.help_screen_up) {
        swap_cells(1, 1, screen_cells, mem::screen_save_area);
        s.help_screen_up = false;
    }
    set_cursor(s.help_saved_cursor.column, s.help_saved_cursor.row);
}

std::uint8_t insert_marker(const Marker& marker, WaitPoint wait_point) {
    // At the box of a commentary just written, the box is fixed and the marker goes behind
    // it; nothing is left to wait for there, so that wait ends at once.
    bool fresh_box = at_fresh_commentary(wait_point);
    begin_insertion(wait_point);
    editor.work_out->put(op::command);
    editor.work_out->put(marker.sub_code);
    end_insertion();
    editor.*marker.mode = marker.value;
    end_wait_after_command(wait_point);
    return fresh_box ? 1 : 0;
}

bool at_fresh_commentary(WaitPoint wait_point) {
    const StopEdits& s = local_commands.stop;
    return wait_point == WaitPoint::box_wait && s.fresh && s.fresh_key_count == editor.key_count &&
           s.fresh_in_start == editor.in_record_start && s.fresh_out_start == editor.out_record_start &&
           editor.tutorial_in->tell() == editor.in_record_start;
}

bool files_set_back() {
    const StopEdits& s = local_commands.stop;
    return s.set_back && s.set_back_key_count == editor.key_count && s.set_back_in_start == editor.in_record_start &&
           s.insert_at == editor.out_record_start && editor.tutorial_in->tell() == editor.in_record_start;
}

std::int16_t current_stop_count(WaitPoint wait_point) {
    bool uncounted = wait_point != WaitPoint::delay_wait && files_set_back();
    return static_cast<std::int16_t>(editor.key_count + (uncounted ? 1 : 0));
}

void begin_insertion(WaitPoint wait_point) {
    StopEdits& s = local_commands.stop;
    pc::DosFile& out = *editor.work_out;
    if (at_fresh_commentary(wait_point)) {
        // Its record ends where the work file stands; write its place as the box shows it.
        const auto& buffer = editor.commentary_buffer;
        std::uint16_t end = editor.commentary_write_pos;
        out.seek(out.tell() - 2);
        out.put(buffer[end - 2u]);
        out.put(buffer[end - 1u]);
        editor.out_record_start = out.tell();
        s.fresh = false;
        s.record_end = editor.in_record_start;
    } else if (!files_set_back()) {
        s.record_end = editor.tutorial_in->tell();
        // The stop waited at is read again behind the insertion and counts again then:
        // each stop of the file counts once, so that an undo lands where it says.
        if (wait_point != WaitPoint::delay_wait) --editor.key_count;
    }
    out.seek(editor.out_record_start);
    editor.tutorial_in->seek(editor.in_record_start);
}

void end_insertion() {
    StopEdits& s = local_commands.stop;
    editor.out_record_start = editor.work_out->tell();
    s.set_back = true;
    s.set_back_key_count = editor.key_count;
    s.set_back_in_start = editor.in_record_start;
    s.insert_at = editor.out_record_start;
}

void note_fresh_commentary() {
    StopEdits& s = local_commands.stop;
    s.set_back = false;
    s.fresh = true;
    // The commentary counts as a stop when its row byte arrives.
    s.fresh_key_count = static_cast<std::int16_t>(editor.key_count + 1);
    s.fresh_in_start = editor.in_record_start;
    s.fresh_out_start = editor.out_record_start;
}

void forget_stop() { local_commands.stop = StopEdits{}; }

}  // namespace vk
