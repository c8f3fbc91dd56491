#include "stream/editor_state.h"

#include "commands/commentary_edit.h"
#include "commands/editor_role.h"
#include "commands/local_commands.h"
#include "config/configuration.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "screen/console.h"
#include "screen/video.h"

namespace vk {

EditorState editor;

void reset_editor_globals() {
    editor.tutorial_in.reset();
    editor.work_out.reset();
    editor = EditorState{};
    video = VideoState{};
    console = ConsoleState{};
    keyboard = KeyboardState{};
    timing = TimingState{};
    reset_configuration();
    commentary_edit = CommentaryEditState{};
    local_commands = LocalCommandState{};
    set_role(editor_role());
}

}  // namespace vk
