#include "stream/copy_loop.h"

#include "pc/dos_file.h"
#include "run/editor_state.h"
#include "stream/format.h"
#include "stream/interpreter.h"
#include "stream/role.h"

namespace vk {

namespace {

// A delay record at a record start: looks at the rest of its run. Returns the byte to feed
// in its place (the 00 itself, or the 0F or 0A that follows a run that is cut), or -1 at
// the end of the file, where the whole run is left out.
int look_past_delays() {
    EditorState& e = editor;
    pc::DosFile& in = *e.tutorial_in;
    std::size_t looked_at = 0;
    int d;
    do {
        d = in.get();
        ++looked_at;
    } while (d == op::delay);
    if (d < 0) return -1;
    if (d == op::keystroke && !role().plays_delays_before_key()) {
        e.delays_cut_before_key = 1;
        return d;
    }
    if (d == op::cursor_character && e.delays_cut_before_key) {
        e.delays_cut_before_key = 0;
        return d;
    }
    // Only this delay record goes on; the next turn looks at the rest of the run again.
    e.delays_cut_before_key = 0;
    in.step_back(looked_at);
    return op::delay;
}

}  // namespace

// Everything is read afresh on every turn: a local command inside feed_byte may have set
// both files back, fed records of its own, or replaced both streams.
void copy_loop() {
    EditorState& e = editor;
    for (;;) {
        InterpreterState state = e.interpreter_state;
        if (state == 0x13 || state == 0xC1) {
            // The data bytes of a text run or data block go in one pass, straight from the
            // input's buffer, as feed_byte would take them one by one.
            const std::uint8_t* buffered;
            if (std::size_t n = e.tutorial_in->buffered(buffered)) {
                e.tutorial_in->skip(feed_data_bytes(buffered, n));
                continue;
            }
        }
        if (state != 0) {
            int c = e.tutorial_in->get();
            if (c < 0) return;
            feed_byte(static_cast<std::uint8_t>(c));
            continue;
        }

        e.in_record_start = e.tutorial_in->tell();
        int c = e.tutorial_in->get();
        if (c == op::delay) c = look_past_delays();
        if (c < 0) return;
        // Fast-forward ends at the first record start, other than a delay, once the key
        // count has reached its target.
        if (c != op::delay && e.fast_forward && !e.fast_forward_to_end && e.key_count >= e.skip_target) {
            e.fast_forward = 0;
        }
        feed_byte(static_cast<std::uint8_t>(c));
    }
}

std::unique_ptr<pc::DosFile> open_discarding_work_file() {
    return pc::DosFile::open("/dev/null", pc::DosFile::Access::write, pc::DosFile::Kind::binary);
}

}  // namespace vk
