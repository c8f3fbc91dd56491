/*
 * Replays a tutorial and compares it with screens captured while it was recorded. Both sides are
 * brought to the same form, 25 rows of 80 code points, by cells_of and back to text by text_of, so
 * that trimmed captures and full screens compare equal. expect_stops first has replay_stops run
 * the editor on a script made from the recorded keys, one snap for each key, and then takes the
 * final screen from replayed_end, which runs the copy loop inside the test process.
 */
#include "tutorial_stops.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "input/key_names.h"
#include "pc/cp437.h"
#include "commands/edit_run.h"
#include "support/replay_fixture.h"
#include "support/files.h"
#include "support/scripted_run.h"
#include "tmux_pane.h"
#include "stream/record_walk.h"

namespace vk::test {

ScreenCells cells_of(const std::string& text) {
    ScreenCells rows;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line) && rows.size() < 25;) {
        std::u32string row;
        for (std::size_t i = 0; i < line.size();) {
            auto b = static_cast<unsigned char>(line[i]);
            // The lead byte gives the length of the UTF-8 sequence and the mask keeps its payload
            // bits. For E2 94 8C, n is 3 and the mask 0x0F, so c goes from 0x02 to 0x94 and then
            // to 0x250C, a box corner. The input must be valid UTF-8; the bound on i + k only
            // keeps a sequence cut off at the line's end from reading past it.
            int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t c = n == 1 ? b : b & (0x7F >> n);
            for (int k = 1; k < n && i + k < line.size(); ++k) c = c << 6 | (line[i + k] & 0x3F);
            row += c;
            i += static_cast<std::size_t>(n);
        }
        // Pads the blanks that a capture drops, and cuts what goes beyond column 80. One code
        // point counts as one cell.
        row.resize(80, U' ');
        rows.push_back(row);
    }
    rows.resize(25, std::u32string(80, U' '));
    return rows;
}

std::string text_of(const ScreenCells& cells) {
    std::string s;
    for (const auto& r : cells) {
        for (char32_t c : r) pc::append_utf8(s, c);
        s += "\n";
    }
    return s;
}

namespace {

// Unsigned bytes, so that values from 0x80 up are not sign-extended when compared or shifted into
// a key word.
std::vector<std::uint8_t> as_bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The script host's screens at every recorded key: the script answers the password
// question, then takes a snap and presses the recorded key at each stop.
std::vector<Stop> replay_stops(const std::string& tutorial_path) {
    TempDir dir;
    // The editor works on a copy, which leaves the recording as it was for later checks.
    write_file(dir / "rec.tut", read_file(tutorial_path));
    std::string script = "key n\n";
    // Four hex digits and the closing null: a 16-bit key such as 0x4800 becomes "4800".
    char word[8];
    auto keys = recorded_keys(read_file(tutorial_path));
    for (std::uint16_t k : keys) {
        std::snprintf(word, sizeof word, "%04X", k);
        script += std::string("snap\nkey ") + word + "\n";
    }
    RunOptions options;
    options.cwd = dir.path();
    RunResult r = run_on_script("vkedit", dir / "steps.txt", script, {dir / "rec.tut"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<Stop> stops;
    for (const Snap& snap : step_snaps(r.out)) stops.push_back({text_of(cells_of(snap.screen)), snap.cursor});
    // An ASSERT cannot be used in a function that returns a value, so expect_stops checks the
    // count again before it indexes.
    EXPECT_EQ(stops.size(), keys.size()) << r.out;
    return stops;
}

}  // namespace

Stop settled_screen(const TmuxPane& pane) {
    std::string last = pane.capture(), cursor = pane.cursor();
    // Settled means that screen and cursor are both unchanged over 150 ms. After 50 rounds, at
    // least 7.5 seconds, the latest look is returned even if the screen still moves.
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::string now = pane.capture(), now_cursor = pane.cursor();
        if (now == last && now_cursor == cursor) break;
        last = now;
        cursor = now_cursor;
    }
    return {last, cursor};
}

std::vector<std::uint16_t> recorded_keys(const std::string& tutorial_bytes) {
    auto b = as_bytes(tutorial_bytes);
    std::vector<std::uint16_t> keys;
    for (const auto& r : split_records(b)) {
        // A key record is 0x0F and then the key word, high byte first: 0F 48 00 gives 0x4800. An
        // incomplete record is passed over, as its two key bytes may not be there.
        if (b[r.offset] == 0x0F && r.complete) {
            keys.push_back(static_cast<std::uint16_t>(b[r.offset + 1] << 8 | b[r.offset + 2]));
        }
    }
    return keys;
}

std::vector<std::uint8_t> opcodes(const std::string& tutorial_bytes) {
    auto b = as_bytes(tutorial_bytes);
    std::vector<std::uint8_t> ops;
    for (const auto& r : split_records(b)) ops.push_back(b[r.offset]);
    return ops;
}

Stop TutorialEnd::stop() const {
    ScreenCells rows(25);
    // The screen holds pairs of character and attribute, 160 bytes a row, so steps of 2 take the
    // characters alone: byte 320 starts the third row. More than 4000 bytes would index past the
    // 25 rows.
    for (std::size_t i = 0; i < screen.size(); i += 2)
        rows[i / 160] += pc::cp437_to_unicode(screen[i]);
    return {text_of(rows), cursor};
}

TutorialEnd replayed_end(const std::string& tutorial_path) {
    // Borrows the replay fixture outside a test of its own; TestBody is there only because the
    // class cannot be instantiated without it.
    struct Run : ReplayTest {
        void TestBody() override {}
    } run;
    editor.tutorial_in =
        pc::DosFile::open(tutorial_path, pc::DosFile::Access::read, pc::DosFile::Kind::binary);
    // Both are set before copy_loop, which plays the tutorial under them.
    editor.fast_forward = 1;
    editor.skip_target = 32767;
    copy_loop();
    return {run.screen_bytes(), run.tpc.cursor()};
}

void expect_stops(const std::string& tutorial_path, const std::vector<Stop>& shown,
                  const Stop& last) {
    ASSERT_TRUE(file_exists(tutorial_path));
    auto keys = recorded_keys(read_file(tutorial_path));
    // The loop below indexes all three lists by i, so their sizes must agree first.
    ASSERT_EQ(keys.size(), shown.size()) << "one keystroke record per key pressed";
    auto stops = replay_stops(tutorial_path);
    ASSERT_EQ(stops.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The stop shows the key's name at the right end of the bottom row.
        const char* name = key_name(keys[i]);
        std::size_t width = std::strlen(name ? name : "<Space?>");
        auto want = cells_of(shown[i].screen), got = cells_of(stops[i].screen);
        // The name is blanked on both sides, since only the replay shows it: five characters, as
        // in "<Esc>", clear columns 75 to 79 counted from 0.
        for (std::size_t c = 80 - width; c < 80; ++c) want[24][c] = got[24][c] = U' ';
        EXPECT_EQ(text_of(got), text_of(want)) << "at key " << i + 1 << " (" << name << ")";
        EXPECT_EQ(stops[i].cursor, shown[i].cursor) << "at key " << i + 1;
    }
    // The editor's own end scrolls its console, so the tutorial's end is read in-process.
    Stop end = replayed_end(tutorial_path).stop();
    // last.screen may be a trimmed capture, so it is padded to 25 by 80 before the comparison.
    EXPECT_EQ(end.screen, text_of(cells_of(last.screen))) << "the end";
    EXPECT_EQ(end.cursor, last.cursor) << "the end";
}

}  // namespace vk::test
