// The built vkplay under the script host: what the learner meets at key stops, delays,
// commentary boxes, the password, the menu and the end; the tutorial's folder is left as
// it was after every run (PlayRun compares it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "play_fixture.h"

namespace vk::test {
namespace {

// Matches do not overlap: "aa" is found once in "aaa". The part must not be empty, or the position
// would not advance.
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

// Two key stops, each followed by text on the next row, so the rows filled on a snapshot tell how
// far the run has come; "done" on row 3 means both were passed.
const char* const two_keys =
    "rect 1,1 80x25 \" \"\n"
    "text 1,1 \"Press a\"\n"
    "key a\n"
    "text 2,1 \"Press F1\"\n"
    "key F1\n"
    "text 3,1 \"done\"\n";

// Of the keys sent, b, A and Shift-F1 are wrong and each beeps once, which makes the three
// "speaker off" lines counted at the end.
TEST_F(PlayRun, AKeyStopShowsItsKeysNameAtOnceAndWaitsForIt) {
    tutorial(two_keys);
    RunResult r = play("snap\nkey b\nsnap\nkey A\nkey a\nsnap\nkey Shift-F1\nkey F1\nsnap\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_EQ(s.size(), 5u) << r.out;
    EXPECT_EQ(s[0].row(1), "Press a");
    // The name is set flush right in 80 columns: 77 blanks and the 3 characters of <a>, later 76
    // and the 4 of <F1>.
    EXPECT_EQ(s[0].row(25), std::string(77, ' ') + "<a>") << "the name at once";
    EXPECT_EQ(s[1].row(1), "Press a") << "a wrong key does not pass";
    EXPECT_EQ(s[1].row(25), std::string(77, ' ') + "<a>");
    EXPECT_EQ(s[2].row(2), "Press F1") << "A is wrong for a, a passes";
    EXPECT_EQ(s[2].row(25), std::string(76, ' ') + "<F1>") << "the next stop's name";
    EXPECT_EQ(s[3].row(3), "done");
    EXPECT_EQ(count_of(r.out, "speaker off"), 3) << r.out;
}

// For a quiz: the name only after a wrong key.
TEST_F(PlayRun, WithoutHintsTheNameComesOnlyAfterAWrongKey) {
    tutorial(two_keys);
    options_given = {"--no-hints"};
    RunResult r = play("snap\nkey b\nsnap\nkey A\nkey a\nsnap\nkey Shift-F1\nkey F1\nsnap\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_EQ(s.size(), 5u) << r.out;
    // row() drops trailing blanks, so a status line of 80 spaces compares as empty.
    EXPECT_EQ(s[0].row(25), "") << "no name before a wrong key";
    EXPECT_EQ(s[1].row(25), std::string(77, ' ') + "<a>");
    EXPECT_EQ(s[2].row(2), "Press F1");
    EXPECT_EQ(s[2].row(25), "") << "the status cells are put back";
    EXPECT_EQ(s[3].row(3), "done");
}

// Shift-Tab (0F00), which the editor asks for as Space, is named and taken by its own key.
TEST_F(PlayRun, AKeyWithoutAnEditorsNamePassesWithItsOwnKeyOrSpace) {
    // Two stops with the same key, so one run can pass the first with Shift-Tab and the second
    // with Space. The single beep is for Tab.
    tutorial("rect 1,1 80x25 \" \"\ntext 1,1 \"back\"\nkey 0F00\ntext 2,1 \"one\"\nkey 0F00\ntext 3,1 \"two\"\n");
    RunResult r = play("snap\nkey Tab\nsnap\nkey Shift-Tab\nsnap\nkey Space\nsnap\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_EQ(s.size(), 5u) << r.out;
    EXPECT_EQ(s[0].row(25), std::string(69, ' ') + "<Shift-Tab>");
    EXPECT_EQ(s[1].row(2), "") << "Tab is not Shift-Tab";
    EXPECT_EQ(s[2].row(2), "one") << "Shift-Tab passes";
    EXPECT_EQ(s[3].row(3), "two") << "and Space";
    EXPECT_EQ(count_of(r.out, "speaker off"), 1) << r.out;
}

// Keys typed by themselves where the recording kept no delays before them (the editor cuts
// those): a human pace, 3 ticks a key unless --key-pace says otherwise; recorded delays
// are kept.
TEST_F(PlayRun, AutomaticKeysWithoutDelaysTakeTheKeyPace) {
    // Keys a, b and c have no delay before them and take the pace; d follows a recorded delay of 2
    // and keeps it. The single-key marker makes the run wait at e, where the tick is read.
    tutorial("marker auto-keys\ntext 1,1 \"auto\"\nkey a\nkey b\nkey c\ndelay 2\nkey d\n"
             "text 2,1 \"typed\"\nmarker single-key\nkey e\n");
    struct Case {
        std::vector<std::string> options;
        unsigned ticks;
    };
    // As shipped this is 3 * 3 + 2 = 11 ticks, with a pace of 5 it is 17, and with 0 the recorded
    // 2 are left.
    const Case cases[] = {{{}, 3 * 3 + 2}, {{"--key-pace", "5"}, 3 * 5 + 2}, {{"--key-pace", "0"}, 2}};
    for (const Case& c : cases) {
        options_given = c.options;
        RunResult r = play("snap\nkey e\nkey Esc\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        auto s = snaps(r.out);
        ASSERT_GE(s.size(), 1u);
        EXPECT_EQ(s[0].row(2), "typed");
        EXPECT_EQ(s[0].tick, c.ticks) << (c.options.empty() ? "as shipped" : c.options[1]);
    }
    options_given = {"--key-pace", "fast"};
    RunResult bad = play("key Esc\n");
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find("--key-pace needs a number of ticks"), std::string::npos) << bad.err;
}

TEST_F(PlayRun, SpacePassesEveryKeyStop) {
    tutorial(two_keys);
    RunResult r = play("key Space\nkey Space\nsnap\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s[0].row(3), "done");
    EXPECT_EQ(count_of(r.out, "speaker"), 0) << r.out;
}

// Delays of 4 and 3 ticks give tick 7: a key with a recorded delay gets no key pace on top.
TEST_F(PlayRun, AutomaticKeysPlayAfterTheirDelaysWithoutAWait) {
    tutorial(
        "marker auto-keys\n"
        "text 1,1 \"auto\"\n"
        "delay 4\n"
        "key a\n"
        "char \"a\"\n"
        "delay 3\n"
        "key b\n"
        "text 2,1 \"typed\"\n"
        "marker single-key\n"
        "key c\n");
    RunResult r = play("snap\nkey c\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s[0].row(2), "typed") << "the automatic keys passed by themselves";
    EXPECT_EQ(s[0].tick, 7u) << "their recorded delays were waited for";
    // Keys played by themselves are not stops, so c is the one counted, and the progress goes from
    // 0 to 1 of 1.
    EXPECT_EQ(progress_of(r.out), (std::vector<std::string>{"stop 0 of 1", "stop 1 of 1"}));
}

// Passing a key takes no ticks, so the snapshots read sums of delays: 5, still 5 because the 7 are
// skipped, then 5 + 3 = 8. Waiting for the 7 would show as 12 at the second.
TEST_F(PlayRun, DelaysAreWaitedForUntilAnIgnoreMarkerAndAgainAfterAUseMarker) {
    tutorial(
        "delay 5\n"
        "text 1,1 \"one\"\n"
        "key a\n"
        "marker ignore-delays\n"
        "delay 7\n"
        "text 2,1 \"two\"\n"
        "key b\n"
        "marker use-delays\n"
        "delay 3\n"
        "text 3,1 \"three\"\n"
        "key c\n");
    RunResult r = play("snap\nkey a\nsnap\nkey b\nsnap\nkey c\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0].tick, 5u);
    EXPECT_EQ(s[1].tick, 5u) << "ignored";
    EXPECT_EQ(s[2].tick, 8u) << "in use again";
}

TEST_F(PlayRun, ACommentaryBoxWaitsForSpaceEscOrEnterAndTheScreenComesBack) {
    tutorial(
        "rect 1,1 80x25 \".\"\n"
        "commentary 12x3 at 5,5 \"Hi\"\n"
        "text 1,1 \"after\"\n"
        "key a\n");
    for (const char* closing : {"Space", "Esc", "Enter"}) {
        SCOPED_TRACE(closing);
        RunResult r = play(std::string("snap\nkey x\nsnap\nkey ") + closing + "\nsnap\nkey a\nkey Esc\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        auto s = snaps(r.out);
        ASSERT_GE(s.size(), 3u);
        // The box is 12 wide from column 5, so 4 dots stay at its left and 64 at its right; the
        // Esc name takes the last 5 columns of row 25.
        EXPECT_EQ(s[0].row(5), "....╔══════════╗" + std::string(64, '.'));
        EXPECT_EQ(s[0].row(6), "....║ Hi       ║" + std::string(64, '.'));
        EXPECT_EQ(s[0].row(25), std::string(75, '.') + "<Esc>");
        EXPECT_EQ(s[1].screen_and_cursor(), s[0].screen_and_cursor()) << "x does not close the box";
        EXPECT_EQ(s[2].row(5), std::string(80, '.')) << "the screen is put back";
        EXPECT_EQ(s[2].row(1), "after" + std::string(75, '.'));
        EXPECT_EQ(s[2].row(25), std::string(77, '.') + "<a>") << "the next stop's key";
    }
}

TEST_F(PlayRun, APasswordIsAskedAgainAfterAWrongAnswerAndEscLeavesWithOne) {
    tutorial("password \"secret\"\ntext 1,1 \"inside\"\nkey a\n");
    RunResult wrong_then_right = play("type wrong\nkey Enter\nsnap\ntype secret\nkey Enter\nsnap\nkey a\nkey Esc\n");
    ASSERT_EQ(wrong_then_right.exit_code, 0) << wrong_then_right.err;
    auto s = snaps(wrong_then_right.out);
    ASSERT_GE(s.size(), 2u);
    // Taken after the wrong answer, so the prompt seen here is the second one.
    EXPECT_NE(s[0].text.find("Enter password:"), std::string::npos) << s[0].text;
    EXPECT_EQ(s[0].text.find("inside"), std::string::npos) << "nothing of the tutorial before the password";
    EXPECT_EQ(s[1].row(1), "inside");

    RunResult esc = play("type sec\nsnap\nkey Esc\n");
    // Leaving at the password gives 1, unlike leaving at the end or by the menu, which give 0.
    EXPECT_EQ(esc.exit_code, 1);
    auto e = snaps(esc.out);
    ASSERT_GE(e.size(), 1u);
    EXPECT_NE(e[0].text.find("***"), std::string::npos) << "the field is masked: " << e[0].text;
    EXPECT_EQ(esc.out.find("inside"), std::string::npos);
}

TEST_F(PlayRun, WithoutAPasswordOrWithAnEmptyOneNothingIsAsked) {
    for (const char* head : {"", "password \"\"\n"}) {
        SCOPED_TRACE(head);
        tutorial(std::string(head) + "text 1,1 \"open\"\nkey a\n");
        // A password prompt would take the keys a and Esc, and Esc there ends with 1, so exit code
        // 0 also shows that nothing was asked.
        RunResult r = play("snap\nkey a\nkey Esc\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        auto s = snaps(r.out);
        ASSERT_GE(s.size(), 1u);
        EXPECT_EQ(s[0].row(1).substr(0, 4), "open");
    }
}

TEST_F(PlayRun, TheEndOffersToPlayAgain) {
    tutorial(two_keys);
    RunResult r = play("key a\nkey F1\nsnap\nkey x\nkey Space\nsnap\nkey a\nkey F1\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0].row(25), std::string(27, ' ') + "End of tutorial: Space to play it again, Esc to leave");
    EXPECT_EQ(s[1].row(1), "Press a");
    EXPECT_EQ(s[1].row(2), "") << "played again from the start";
    EXPECT_EQ(count_of(r.out, "speaker off"), 1) << "x beeps at the end";
}

// The end counts as a place after stop 2, so one step back waits for F1 again with the text of row
// 3 undone.
TEST_F(PlayRun, BackOneStopAtTheEndLeadsToTheLastStop) {
    tutorial(two_keys);
    RunResult r = play("key a\nkey F1\n" + menu("2") + "snap\nkey F1\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s[0].row(2), "Press F1");
    EXPECT_EQ(s[0].row(3), "");
    EXPECT_EQ(progress_of(r.out).back(), "stop 2 of 2");
}

TEST_F(PlayRun, BackOneStopAtTheFirstStopPlaysFromTheStart) {
    tutorial("rect 1,1 80x25 \" \"\ndelay 3\ntext 1,1 \"first\"\nkey a\n");
    RunResult r = play(menu("2") + "snap\nkey a\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s[0].row(1), "first");
    // Ticks run on across the replay: 3 before the first wait and 3 more after the menu.
    EXPECT_EQ(s[0].tick, 6u) << "the delays at the start were waited for again";
}

// The automatic b passes by itself, but the commentary box waits even in this mode, and the menu
// is opened there. Had the mode outlived the restart, a would be typed by itself and row 2 would
// show "auto" at the first snapshot.
TEST_F(PlayRun, ARestartInAutomaticKeysWaitsAtTheFirstKeyAgain) {
    tutorial(
        "rect 1,1 80x25 \" \"\n"
        "text 1,1 \"Press a\"\n"
        "key a\n"
        "marker auto-keys\n"
        "text 2,1 \"auto\"\n"
        "key b\n"
        "commentary 12x3 at 5,5 \"Hi\"\n"
        "key c\n");
    RunResult r = play("key a\n" + menu("1") + "snap\nkey a\nsnap\nkey Space\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0].row(1), "Press a");
    EXPECT_EQ(s[0].row(2), "") << "the replay starts in single-key mode";
    EXPECT_EQ(s[1].row(2), "auto");
}

// Delay 3 is waited for twice, giving 6, and the 7 is skipped in the first pass. If the ignore
// marker still held after the restart, the tick would stay at 3.
TEST_F(PlayRun, ARestartAfterAnIgnoreMarkerWaitsForTheDelaysAgain) {
    tutorial(
        "rect 1,1 80x25 \" \"\n"
        "delay 3\n"
        "text 1,1 \"Press a\"\n"
        "key a\n"
        "marker ignore-delays\n"
        "delay 7\n"
        "key b\n");
    RunResult r = play("key a\n" + menu("1") + "snap\nkey a\nkey b\nkey Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s[0].row(1), "Press a");
    EXPECT_EQ(s[0].tick, 6u) << "the replay starts with the delays in use";
}

// The first name leads to a message that Esc closes, after which the prompt takes a second name.
// Names are typed without ".tut", and false keeps play() from passing one on the command line.
TEST_F(PlayRun, WithoutANameThePlayerAsksForOneAsTheEditorDoes) {
    tutorial(two_keys);
    RunResult r = play("snap\ntype " + (lesson_dir / "none") + "\nkey Enter\nsnap\nkey Esc\ntype " +
                           (lesson_dir / "lesson") + "\nkey Enter\nsnap\nkey a\nkey F1\nkey Esc\n",
                       false);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 3u);
    EXPECT_NE(s[0].text.find("Name of tutorial file to play:"), std::string::npos) << s[0].text;
    EXPECT_NE(s[1].text.find("Could not find tutorial file"), std::string::npos) << s[1].text;
    EXPECT_EQ(s[2].row(1), "Press a");
}

TEST_F(PlayRun, ATutorialOnAReadOnlyFolderPlays) {
    tutorial(two_keys);
    ::chmod((lesson_dir / "lesson.tut").c_str(), 0444);
    RunResult r;
    {
        ReadOnlyFolder read_only(lesson_dir.path());
        if (!read_only.ok()) GTEST_SKIP() << read_only.why();
        r = play("key a\nkey F1\nkey Esc\n");
    }
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(PlayRun, ATutorialOf2GiBOrMoreIsRefused) {
    int fd = ::open((lesson_dir / "lesson.tut").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // 0x80000000 is 2^31 bytes, exactly 2 GiB and one more than a signed 32-bit size can hold, so
    // this is the lowest size the test's name covers.
    ASSERT_EQ(::ftruncate(fd, 0x80000000LL), 0);  // sparse: no disk space
    ::close(fd);
    // Not play(): it would read the 2 GiB before and after.
    RunResult r = run_on_script("vkplay", script_dir / "steps.txt", "key Esc\n", {lesson_dir / "lesson"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("it cannot be played"), std::string::npos) << r.out;
}

TEST_F(PlayRun, HelpAndVersionAnswerWithoutPlaying) {
    RunResult help = run_program({bin_path("vkplay"), "--help"});
    EXPECT_EQ(help.exit_code, 0);
    // rfind from position 0 can match at the very start alone, so this tests a prefix and lets the
    // rest of the help vary.
    EXPECT_EQ(help.out.rfind("usage: vkplay [--no-hints] [--key-pace TICKS] [<tutorial file name>]\n", 0), 0u)
        << help.out;
    RunResult version = run_program({bin_path("vkplay"), "--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("vkplay 5.00", 0), 0u) << version.out;
}

// Four stops, each with a line of its own.
const char* const four_stops =
    "rect 1,1 80x25 \" \"\n"
    "text 1,1 \"first\"\n"
    "key a\n"
    "text 2,1 \"second\"\n"
    "key b\n"
    "commentary 10x3 at 10,10 \"third\"\n"
    "text 3,1 \"fourth\"\n"
    "delay 2\n"
    "text 4,1 \"after\"\n"
    "key d\n";

// One way through the menu. lands_at counts stops from 1, so it is lowered by 1 to index the lists
// of stops and snapshots.
struct MenuCase {
    const char* name;
    std::string to_stop_3;   // from the start to the wait at stop 3 (the box)
    std::string command;     // the menu command given there
    int lands_at;            // the stop it leads to
};

class PlayMenu : public PlayRun, public ::testing::WithParamInterface<MenuCase> {};

// The menu at the box of stop 3; the screen it leads to equals the editor's at that stop.
TEST_P(PlayMenu, LeadsToTheEditorsScreenAtThatStop) {
    const MenuCase& c = GetParam();
    tutorial(four_stops);
    std::vector<Stop> stops = stops_of(lesson_dir / "lesson.tut");
    ASSERT_EQ(stops.size(), 4u);
    // The editor walks through the copy with Space at each stop and one snapshot before it, so
    // snapshot i shows stop i + 1.
    std::string editor_script = "key n\n";
    for (std::size_t i = 0; i < stops.size(); ++i) editor_script += "snap\nkey Space\n";
    RunResult edited = edit(editor_script);
    ASSERT_EQ(edited.exit_code, 0) << edited.err;
    auto editor_snaps = snaps(edited.out);

    const Stop& target = stops[static_cast<std::size_t>(c.lands_at - 1)];
    // At a key stop a wrong key is sent before the snapshot; it does not pass, so the screen is
    // still that stop's. For the stops a, b and d here that key is x. A box is taken as it stands.
    std::string look = target.box ? "snap\n" : "key " + std::string(wrong_key_for(target)) + "\nsnap\n";
    RunResult r = play(c.to_stop_3 + c.command + look + "key Esc\n" + menu("4"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 1u) << r.out;
    EXPECT_EQ(s[0].screen_and_cursor(), editor_snaps[static_cast<std::size_t>(c.lands_at - 1)].screen_and_cursor());
    std::vector<std::string> progress = progress_of(r.out);
    // Quitting by menu command 4 passes no stop, so the last progress line is the one for the stop
    // landed on.
    EXPECT_EQ(progress.back(), "stop " + std::to_string(c.lands_at) + " of 4") << r.out;
}

// Keys a and b lead to the box at stop 3. Command 2 steps back, 1 restarts, and 3 asks for a stop
// number, which may lie ahead or behind; Esc closes the menu without a move, so the 2 after it
// still counts from stop 3.
const MenuCase menu_cases[] = {
    {"back_one_stop", "key a\nkey b\n", menu("2"), 2},
    {"restart", "key a\nkey b\n", menu("1"), 1},
    {"go_to_stop_4", "key a\nkey b\n", menu("3") + "type 4\nkey Enter\n", 4},
    {"go_to_stop_1", "key a\nkey b\n", menu("3") + "type 1\nkey Enter\n", 1},
    {"esc_then_back", "key a\nkey b\n", menu("Esc") + menu("2"), 2},
};

INSTANTIATE_TEST_SUITE_P(Commands, PlayMenu, ::testing::ValuesIn(menu_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayRun, QuitFromTheMenuEndsWithZeroAndNoStopMeansNoMove) {
    tutorial(four_stops);
    // The tutorial has 4 stops, so 9 names none; after the Esc the run is still at stop 2, and
    // command 4 then ends it with 0 although stops remain.
    RunResult r = play("key a\n" + menu("3") + "type 9\nkey Enter\nkey Esc\nsnap\n" + menu("4"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto s = snaps(r.out);
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s[0].row(2), "second") << "still at stop 2";
}

}  // namespace
}  // namespace vk::test
