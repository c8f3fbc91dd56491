#include "stream/copy_loop.h"

#include <algorithm>

#include "pc/dos_file.h"
#include "stream/editor_state.h"
#include "stream/format.h"
#include "stream/fast_forward.h"
#include "stream/interpreter.h"
#include "stream/role.h"

namespace vk {

namespace {

// What the last look past a run of delay records found: in file `file`, every byte from
// `first` up to `end` is a delay record, and `next` (not a delay) stands at `end`. The
// tutorial does not change while it is read, so the run need not be read again for each
// of its delays, nor after a local command sets the input back into it.
struct DelayRun {
    std::uint64_t file = 0;
    std::int32_t first = 0;
    std::int32_t end = 0;
    int next = 0;
};
DelayRun seen_run;

// Reads over delay bytes; gives the first other byte, or -1 at the end of the file.
int read_past_delays(pc::DosFile& in) {
    for (;;) {
        const std::uint8_t* bytes;
        std::size_t n = in.buffered(bytes);
        std::size_t zeros = 0;
        while (zeros < n && bytes[zeros] == op::delay) ++zeros;
        in.skip(zeros);
        if (zeros < n || n == 0) {
            int d = in.get();
            if (d != op::delay) return d;
        }
    }
}

// The run of delay records known to stand at input position `at`, or null.
const DelayRun* known_run(const pc::DosFile& in, std::int32_t at) {
    const DelayRun& run = seen_run;
    return run.file == in.serial() && at >= run.first && at < run.end ? &run : nullptr;
}

// A run of delay records directly before a keystroke record is cut unless the role plays it.
bool cut_before_key(int next) { return next == op::keystroke && !role().plays_delays_before_key(); }

// Whether a run with `next` behind it is cut: before a keystroke record (as above), and
// before a cursor character when the run before it was cut for a keystroke.
bool cuts_run(int next) {
    return cut_before_key(next) || (next == op::cursor_character && editor.delays_cut_before_key);
}

// A delay record at a record start, its 00 just read: looks at the rest of its run.
// Returns the byte to feed in its place (the 00 itself, or the 0F or 0A that follows a run
// that is cut), or -1 at the end of the file, where the whole run is left out.
int look_past_delays() {
    EditorState& e = editor;
    pc::DosFile& in = *e.tutorial_in;
    std::int32_t at = in.tell() - 1;
    const DelayRun* known = known_run(in, at);
    if (!known) {
        int d = read_past_delays(in);
        if (d < 0) return -1;
        seen_run = {in.serial(), at, in.tell() - 1, d};
    }
    const DelayRun& run = seen_run;
    bool cut = cuts_run(run.next);
    e.delays_cut_before_key = cut_before_key(run.next) ? 1 : 0;
    if (cut) {
        // The run is left out: the record behind it follows the previous record directly.
        if (known) in.seek(run.end + 1);
        return run.next;
    }
    // Only this delay record goes on; the rest of the run follows one at a time.
    if (!known) in.step_back(static_cast<std::size_t>(run.end - at));
    return op::delay;
}

// In fast-forward at a record start: replays what it can straight from the input's buffer,
// the delays of a run already looked past, else whole records. False when it took nothing.
// The role is asked once a span, not once a byte.
bool fast_forward_from_buffer() {
    pc::DosFile& in = *editor.tutorial_in;
    const std::uint8_t* bytes;
    std::size_t n = in.buffered(bytes);
    if (n == 0) return false;
    std::int32_t at = in.tell();
    std::size_t took = 0;
    if (const DelayRun* run = bytes[0] == op::delay ? known_run(in, at) : nullptr; run && !cuts_run(run->next)) {
        took = std::min(n, static_cast<std::size_t>(run->end - at));
        pass_delays(bytes, took, at);
    } else {
        took = fast_forward_span(bytes, n, at, !role().plays_delays_before_key());
    }
    in.skip(took);
    return took != 0;
}

}  // namespace

// Everything is read afresh on every turn: a local command inside feed_byte may have set
// both files back, fed records of its own, or replaced both streams.
void copy_loop(Feed feed) {
    EditorState& e = editor;
    const bool spans = feed == Feed::in_spans;
    for (;;) {
        InterpreterState now = e.interpreter_state;
        if (spans && now == state::record_start && e.fast_forward && fast_forward_from_buffer()) continue;
        if (spans && (now == state::text_data || now == state::data_bytes)) {
            // The data bytes of a text run or data block go in one pass, straight from the
            // input's buffer, as feed_byte would take them one by one.
            const std::uint8_t* buffered;
            if (std::size_t n = e.tutorial_in->buffered(buffered)) {
                e.tutorial_in->skip(feed_data_bytes(buffered, n));
                continue;
            }
        }
        if (now != state::record_start) {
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
    return pc::DosFile::open_discarding();
}

}  // namespace vk
