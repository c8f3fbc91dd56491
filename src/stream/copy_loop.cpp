#include "stream/copy_loop.h"

#include "pc/dos_file.h"
#include "run/editor_state.h"
#include "stream/format.h"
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

// A delay record at a record start, its 00 just read: looks at the rest of its run.
// Returns the byte to feed in its place (the 00 itself, or the 0F or 0A that follows a run
// that is cut), or -1 at the end of the file, where the whole run is left out.
int look_past_delays() {
    EditorState& e = editor;
    pc::DosFile& in = *e.tutorial_in;
    std::int32_t at = in.tell() - 1;
    DelayRun& run = seen_run;
    bool known = run.file == in.serial() && at >= run.first && at < run.end;
    if (!known) {
        int d = read_past_delays(in);
        if (d < 0) return -1;
        run = {in.serial(), at, in.tell() - 1, d};
    }
    bool cut_before_key = run.next == op::keystroke && !role().plays_delays_before_key();
    bool cut = cut_before_key || (run.next == op::cursor_character && e.delays_cut_before_key);
    e.delays_cut_before_key = cut_before_key ? 1 : 0;
    if (cut) {
        // The run is left out: the record behind it follows the previous record directly.
        if (known) in.seek(run.end + 1);
        return run.next;
    }
    // Only this delay record goes on; the rest of the run follows one at a time.
    if (!known) in.step_back(static_cast<std::size_t>(run.end - at));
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
    return pc::DosFile::open_discarding();
}

}  // namespace vk
