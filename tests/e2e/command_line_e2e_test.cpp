// The built vkedit's command line: help, version, unknown options and "--", answered
// before any screen is drawn or any file is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/scripted_run.h"

namespace vk::test {
namespace {

RunResult vkedit(const std::vector<std::string>& arguments, const std::string& cwd) {
    std::vector<std::string> argv{bin_path("vkedit")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.cwd = cwd;
    options.unset.push_back("VKEDIT_SCRIPT");
    return run_program(argv, options);
}

TEST(CommandLine, HelpShowsTheUsageAndTheKeys) {
    TempDir dir;
    for (const char* option : {"--help", "-h"}) {
        RunResult r = vkedit({option}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << option << r.err;
        EXPECT_TRUE(r.out.starts_with("usage: vkedit [<tutorial file name>]\n")) << r.out;
        for (const char* word : {"hotkey", "F12", "F9", "Alt-X", "--version", "--"}) {
            EXPECT_NE(r.out.find(word), std::string::npos) << word;
        }
        EXPECT_EQ(r.err, "");
    }
}

TEST(CommandLine, VersionShowsTheBuildMoment) {
    TempDir dir;
    RunResult r = vkedit({"--version"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("vkedit 5\\.00, built [A-Z][a-z]{2} \\d\\d \\d{4} at \\d\\d:\\d\\d:\\d\\d UTC\n")))
        << r.out;
}

// An unknown option is refused before the terminal is taken: no terminal is needed here.
TEST(CommandLine, AnUnknownOptionIsRefusedAndNothingIsCreated) {
    TempDir dir;
    build_tutorial("key a\n", dir / "lesson.tut");
    for (const char* option : {"-x", "--edit", "-"}) {
        RunResult r = vkedit({option, dir / "lesson"}, dir.path());
        EXPECT_EQ(r.exit_code, 1) << option;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("vkedit: unknown option '") + option +
                             "'\n"
                             "usage: vkedit [<tutorial file name>]\n"
                             "       vkedit --help | --version\n"
                             "Try 'vkedit --help' for more.\n");
        EXPECT_FALSE(file_exists(dir / "lesson.$$$"));
    }
}

// After "--" a name may begin with a dash. The folder is both the current one and the
// program's, so the bare name finds the tutorial there either way.
TEST(CommandLine, DoubleDashEndsTheOptions) {
    TempDir dir;
    std::filesystem::copy_file(bin_path("vkedit"), dir / "vkedit");
    std::filesystem::copy_file(bin_path("vkedit.VK"), dir / "vkedit.VK");
    build_tutorial("text 1,1 \"odd\"\nkey a\n", dir / "-odd-name.tut");
    std::string old = read_file(dir / "-odd-name.tut");
    RunOptions options;
    options.cwd = dir.path();
    RunResult r = run_on_script(dir / "vkedit", dir / "steps.txt", "key n\nkey a\n", {"--", "-odd-name"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir / "-odd-name.bak"), old);
    EXPECT_TRUE(file_exists(dir / "-odd-name.tut"));
}

// A bare name is the tutorial of that name in the current folder when there is one, else
// the one beside the program.
TEST(CommandLine, ABareNameIsFoundInTheCurrentFolderFirst) {
    TempDir dir;
    std::filesystem::create_directory(dir / "program");
    std::filesystem::create_directory(dir / "work");
    std::filesystem::copy_file(bin_path("vkedit"), dir / "program/vkedit");
    std::filesystem::copy_file(bin_path("vkedit.VK"), dir / "program/vkedit.VK");
    build_tutorial("text 1,1 \"beside\"\nkey a\n", dir / "program/lesson.tut");
    build_tutorial("text 1,1 \"beside\"\nkey a\n", dir / "program/sample.tut");
    build_tutorial("text 1,1 \"here\"\nkey a\n", dir / "work/lesson.tut");
    RunOptions options;
    options.cwd = dir / "work";

    struct Case {
        const char* argument;
        const char* backup;  // where the edited tutorial's backup appears
    };
    for (const Case& c : {Case{"lesson", "work/lesson.bak"}, Case{"lesson.tut", "work/lesson.bak"},
                          Case{"sample", "program/sample.bak"}}) {
        RunResult r = run_on_script(dir / "program/vkedit", dir / "steps.txt", "key n\nkey a\n", {c.argument}, options);
        EXPECT_EQ(r.exit_code, 0) << c.argument << r.out << r.err;
        EXPECT_TRUE(file_exists(dir / c.backup)) << c.argument;
    }
    EXPECT_FALSE(file_exists(dir / "program/lesson.bak"));
}

}  // namespace
}  // namespace vk::test
