// Undo, the exit menu and the shell: commands that act on the run as a whole.
#include <gtest/gtest.h>

#include "commands/local_commands.h"
#include "config/configuration.h"
#include "stream/editor_state.h"
#include "session.h"

namespace vk::test {
namespace {

// Eight stops: the keys a to h.
const int scans[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23};
std::string keys_a_to_h() {
    std::string t;
    for (int i = 0; i < 8; ++i) t += bytes({0x0F, scans[i], 'a' + i});
    return t;
}
std::string key_steps(const char* letters) {
    std::string s;
    for (const char* p = letters; *p; ++p) s += std::string("key ") + *p + "\n";
    return s;
}

struct UndoCase {
    const char* name;
    const char* before;   // keys answered before U, which is given at the next stop
    const char* command;  // script steps of the command, after the hotkey
    const char* after;    // keys the editor then waits for, in order
    std::string expected;
    bool beeps = false;   // a wrong key on the way
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

const UndoCase undo_cases[] = {
    {"ZeroWaitsAtTheSameStop", "abcd", "key U\ntype 0\nkey Enter", "efgh", keys_a_to_h()},
    {"TwoGoesBackTwoStops", "abcd", "key u\ntype 2\nkey Enter", "cdefgh", keys_a_to_h()},
    {"AtLeastTheStopCountGoesToTheFirst", "abcd", "key U\ntype 9\nkey Enter", "abcdefgh", keys_a_to_h()},
    {"NegativeSkipsAhead", "abcd", "key U\ntype -2\nkey Enter", "gh", keys_a_to_h()},
    // The stop read again after a marker counts once: 1 given there leads to the stop
    // before it. The x ends the marker's wait and the stop read again beeps at it; after
    // d the replay meets the marker in front of e, which is asked about (n keeps it).
    {"AfterAMarkerOneLeadsToTheStopBefore", "abcd", "key (\nkey x\nhold A\nhold\nkey U\ntype 1\nkey Enter",
     "dnefgh", keys_a_to_h().substr(0, 12) + bytes({0x09, 0xFC}) + keys_a_to_h().substr(12), true},
    // The replay starts again in single-key mode, so the automatic key marker changes the
    // mode and is asked about, not dropped as one that repeats the mode in force.
    {"AnAutomaticKeyMarkerIsAskedAboutAgain", "abcd", "key [\nkey x\nhold A\nhold\nkey U\ntype 1\nkey Enter",
     "dnefgh", keys_a_to_h().substr(0, 12) + bytes({0x09, 0xFF}) + keys_a_to_h().substr(12), true},
};

class Undo : public ::testing::TestWithParam<UndoCase> {};

TEST_P(Undo, CommitsAndReplaysUpToTheChosenStop) {
    const UndoCase& c = GetParam();
    Session s;
    s.start(keys_a_to_h());
    s.steps(key_steps(c.before));
    s.steps(std::string("hold A\nhold\n") + c.command);
    s.steps(key_steps(c.after));
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_EQ(s.beeped(), c.beeps) << "a key was asked for at another stop";
    EXPECT_EQ(hex(s.tutorial()), hex(c.expected));
    // The backup is the tutorial as the run found it.
    EXPECT_EQ(hex(s.backup()), hex(keys_a_to_h()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Undo, ::testing::ValuesIn(undo_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run of delays before a cursor character is cut only when the run before it was cut
// before a key, as every run before a key is here. The replay after an undo starts afresh,
// so the run at the head, which nothing cut the first time, stays.
TEST(Undo, TheReplayStartsWithNoRunCut) {
    std::string keys_after_delays;
    for (int i = 0; i < 8; ++i) keys_after_delays += bytes({0x00, 0x0F, scans[i], 'a' + i});
    const std::string head = bytes({0x00, 0x00, 0x0A, 'x'});
    Session s;
    s.start(head + keys_after_delays);
    s.steps(key_steps("abcd"));
    s.steps("hold A\nhold\nkey U\ntype 2\nkey Enter");
    s.steps(key_steps("cdefgh"));
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_EQ(hex(s.tutorial()), hex(head + keys_a_to_h()));
}

TEST(Undo, EscChangesNothing) {
    Session s;
    s.start(keys_a_to_h());
    s.steps("key a\nhold A\nhold\nkey U\nkey Esc");
    s.steps(key_steps("bcdefgh"));
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_FALSE(s.beeped());
    EXPECT_FALSE(file_exists(s.dir / "t.bak") && s.backup() != keys_a_to_h());
}

TEST(Undo, CommittedFileKeepsTheMarkersAndTheReplayDropsRedundantOnes) {
    Session s;
    s.start(keys_a_to_h());
    // ) at a, where delays are used already: written all the same, dropped on the replay
    // that follows U 1 at c, which waits at b.
    s.steps("hold A\nhold\nkey )\nkey a\nkey b\nhold A\nhold\nkey U\ntype 1\nkey Enter");
    s.steps(key_steps("bcdefgh"));
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_FALSE(s.beeped());
    EXPECT_EQ(hex(s.backup()), hex(keys_a_to_h()));
    EXPECT_EQ(hex(s.tutorial()), hex(keys_a_to_h()));
}

TEST(ExitMenu, OtherKeysAreIgnoredAndOneRunsTheShell) {
    Session s;
    config.shell_program = s.script("sh1", "printf '%s' \"$PROMPT\" > shell.txt\n");
    config.prompt_setting = "PROMPT=[vk] $P$G";
    s.start(keys_a_to_h());
    s.steps("key a\nsnap\nhold A\nhold\nkey Alt-X\nsnap\nkey 3\nkey 1\nsnap");
    s.steps(key_steps("bcdefgh"));
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(read_file(s.dir / "shell.txt"), "[vk] $P$G");
    EXPECT_NE(s.snap(1).find("Exit VELKOR"), std::string::npos) << s.snap(1);
    EXPECT_NE(s.snap(1).find("    2. Exit to DOS"), std::string::npos) << s.snap(1);
    EXPECT_EQ(s.snap(2), s.snap(0));
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_FALSE(s.beeped());
    EXPECT_EQ(hex(s.tutorial()), hex(keys_a_to_h()));
}

TEST(ExitMenu, EscAndF10) {
    Session s;
    s.start(keys_a_to_h());
    s.steps("hold A\nhold\nkey F10\nsnap\nkey Esc");
    s.steps(key_steps("abcdefgh"));
    EXPECT_EQ(s.run(), 0);
    EXPECT_NE(s.snap(0).find("Selection:"), std::string::npos) << s.snap(0);
    EXPECT_EQ(s.steps_left(), 0u);
}

TEST(Shell, F9RunsTheShellWithoutAPathSearchAndTheWaitGoesOn) {
    Session s;
    s.script("myshell", "echo ran > shell.txt\n");
    config.shell_program = s.dir / "myshell";  // run as written, not looked for along PATH
    s.start(keys_a_to_h());
    s.steps("snap\nhold A\nhold\nkey F9\nsnap");
    s.steps(key_steps("abcdefgh"));
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(read_file(s.dir / "shell.txt"), "ran\n");
    EXPECT_EQ(s.snap(1), s.snap(0));
    EXPECT_EQ(s.steps_left(), 0u);
}

TEST(ExitMenu, SaveRunsThroughTheRestAndFinishes) {
    Session s;
    s.start(keys_a_to_h());
    s.steps("key a\nhold A\nhold\nkey ]\nkey b\nhold A\nhold\nkey Alt-X\nkey 2\nkey y");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_FALSE(s.beeped());
    std::string t = keys_a_to_h();
    EXPECT_EQ(hex(s.tutorial()), hex(t.substr(0, 3) + bytes({0x09, 0xFE}) + t.substr(3)));
    EXPECT_EQ(hex(s.backup()), hex(t));
    EXPECT_FALSE(file_exists(s.dir / "t.$$$"));
}

TEST(ExitMenu, NoAbortsAndLeavesTheWorkFile) {
    Session s;
    s.start(keys_a_to_h());
    s.steps("key a\nhold A\nhold\nkey ]\nkey b\nhold A\nhold\nkey Alt-X\nkey 2\nkey n");
    EXPECT_EQ(s.run(), 1);
    std::string t = keys_a_to_h();
    EXPECT_EQ(hex(s.tutorial()), hex(t));
    EXPECT_EQ(hex(s.work()), hex(t.substr(0, 3) + bytes({0x09, 0xFE}) + t.substr(3, 6)));
    EXPECT_FALSE(file_exists(s.dir / "t.bak"));
}

// 40000 stops: the 16-bit stop count passes 32767 long before the end.
TEST(ExitMenu, SaveRunsToTheEndOfAVeryLongTutorial) {
    Session s;
    std::string t;
    for (int i = 0; i < 40000; ++i) t += bytes({0x0F, 0x1E, 0x61});
    t += bytes({0x01, 0x00, 0x00, 0x01, 'Z'});
    s.start(t);
    s.steps("hold A\nhold\nkey Alt-X\nkey 2\nkey y");
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.steps_left(), 0u);
    EXPECT_EQ(s.tutorial().size(), t.size());
    EXPECT_TRUE(s.tutorial() == t);
}

}  // namespace
}  // namespace vk::test
