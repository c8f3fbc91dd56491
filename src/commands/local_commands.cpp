#include "commands/local_commands.h"

#include "run/editor_state.h"

namespace vk {

std::uint8_t run_local_command(WaitPoint) { return 0; }
void show_help_screen() {}
void restore_help_screen() {}
std::uint8_t insert_marker(KeyCode, WaitPoint) { return 0; }

void request_end_of_wait() {
    if (editor.key_mode < end_wait_pending) editor.key_mode = static_cast<std::uint8_t>(editor.key_mode + end_wait_pending);
}

}  // namespace vk

#include "commands/commentary_edit.h"
namespace vk {
CommentaryEditState commentary_edit;
}
