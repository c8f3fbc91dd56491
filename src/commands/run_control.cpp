#include "commands/run_control.h"

#include <array>
#include <string>

#include "config/configuration.h"
#include "pc/dos_file.h"
#include "pc/dos_process.h"
#include "commands/edit_run.h"
#include "stream/editor_state.h"
#include "stream/replay_moves.h"
#include "pc/program_memory.h"
#include "screen/console.h"
#include "screen/dialog.h"
#include "screen/error_box.h"
#include "screen/video.h"

namespace vk {

namespace {

using pc::DosFile;

constexpr const char* fallback_shell = "/bin/sh";

// The exit menu: one line per inner row of the box from row 12 to row 19.
constexpr std::int16_t menu_top = 12;
constexpr std::int16_t menu_entries = 2;
const char* const exit_menu_lines[] = {
    "Exit VELKOR",
    "",
    "    1. Shell to DOS (use \"exit\" to return)",
    "    2. Exit to DOS",
    "",
    "Selection:",
};
constexpr int exit_menu_line_count = sizeof exit_menu_lines / sizeof exit_menu_lines[0];
static_assert(menu_top + exit_menu_line_count + 1 == 19);
constexpr std::uint8_t shell_choice = 0;

// The rest of the tutorial, from its read position, goes into the work file uninterpreted.
// A read that fails ends the run before anything is replaced.
void copy_rest_of_tutorial() {
    std::array<std::uint8_t, 64 * 1024> block;
    DosFile& in = *editor.tutorial_in;
    for (std::size_t n; (n = in.read(block.data(), block.size())) > 0;) editor.work_out->write(block.data(), n);
    abort_if_tutorial_unreadable();
}

// Everything edited so far becomes the tutorial file, and both files are opened afresh.
void commit_work_file() {
    copy_rest_of_tutorial();
    put_work_file_in_place();
    editor.close_input();
    editor.tutorial_in = DosFile::open(editor.tutorial_name, DosFile::Access::read, DosFile::Kind::binary);
    if (!editor.tutorial_in) {
        show_name_error_box("Could not find tutorial file '%s'", editor.tutorial_name);
        abort_run();
    }
    if (!open_work_file()) {
        show_name_error_box("Could not open new tutorial file '%s'", editor.work_name);
        abort_run();
    }
}

// A shell named without a folder (the variable unset or empty leaves the configured name
// itself) would be looked for in the current folder, often the tutorial's: a program
// planted there must never run, so /bin/sh stands in.
std::string shell_to_run() {
    const std::string& shell = config.shell_program;
    if (shell.find_first_of("/\\") == std::string::npos) return fallback_shell;
    return shell;
}

}  // namespace

std::uint8_t undo_keys(WaitPoint wait_point) {
    std::int16_t n = 0;
    if (ask_number("Number of keys to undo: ", &n) != 0) return 0;
    replay_to_stop(current_stop_count(wait_point) - n);
    commit_work_file();
    forget_stop();
    end_wait_after_command(wait_point);
    return 1;
}

std::uint8_t exit_menu(WaitPoint wait_point) {
    std::uint8_t& choice = local_commands.exit_choice;
    if (ask_menu(menu_top, {exit_menu_lines, exit_menu_line_count}, &choice, menu_entries) != 0) return 0;
    if (choice == shell_choice) {
        dos_shell();
        return 0;
    }
    if (ask_yes_no("Save changes already made? (y/n): ") != 1) abort_run();
    replay_to_end();
    end_wait_after_command(wait_point);
    return 1;
}

std::uint8_t dos_shell() {
    if (!config.shell_faults.empty()) {
        for (const std::string& fault : config.shell_faults) show_error_box("%s", fault.c_str());
        return 0;
    }
    ConsoleCursor saved = console.console_cursor;
    get_cells(1, 1, screen_cells, mem::screen_save_area);
    console_reset();
    if (config.prompt_setting) pc::env_put(config.prompt_setting);
    // The shell is run as configured, without a search along PATH.
    pc::run_child(pc::find_program(shell_to_run(), false), {});
    put_cells(1, 1, screen_cells, mem::screen_save_area);
    set_cursor(saved.column, saved.row);
    return 0;
}

}  // namespace vk
