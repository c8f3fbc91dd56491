/*
 * Holds the shared state of a replay and puts it, with the other globals a replay uses, back to
 * starting values.
 */
#include "stream/editor_state.h"

#include "config/configuration.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "screen/console.h"
#include "screen/video.h"
#include "stream/role.h"

namespace vk {

EditorState editor;

void reset_replay_globals() {
    editor.tutorial_in.reset();
    editor.work_out.reset();
    // The new value has key_mode at single_keys, not 0.
    editor = EditorState{};
    video = VideoState{};
    console = ConsoleState{};
    keyboard = KeyboardState{};
    timing = TimingState{};
    reset_configuration();
    set_plain_role();
}

}  // namespace vk
