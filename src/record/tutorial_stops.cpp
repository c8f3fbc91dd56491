/*
 * Replays a whole tutorial without waiting and collects the screen at each stop, with the author's
 * markers and commentaries sorted into those of the head, those before a stop and those after the
 * last. read_tutorial_stops opens the file into the shared editor.tutorial_in, and the helpers
 * read the head from it before the replay starts. During the replay StopsRole receives the
 * callbacks and fills the result it holds by reference, so that result has to outlive it.
 */
#include "record/tutorial_stops.h"

#include <algorithm>
#include <cstring>

#include "pc/bios_data.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "run/tutorial_open.h"
#include "screen/video.h"
#include "stream/editor_state.h"
#include "stream/format.h"
#include "stream/learner_rules.h"
#include "stream/replay_moves.h"
#include "stream/role.h"

namespace vk::record {

namespace {

namespace fs = std::filesystem;

// The BIOS data holds the cursor's column in the first byte and its row in the next. A cursor
// outside the screen is a hidden one.
Frame replayed_screen() {
    const pc::Pc& pc = pc::machine();
    const pc::Memory& m = pc.memory();
    Frame f;
    std::memcpy(f.cells.data(), m.view(pc.display_buffer().linear()), f.cells.size());
    f.cursor_column = m.peek(pc::bda::at(pc::bda::cursor_pos));
    f.cursor_row = m.peek(pc::bda::at(pc::bda::cursor_pos + 1));
    f.cursor_visible = f.cursor_row < rows && f.cursor_column < columns;
    return with_cursor_as_recorded(f);
}

// Where the head of the file ends: the first record other than a password, a marker or a
// commentary. editor.tutorial_in is read from its start.
std::int32_t head_end() {
    pc::DosFile& in = *editor.tutorial_in;
    in.seek(0);
    for (;;) {
        // Taken before the record is read, so the offset returned is that record's first byte, or
        // the file's end when nothing else follows.
        const std::int32_t at = in.tell();
        if (in.get() != op::command) return at;
        const int s = in.get();
        if (s == sub::password) {
            // Stops at the closing 0, and also at a negative value, so a file cut short does not
            // hang the loop.
            while (in.get() > 0) {
            }
        } else if (s == sub::commentary) {
            while (in.get() > 0) {
            }
            // The four bytes that follow a commentary's closing 0, the same ones
            // StopsRole::commentary stores from box.tail.
            for (int i = 0; i < 4; ++i) in.get();
        } else if (s < sub::use_delays) {
            return at;
        }
    }
}

// Nothing waits; each stop's screen and the author's records in front of it are noted.
class StopsRole : public Role {
  public:
    StopsRole(TutorialStops& out, std::int32_t head_end) : out_(out), head_end_(head_end) {}

    // An automatic key does not raise the count and carries the number of the learner stop before
    // it: after learner stop 2 it gets 2 as well, and the next key the learner presses gets 3.
    void key_stop(KeyCode key) override {
        TutorialStop stop;
        stop.key = key;
        stop.automatic = !learner_stops_at_key();
        if (!stop.automatic) ++out_.learner_stops;
        stop.number = out_.learner_stops;
        stop.screen = replayed_screen();
        stop.before = std::move(pending_);
        // A moved-from vector has no promised content, so it is emptied before the next stop's
        // records are gathered.
        pending_.clear();
        out_.stops.push_back(std::move(stop));
        ++out_.key_stops;
    }

    // The box's record is rebuilt byte by byte. In the head it goes to out_.head and the stop's
    // `before` stays empty; further on it is the last record in its own stop's `before`. A box
    // counts as a learner stop, never as a key stop.
    void commentary(Commentary box) override {
        std::vector<std::uint8_t>& to = in_head() ? out_.head : pending_;
        to.push_back(op::command);
        to.push_back(sub::commentary);
        for (const std::uint8_t* c = box.text; *c; ++c) to.push_back(*c);
        to.push_back(0);
        to.insert(to.end(), box.tail, box.tail + 4);
        TutorialStop stop;
        stop.commentary = true;
        stop.number = ++out_.learner_stops;
        stop.screen = replayed_screen();
        if (!in_head()) stop.before = std::move(pending_);
        pending_.clear();
        out_.stops.push_back(std::move(stop));
    }

    bool marker_stays(std::uint8_t sub_code, const char*) override {
        std::vector<std::uint8_t>& to = in_head() ? out_.head : pending_;
        to.push_back(op::command);
        to.push_back(sub_code);
        return true;
    }

    // To be called once the replay is over: what is still pending then belongs to no stop.
    void finish() { out_.after = std::move(pending_); }

  private:
    // Judged by where the current record starts, against the end found before the replay.
    bool in_head() const { return editor.in_record_start < head_end_; }

    TutorialStops& out_;
    std::int32_t head_end_;
    std::vector<std::uint8_t> pending_;
};

// The password record at the head, as it stands.
std::vector<std::uint8_t> password_record() {
    std::vector<std::uint8_t> record;
    pc::DosFile& in = *editor.tutorial_in;
    in.seek(0);
    if (in.get() != op::command || in.get() != sub::password) return record;
    record = {op::command, sub::password};
    // The characters stay masked. A record that the file's end cuts short still gets its closing
    // 0.
    for (int c; (c = in.get()) > 0;) record.push_back(static_cast<std::uint8_t>(c));
    record.push_back(0);
    return record;
}

}  // namespace

// Hidden cursors all get one position, so two frames do not differ merely by where outside the
// screen the cursor was.
Frame with_cursor_as_recorded(Frame f) {
    if (!f.cursor_visible) {
        f.cursor_column = 0;
        f.cursor_row = rows;
    }
    return f;
}

TutorialStops read_tutorial_stops(const fs::path& path, const std::optional<std::string>& password) {
    TutorialStops result;
    pc::Pc machine;
    FreshReplay fresh;
    try {
        select_screen_for_mode(machine.options().video_mode);
        editor.tutorial_in =
            pc::DosFile::open(path.string(), pc::DosFile::Access::read, pc::DosFile::Kind::binary);
        if (!editor.tutorial_in) {
            result.error = "cannot read " + path.string();
            return result;
        }
        if (editor.tutorial_in->size() > pc::DosFile::largest_position) {
            result.error = path.string() + " is too large (2 GiB or more)";
            return result;
        }
        const bool opens = opens_with_password(password, path.string(), result.error);
        // Asked before `opens` is looked at, so that a read error is reported as such and not as a
        // password that failed.
        if (editor.tutorial_in->failed()) {
            result.error = "could not read " + path.string();
            return result;
        }
        if (!opens) return result;
        // This assignment replaces the whole head, so it has to come before the role appends
        // markers and commentaries to it.
        result.head = password_record();
        StopsRole role(result, head_end());
        if (!replay_whole_tutorial(role)) {
            result.error = "could not read " + path.string();
            return result;
        }
        role.finish();
        result.end = replayed_screen();
    } catch (const pc::ProgramExit&) {
        // The stops noted up to then stay in the result, but `after` and `end` may not be filled
        // in; a caller has to go by the error.
        result.error = "the replay of " + path.string() + " ended early";
    }
    return result;
}

}  // namespace vk::record
