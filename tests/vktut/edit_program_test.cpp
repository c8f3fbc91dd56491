// vktut cut, retime and join run as built, on real files: the result played by the built
// player under the script host (a snap at every stop), the tutorial replaced as the editor
// replaces it (NAME.bak, the mode, the lock), locked tutorials, and the command lines.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/lessons.h"
#include "support/scripted_run.h"

namespace vk::test {
namespace {

// The count must match the stops in the script, since played() presses Space that many times and
// the expected screens are worked out from it.
const char* const lesson = six_stop_lesson;
constexpr int lesson_stops = six_stop_lesson_stops;

// Each test gets its own fixture, so a fresh directory. Programs run inside it, which is why the
// messages expected below hold bare names such as lesson.tut.
class EditProgram : public ::testing::Test {
protected:
    // The built vktut with the arguments (or another program, such as a tracer that runs it).
    RunResult vktut(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& program = bin_path("vktut")) {
        // With a tracer as the program, args must hold the tracer's own options and then the path
        // of vktut, as nothing adds that path here.
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.cwd = dir.path();
        options.input = input;
        if (program != bin_path("vktut")) {
            // The leak checker of a sanitizer build cannot work under a tracer.
            const char* asan = std::getenv("ASAN_OPTIONS");
            // Appended to whatever the environment already sets, so the other sanitizer options of
            // the test run stay in force.
            options.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
        }
        return run_program(argv, options);
    }

    // The screens the built player shows at each of `stops` stops (Space passes every
    // one) and at its end: 25 rows and the cursor each.
    std::vector<std::string> played(const std::string& tutorial, int stops) {
        // Each snap comes before the Space that leaves its stop, and Esc closes the player at the
        // end. Six stops therefore give seven screens, the last being the end.
        std::string script;
        for (int i = 0; i < stops; ++i) script += "snap\nkey Space\n";
        script += "key Esc\n";
        RunOptions options;
        options.cwd = dir.path();
        const RunResult r = run_on_script("vkplay", dir / "steps.txt", script, {dir / tutorial}, options);
        // An EXPECT, because an ASSERT returns without a value and cannot be used in a function
        // that returns one.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> screens;
        for (const Snap& snap : snaps(r.out)) screens.push_back(snap.screen_and_cursor());
        return screens;
    }

    // Drops screens first to last, counted from 1 with both ends included. Of seven screens, 2 to
    // 4 erases indexes 1, 2 and 3 and leaves four. The range must lie within the vector. The copy
    // taken by value keeps the caller's list whole.
    static std::vector<std::string> without(std::vector<std::string> screens, int first, int last) {
        screens.erase(screens.begin() + first - 1, screens.begin() + last);
        return screens;
    }

    TempDir dir;
};

// Mode 0640 is not the 0644 a new file gets under the common umask 022, so a mode that was not
// carried over would show there.
TEST_F(EditProgram, CutInPlaceKeepsTheOldAsBackupWithItsMode) {
    build_tutorial(lesson, dir / "lesson.tut");
    ::chmod((dir / "lesson.tut").c_str(), 0640);
    const std::string old = read_file(dir / "lesson.tut");
    // Played before the cut, since afterwards lesson.tut holds the shorter tutorial.
    const std::vector<std::string> before = played("lesson.tut", lesson_stops);
    // Fatal, because without() erases by index and would run past the end of a shorter list.
    ASSERT_EQ(before.size(), static_cast<std::size_t>(lesson_stops + 1));

    const RunResult r = vktut({"cut", "lesson.tut", "2-4"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Six stops less 2, 3 and 4 leave three. The size is read back from the disk, so the message
    // has to agree with the file really written. The backup swaps the extension rather than adding
    // to it.
    EXPECT_EQ(r.err, "vktut: wrote lesson.tut: 3 stops, " + std::to_string(read_file(dir / "lesson.tut").size()) +
                         " bytes; the old one is lesson.bak\n");
    EXPECT_EQ(read_file(dir / "lesson.bak"), old);
    struct stat st;
    ASSERT_EQ(::stat((dir / "lesson.tut").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Three stops play four screens: the old 1, 5, 6 and the end. They must equal the old ones in
    // full, so anything the cut stops painted that was still visible at stop 5 has to survive the
    // cut.
    EXPECT_EQ(played("lesson.tut", lesson_stops - 3), without(before, 2, 4));
    // Nothing else is left beside it.
    EXPECT_FALSE(file_exists(dir / "lesson.$$$"));
}

TEST_F(EditProgram, CutToAnotherFileLeavesTheTutorialAlone) {
    build_tutorial(lesson, dir / "lesson.tut");
    const std::string old = read_file(dir / "lesson.tut");
    const std::vector<std::string> before = played("lesson.tut", lesson_stops);
    // A lone number cuts that one stop, here leaving five stops and six screens.
    ASSERT_EQ(vktut({"cut", "lesson.tut", "3", "-o", "short.tut"}).exit_code, 0);
    EXPECT_EQ(read_file(dir / "lesson.tut"), old);
    EXPECT_FALSE(file_exists(dir / "lesson.bak"));
    EXPECT_EQ(played("short.tut", lesson_stops - 1), without(before, 3, 3));

    // An existing file is kept unless --force; naming the tutorial itself cuts in place.
    const RunResult again = vktut({"cut", "lesson.tut", "1", "-o", "short.tut"});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_EQ(again.err, "vktut: short.tut exists (--force overwrites it)\n");
    EXPECT_EQ(vktut({"cut", "lesson.tut", "1", "-o", "short.tut", "--force"}).exit_code, 0);
    // The same file under another spelling, and without --force: it has to be recognised as the
    // input instead of being refused as an existing file. The backup checked next shows that the
    // cut went in place.
    EXPECT_EQ(vktut({"cut", "lesson.tut", "1", "-o", dir / "lesson.tut"}).exit_code, 0);
    EXPECT_EQ(read_file(dir / "lesson.bak"), old);
}

// Speed applies before the cap. The other order would turn the delay of 40 into 18 and then 9, not
// 20 and then 18.
TEST_F(EditProgram, RetimeHalvesTheDelaysAndCapsTheLongPause) {
    build_tutorial(lesson, dir / "lesson.tut");
    const std::string old = read_file(dir / "lesson.tut");
    const std::vector<std::string> before = played("lesson.tut", lesson_stops);
    const RunResult r = vktut({"retime", "lesson.tut", "--speed", "2", "--max-pause", "1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "lesson.bak"), old);
    // delay 5 -> 3 (2.5 rounded), delay 40 -> 20, capped at one second: 18 ticks.
    const std::string now = read_file(dir / "lesson.tut");
    // Each tick of delay is one zero byte, so 5 to 3 saves 2 bytes and 40 to 18 saves 22.
    EXPECT_EQ(now.size(), old.size() - 2 - 22);
    // The zeros are built by count because a literal would end at its first zero. The search would
    // also match a longer run, so it is the size above that pins the lengths.
    EXPECT_NE(now.find(std::string(3, '\0') + "\x01\x01\x40"), std::string::npos);
    EXPECT_NE(now.find(std::string(18, '\0') + "\x03"), std::string::npos);
    // Only the waiting changes: every stop still shows the same screen.
    EXPECT_EQ(played("lesson.tut", lesson_stops), before);
}

TEST_F(EditProgram, JoinGivesEachPartItsOwnScreens) {
    build_tutorial(lesson, dir / "a.tut");
    // A second part that paints the whole screen, as a recording does (the player's own
    // start screen, its banner, shows under one that does not).
    build_tutorial("rect 1,1 80x25 \".\"\nrectcolor 1,1 80x25 1F\ntext 10,10 \"second part\"\ncursor 10,21\n"
                   "key x\ntext 11,1 \"done\"\nkey y\n",
                   dir / "b.tut");
    // Seven screens less the end of the first part, plus three from the second, make nine. That is
    // what the joined tutorial's eight stops and its end must show.
    std::vector<std::string> want = played("a.tut", lesson_stops);
    want.pop_back();  // the first part's end passes on the way to the second's start
    const std::vector<std::string> second = played("b.tut", 2);
    want.insert(want.end(), second.begin(), second.end());

    const RunResult r = vktut({"join", "a.tut", "b.tut", "-o", "ab.tut"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(played("ab.tut", lesson_stops + 2), want);
}

TEST_F(EditProgram, ALockedTutorialNeedsItsPassword) {
    // The password line goes in front of the same lesson, so the stop numbers stay as in the other
    // tests.
    build_tutorial(std::string("password \"Sesame\"\n") + lesson, dir / "lesson.tut");
    const std::string old = read_file(dir / "lesson.tut");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int exit_code;
        std::string err;
    };
    // The second case differs from the real password only in the case of its first letter, so the
    // comparison must respect case. The join reports the first locked input and writes no output.
    const Case cases[] = {
        {{"cut", "lesson.tut", "2"}, "", 1, "vktut: lesson.tut is locked by a password: give it with --password-file FILE or --password - (standard input)\n"},
        {{"cut", "lesson.tut", "2", "--password", "sesame"}, "", 1, "vktut: wrong password for lesson.tut\n"},
        {{"retime", "lesson.tut", "--speed", "2"}, "", 1,
         "vktut: lesson.tut is locked by a password: give it with --password-file FILE or --password - (standard input)\n"},
        {{"join", "lesson.tut", "lesson.tut", "-o", "two.tut"}, "", 1,
         "vktut: lesson.tut is locked by a password: give it with --password-file FILE or --password - (standard input)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const RunResult r = vktut(c.args, c.input);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.err, c.err);
        // A refusal must come before anything is written: no changed tutorial, no backup, no
        // output file.
        EXPECT_EQ(read_file(dir / "lesson.tut"), old);
        EXPECT_FALSE(file_exists(dir / "lesson.bak"));
        EXPECT_FALSE(file_exists(dir / "two.tut"));
    }
    // With it, on the command line or from standard input; the result stays locked.
    EXPECT_EQ(vktut({"cut", "lesson.tut", "2", "--password", "-"}, "Sesame\n").exit_code, 0);
    EXPECT_EQ(read_file(dir / "lesson.bak"), old);
    EXPECT_EQ(read_file(dir / "lesson.tut").substr(0, 2), "\x09\xFA");
    // This opens the result of the cut before it, which shows that the same password still fits
    // after a rewrite.
    EXPECT_EQ(vktut({"cut", "lesson.tut", "1", "--password", "Sesame"}).exit_code, 0);
    // The newline ends the password and is not part of it.
    write_file(dir / "password.txt", "Sesame\n");
    EXPECT_EQ(vktut({"retime", "lesson.tut", "--speed", "2", "--password-file", "password.txt"}).exit_code, 0);
}

TEST_F(EditProgram, ATutorialOpenInTheEditorIsNotReplaced) {
    build_tutorial(lesson, dir / "lesson.tut");
    const std::string old = read_file(dir / "lesson.tut");
    // The lock a vkedit run holds on its tutorial.
    const int fd = ::open((dir / "lesson.tut").c_str(), O_RDONLY);
    // A flock belongs to the open file, so vktut's own open of the tutorial conflicts with this
    // one. LOCK_NB makes a lock that cannot be had fail at once instead of hanging the test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // The first entry spells out its type because the loop cannot deduce one from bare braces. The
    // join names its own input as output without --force, and must still report the lock rather
    // than an existing file.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"cut", "lesson.tut", "2"}, {"retime", "lesson.tut", "--max-pause", "1"},
          {"join", "lesson.tut", "lesson.tut", "-o", "lesson.tut"}}) {
        SCOPED_TRACE(args[0]);
        const RunResult r = vktut(args);
        EXPECT_EQ(r.exit_code, 1);
        // The test itself holds the lock, so the process named is this one.
        EXPECT_EQ(r.err, "vktut: lesson.tut is being edited: process " + std::to_string(::getpid()) +
                             " holds its lock\n");
        EXPECT_EQ(read_file(dir / "lesson.tut"), old);
        EXPECT_FALSE(file_exists(dir / "lesson.bak"));
    }
    ::close(fd);
    // Closing the descriptor dropped the lock. The same cut now works, so the lock alone was the
    // cause of the refusal.
    EXPECT_EQ(vktut({"cut", "lesson.tut", "2"}).exit_code, 0);
}

// Under strace: a read of the tutorial that fails is no end of it, and every file made
// beside a 0600 tutorial is made 0600.
TEST_F(EditProgram, AReadErrorReplacesNothingAndNewFilesKeepTheMode) {
    const std::string strace = run_program({"/bin/sh", "-c", "command -v strace"}).out;
    if (strace.empty()) GTEST_SKIP() << "strace is not installed";
    // The shell prints the path with a newline, which must go before the path can be run.
    const std::string tracer = strace.substr(0, strace.find('\n'));
    std::string big = lesson;
    for (int i = 0; i < 3000; ++i) big += "text 1,1 \"page " + std::to_string(i) + "\"\nkey Space\n";
    build_tutorial(big, dir / "lesson.tut");
    ::chmod((dir / "lesson.tut").c_str(), 0600);
    const std::string old = read_file(dir / "lesson.tut");

    // -P limits the injection to calls on the tutorial, and when=1 fails the first pread64 of it
    // with EIO. The trace goes to /dev/null so that standard error holds vktut's message alone,
    // and strace passes on vktut's exit code.
    const RunResult failed = vktut({"-f", "-qq", "-o", "/dev/null", "-P", dir / "lesson.tut", "-e", "trace=pread64",
                                    "-e", "inject=pread64:error=EIO:when=1", bin_path("vktut"), "cut", "lesson.tut", "2"},
                                   "", tracer);
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(failed.err, "vktut: cannot read lesson.tut to its end\n");
    EXPECT_EQ(read_file(dir / "lesson.tut"), old);
    EXPECT_FALSE(file_exists(dir / "lesson.bak"));

    // No -P this time, as the names of the files made beside the tutorial are not known
    // beforehand. The trace goes to a file of its own to be searched.
    const RunResult traced = vktut({"-f", "-qq", "-o", dir / "trace.log", "-e", "trace=open,openat", bin_path("vktut"),
                                    "cut", "lesson.tut", "2"},
                                   "", tracer);
    ASSERT_EQ(traced.exit_code, 0) << traced.err;
    const std::string log = read_file(dir / "trace.log");
    int made = 0;
    for (std::size_t at = 0; (at = log.find("O_CREAT", at)) != std::string::npos; ++at) {
        // On the first line of the log rfind finds nothing and returns npos, and adding 1 wraps
        // that to 0, the start of the line.
        const std::size_t line = log.rfind('\n', at) + 1;
        // strace prints the mode as the last argument, after the flags. It is the mode asked for,
        // before the umask, so a file made wider and narrowed later would fail here.
        EXPECT_NE(log.substr(at, log.find('\n', at) - at).find(", 0600)"), std::string::npos)
            << log.substr(line, log.find('\n', at) - line);
        ++made;
    }
    // Without this minimum, a log with no O_CREAT in it would pass the loop unchecked.
    EXPECT_GE(made, 2);  // the temporary name and the file made there
}

// Exit code 2 marks a command line that is wrong in itself, while 1 marks a sound one that cannot
// be carried out on these files.
TEST_F(EditProgram, BadCommandLinesAreRefusedWithTheUsage) {
    build_tutorial(lesson, dir / "lesson.tut");
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    const Case cases[] = {
        {{"cut", "lesson.tut"}, "vktut cut: a tutorial and the stops to cut (N or N-M)"},
        {{"cut", "lesson.tut", "0"}, "vktut cut: stops are N or N-M, numbered from 1, not '0'"},
        {{"cut", "lesson.tut", "2-x"}, "vktut cut: stops are N or N-M, numbered from 1, not '2-x'"},
        {{"cut", "lesson.tut", "4-2"}, "vktut cut: stops 4-2 run backwards"},
        {{"retime", "lesson.tut"}, "vktut retime: give --speed, --max-pause or both"},
        {{"retime", "lesson.tut", "--speed", "0"}, "vktut retime: --speed takes a number above 0, not '0'"},
        {{"retime", "lesson.tut", "--max-pause", "-1"},
         "vktut retime: --max-pause takes a number of seconds, not '-1'"},
        {{"join", "lesson.tut", "lesson.tut"}, "vktut join: -o names the joined tutorial"},
        {{"join", "lesson.tut", "-o", "x.tut"}, "vktut join: two tutorials or more"},
    };
    // Options that belong to another command are refused too. The option's name is the last
    // argument but one, which the failure message prints.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"cut", "lesson.tut", "1", "--speed", "2"},
                                                 {"join", "lesson.tut", "lesson.tut", "-o", "x.tut", "--stop", "1"}}) {
        EXPECT_EQ(vktut(args).exit_code, 2) << args[0] << " takes no " << args[args.size() - 2];
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        const RunResult r = vktut(c.args);
        EXPECT_EQ(r.exit_code, 2);
        // Only the first line is compared in full. The usage text after it need only begin a line
        // and name the same command.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
        EXPECT_NE(r.err.find("\nusage: vktut " + c.args[0]), std::string::npos) << r.err;
    }
    // Stops the tutorial does not have: nothing written.
    const RunResult r = vktut({"cut", "lesson.tut", "5-7"});
    EXPECT_EQ(r.exit_code, 1);
    // Stops 5 and 6 exist, but the range is refused whole rather than trimmed to them. It takes
    // reading the tutorial to know, hence 1 and not 2.
    EXPECT_EQ(r.err, "vktut: no stop 7: the tutorial has stops 1 to 6\n");
    EXPECT_FALSE(file_exists(dir / "lesson.bak"));
    // A name whose backup would be itself is not replaced in place.
    build_tutorial(lesson, dir / "old.bak");
    EXPECT_EQ(vktut({"cut", "old.bak", "1"}).exit_code, 1);
    // Both files were built from the same lesson and every command on lesson.tut above was
    // refused, so it serves as the untouched copy.
    EXPECT_EQ(read_file(dir / "old.bak"), read_file(dir / "lesson.tut"));
}

TEST_F(EditProgram, HelpNamesTheEditingCommands) {
    const RunResult r = vktut({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    // Help that was asked for goes to standard output. The lines are matched as substrings, so the
    // text around them can change freely.
    for (const char* line : {"vktut cut TUTORIAL STOPS", "vktut retime TUTORIAL [--speed F] [--max-pause SECONDS]",
                             "vktut join A B... -o OUT"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vk::test
