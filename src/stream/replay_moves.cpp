#include "stream/replay_moves.h"

#include <cstdint>

#include "stream/copy_loop.h"
#include "stream/editor_state.h"
#include "stream/role.h"

namespace vk {

namespace {

// A target no stop reaches; fast_forward_to_end keeps fast-forward on even if one did.
constexpr std::int16_t end_target = 32767;

}  // namespace

void replay_to_stop(int stop) {
    EditorState& e = editor;
    // The copy loop ends fast-forward at the first record start, other than a delay, once
    // key_count has reached skip_target: behind the stop before the wanted one.
    e.skip_target = static_cast<std::int16_t>(stop - 1);
    e.key_count = 0;
    e.fast_forward = e.skip_target >= 0 ? 1 : 0;
    e.fast_forward_to_end = 0;
    e.start_modes();
}

void replay_to_end() {
    EditorState& e = editor;
    e.fast_forward = 1;
    e.skip_target = end_target;
    // key_count is 16 bits and could meet the target before the end of a long tutorial.
    e.fast_forward_to_end = 1;
}

bool replay_whole_tutorial(Role& role) {
    // The password record goes through the interpreter too, which passes over it.
    editor.tutorial_in->seek(0);
    editor.work_out = open_discarding_work_file();
    set_role(role);
    copy_loop();
    return !editor.tutorial_in->failed();
}

}  // namespace vk
