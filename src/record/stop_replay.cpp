#include "record/stop_replay.h"

#include <algorithm>
#include <cstring>

#include "pc/bios_data.h"
#include "pc/pc.h"
#include "screen/video.h"
#include "stream/copy_loop.h"
#include "stream/editor_state.h"
#include "stream/format.h"
#include "stream/interpreter.h"
#include "stream/learner_rules.h"
#include "stream/record_kinds.h"

namespace vk::record {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

ReplayState state_now() {
    ReplayState s;
    const pc::Memory& m = pc::machine().memory();
    std::memcpy(s.cells.data(), m.view(video.screen_base.linear()), s.cells.size());
    s.cursor_column = editor.cursor_column;
    s.cursor_row = editor.cursor_row;
    s.shown_column = m.peek(pc::bda::at(pc::bda::cursor_pos));
    s.shown_row = m.peek(pc::bda::at(pc::bda::cursor_pos + 1));
    s.ignore_delays = editor.ignore_delays != 0;
    s.single_keys = editor.single_key_mode();
    return s;
}

// FNV-1a, 64 bits: enough to tell screens apart in a check of our own output.
struct Digest {
    std::uint64_t value = 0xCBF29CE484222325u;
    void add(const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 0x100000001B3u;
    }
    void add(std::uint8_t b) { add(&b, 1); }
};

// What the learner sees: the screen, the shown cursor, the modes (not the interpreter's
// own cursor, whose effect shows in the screens to come).
Digest seen(const ReplayState& s) {
    Digest d;
    d.add(s.cells.data(), s.cells.size());
    d.add(s.shown_column);
    d.add(s.shown_row);
    d.add(static_cast<std::uint8_t>(s.ignore_delays << 1 | s.single_keys));
    return d;
}

// Notes the stops as the player counts them, waiting at none.
class StopNotes : public LearnerRole {
public:
    StopNotes(StopReplay& replay, std::span<const int> wanted) : replay_(replay), wanted_(wanted) {}

    void learner_key(KeyCode key) override {
        Digest d = seen(state_now());
        d.add('k');
        d.add(static_cast<std::uint8_t>(key >> 8));
        d.add(static_cast<std::uint8_t>(key));
        note(d);
    }
    void learner_commentary(Commentary box) override {
        Digest d = seen(state_now());
        d.add('c');
        d.add(box.text, std::strlen(reinterpret_cast<const char*>(box.text)));
        d.add(box.tail, 4);
        note(d);
    }
    std::size_t step_start = 0;  // set by the loop before every record

private:
    void note(const Digest& d) {
        replay_.stops.push_back({step_start, d.value});
        const int number = static_cast<int>(replay_.stops.size());
        for (std::size_t i = 0; i < wanted_.size(); ++i) {
            if (wanted_[i] == number) replay_.wanted[i] = state_now();
        }
    }

    StopReplay& replay_;
    std::span<const int> wanted_;
};

}  // namespace

std::uint64_t seen_digest(const ReplayState& state) { return seen(state).value; }

StopReplay replay_stops(std::span<const std::uint8_t> bytes, std::span<const int> wanted) {
    StopReplay replay;
    replay.wanted.resize(wanted.size());
    pc::Pc machine;
    FreshReplay fresh;
    select_screen_for_mode(machine.options().video_mode);
    editor.work_out = open_discarding_work_file();
    StopNotes notes(replay, wanted);
    set_role(notes);
    replay.first = state_now();

    std::size_t record = 0;
    std::size_t delays = none;  // where the run of delay records going on began
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (editor.interpreter_state == state::record_start) {
            record = i;
            // The player passes over delays right in front of a key while it waits for it.
            notes.step_start = b == op::keystroke && delays != none ? delays : i;
            if (b == op::delay) {
                if (delays == none) delays = i;
            } else {
                delays = none;
            }
        }
        feed_byte(b);
    }
    const bool complete = editor.interpreter_state == state::record_start;
    replay.complete_end = complete ? bytes.size() : record;
    replay.end_delays = complete && delays != none ? delays : replay.complete_end;
    replay.last = state_now();
    replay.last_digest = seen_digest(replay.last);
    return replay;
}

}  // namespace vk::record
