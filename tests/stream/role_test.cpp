// The role seam: which records reach the role in force, when, and with what; what a role
// decides (markers, delays before a key); and a run that writes nothing.
#include "stream/role.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/replay_fixture.h"
#include "stream/copy_loop.h"
#include "stream/format.h"
#include "stream/waits.h"

namespace vk::test {
namespace {

// Notes every call as a short word, with the stop count at that moment.
class NotingRole : public Role {
public:
    // A delay carries no data, so its note is the bare word plus the count.
    void delay() override { note("delay"); }
    // The code is written in decimal: 0x1E61, scan code 1E with the character 61h, becomes "key
    // 7777", and 0x3B00 becomes "key 15104".
    void key_stop(KeyCode key) override { note("key " + std::to_string(key)); }
    void commentary(Commentary box) override {
        note("box " + std::string(reinterpret_cast<const char*>(box.text)) + " " + std::to_string(box.width()) +
             "x" + std::to_string(box.height()) + "@" + std::to_string(box.column()) + "," +
             std::to_string(box.row()));
    }
    bool marker_stays(std::uint8_t sub_code, const char*) override {
        note("marker " + std::to_string(sub_code));
        return keep_markers;
    }
    bool plays_delays_before_key() override { return play_delays; }

    // The count is read while the call is still running, so the suffix shows whether the stop was
    // counted before the role was told. "key 7777 #1" for the first key means the count had
    // already gone from 0 to 1.
    void note(const std::string& what) { calls.push_back(what + " #" + std::to_string(editor.key_count)); }
    std::vector<std::string> calls;
    bool keep_markers = true;
    bool play_delays = false;
};

class RoleSeam : public ReplayTest {
protected:
    RoleSeam() { set_role(noting); }
    ~RoleSeam() override { set_role(plain); }

    // Runs a whole stream through copy_loop from a real file. Modes and counts in editor are not
    // reset here, so a test that plays more than once clears what it compares.
    void play(const Bytes& tutorial) {
        write_file(dir / "lesson.tut", as_string(tutorial));
        editor.tutorial_in =
            pc::DosFile::open(dir / "lesson.tut", pc::DosFile::Access::read, pc::DosFile::Kind::binary);
        copy_loop();
    }

    NotingRole noting;
    Role plain;
};

// 09 FD "Hi" 00 width 6 height 3 column 10 row 5
const Bytes commentary_hi = {0x09, 0xFD, 'H', 'i', 0x00, 6, 3, 10, 5};

TEST_F(RoleSeam, EachRecordKindReachesTheRoleOnceWithTheStopCounted) {
    // The text run between the delay and the key matters: play_delays is false here, and a delay
    // directly before the key would be cut and leave no note. The text run itself adds nothing to
    // the calls.
    Bytes t = {0x09, 0xFE, 0x00, 0x01, 0x00, 0x00, 0x01, 'A', 0x0F, 0x1E, 0x61};
    t.insert(t.end(), commentary_hi.begin(), commentary_hi.end());
    // FC, a delay, FB, a delay, FF and the key F1. The first delay is silenced, so one "delay #2"
    // is expected, after marker 251 (FBh).
    t.insert(t.end(), {0x09, 0xFC, 0x00, 0x09, 0xFB, 0x00, 0x09, 0xFF, 0x0F, 0x3B, 0x00});
    play(t);
    // The ignore-delays marker silences the delay behind it; the use-delays marker brings
    // delays back; the single-key marker at the start is redundant and never asked about.
    EXPECT_EQ(noting.calls, (std::vector<std::string>{"delay #0", "key 7777 #1", "box Hi 6x3@10,5 #2",
                                                      "marker 252 #2", "marker 251 #2", "delay #2",
                                                      "marker 255 #2", "key 15104 #3"}));
    EXPECT_EQ(editor.ignore_delays, 0);
    EXPECT_EQ(editor.key_mode, automatic_keys);
}

// The two stops are the keystroke and the commentary. The FC marker still sets ignore_delays,
// although the role is not asked about it.
TEST_F(RoleSeam, FastForwardCallsNothingButCountsAndSetsModes) {
    Bytes t = {0x00, 0x0F, 0x1E, 0x61, 0x09, 0xFC, 0x00};
    t.insert(t.end(), commentary_hi.begin(), commentary_hi.end());
    editor.fast_forward = 1;
    editor.fast_forward_to_end = 1;
    play(t);
    EXPECT_TRUE(noting.calls.empty());
    EXPECT_EQ(editor.key_count, 2);
    EXPECT_EQ(editor.ignore_delays, 1);
}

// Of the five bytes played, the two of the refused marker are missing from the work file, while
// the keystroke behind them is copied as usual.
TEST_F(RoleSeam, AMarkerTheRoleRefusesLeavesTheModeAndTheWorkFile) {
    noting.keep_markers = false;
    play({0x09, 0xFF, 0x0F, 0x1E, 0x61});
    EXPECT_EQ(editor.key_mode, single_keys);
    EXPECT_EQ(work_file(), as_string({0x0F, 0x1E, 0x61}));
}

// Two delays stand before a keystroke and one before the character record 0A 61. With the flag off
// the third is cut as well, so the key is the one call left.
TEST_F(RoleSeam, DelaysBeforeAKeyAreCutUnlessTheRolePlaysThem) {
    for (bool plays : {false, true}) {
        SCOPED_TRACE(plays ? "played" : "cut");
        noting.calls.clear();
        noting.play_delays = plays;
        // Both passes share one editor, so the count goes back to 0 for the second pass to note
        // "#1" too.
        editor.key_count = 0;
        editor.delays_cut_before_key = 0;
        play({0x00, 0x00, 0x0F, 0x1E, 0x61, 0x00, 0x0A, 0x61});
        std::vector<std::string> cut = {"key 7777 #1"};
        std::vector<std::string> played = {"delay #0", "delay #0", "key 7777 #1", "delay #1"};
        EXPECT_EQ(noting.calls, plays ? played : cut);
    }
}

// The play must still draw and count: the text run puts O and K in columns 1 and 2 of row 1, and
// the commentary makes the count 1.
TEST_F(RoleSeam, TheDiscardingWorkFileTakesAPlayAndLeavesNoFile) {
    editor.work_out = open_discarding_work_file();
    ASSERT_TRUE(editor.work_out);
    Bytes t = {0x01, 0x00, 0x00, 0x02, 'O', 'K', 0x09, 0xFE};
    t.insert(t.end(), commentary_hi.begin(), commentary_hi.end());
    play(t);
    EXPECT_EQ(tpc.character(1, 1), 'O');
    EXPECT_EQ(tpc.character(2, 1), 'K');
    EXPECT_EQ(editor.key_count, 1);
    EXPECT_EQ(read_file(work_path), "");
}

}  // namespace
}  // namespace vk::test
