#include "commands/commentary_edit.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "pc/dos_process.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "screen/console.h"
#include "screen/dialog.h"
#include "screen/error_box.h"
#include "screen/video.h"
#include "stream/format.h"
#include "stream/interpreter.h"

namespace vk {

CommentaryEditState commentary_edit;

namespace {

using pc::DosFile;

constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t frame_columns = 4;  // frame and one blank on each side
constexpr std::uint8_t frame_rows = 2;
constexpr std::uint8_t new_box_column = 1;
constexpr std::uint8_t new_box_row = 1;

// The configured default editor is a DOS one; where it is not found along PATH, the
// default is the editor this machine's user chose ($VISUAL, $EDITOR), else a common one.
std::string default_text_editor() {
    if (!pc::find_program(default_editor_program, true).empty()) return default_editor_program;
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        auto value = pc::env_get(variable);
        if (value && !value->empty() && value->size() < editor_name_capacity &&
            !pc::find_program(*value, true).empty()) {
            return *value;
        }
    }
    for (const char* common : {"nano", "vi"}) {
        if (!pc::find_program(common, true).empty()) return common;
    }
    return default_editor_program;
}

// Asks one name into `answer`, which starts empty; an empty answer gives the default.
// False after Esc.
bool ask_name(int (*ask)(char*, const char*), char* answer, const char* default_name) {
    if (ask(answer, default_name) != 0) return false;
    if (answer[0] == '\0') std::strcpy(answer, default_name);
    return true;
}

int ask_file_name(char* answer, const char*) { return ask_edit_file_name(answer); }

// Esc at either question changes nothing: the names stay as they were, and the next C
// asks nothing and runs the editor under them.
bool ask_names() {
    CommentaryEditState& s = commentary_edit;
    s.ask_editor_names = 0;
    char program[editor_name_capacity] = {};
    char file[editor_name_capacity] = {};
    std::string editor_default = default_text_editor();
    if (!ask_name(ask_editor_name, program, editor_default.c_str()) ||
        !ask_name(ask_file_name, file, exchange_file_name)) {
        return false;
    }
    std::memcpy(s.editor_program, program, sizeof program);
    std::memcpy(s.editor_file_name, file, sizeof file);
    return true;
}

const char* or_default(const char* name, const char* default_name) {
    return name[0] != '\0' ? name : default_name;
}

// A bare program name is looked for along PATH only, never in the current folder, so that
// a program that came with a tutorial's folder is not started by accident; a name with a
// folder part is taken as written.
void run_text_editor() {
    const CommentaryEditState& s = commentary_edit;
    std::string program = pc::find_program(or_default(s.editor_program, default_text_editor().c_str()), true);
    pc::run_child(program, {or_default(s.editor_file_name, exchange_file_name)});
}

void with_screen_saved(void (*child)()) {
    ConsoleCursor saved = console.console_cursor;
    get_cells(1, 1, screen_cells, mem::screen_save_area);
    console_reset();
    console_printf("Edit a commentary file named VKEDIT.TMP\r\n");
    if (config.prompt_setting) pc::env_put(config.prompt_setting);
    child();
    put_cells(1, 1, screen_cells, mem::screen_save_area);
    set_cursor(saved.column, saved.row);
}

}  // namespace

std::uint8_t edit_commentary(WaitPoint wait_point) {
    if (commentary_edit.ask_editor_names && !ask_names()) return 0;
    with_screen_saved(run_text_editor);
    auto exchange = DosFile::open(exchange_file_name, DosFile::Access::read, DosFile::Kind::text);
    if (!exchange) {
        show_error_box("commentary file not found");
        return 0;
    }
    std::string record;
    bool read = read_commentary_file(*exchange, record);
    exchange->close();
    if (!read) {
        // Nothing goes in; the text stays in the file for another try.
        show_error_box("Could not read commentary file");
        return 0;
    }
    begin_insertion(wait_point);
    feed_byte(op::command);
    feed_byte(sub::commentary);
    feed_commentary(record);
    // Its text is in the tutorial now; a copy left in the folder would only go stale.
    pc::dos_delete(exchange_file_name);
    note_fresh_commentary();
    end_wait_after_command(wait_point);
    return 1;
}

bool read_commentary_file(DosFile& exchange_file, std::string& record) {
    record.clear();
    int lines = 0;        // lines ended so far
    int column = 0;       // characters of the line being read
    int longest = 0;
    for (int c; lines < commentary_max_lines && (c = exchange_file.get()) >= 0;) {
        if (c == 0) continue;  // a NUL would end the record's text early
        if (c == line_feed) {
            if (lines < commentary_max_lines - 1) record += static_cast<char>(line_feed);
            ++lines;
            column = 0;
            continue;
        }
        if (column < commentary_max_line_length) {
            record += static_cast<char>(c);
            if (++column > longest) longest = column;
        }
    }
    if (exchange_file.failed()) return false;
    // Characters after the last line feed make one more line.
    if (column > 0 && lines < commentary_max_lines) ++lines;
    record += '\0';
    record += static_cast<char>(frame_columns + longest);
    record += static_cast<char>(frame_rows + lines);
    record += static_cast<char>(new_box_column);
    return true;
}

void feed_commentary(const std::string& record) {
    for (char c : record) feed_byte(static_cast<std::uint8_t>(c));
    editor.tutorial_in->unget(new_box_row);
}

std::uint8_t delete_commentary(WaitPoint wait_point) {
    if (wait_point != WaitPoint::box_wait) {
        show_error_box("no comment to delete!");
        return 0;
    }
    // The text of a tutorial's commentary is as private as the tutorial: the file has its
    // permission bits from the start (and is the author's to edit).
    auto exchange = DosFile::open(exchange_file_name, DosFile::Access::write, DosFile::Kind::text,
                                  editor.tutorial_in->permission_bits() | 0600);
    if (!exchange) {
        show_error_box("could not save existing commentary");
        return 0;
    }
    for (std::uint8_t c : editor.commentary_buffer) {
        if (c == 0) break;
        exchange->put(c);
    }
    if (!exchange->close()) {
        // Its text is not safe anywhere else: the commentary stays.
        show_error_box("could not save existing commentary");
        return 0;
    }
    // After a marker at this box the input stands at the commentary's start (and the
    // commentary counts no more); it goes on behind it, so that it is not read again.
    // Otherwise the commentary has counted as a stop, and it is out of the file now.
    if (files_set_back()) {
        editor.tutorial_in->seek(local_commands.stop.record_end);
    } else {
        --editor.key_count;
    }
    editor.work_out->seek(editor.out_record_start);
    forget_stop();
    request_end_of_wait();
    return 1;
}

}  // namespace vk
