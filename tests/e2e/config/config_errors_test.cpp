// The built vkedit, copied into a folder of its own with a configuration file beside it:
// every start-up failure shows its message on the console, ends with exit code 1 and
// creates nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/config_text.h"
#include "support/scripted_run.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// A folder with a short path, so that messages naming the configuration file keep it whole.
class ShortFolder {
  public:
    ShortFolder() {
        char name[] = "/tmp/vkXXXXXX";
        if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
        path_ = name;
    }
    ~ShortFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ShortFolder(const ShortFolder&) = delete;
    ShortFolder& operator=(const ShortFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// The rows of the final snap that hold text.
std::vector<std::string> final_screen_text(const std::string& out) {
    std::vector<std::string> rows;
    const std::vector<Snap> shown = snaps(out);
    if (shown.empty() || !shown.back().at_end) return rows;
    for (int r = 1; r <= 25; ++r) {
        if (std::string row = shown.back().row(r); !row.empty()) rows.push_back(row);
    }
    return rows;
}

class ConfigErrors : public ::testing::Test {
  protected:
    ConfigErrors() {
        program_dir = folder.path();
        program = folder / "vkedit";
        fs::copy_file(bin_path("vkedit"), program);
        write_file(folder / "lesson.tut", tutorial_bytes);
    }

    void place_program_in(const std::string& dir) {
        fs::create_directories(dir);
        fs::rename(program, dir + "/vkedit");
        program_dir = dir;
        program = dir + "/vkedit";
    }

    // Runs the copy with these arguments on `script`; fills `screen` with the final
    // screen's rows.
    RunResult run(const std::vector<std::string>& arguments) {
        before = files_in(folder.path());
        RunOptions options;
        options.cwd = folder.path();
        RunResult result = run_on_script(program, script_folder / "script", script, arguments, options);
        screen = final_screen_text(result.out);
        return result;
    }

    // The failure left everything as it was.
    void expect_nothing_touched() {
        EXPECT_EQ(files_in(folder.path()), before);
        EXPECT_EQ(read_file(folder / "lesson.tut"), tutorial_bytes);
    }

    std::string config_path() const { return program_dir + "/vkedit.VK"; }

    ShortFolder folder;
    TempDir script_folder;
    std::string script = "";
    std::string program_dir;
    std::string program;
    std::string tutorial_bytes = bytes({0x0F, 0x1E, 0x61});
    std::set<std::string> before;
    std::vector<std::string> screen;
};

// A valid configuration (lines ended CR LF), with parameter n's line replaced when n >= 0.
std::string config_with(int n, const std::string& line) {
    return n < 0 ? standard_config("\r\n") : vk::test::config_with(n, line, "\r\n");
}

struct FailureCase {
    const char* name;
    bool file_present;
    std::string file;
    std::vector<std::string> message;  // the rows below the banner; %P stands for config_path
};

// The screen's rows with the rows that the console wrapped at column 80 joined again.
std::vector<std::string> whole_lines(const std::vector<std::string>& rows) {
    std::vector<std::string> lines;
    bool continues = false;
    for (const std::string& row : rows) {
        if (continues) {
            lines.back() += row;
        } else {
            lines.push_back(row);
        }
        continues = row.size() == 80;
    }
    return lines;
}

// A shown line matches the expected one when the text around %P is the same and the path
// shown is the configuration file's path, whole or shortened in its middle.
void expect_line(const std::string& shown, const std::string& expected, const std::string& path) {
    std::size_t at = expected.find("%P");
    if (at == std::string::npos) {
        EXPECT_EQ(shown, expected);
        return;
    }
    std::string before = expected.substr(0, at);
    std::string after = expected.substr(at + 2);
    ASSERT_TRUE(shown.starts_with(before) && shown.ends_with(after)) << shown;
    ASSERT_GE(shown.size(), before.size() + after.size()) << shown;
    std::string shown_path = shown.substr(before.size(), shown.size() - before.size() - after.size());
    if (shown_path != path) {
        std::size_t dots = shown_path.find("...");
        ASSERT_NE(dots, std::string::npos) << shown;
        EXPECT_TRUE(path.starts_with(shown_path.substr(0, dots))) << shown;
        EXPECT_TRUE(path.ends_with(shown_path.substr(dots + 3))) << shown;
        EXPECT_TRUE(shown_path.ends_with("/vkedit.VK")) << shown;
    }
}

// Each failure, with the program in a short folder and in one of about 200 characters.
class FailureTable : public ConfigErrors,
                     public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

TEST_P(FailureTable, ShowsTheWholeMessageAndEndsWithCode1) {
    const auto& [c, long_folder] = GetParam();
    if (long_folder) {
        place_program_in(folder.path() + "/" + std::string(60, 'p') + "/" + std::string(60, 'q') +
                         "/" + std::string(60, 'r'));
    }
    if (c.file_present) write_file(config_path(), c.file);
    RunResult r = run({"lesson"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    std::vector<std::string> lines = whole_lines(screen);
    ASSERT_EQ(lines.size(), 2 + c.message.size()) << r.out;
    EXPECT_EQ(lines[0], "VELKOR Telquin  Tutorial Editor 5.00");
    EXPECT_TRUE(lines[1].starts_with("Updated ")) << lines[1];
    for (std::size_t i = 0; i < c.message.size(); ++i) expect_line(lines[2 + i], c.message[i], config_path());
    expect_nothing_touched();
}

const std::string pad40(40, ' ');

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTable,
    ::testing::Combine(::testing::Values(
        FailureCase{"file_missing", false, "", {"config file '%P' not found"}},
        FailureCase{"file_empty", true, "", {"error reading config file '%P'"}},
        FailureCase{
            "ctrl_z_first", true, "\x1A" + config_with(-1, ""), {"error reading config file '%P'"}},
        FailureCase{"no_opening_quote",
                    true,
                    config_with(2, "/bin/sh"),
                    {"Error in '%P': missing \" near '/bin/sh'"}},
        FailureCase{"line_end_in_quoted_value",
                    true,
                    config_with(22, "\"$p$g"),
                    {"Error in '%P': missing \" near '\"$p$g'"}},
        FailureCase{"missing_quote_near_a_long_text",
                    true,
                    config_with(21, std::string(70, 'Y')),
                    {"Error in '%P': missing \" near '" + std::string(50, 'Y') + "'"}},
        FailureCase{"use_bios_neither_yes_nor_no",
                    true,
                    config_with(21, "\"MAYBE\""),
                    {"Error in '%P': error in use BIOS parameter"}},
        FailureCase{"unknown_shift",
                    true,
                    config_with(23, "\"CQ\""),
                    {"Type <Ctrl-", "Error in '%P': unknown shift: Q"}},
        FailureCase{"too_few_parameters",
                    true,
                    config_with(-1, "").substr(0, config_with(-1, "").size() - 3),
                    {"Type <Ctrl-Alt> for local commands",
                     "Error in '%P': not enough parameters: only 25 (required 26)"}},
        FailureCase{"shell_too_long",
                    true,
                    config_with(2, "\"/" + std::string(80, 's') + "\""),
                    {"Error in '%P': shell program too long (max 79)"}}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<FailureCase, bool>>& tested) {
        return std::string(std::get<0>(tested.param).name) + (std::get<1>(tested.param) ? "_long_folder" : "");
    });

TEST_F(ConfigErrors, TwoArgumentsShowTheUsage) {
    write_file(folder / "vkedit.VK", config_with(-1, ""));
    RunResult r = run({"lesson", "other"});
    EXPECT_EQ(r.exit_code, 1);
    ASSERT_EQ(screen.size(), 3u) << r.out;
    EXPECT_EQ(screen[2], "usage: vkedit [<tutorial file name>]");
    expect_nothing_touched();
}

// A folder of about 200 characters, in components of 60.
std::string long_folder_in(const std::string& dir) {
    return dir + "/" + std::string(60, 'p') + "/" + std::string(60, 'q') + "/" + std::string(60, 'r');
}

// A long folder is no fault: the copy there reads the configuration beside it and opens
// a tutorial in another long folder.
TEST_F(ConfigErrors, LongFoldersOfTheProgramAndTheTutorialWork) {
    place_program_in(long_folder_in(folder.path()));
    write_file(config_path(), config_with(-1, ""));
    std::string tutorials = long_folder_in(folder / "t");
    fs::create_directories(tutorials);
    write_file(tutorials + "/lesson.tut", tutorial_bytes);
    script = "key n\nkey a\n";
    RunResult r = run({tutorials + "/lesson"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(read_file(tutorials + "/lesson.bak"), tutorial_bytes);
    EXPECT_EQ(read_file(tutorials + "/lesson.tut"), tutorial_bytes);
}

// A copy under a longer name reads the configuration and help screen of its own whole
// name, in a long folder too.
TEST_F(ConfigErrors, ACopyNamedTutorialEditorReadsItsOwnFiles) {
    std::string dir = long_folder_in(folder.path());
    fs::create_directories(dir);
    fs::rename(program, dir + "/tutorial-editor");
    program = dir + "/tutorial-editor";
    write_file(dir + "/tutorial-editor.VK", config_with(23, "\"A\""));
    std::string help(2000, ' ');
    help.replace(0, 23, "Help of tutorial-editor");
    write_file(dir + "/tutorial-editor.HLP", help);
    write_file(dir + "/lesson.tut", tutorial_bytes);
    script = "key n\nhold A\nsnap\nhold\nkey Esc\nkey a\n";
    RunResult r = run({"lesson"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("Type <Alt> for local commands"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Help of tutorial-editor"), std::string::npos) << r.out;
}

// The configuration that ships with the program reads without a fault: the start-up goes
// on to ask for a tutorial, which Esc declines.
TEST_F(ConfigErrors, ShippedConfigurationWorksOutOfTheBox) {
    fs::copy_file(bin_path("vkedit.VK"), folder / "vkedit.VK");
    script = "key Esc\n";
    RunResult r = run({});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    ASSERT_GE(screen.size(), 3u) << r.out;
    EXPECT_EQ(screen[2], "Type <Ctrl-Alt> for local commands");
    for (const std::string& row : screen) EXPECT_EQ(row.find("Error"), std::string::npos) << row;
    expect_nothing_touched();
}

}  // namespace
}  // namespace vk::test
