// Cut, retime and join on tutorials: every stop that remains shows what the original showed
// there. The original and the result are both played by the copy loop in the player's way
// of counting stops (a recorded key in single-key mode, or a commentary box), each stop's
// screen, cursor and modes noted; the edit's own replay is not used to judge it.
#include <gtest/gtest.h>

#include <random>

#include "commands/editor_role.h"
#include "pc/dos_file.h"
#include "record/screen_changes.h"
#include "record/tutorial_edit.h"
#include "stream/copy_loop.h"
#include "stream/editor_state.h"
#include "stream/format.h"
#include "stream/role.h"
#include "support/files.h"
#include "support/lessons.h"
#include "support/test_pc.h"
#include "vktut/text_form.h"

namespace vk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the learner sees at a stop, and the stop itself.
struct Seen {
    std::vector<std::uint8_t> screen;
    std::string cursor;
    bool ignore_delays = false;
    bool single_keys = true;
    std::string stop;  // "key 1E61", "box TEXT", "end"
    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.stop << " cursor " << s.cursor << (s.ignore_delays ? " ignore-delays" : "")
        << (s.single_keys ? " single-key" : " auto-keys");
}

class StopWatcher : public Role {
public:
    explicit StopWatcher(TestPc& tpc) : tpc_(tpc) {}
    void key_stop(KeyCode key) override {
        if (!editor.single_key_mode()) return;
        char name[16];
        std::snprintf(name, sizeof name, "key %04X", key);
        note(name);
    }
    void commentary(Commentary box) override { note("box " + std::string(reinterpret_cast<const char*>(box.text))); }
    bool plays_delays_before_key() override { return !editor.single_key_mode(); }
    void note(const std::string& what) {
        seen.push_back({tpc_.video_bytes(), tpc_.cursor(), editor.ignore_delays != 0, editor.single_key_mode(), what});
    }
    std::vector<Seen> seen;

private:
    TestPc& tpc_;
};

// The stops of a tutorial as the copy loop plays them, and its end.
std::vector<Seen> stops_of(const Bytes& tutorial) {
    TempDir dir;
    write_file(dir / "t.tut", std::string(tutorial.begin(), tutorial.end()));
    TestPc tpc;
    StopWatcher watcher(tpc);
    set_role(watcher);
    editor.tutorial_in = pc::DosFile::open(dir / "t.tut", pc::DosFile::Access::read, pc::DosFile::Kind::binary);
    editor.work_out = open_discarding_work_file();
    copy_loop();
    watcher.note("end");
    reset_editor_globals();
    return watcher.seen;
}

Bytes built(const std::string& text) {
    const vktut::BuildResult r = vktut::build_tutorial(text);
    EXPECT_TRUE(r.errors.empty()) << r.errors[0].message;
    return r.bytes;
}

Bytes cut(const Bytes& tutorial, int first, int last) {
    const record::EditResult r = record::cut_stops(tutorial, first, last);
    EXPECT_EQ(r.error, "");
    return r.bytes;
}

// The original's stops (its end last) without first..last (from 1). A cut through the last
// stop ends the tutorial where the cut begins.
std::vector<Seen> without(std::vector<Seen> seen, int first, int last) {
    if (last == static_cast<int>(seen.size()) - 1) {
        seen.back() = seen[static_cast<std::size_t>(first - 1)];
        seen.back().stop = "end";
    }
    seen.erase(seen.begin() + first - 1, seen.begin() + last);
    return seen;
}

const char* const lesson = six_stop_lesson;

TEST(Cut, EveryRemainingStopShowsTheOriginalsScreen) {
    const Bytes original = built(lesson);
    const std::vector<Seen> before = stops_of(original);
    ASSERT_EQ(before.size(), 7u);  // five keys, a box, the end
    struct Case {
        int first, last;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{2, 4}, Case{3, 3}, Case{1, 5}, Case{5, 6}, Case{6, 6},
                         Case{1, 6}}) {
        SCOPED_TRACE("cut " + std::to_string(c.first) + "-" + std::to_string(c.last));
        EXPECT_EQ(stops_of(cut(original, c.first, c.last)), without(before, c.first, c.last));
    }
}

TEST(Cut, BetweenEqualScreensAddsNothing) {
    // A typo and its rubbing out: the screen at stop 4 is the screen at stop 2.
    const Bytes original = built(R"(
rect 1,1 80x25 " "
text 1,1 "$ "
cursor 1,3
key l
char "l"
key x
char "x"
key BackSpace
cursor 1,4
text 1,4 " "
key s
char "s"
)");
    const Bytes twice = cut(original, 2, 3);
    // Everything but the typo's two steps, byte for byte: nothing new stands in their place.
    EXPECT_EQ(twice, built(R"(
rect 1,1 80x25 " "
text 1,1 "$ "
cursor 1,3
key l
char "l"
key s
char "s"
)"));
}

TEST(Cut, ItsRecordsAreThePlannersChangeOfTheScreen) {
    const Bytes original = built(lesson);
    const std::vector<Seen> before = stops_of(original);
    // Stops 2 to 4 (Enter, the box, Space) go; the screen at stop 5 (q) is planned from
    // the screen at stop 2. The cursor stands at row 3, column 1 at both: no cursor record.
    const Bytes result = cut(original, 2, 4);
    record::Cells from{}, to{};
    std::copy(before[1].screen.begin(), before[1].screen.end(), from.begin());
    std::copy(before[4].screen.begin(), before[4].screen.end(), to.begin());
    Bytes planned;
    record::append_screen_changes(planned, from, to, false);
    const Bytes kept_before = built(std::string(lesson).substr(0, std::string(lesson).find("key Enter")));
    const Bytes kept_after = built(std::string(lesson).substr(std::string(lesson).find("key q")));
    Bytes want = kept_before;
    want.insert(want.end(), planned.begin(), planned.end());
    want.insert(want.end(), kept_after.begin(), kept_after.end());
    EXPECT_EQ(result, want);
    EXPECT_LT(planned.size(), 40u);  // three lines of text and a rule
}

TEST(Cut, TheModesInForceBehindTheCutStay) {
    // Markers inside the cut: the delays are ignored and keys play by themselves from
    // there on, and single keys come back later; the cut must keep both in force.
    const Bytes original = built(R"(
text 1,1 "a"
key a
text 1,2 "b"
key b
marker ignore-delays
marker auto-keys
text 1,3 "c"
key c
marker single-key
text 1,4 "d"
key d
delay 3
key e
)");
    const std::vector<Seen> before = stops_of(original);
    ASSERT_EQ(before.size(), 5u);  // a, b, d, e and the end: c plays by itself
    EXPECT_TRUE(before[2].ignore_delays);
    for (int first = 1; first <= 3; ++first) {
        for (int last = first; last <= 3; ++last) {
            SCOPED_TRACE("cut " + std::to_string(first) + "-" + std::to_string(last));
            EXPECT_EQ(stops_of(cut(original, first, last)), without(before, first, last));
        }
    }
}

TEST(Cut, CommentariesAndMarkersInsideGoWithIt) {
    const Bytes original = built(R"(
key a
commentary 10x3 at 1,1 "one"
marker ignore-delays
commentary 10x3 at 1,1 "two"
marker use-delays
key b
)");
    // Stops: a, box one, box two, b. Cutting the boxes leaves a and b and no marker: the
    // mode at b was the mode at the first box.
    EXPECT_EQ(cut(original, 2, 3), built("key a\nkey b\n"));
}

TEST(Cut, StopsOutsideTheTutorialAreRefused) {
    const Bytes original = built(lesson);
    EXPECT_EQ(record::cut_stops(original, 7, 7).error, "no stop 7: the tutorial has stops 1 to 6");
    EXPECT_EQ(record::cut_stops(original, 2, 9).error, "no stop 9: the tutorial has stops 1 to 6");
    EXPECT_EQ(record::cut_stops(built("text 1,1 \"x\""), 1, 1).error, "the tutorial has no stops to cut");
}

TEST(Cut, KeepsThePasswordRecord) {
    const Bytes original = built("password \"secret\"\nkey a\ntext 1,1 \"x\"\nkey b\n");
    const Bytes result = cut(original, 1, 1);
    bool too_long = false;
    EXPECT_EQ(record::stored_password(result, too_long), "secret");
}

TEST(Retime, DividesEveryRunOfDelaysAndCapsTheLongest) {
    const Bytes original = built(R"(
text 1,1 "a"
delay 4
key a
delay 3
text 1,2 "b"
delay 1
key b
delay 100
text 1,3 "c"
delay 40
)");
    const record::EditResult r = record::retime(original, 2.0, 18);
    ASSERT_EQ(r.error, "");
    // 4 / 2 = 2; 3 / 2 rounds to 2; 1 / 2 is still one delay; 100 / 2 = 50 and 40 / 2 = 20
    // are capped at 18.
    EXPECT_EQ(r.bytes, built(R"(
text 1,1 "a"
delay 2
key a
delay 2
text 1,2 "b"
delay 1
key b
delay 18
text 1,3 "c"
delay 18
)"));
    EXPECT_EQ(stops_of(r.bytes), stops_of(original));
}

TEST(Retime, TouchesNoZeroThatIsNoDelayRecord) {
    // Zero bytes inside records are data, not delays.
    const Bytes original = built("text 1,1 00 00 00\ndelay 6\ndata 00 00\nkey 0000\ndelay 2\n");
    const record::EditResult r = record::retime(original, 3.0, std::nullopt);
    EXPECT_EQ(r.bytes, built("text 1,1 00 00 00\ndelay 2\ndata 00 00\nkey 0000\ndelay 1\n"));
}

TEST(Join, EachPartShowsItsOwnScreens) {
    const Bytes a = built("password \"a\"\ntext 1,1 \"first part\"\ncursor 1,3\nkey a\nmarker ignore-delays\n"
                          "marker auto-keys\ntext 2,1 \"end of a\"\ndelay 9\n");
    const Bytes b = built("password \"b\"\ntext 5,5 \"second\"\nkey b\ntext 6,1 \"more\"\ncursor 6,5\nchar \"x\"\nkey c\n");
    // Before any cursor record a cursor character writes nothing: the replay's own cursor
    // is off the screen, and so it must be after b.
    const Bytes c = built("char \"y\"\nkey d\n");
    const record::EditResult r = record::join({a, b, c});
    ASSERT_EQ(r.error, "");
    std::vector<Seen> want;
    for (const Bytes* part : {&a, &b, &c}) {
        std::vector<Seen> seen = stops_of(*part);
        if (part != &c) seen.pop_back();  // a part's end flashes by on the way to the next one's start
        want.insert(want.end(), seen.begin(), seen.end());
    }
    EXPECT_EQ(stops_of(r.bytes), want);
    bool too_long = false;
    EXPECT_EQ(record::stored_password(r.bytes, too_long), "a");
    EXPECT_EQ(std::count(r.bytes.begin(), r.bytes.end(), sub::password), 1);
    // a's closing delays are passed over at its end; they are not played on the way to b.
    EXPECT_EQ(std::search_n(r.bytes.begin(), r.bytes.end(), 9, op::delay), r.bytes.end());
}

// Random tutorials of the records the recorder and the editor write, cut at random stops:
// every stop that remains, and the end, as the original showed them.
Bytes random_tutorial(std::mt19937& random) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto pos = [&] { return std::to_string(pick(25) + 1) + "," + std::to_string(pick(80) + 1); };
    std::string text = pick(2) ? "rect 1,1 80x25 \" \"\nrectcolor 1,1 80x25 07\n" : "";
    const int records = 5 + pick(60);
    for (int i = 0; i < records; ++i) {
        switch (pick(13)) {
            case 0: text += "text " + pos() + " \"" + std::string(1 + pick(5), static_cast<char>('a' + pick(26))) + "\"\n"; break;
            case 1: text += "hcolor " + pos() + " " + std::to_string(1 + pick(20)) + " 1F\n"; break;
            case 2: text += "vline " + pos() + " " + std::to_string(1 + pick(3)) + " \"|\"\n"; break;
            case 3: text += "rect 3,3 " + std::to_string(1 + pick(20)) + "x" + std::to_string(1 + pick(5)) + " \"#\"\n"; break;
            case 4: text += "move 160 from 2,1 to 1,1\n"; break;
            case 5: text += "cursor " + pos() + "\n"; break;
            case 6: text += "char \"" + std::string(1, static_cast<char>('A' + pick(26))) + "\"\n"; break;
            case 7: text += "delay " + std::to_string(1 + pick(4)) + "\n"; break;
            case 8:
            case 9: text += "key " + std::string(1, static_cast<char>('a' + pick(26))) + "\n"; break;
            case 10: text += "commentary 12x3 at " + std::to_string(1 + pick(20)) + ",5 \"box\"\n"; break;
            case 11: {
                const char* markers[] = {"use-delays", "ignore-delays", "single-key", "auto-keys"};
                text += std::string("marker ") + markers[pick(4)] + "\n";
                break;
            }
            default: text += "hline " + pos() + " " + std::to_string(1 + pick(30)) + " \"=\"\n"; break;
        }
    }
    return built(text);
}

// Cuts `original` at random stops; true when the result shows what the original showed at
// every stop that remains and at its end, false when the cut was refused or there was
// nothing to cut.
bool cut_at_random(const Bytes& original, std::mt19937& random) {
    const std::vector<Seen> before = stops_of(original);
    const int stops = static_cast<int>(before.size()) - 1;
    if (stops == 0) return false;
    const int first = 1 + static_cast<int>(random() % static_cast<unsigned>(stops));
    const int last = first + static_cast<int>(random() % static_cast<unsigned>(stops - first + 1));
    SCOPED_TRACE("cut " + std::to_string(first) + "-" + std::to_string(last));
    const record::EditResult r = record::cut_stops(original, first, last);
    if (!r.error.empty()) return false;
    EXPECT_EQ(stops_of(r.bytes), without(before, first, last));
    return true;
}

TEST(CutDifferential, RandomTutorialsCutAtRandomStops) {
    std::mt19937 random(26);
    int cuts = 0;
    for (int n = 0; n < 300 && !HasFailure(); ++n) {
        SCOPED_TRACE("tutorial " + std::to_string(n));
        const Bytes original = random_tutorial(random);
        const bool stops = stops_of(original).size() > 1;
        const bool cut = cut_at_random(original, random);
        EXPECT_EQ(cut, stops) << "a tutorial of these records is cut exactly";
        cuts += cut;
    }
    EXPECT_GT(cuts, 250);
}

// Any bytes at all: the cut either shows what the original showed or is refused.
TEST(CutDifferential, RandomBytesAreCutRightOrRefused) {
    std::mt19937 random(260);
    int exact = 0;
    for (int n = 0; n < 300 && !HasFailure(); ++n) {
        SCOPED_TRACE("bytes " + std::to_string(n));
        Bytes original(random() % 400);
        for (std::uint8_t& b : original) b = static_cast<std::uint8_t>(random() % 4 ? random() % 16 : random());
        exact += cut_at_random(original, random);
    }
    EXPECT_GT(exact, 100);
}

}  // namespace
}  // namespace vk::test
