/*
 * Passes the interpreter's stops on to the editor's waits, box loop and local commands, through
 * one shared role object that keeps no data of its own.
 */
#include "commands/editor_role.h"

#include "commands/commentary_box.h"
#include "commands/commentary_edit.h"
#include "commands/local_commands.h"
#include "screen/console.h"
#include "screen/dialog.h"
#include "stream/command_records.h"
#include "stream/editor_state.h"
#include "stream/waits.h"

namespace vk {

void EditorRole::delay() {
    save_status_cells();
    status_print("Waiting...");
    wait_one_tick();
    restore_status_cells();
}

void EditorRole::key_stop(KeyCode key) { wait_for_recorded_key(key, KeyNameShown::at_once); }

void EditorRole::commentary(Commentary box) { commentary_display_loop(box); }

// Only the answer 1 gives the marker up; any other result keeps it.
bool EditorRole::marker_stays(std::uint8_t, const char* question) { return ask_yes_no(question) != 1; }

std::uint8_t EditorRole::hotkey(WaitPoint wait_point) { return run_local_command(wait_point); }

EditorRole& editor_role() {
    static EditorRole role;
    return role;
}

void reset_editor_globals() {
    reset_replay_globals();
    // The flag for asking names starts at 1, so the next C asks for them again.
    commentary_edit = CommentaryEditState{};
    local_commands = LocalCommandState{};
    set_role(editor_role());
}

}  // namespace vk
