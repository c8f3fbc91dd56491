// Whole edit runs of the built vkedit under the script host, with a small stand-in for the
// author's text editor on PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/scripted_run.h"

namespace vk::test {
namespace {

// What the dump of a tutorial says, without its heading and offsets: one record a line.
std::string records_of(const std::string& path) {
    RunResult r = run_program({bin_path("vktut"), "dump", path});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string out;
    std::size_t at = 0;
    while (at < r.out.size()) {
        std::size_t end = r.out.find('\n', at);
        std::string line = r.out.substr(at, end - at);
        at = end == std::string::npos ? r.out.size() : end + 1;
        if (line.empty() || line[0] == '#') continue;
        // "000000: 05 00 ..  rect ...": the record follows the bytes after two blanks.
        std::size_t text = line.find("  ", 8);
        out += line.substr(text == std::string::npos ? 0 : line.find_first_not_of(' ', text)) + "\n";
    }
    return out;
}

class EditingSession : public ::testing::Test {
protected:
    void SetUp() override {
        std::string bin = dir / "bin";
        ::mkdir(bin.c_str(), 0755);
        // The text editor: writes the exchange file it is handed, notes how it was called.
        write_file(bin + "/DTE",
                   "#!/bin/sh\n"
                   "echo \"$* PROMPT=$PROMPT\" >> editor-calls.txt\n"
                   "printf 'New note\\r\\nline two\\r\\n' > \"$1\"\n");
        ::chmod((bin + "/DTE").c_str(), 0755);
        options.cwd = dir.path();
        options.env["PATH"] = bin + ":/usr/bin:/bin";
        options.env["PROMPT"] = "$P$G";
    }

    RunResult edit(const std::string& script) {
        return run_on_script("vkedit", dir / "script.txt", script, {dir / "lesson"}, options);
    }

    TempDir dir;
    RunOptions options;
};

// "hold CA / hold / key K": the hotkey (Ctrl and Alt), let go while the help screen is up,
// then the command key.
std::string command(const std::string& key) { return "hold CA\nhold\nkey " + key + "\n"; }

const char* const sample =
    "text 1,1 \"Sample\"\n"
    "key a\n"
    "char \"a\"\n"
    "key b\n"
    "char \"b\"\n"
    "commentary 12x3 at 5,5 \"Old note\"\n"
    "key c\n"
    "char \"c\"\n"
    "key d\n"
    "char \"d\"\n"
    "delay 2\n"
    "text 2,1 \"end\"\n"
    "key e\n"
    "key f\n";

TEST_F(EditingSession, EveryCommandThenSaveAndASecondRunAsksOnlyAboutTheMarkers) {
    build_tutorial(sample, dir / "lesson.tut");
    std::string original = read_file(dir / "lesson.tut");
    std::string script =
        "key n\n"                                // Change password?
        + command("(") + "key a\n"               // ignore delay marker in front of a
        + command("[") + "key b\n"               // automatic key marker in front of b
        // At the old note: a new one in front of it, moved to column 3, row 2.
        + command("C") + "key Enter\nkey Enter\nkey Right Right Down\nkey Esc\n"
        // The old note comes back, and is taken out.
        + "snap\n" + command("d")
        + command("]") + "key c\n"               // single key marker in front of c
        // d is the file's fifth stop (a, b, the new note, c, d; the old note is out): undo 0
        // commits the file and replays up to d again, where it waits.
        + command("U") + "type 0\nkey Enter\n"
        + command(")") + "key d\n"               // use delay marker in front of d
        + command("Alt-X") + "key 2\nkey y\n";   // e: save; e and f pass untouched
    RunResult first = edit(script);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_NE(first.out.find("Old note"), std::string::npos) << "the old note was not shown again";

    EXPECT_EQ(records_of(dir / "lesson.tut"),
              "text 1,1 \"Sample\"\n"
              "marker ignore-delays\n"
              "key a\n"
              "char \"a\"\n"
              "marker auto-keys\n"
              "key b\n"
              "char \"b\"\n"
              "commentary 12x4 at 2,3 \"New note\\nline two\\n\"\n"
              "marker single-key\n"
              "key c\n"
              "char \"c\"\n"
              "marker use-delays\n"
              "key d\n"
              "char \"d\"\n"
              "delay 2\n"
              "text 2,1 \"end\"\n"
              "key e\n"
              "key f\n");
    // The backup is the tutorial as the run found it, though an undo replaced it on the
    // way; the exchange file holds the note that was taken out.
    EXPECT_EQ(read_file(dir / "lesson.bak"), original);
    EXPECT_FALSE(file_exists(dir / "lesson.$$$"));
    EXPECT_EQ(read_file(dir / "VKEDIT.TMP"), "Old note");
    EXPECT_EQ(read_file(dir / "editor-calls.txt"), "VKEDIT.TMP PROMPT=[vkedit] $P$G\n");

    // A second run asks about each marker that changes the mode, and about nothing else.
    std::string saved = read_file(dir / "lesson.tut");
    RunResult second = edit(
        "key n\n"
        "snap\nkey n\nkey a\n"
        "snap\nkey n\nkey b\n"
        "key Esc\n"
        "snap\nkey n\nkey c\n"
        "snap\nkey n\nkey d\n"
        "key e\nkey f\n");
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.err, "");
    const char* questions[] = {"Remove ignore delay marker? (y/n): ", "Remove automatic key marker? (y/n): ",
                               "Remove single key marker? (y/n): ", "Remove use delay marker? (y/n): "};
    const std::vector<Snap> shown = snaps(second.out);
    ASSERT_GE(shown.size(), std::size(questions)) << second.out;
    for (std::size_t i = 0; i < std::size(questions); ++i) {
        EXPECT_NE(shown[i].text.find(questions[i]), std::string::npos) << questions[i];
    }
    EXPECT_EQ(read_file(dir / "lesson.tut"), saved);
}

TEST_F(EditingSession, SaveAtTheFirstStopOfTheSampleKeepsItWhole) {
    std::string tour = read_file(bin_path("tour.tut"));
    ASSERT_FALSE(tour.empty());
    write_file(dir / "lesson.tut", tour);
    RunResult r = edit("key n\n" + command("F10") + "key 2\nkey y\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "lesson.bak"), tour);
    // Only runs of delays in front of keystroke records are cut on the way.
    std::string saved = records_of(dir / "lesson.tut");
    EXPECT_NE(saved.find("commentary 34x5 at 9,24"), std::string::npos);
    EXPECT_EQ(saved.find("delay 3\nkey"), std::string::npos);
}

TEST_F(EditingSession, LeavingWithoutSavingKeepsTheTutorialAndTheWorkFile) {
    build_tutorial(sample, dir / "lesson.tut");
    std::string original = read_file(dir / "lesson.tut");
    RunResult r = edit("key n\n" + command("(") + "key a\nkey a\n" + command("Alt-X") + "key 2\nkey n\n");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(dir / "lesson.tut"), original);
    EXPECT_EQ(records_of(dir / "lesson.$$$"),
              "text 1,1 \"Sample\"\nmarker ignore-delays\nkey a\nchar \"a\"\nkey b\n");
    EXPECT_FALSE(file_exists(dir / "lesson.bak"));
}

TEST_F(EditingSession, ShellGetsThePromptAndTheRunGoesOn) {
    build_tutorial(sample, dir / "lesson.tut");
    write_file(dir / "bin/myshell", "#!/bin/sh\necho \"PROMPT=$PROMPT\" > shell.txt\n");
    ::chmod((dir / "bin/myshell").c_str(), 0755);
    options.env["SHELL"] = dir / "bin/myshell";
    RunResult r = edit("key n\n" + command("F9") + "key a\n" + command("Alt-X") + "key 2\nkey y\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "shell.txt"), "PROMPT=[vkedit] $P$G\n");
}

// Esc at either of E's questions changes nothing: the next C runs the editor and hands it
// the file that were given before.
TEST_F(EditingSession, EThenEscKeepsTheEditorAndTheFile) {
    build_tutorial("key a\nkey b\n", dir / "lesson.tut");
    for (const char* editor : {"ed1", "ed2"}) {
        write_file(dir / (std::string("bin/") + editor), std::string("#!/bin/sh\necho \"") + editor +
                                             " $*\" >> calls.txt\nprintf 'Note\\r\\n' > VKEDIT.TMP\n");
        ::chmod((dir / (std::string("bin/") + editor)).c_str(), 0755);
    }
    std::string name_ed1 = "type ed1\nkey Enter\ntype f1.txt\nkey Enter\n";
    RunResult r = edit("key n\n" + command("C") + name_ed1 + "key Esc\n" +  // the first box, fixed
                       command("E") + "key Esc\n" + command("C") + "key Esc\n" +
                       command("E") + "type ed2\nkey Enter\nkey Esc\n" + command("C") + "key Esc\n" +
                       command("Alt-X") + "key 2\nkey y\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(read_file(dir / "calls.txt"), "ed1 f1.txt\ned1 f1.txt\ned1 f1.txt\n");
}

struct ShellFaultCase {
    const char* name;
    const char* variable;
    std::string value;
    const char* message;
};

class ShellFaults : public EditingSession, public ::testing::WithParamInterface<ShellFaultCase> {};

// A value from the environment that only F9 needs and that does not fit does not stop
// the editor: F9 names it in the error box, runs no shell and goes back to the wait.
TEST_P(ShellFaults, AreReportedByF9AndTheRunGoesOn) {
    const ShellFaultCase& c = GetParam();
    build_tutorial(sample, dir / "lesson.tut");
    write_file(dir / "bin/myshell", "#!/bin/sh\necho ran > shell.txt\n");
    ::chmod((dir / "bin/myshell").c_str(), 0755);
    options.env["SHELL"] = dir / "bin/myshell";
    options.env[c.variable] = c.value;
    RunResult r = edit("key n\n" + command("F9") + "snap\nkey Esc\nkey a\n" + command("Alt-X") + "key 2\nkey y\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::vector<Snap> shown = step_snaps(r.out);
    ASSERT_FALSE(shown.empty()) << r.out;
    EXPECT_NE(shown[0].text.find(std::string("Shell not run: ") + c.message), std::string::npos) << r.out;
    EXPECT_FALSE(file_exists(dir / "shell.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ShellFaults,
    ::testing::Values(ShellFaultCase{"huge_prompt", "PROMPT", std::string(120, 'p'),
                                     "PROMPT makes its prompt too long"},
                      ShellFaultCase{"huge_shell_variable", "SHELL", "/" + std::string(100, 's'),
                                     "SHELL is too long (over 79 characters)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::test
