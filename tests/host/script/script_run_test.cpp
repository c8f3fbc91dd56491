// The script host at work: the built vkedit driven by scripts (snaps, speaker lines, the
// end of a script, steps left over, virtual time), and the 15-key buffer in-process.
#include <gtest/gtest.h>

#include "config/configuration.h"
#include "input/keyboard.h"
#include "support/test_pc.h"
#include "support/scripted_run.h"

namespace vk::test {
namespace {

// Writes small tutorials, runs vkedit on them under a script and checks the exit code, both output
// streams and the files left behind. Exit code 2 means the script could not be used, 3 that it ran
// out while a key was awaited, and 0 that the editor finished, even with steps unused. The scripts
// begin with "key n", which is used up before the lesson's first key stop. The last two tests skip
// the program and drive the keyboard code through TestPc, where steps are carried out when the
// code asks for a key.
const char* const lesson = R"(text 1,1 "Hello"
cursor 3,5
delay 4
key a
text 2,1 "World"
)";

TEST(ScriptRun, AFaultyScriptIsReportedBeforeAnythingIsOpened) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    RunResult res = r.run("key n\nsnap\nkee a\ntick x\n", "lesson");
    EXPECT_EQ(res.exit_code, 2);
    EXPECT_NE(res.err.find("steps.txt:3:"), std::string::npos) << res.err;
    EXPECT_NE(res.err.find("steps.txt:4:"), std::string::npos) << res.err;
    EXPECT_EQ(res.out, "");
    // Neither a work file nor a backup may exist, which shows that the editor had not begun on the
    // tutorial.
    EXPECT_FALSE(file_exists(r.dir / "lesson.$$$"));
    EXPECT_FALSE(file_exists(r.dir / "lesson.bak"));
}

TEST(ScriptRun, AMissingScriptIsAnError) {
    ScriptedRun r;
    RunOptions o;
    // The script is named through the environment directly, so that the path can point to a file
    // that does not exist.
    o.env["VKEDIT_SCRIPT"] = r.dir / "no-such-script";
    RunResult res = run_program({bin_path("vkedit"), r.dir / "lesson"}, o);
    EXPECT_EQ(res.exit_code, 2);
    EXPECT_FALSE(file_exists(r.dir / "lesson.$$$"));
}

TEST(ScriptRun, TheScriptEndingAtAKeyStopLeavesTheWorkFileAndTheTutorial) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    std::string tutorial = read_file(r.dir / "lesson.tut");
    RunResult res = r.run("key n\n", "lesson");
    EXPECT_EQ(res.exit_code, 3);
    EXPECT_NE(res.err.find("vkedit: script ended while the editor waits for a key"),
              std::string::npos)
        << res.err;
    auto shots = snaps(res.out);
    // The script has no snap step, so this one is the snap taken at the end of the run.
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(res.out.find("=== snap at end"), std::string::npos);
    EXPECT_EQ(shots[0].row(1), "Hello");
    // Index 77 is column 78, so the three characters of "<a>" fill the row up to column 80.
    EXPECT_EQ(shots[0].row(25).substr(77), "<a>");
    // Everything up to the keystroke record, the delays before it cut.
    std::string text_run = tutorial.substr(0, 4 + 5);
    // "cursor 3,5" is stored as 02 04 02, both numbers counted from zero and the second one first.
    // The keystroke record is 0F and the key word 1E61. "World" comes after the stop and is
    // absent.
    EXPECT_EQ(read_file(r.dir / "lesson.$$$"),
              text_run + bytes({0x02, 0x04, 0x02, 0x0F, 0x1E, 0x61}));
    EXPECT_EQ(read_file(r.dir / "lesson.tut"), tutorial);
    EXPECT_FALSE(file_exists(r.dir / "lesson.bak"));
}

TEST(ScriptRun, SnapsShowTheScreenCursorAndTick) {
    ScriptedRun r;
    r.tutorial("lesson.tut", "delay 3\ntext 1,1 \"Hello\"\ncursor 3,5\nkey a\n");
    RunResult res = r.run("key n\nsnap\nkey a\n", "lesson");
    EXPECT_EQ(res.exit_code, 0) << res.err;
    auto shots = snaps(res.out);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].row(1), "Hello");
    // The snap prints the cursor's two numbers in the opposite order to the tutorial text. Tick 3
    // comes from "delay 3".
    EXPECT_NE(shots[0].text.find("\ncursor 5,3\ntick 3\n"), std::string::npos) << shots[0].text;
    EXPECT_EQ(res.err, "");
}

TEST(ScriptRun, AWrongKeyBeepsBetweenTheSnaps) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    // No a is ever typed: b and A both beep, and after Space the run still ends with exit code 0.
    RunResult res = r.run("key n\nsnap\nkey b\nsnap\nkey A\nkey Space\n", "lesson");
    EXPECT_EQ(res.exit_code, 0) << res.err;
    // The newline in the search text keeps "=== snap at end" from matching.
    std::size_t first = res.out.find("=== snap\n");
    // Starting one character further on keeps the search from finding the first snap again.
    std::size_t second = res.out.find("=== snap\n", first + 1);
    std::size_t end = res.out.find("=== snap at end");
    ASSERT_NE(second, std::string::npos);
    std::string between = res.out.substr(first, second - first);
    std::string after = res.out.substr(second, end - second);
    const std::string one_beep = "speaker 880 Hz\nspeaker off\n";
    EXPECT_NE(between.find(one_beep), std::string::npos) << between;
    // Searching on from behind the first beep proves that the wrong key beeped once, not twice.
    EXPECT_EQ(between.find("speaker", between.find(one_beep) + one_beep.size()), std::string::npos);
    EXPECT_NE(after.find(one_beep), std::string::npos) << after;  // A is not a
}

TEST(ScriptRun, StepsLeftOverAreNamed) {
    ScriptedRun r;
    r.tutorial("lesson.tut", "text 1,1 \"no stops\"\n");
    // This tutorial has no key stop, so after n nothing waits for a key and the snap and tick
    // steps are never reached.
    RunResult res = r.run("key n\nsnap\ntick 3\n", "lesson");
    EXPECT_EQ(res.exit_code, 0);
    EXPECT_NE(res.err.find("line 2: snap"), std::string::npos) << res.err;
    EXPECT_NE(res.err.find("line 3: tick 3"), std::string::npos) << res.err;
    EXPECT_EQ(snaps(res.out).size(), 1u);
}

TEST(ScriptRun, TickStepsPassAtTheNextWait) {
    ScriptedRun r;
    r.tutorial("lesson.tut", "key a\ntext 1,1 \"x\"\nkey b\n");
    // The tick step is carried out at the wait for a, so the snap at the stop for b shows tick 7.
    // The typed keys add no ticks.
    RunResult res = r.run("key n\ntick 7\nkey a\nsnap\nkey b\n", "lesson");
    EXPECT_EQ(res.exit_code, 0) << res.err;
    auto shots = snaps(res.out);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].text.find("\ntick 7\n"), std::string::npos) << shots[0].text;
}

// 1000 delay records and a keystroke stop: the stop comes at tick 1000, and the run gives
// the same output whether a multitasker answers or not.
TEST(ScriptRun, VirtualTimeIsExactWithAndWithoutMultitasker) {
    ScriptedRun r;
    r.tutorial(
        "lesson.tut",
        "text 1,1 \"start\"\ndelay 1000\ntext 1,1 \"stop \"\nkey a\ndelay 20\ntext 2,1 \"x\"\n");
    const std::string script = "key n\nsnap\nkey b\nkey a\n";
    // Kept because the second run has to start from the same bytes, and the first run may write
    // this file.
    std::string tutorial = read_file(r.dir / "lesson.tut");

    RunResult with = r.run(script, "lesson");
    ASSERT_EQ(with.exit_code, 0) << with.err;
    std::string edited = read_file(r.dir / "lesson.tut");
    auto shots = snaps(with.out);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].row(1), "stop");
    EXPECT_NE(shots[0].text.find("\ntick 1000\n"), std::string::npos) << shots[0].text;
    EXPECT_NE(shots[1].text.find("\ntick 1022\n"), std::string::npos)
        << shots[1].text;  // beep of 2 ticks, 20 delays

    // Again from the same tutorial, as plain DOS.
    std::remove((r.dir / "lesson.bak").c_str());
    write_file(r.dir / "lesson.tut", tutorial);
    RunOptions plain;
    plain.env["VKEDIT_MULTITASKER"] = "off";
    RunResult without = r.run(script, "lesson", plain);
    EXPECT_EQ(without.exit_code, 0) << without.err;
    // The whole output is compared, so snaps, tick counts and speaker lines must all agree.
    EXPECT_EQ(without.out, with.out);
    EXPECT_EQ(without.err, with.err);
    EXPECT_EQ(read_file(r.dir / "lesson.tut"), edited);
}

TEST(ScriptKeys, AKeyStepBeyondFifteenKeysWaitsForRoom) {
    TestPc tpc;
    tpc.type("abcdefghijklmnopqrst");  // 20 keys
    std::vector<KeyCode> got;
    // Asking for a key is what makes the queued typing step run, and it fills the buffer until no
    // more fits.
    EXPECT_EQ(key_ready(), 1);
    EXPECT_TRUE(tpc.pc.keyboard_buffer_full());  // 15 in, 5 waiting
    // A step counts as left until its last key is in the buffer, so the half-delivered one still
    // shows here.
    EXPECT_EQ(tpc.steps_left(), 1u);
    while (got.size() < 20) got.push_back(read_key());
    EXPECT_EQ(tpc.steps_left(), 0u);
    std::string text;
    for (KeyCode k : got) text += static_cast<char>(k & 0xFF);
    EXPECT_EQ(text, "abcdefghijklmnopqrst");
}

TEST(ScriptKeys, HoldStepsReachTheShiftStateThroughTheKeyboardInterrupt) {
    TestPc tpc;
    // 0C is Ctrl (04) and Alt (08) together, the keys that hold("CA") presses.
    config.hotkey_mask = 0x0C;
    tpc.hold("CA");
    tpc.key("a");
    // The steps are only queued so far, and asking for the shift state does not carry them out.
    EXPECT_FALSE(hotkey_held());
    EXPECT_EQ(key_ready(), 0);  // the hold step is carried out at this wait
    EXPECT_TRUE(hotkey_held());
    // The wait before this one ended with the hold step, so the key itself arrives only now.
    EXPECT_EQ(key_ready(), 1);
}

}  // namespace
}  // namespace vk::test
