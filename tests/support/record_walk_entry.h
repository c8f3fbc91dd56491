// The record walker against the interpreter itself: one byte stream through walk_byte and
// through feed_byte (in fast-forward, so that nothing waits or asks), which must agree on
// the state and the operands that decide where records end after every byte. Used by the
// differential fuzz target and by a seeded run among the unit tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/pc.h"
#include "screen/video.h"
#include "stream/copy_loop.h"
#include "commands/editor_role.h"
#include "stream/editor_state.h"
#include "stream/interpreter.h"
#include "stream/record_walk.h"

namespace vk::test {

// Empty when the two agree at every byte, else where and how they part.
inline std::string compare_walk_with_feed(const std::uint8_t* data, std::size_t size) {
    reset_editor_globals();
    auto pc = std::make_unique<pc::Pc>();
    select_screen_for_mode(pc->options().video_mode);
    editor.fast_forward = 1;
    editor.fast_forward_to_end = 1;
    editor.work_out = open_discarding_work_file();
    WalkFields walked;
    std::string fault;
    for (std::size_t i = 0; i < size && fault.empty(); ++i) {
        walk_byte(walked, data[i]);
        feed_byte(data[i]);
        const EditorState& e = editor;
        if (walked.state != e.interpreter_state || walked.screen_offset != e.screen_offset ||
            walked.run_count != e.run_count ||
            (walked.state == state::commentary_tail && walked.tail_count != e.commentary_tail_count)) {
            fault = "after byte " + std::to_string(i) + ": walker state " + std::to_string(walked.state) +
                    " offset " + std::to_string(walked.screen_offset) + " count " + std::to_string(walked.run_count) +
                    ", interpreter state " + std::to_string(e.interpreter_state) + " offset " +
                    std::to_string(e.screen_offset) + " count " + std::to_string(e.run_count);
        }
    }
    reset_editor_globals();
    return fault;
}

}  // namespace vk::test
