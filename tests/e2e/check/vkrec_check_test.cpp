// vkrec --check and --keys-from on real programs, run as CI runs them: in a session of their
// own (setsid), so there is no terminal to open, with standard input, output and error
// pipes. Tutorials come from key scripts built with vktut and recorded against a program;
// the settle times and timeouts are short to keep the tests quick.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/script_snaps.h"

namespace vk::test {
namespace {

// A shell script that asks twice and answers; its word, colour and an extra line change.
struct Asker {
    std::string word = "got";
    // The digits of the terminal's colour sequence: 31 is red text, 32 green.
    std::string colour = "31";
    bool extra_line = false;
    // The screen it leaves is what the reports below count on: row 1 the coloured prompt, row 2
    // the first question, row 3 the reply and row 4 the second question, which the extra line
    // pushes down to row 5. The doubled backslashes reach the shell as \033, which its printf
    // turns into an escape character.
    std::string script() const {
        return "printf '\\033[" + colour + "mred\\033[0m prompt\\n'\n"
               "printf 'name? '\n"
               "read -r line\n"
               "echo \"" + word + " $line\"\n" +
               (extra_line ? "echo 'one more line'\n" : "") +
               "printf 'again? '\n"
               "read -r line\n"
               "echo \"bye $line\"\n";
    }
};
// Five keys make five stops: h, i and Enter answer the first question, y and Enter the second.
constexpr const char* asker_keys = "key h\nkey i\nkey Enter\nkey y\nkey Enter\n";

class Check : public ::testing::Test {
  protected:
    // vkrec with the arguments, without a terminal.
    RunResult vkrec(std::vector<std::string> args, const std::string& input = "") {
        // Looked up once and kept for all the tests in this process. The shell ends the path with
        // a newline, which has to go before the path can be run.
        static const std::string setsid = [] {
            std::string path = run_program({"/bin/sh", "-c", "command -v setsid"}).out;
            return path.substr(0, path.find('\n'));
        }();
        // With -w setsid waits for vkrec and passes on its exit code; without it, setsid may
        // return at once and the code would be lost.
        args.insert(args.begin(), {setsid, "-w", bin_path("vkrec")});
        RunOptions options;
        // The programs run in the test's folder, so a command can name its script simply as
        // ask.sh.
        options.cwd = dir.path();
        options.input = input;
        return run_program(args, options);
    }
    // A tutorial recorded from a key script against a program.
    void record(const std::string& keys, const std::string& tutorial, std::vector<std::string> command,
                std::vector<std::string> extra = {}) {
        build_tutorial(keys, dir / "keys.tut");
        // --force lets a test record to the same name again, as the loop over the kinds of program
        // does with rec.tut.
        std::vector<std::string> args = {"--keys-from", dir / "keys.tut", "-o", dir / tutorial, "--force",
                                         "--settle", "150"};
        args.insert(args.end(), extra.begin(), extra.end());
        // Ends vkrec's own options, so that the options of the recorded command are not taken for
        // them.
        args.push_back("--");
        args.insert(args.end(), command.begin(), command.end());
        RunResult r = vkrec(args);
        // A failed ASSERT_EQ leaves only this function: the calling test goes on after it.
        ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    }
    RunResult check(const std::string& tutorial, std::vector<std::string> command,
                    std::vector<std::string> extra = {}) {
        // A stop that differs has to wait out the timeout before it is reported, so 0.4 seconds
        // keeps the failing checks short.
        std::vector<std::string> args = {"--check", dir / tutorial, "--settle", "50", "--timeout", "0.4"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("--");
        args.insert(args.end(), command.begin(), command.end());
        return vkrec(args);
    }
    // The editor's screens at the stops of a tutorial recorded from a key script without
    // commentaries: the script host presses the same keys.
    std::string stops_shown(const std::string& tutorial, const std::string& keys) {
        // The first key n answers the password question. A snap is then put before each key, so
        // "key h" becomes "snap", "key h", and the screen taken is the one the learner sees when
        // asked for that key.
        std::string steps = "key n\n", all;
        std::stringstream in(keys);
        for (std::string line; std::getline(in, line);) steps += "snap\n" + line + "\n";
        for (const Snap& s : replayed_screens(dir / tutorial, steps)) all += s.screen + "---\n";
        return all;
    }
    std::string dump(const std::string& tutorial) {
        return run_program({bin_path("vktut"), "dump", dir / tutorial}).out;
    }
    void script(const std::string& name, const std::string& text) { write_file(dir / name, text); }

    TempDir dir;
};

// Counts without overlap, as the search goes on behind each match. The part must not be empty, or
// the search would never move on.
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

// Three kinds of program: one that asks and answers, a pager, a full-screen one in colours.
TEST_F(Check, ARecordingChecksCleanAgainstTheSameProgram) {
    std::string lines;
    for (int i = 1; i <= 100; ++i) lines += "Line " + std::to_string(i) + " of the file\n";
    script("known.txt", lines);
    script("ask.sh", Asker{}.script());
    // read -n1 belongs to bash, so this script is not run with sh. Each key but q adds one and
    // draws again, so the four stops of j, j, j, q show the counts 0 to 3. Every draw leaves the
    // cursor at the same place.
    script("counter.sh",
           "tput smcup; tput clear\n"
           "printf '\\033[1;37;44m%-80s\\033[0m' ' Counter'\n"
           "n=0\n"
           "draw() { tput cup 5 10; printf '\\033[33mcount: %d\\033[0m' $n; tput cup 24 0;"
           " printf '\\033[7m j: more  q: quit \\033[0m'; tput cup 5 20; }\n"
           "draw\n"
           "while read -rsn1 k && [ \"$k\" != q ]; do n=$((n+1)); draw; done\n"
           "tput rmcup; echo counted $n\n");
    struct Case {
        const char* name;
        const char* keys;
        std::vector<std::string> command;
        const char* shown;  // in the recording
        // One for each key in the script, since there are no commentaries or automatic keys.
        int stops;
    };
    const Case cases[] = {
        {"asks and answers", asker_keys, {"sh", "ask.sh"}, "got hi\nagain? y", 5},
        {"less on a file", "key Space\nkey Space\nkey q\n", {"less", "known.txt"}, "Line 49 of", 3},
        {"full screen in colours", "key j\nkey j\nkey j\nkey q\n", {"bash", "counter.sh"}, "count: 3", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing program counts as a failure rather than a skip, but the loop goes on with the
        // other kinds.
        if (run_program({"/bin/sh", "-c", "command -v " + c.command[0]}).exit_code != 0) {
            ADD_FAILURE() << c.command[0] << " is not installed (scripts/test installs it)";
            continue;
        }
        record(c.keys, "rec.tut", c.command);
        const std::string shown = stops_shown("rec.tut", c.keys);
        // Looks into the recording before the check runs: a recording of empty screens could match
        // a program that failed in the same way.
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        RunResult r = check("rec.tut", c.command);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "all " + std::to_string(c.stops) + " stops of " + dir / "rec.tut" + " match\n");
    }
}

TEST_F(Check, AChangedProgramFailsAtTheRightStopWithBothTexts) {
    script("ask.sh", Asker{}.script());
    record(asker_keys, "rec.tut", {"sh", "ask.sh"});
    Asker word, colour, line;
    word.word = "GOT";
    colour.colour = "32";
    line.extra_line = true;
    struct Case {
        const char* name;
        Asker program;
        std::string report;
    };
    // The reply is first visible before y, after h, i and Enter, so a changed word or an added
    // line shows at stop 4, while the colour already differs at stop 1. Where only colours differ
    // the row is printed once. The cursor stands in column 8 because "again? " has seven
    // characters, and it moves down a row with the question.
    const Case cases[] = {
        {"a different word", word,
         "stop 4 of 5 differs (before the key <y>):\n"
         "  row 3 old: got hi\n"
         "  row 3 new: GOT hi\n"},
        {"a different colour", colour,
         "stop 1 of 5 differs (before the key <h>):\n"
         "  row 1: red prompt\n"
         "  row 1 colours, columns 1-3: old 04 (red on black), new 02 (green on black)\n"},
        {"one more line", line,
         "stop 4 of 5 differs (before the key <y>):\n"
         "  row 4 old: again?\n"
         "  row 4 new: one more line\n"
         "  row 5 old: \n"
         "  row 5 new: again?\n"
         "  cursor old: column 8, row 4; new: column 8, row 5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script("changed.sh", c.program.script());
        RunResult r = check("rec.tut", {"sh", "changed.sh"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        // The whole output is compared, which also shows that the check ends at the first
        // difference: the changed word is still on the screen at stop 5 but is not reported.
        EXPECT_EQ(r.out, c.report);
    }
}

TEST_F(Check, AllReportsEveryStopThatDiffers) {
    script("ask.sh", Asker{}.script());
    record(asker_keys, "rec.tut", {"sh", "ask.sh"});
    Asker changed;
    changed.word = "GOT";
    script("changed.sh", changed.script());
    RunResult r = check("rec.tut", {"sh", "changed.sh"}, {"--all"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    // The reply stays on the screen, so it differs at stop 4, at stop 5 and at the end of the
    // tutorial. The heading for the end contains the same word and is counted too.
    EXPECT_EQ(count_of(r.out, " differs"), 3) << r.out;
    EXPECT_NE(r.out.find("stop 4 of 5 differs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stop 5 of 5 differs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the end of the tutorial differs (after stop 5 of 5):\n  row 3 old: got hi\n"),
              std::string::npos)
        << r.out;
}

TEST_F(Check, AnIgnoredRegionLetsAClockPass) {
    // Saves the cursor, writes the nine digits of the nanoseconds from column 70 of row 1 and puts
    // the cursor back, so the questions are not disturbed. The clock is drawn before each question
    // and so changes from run to run at the first stop already.
    script("clock.sh",
           "clock() { printf '\\0337\\033[1;70H%s\\0338' \"$(date +%N)\"; }\n"
           "clock; printf 'first? '; read -r a; clock; printf 'second? '; read -r b; clock; echo done\n");
    record("key a\nkey Enter\nkey b\nkey Enter\n", "rec.tut", {"sh", "clock.sh"});
    // Checked without the option first, to prove that the clock does make a difference.
    RunResult plain = check("rec.tut", {"sh", "clock.sh"});
    EXPECT_EQ(plain.exit_code, 1) << plain.out << plain.err;
    EXPECT_NE(plain.out.find("stop 1 of 4 differs"), std::string::npos) << plain.out;
    // Row 1, column 70, 11 wide and 1 high: columns 70 to 80, up to the right edge of the screen.
    RunResult ignored = check("rec.tut", {"sh", "clock.sh"}, {"--ignore", "1,70,11x1"});
    EXPECT_EQ(ignored.exit_code, 0) << ignored.out << ignored.err;
}

// The check waits for the screen the tutorial shows, however long the program takes to
// get there (within the timeout).
TEST_F(Check, WaitsForASlowProgram) {
    script("ask.sh", Asker{}.script());
    record(asker_keys, "rec.tut", {"sh", "ask.sh"});
    const std::string asks = Asker{}.script();
    // The first "read" in the script follows the first question, so one pause comes before
    // anything is drawn and the other between the question and its answer.
    script("slow.sh", "sleep 0.3\n" + asks.substr(0, asks.find("read")) + "sleep 0.3\n" + asks.substr(asks.find("read")));
    // Not run through check(), whose timeout of 0.4 seconds would leave little room beside pauses
    // of 0.3.
    RunResult r = vkrec({"--check", dir / "rec.tut", "--settle", "50", "--", "sh", "slow.sh"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

// The re-recording keeps the author's work in front of the same stops, shows today's
// program and checks clean against it.
TEST_F(Check, ReRecordingKeepsTheAuthorsWork) {
    script("ask.sh", Asker{}.script());
    // The keys after the marker are automatic, so the stops are h, i and the two commentaries: the
    // four that the last report in this test counts.
    record("password \"pw\"\n"
           "key h\nkey i\n"
           "marker auto-keys\n"
           "commentary 20x3 at 10,30 \"Press Enter\"\n"
           "key Enter\n"
           "commentary 16x4 at 12,5 \"Now y\\nthen Enter\"\n"
           "key y\nkey Enter\n",
           "old.tut", {"sh", "ask.sh"}, {"--password", "pw"});
    Asker changed;
    changed.word = "GOT";
    script("changed.sh", changed.script());
    RunResult r = vkrec({"--keys-from", dir / "old.tut", "--password", "pw", "-o", dir / "new.tut", "--settle",
                         "150", "--", "sh", "changed.sh"});
    ASSERT_EQ(r.exit_code, 0) << r.err;

    // Keys, markers, commentaries and the password, in order, as the text form has them.
    auto authors = [&](const std::string& tutorial) {
        std::string listed;
        // A line of the dump is an offset, the bytes in hex, two spaces and the text form. Only
        // the text is kept, because offsets and bytes change with the recorded screens while the
        // author's items must not.
        const std::regex line("^[0-9A-F]+: [0-9A-F .]+  ((key|marker|commentary|password).*)$");
        std::stringstream text(dump(tutorial));
        for (std::string l; std::getline(text, l);) {
            std::smatch m;
            if (std::regex_match(l, m, line)) listed += m[1].str() + "\n";
        }
        return listed;
    };
    EXPECT_EQ(authors("new.tut"), authors("old.tut"));
    // Two empty lists would be equal as well, so this makes sure that the pattern found something.
    EXPECT_EQ(count_of(authors("new.tut"), "commentary"), 2) << authors("new.tut");
    EXPECT_NE(dump("new.tut").find("\n000000: 09 FA"), std::string::npos) << "the password at the head";

    RunResult clean = check("new.tut", {"sh", "changed.sh"}, {"--password", "pw"});
    EXPECT_EQ(clean.exit_code, 0) << clean.out << clean.err;
    // The new tutorial has to fail against the old program; otherwise it could still hold the old
    // screens.
    RunResult old_program = check("new.tut", {"sh", "ask.sh"}, {"--password", "pw"});
    EXPECT_EQ(old_program.exit_code, 1) << old_program.out << old_program.err;
    // After the marker the keys are automatic: the learner stops only at the commentaries.
    EXPECT_NE(old_program.out.find("the automatic key <y> after stop 4 of 4 differs:\n  row 3 old: GOT hi\n  row 3 new: got hi\n"),
              std::string::npos)
        << old_program.out;
}

// A demo written as text: its stops replay in the editor with the program's screens.
TEST_F(Check, AKeyScriptRecordsTheProgramsScreens) {
    script("ask.sh", Asker{}.script());
    record("commentary 20x3 at 10,30 \"Type your name\"\n" + std::string(asker_keys), "demo.tut", {"sh", "ask.sh"});
    // Password question, the commentary (Esc), a snap at every key.
    std::vector<Snap> snaps = replayed_screens(dir / "demo.tut",
                                               "key n\nkey Esc\nsnap\nkey h\nsnap\nkey i\nsnap\nkey Enter\n"
                                               "snap\nkey y\nsnap\nkey Enter\nsnap\n");
    ASSERT_EQ(snaps.size(), 5u);
    // The snaps are numbered from the screen after Esc: 0 is before any typing, 2 after i, 3 after
    // the first Enter and 4 after y.
    EXPECT_NE(snaps[0].screen.find("red prompt\nname?"), std::string::npos) << snaps[0].screen;
    EXPECT_NE(snaps[2].screen.find("name? hi"), std::string::npos) << snaps[2].screen;
    EXPECT_NE(snaps[3].screen.find("got hi\nagain?"), std::string::npos) << snaps[3].screen;
    EXPECT_EQ(snaps[3].cursor, "8,4");
    EXPECT_NE(snaps[4].screen.find("again? y"), std::string::npos) << snaps[4].screen;
}

TEST_F(Check, UsageAndFileErrorsEndWithTwo) {
    script("ask.sh", Asker{}.script());
    // The password is needed twice: in the key script, which locks the tutorial, and as an option,
    // so that vkrec can open it.
    record("password \"pw\"\n" + std::string(asker_keys), "locked.tut", {"sh", "ask.sh"}, {"--password", "pw"});
    script("pw.txt", "pw\n");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    };
    // Several cases name the locked tutorial without its password and still expect another
    // message, so wrong options are reported before the tutorial is unlocked. The region 1,75,10x1
    // would reach column 84 of 80 and is refused. In most cases the command is simply true, as
    // vkrec should stop before its result matters.
    const Case cases[] = {
        {{"--check", dir / "missing.tut", "true"}, 2, "cannot read " + dir / "missing.tut"},
        {{"--check", dir / "locked.tut", "true"}, 2, "is locked by a password: give it with --password"},
        {{"--check", dir / "locked.tut", "--password", "no", "true"}, 2, "wrong password for"},
        {{"--check", dir / "locked.tut", "--ignore", "1,75,10x1", "true"}, 2, "--ignore takes ROW,COL,WxH"},
        {{"--check", dir / "locked.tut", "--timeout", "0", "true"}, 2, "--timeout takes a number"},
        {{"--check", dir / "locked.tut", "-o", "x.tut", "true"}, 2, "--check writes nothing"},
        {{"--check", dir / "locked.tut", "--bogus", "true"}, 2, "unknown option '--bogus'"},
        {{"--keys-from", dir / "locked.tut", "true"}, 2, "--keys-from needs -o NEW"},
        {{"--ignore", "1,1,1x1", "true"}, 2, "are for --check and --keys-from"},
        {{"--check", dir / "locked.tut", "--password-file", dir / "none.txt", "true"}, 2, "cannot read the password"},
        {{"--check", dir / "locked.tut", "--password", "pw", "./no-such-program"}, 2, "cannot run ./no-such-program"},
    };
    for (const auto& c : cases) {
        RunResult r = vkrec(c.args);
        // Uses the second argument as a label, so a new case needs at least two.
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args[1] << " " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The password from a file, or a line of standard input.
    RunResult from_file = check("locked.tut", {"sh", "ask.sh"}, {"--password-file", dir / "pw.txt"});
    EXPECT_EQ(from_file.exit_code, 0) << from_file.err << from_file.out;
    RunResult from_input =
        vkrec({"--check", dir / "locked.tut", "--settle", "50", "--password", "-", "--", "sh", "ask.sh"}, "pw\n");
    EXPECT_EQ(from_input.exit_code, 0) << from_input.err << from_input.out;
}

TEST_F(Check, TheNewTutorialFollowsTheRecordersRules) {
    script("ask.sh", Asker{}.script());
    // Built here and not with record(), which adds --force and would hide the refusal tested
    // first.
    build_tutorial(asker_keys, dir / "keys.tut");
    write_file(dir / "new.tut", "keep");
    ::chmod((dir / "new.tut").c_str(), 0640);
    std::vector<std::string> args = {"--keys-from", dir / "keys.tut", "-o", dir / "new.tut", "--settle", "100",
                                     "--", "sh", "ask.sh"};
    RunResult kept = vkrec(args);
    EXPECT_EQ(kept.exit_code, 1);
    EXPECT_EQ(kept.err, "vkrec: " + dir / "new.tut" + " exists (--force overwrites it)\n");
    EXPECT_EQ(read_file(dir / "new.tut"), "keep");
    // vkrec() takes its arguments by value, so the setsid words it puts in front are not in this
    // list and it can be used again with one option more.
    args.insert(args.begin(), "--force");
    RunResult replaced = vkrec(args);
    ASSERT_EQ(replaced.exit_code, 0) << replaced.err;
    EXPECT_NE(stops_shown("new.tut", asker_keys).find("again? y"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new.tut").c_str(), &st), 0);
    // The mask drops the bits for the file type and keeps the permissions. A new file under the
    // usual umask of 022 would get 0644, so 0640 shows that the mode was carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the mode of the file it replaced";
}

}  // namespace
}  // namespace vk::test
