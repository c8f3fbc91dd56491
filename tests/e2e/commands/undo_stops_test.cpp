// Undo after insertions, in the built vkedit: each stop of the file counts once, so U n
// waits at the stop n before the current one (or at the first), whatever was inserted
// on the way, at that stop or at others. Each landing is compared with the screen of the
// intended stop in a run without edits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace vk::test {
namespace {

// Six stops, the keys a to f; each stop draws the whole screen, so that its wait shows it
// alone.
std::string six_stops() {
    std::string text;
    for (int i = 1; i <= 6; ++i) {
        std::string n(1, static_cast<char>('0' + i));
        text += "rect 1,1 80x25 \"" + n + "\"\ntext 1,1 \"Stop " + n + "\"\ncursor 3," + n + "\nkey " +
                static_cast<char>('a' + i - 1) + "\n";
    }
    return text;
}

std::string command(const std::string& key) { return "hold CA\nhold\nkey " + key + "\n"; }
std::string keys(const std::string& letters) {
    std::string s;
    for (char c : letters) s += std::string("key ") + c + "\n";
    return s;
}

// A use-delays marker where delays are used already: written, and dropped without a
// question when the replay reads it. The wait stays on until the next key.
const std::string marker = command(")");
// A wrong key: it ends the wait that a marker left on, and the stop read again beeps.
const std::string wrong = "key x\n";
// A commentary written at the stop (the first C asks for the editor and the file: the
// defaults) and fixed where it appears; the stop behind it waits again.
const std::string note = command("C") + "key Enter\nkey Enter\nkey Esc\n";

struct UndoStopCase {
    const char* name;
    std::string before;  // after "Change password?", up to the undo
    int n;               // the number given to U
    int lands_at;        // 1 to 6: that stop of the lesson
    bool at_note = false;  // the commentary written in front of it instead
};

void PrintTo(const UndoStopCase& c, std::ostream* os) { *os << c.name; }

const UndoStopCase undo_stop_cases[] = {
    // Nothing inserted: U n at d, the fourth stop.
    {"NoneZero", keys("abc"), 0, 4},
    {"NoneOne", keys("abc"), 1, 3},
    {"NoneThree", keys("abc"), 3, 1},
    {"NoneMoreThanThereAre", keys("abc"), 9, 1},
    // One, two and three markers at d; U given at d read again, or while the wait the
    // markers left on still stands.
    {"OneHereOne", keys("abc") + marker + wrong, 1, 3},
    {"OneHereOneBeforeTheStopIsReadAgain", keys("abc") + marker, 1, 3},
    {"OneHereMinusOne", keys("abc") + marker + wrong, -1, 5},
    {"TwoHereOne", keys("abc") + marker + marker + wrong, 1, 3},
    {"TwoHereTwoBeforeTheStopIsReadAgain", keys("abc") + marker + marker, 2, 2},
    {"ThreeHereZero", keys("abc") + marker + marker + marker + wrong, 0, 4},
    {"ThreeHereOne", keys("abc") + marker + marker + marker + wrong, 1, 3},
    // Markers at other stops, and at several.
    {"ThreeBeforeOne", marker + "key a\n" + marker + "key b\n" + marker + "key c\n", 1, 3},
    {"ThreeBeforeZero", marker + "key a\n" + marker + "key b\n" + marker + "key c\n", 0, 4},
    {"AtBCAndDOne", "key a\n" + marker + "key b\n" + marker + "key c\n" + marker + wrong, 1, 3},
    {"AtBCAndDTwo", "key a\n" + marker + "key b\n" + marker + "key c\n" + marker + wrong, 2, 2},
    {"AtBCAndDThree", "key a\n" + marker + "key b\n" + marker + "key c\n" + marker + wrong, 3, 1},
    // A commentary is a stop of the file: at d it comes before d.
    {"NoteHereOne", keys("abc") + note, 1, 4, true},
    {"NoteHereTwo", keys("abc") + note, 2, 3},
    {"NoteHereZero", keys("abc") + note, 0, 4},
    {"MarkerThenNoteHereOne", keys("abc") + marker + note, 1, 4, true},
    {"NoteThenMarkerHereTwo", keys("abc") + note + marker + wrong, 2, 3},
    {"NoteAtBThenMarkerAtDThree", "key a\n" + note + "key b\nkey c\n" + marker + wrong, 3, 2, true},
    {"NoteAtBThenMarkerAtDFour", "key a\n" + note + "key b\nkey c\n" + marker + wrong, 4, 1},
};

class UndoStops : public ::testing::TestWithParam<UndoStopCase> {
protected:
    void SetUp() override {
        std::string bin = r.dir / "bin";
        ::mkdir(bin.c_str(), 0755);
        // The text editor: writes the exchange file it is handed.
        write_file(bin + "/DTE", "#!/bin/sh\nprintf 'Note\\r\\n' > \"$1\"\n");
        ::chmod((bin + "/DTE").c_str(), 0755);
        options.cwd = r.dir.path();
        options.env["PATH"] = bin + ":/usr/bin:/bin";
        r.tutorial("lesson.tut", six_stops());
    }

    // The screen of a stop in a run that only answers the stops before it, or that of a
    // commentary written there, as its box first shows.
    std::string reference(int stop, bool at_note) {
        std::string script = "key n\n" + keys(std::string("abcdef").substr(0, static_cast<std::size_t>(stop - 1)));
        if (at_note) script += command("C") + "key Enter\nkey Enter\n";
        RunResult res = r.run(script + "snap\n", "lesson", options);
        std::vector<Snap> s = snaps(res.out);
        EXPECT_EQ(res.exit_code, 3) << res.err;
        return s.empty() ? "" : s[0].screen_and_cursor();
    }

    ScriptedRun r;
    RunOptions options;
};

TEST_P(UndoStops, LandAtTheIntendedStop) {
    const UndoStopCase& c = GetParam();
    std::string intended = reference(c.lands_at, c.at_note);
    ASSERT_NE(intended.find(c.at_note ? "Note" : "Stop " + std::to_string(c.lands_at)), std::string::npos) << intended;
    RunResult res = r.run("key n\n" + c.before + command("U") + "type " + std::to_string(c.n) + "\nkey Enter\nsnap\n",
                          "lesson", options);
    EXPECT_EQ(res.exit_code, 3) << res.err;  // the script ends at the landing's wait
    std::vector<Snap> s = snaps(res.out);
    ASSERT_GE(s.size(), 1u) << res.out;
    EXPECT_EQ(s[0].screen_and_cursor(), intended);
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoStops, ::testing::ValuesIn(undo_stop_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::test
