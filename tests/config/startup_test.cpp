// Start-up: path parts, the names derived from the program's own path, the banner and the
// order of the start-up steps.
#include "config/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "build_stamp.h"
#include "config/config_fixture.h"
#include "config/configuration.h"
#include "pc/program_exit.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "screen/console.h"

namespace vk::test {
namespace {

// ---- split_path and merge_path ------------------------------------------------------------

struct SplitCase {
    const char* path;
    // The parts are written as they must come back: the drive keeps its colon, the directory its
    // closing separator and the extension its dot. Joined in this order they give the path again,
    // without any leading blanks.
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
    const char* found;  // letters of the parts found: d drive, p directory, n name, e extension
};

// The letters are added in the fixed order d, p, n, e, so a case has to list them that way:
// B:LESSON1 has a drive and a name and gives "dn".
std::string found_letters(const PathPartFlags& f) {
    std::string s;
    if (f.drive) s += 'd';
    if (f.directory) s += 'p';
    if (f.name) s += 'n';
    if (f.extension) s += 'e';
    return s;
}

class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, GivesPartsAndFlags) {
    const SplitCase& c = GetParam();
    PathParts parts;
    PathPartFlags found = split_path(c.path, parts);
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.extension, c.extension);
    EXPECT_EQ(found_letters(found), c.found);
}

// In a/b\c.d.e both kinds of separator count and the last dot begins the extension, so the name is
// c.d and the extension .e; the dot in /a.b/lesson stays in the directory. A lone closing dot is
// an extension of its own, .profile has an extension but no name, and 1:x has no drive.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPath,
    ::testing::Values(SplitCase{"C:\\TUTOR\\VKEDIT.EXE", "C:", "\\TUTOR\\", "VKEDIT", ".EXE",
                                "dpne"},
                      SplitCase{"/home/a/bin/vkedit", "", "/home/a/bin/", "vkedit", "", "pn"},
                      SplitCase{"LESSON1", "", "", "LESSON1", "", "n"},
                      SplitCase{"B:LESSON1", "B:", "", "LESSON1", "", "dn"},
                      SplitCase{"D:\\WORK\\", "D:", "\\WORK\\", "", "", "dp"},
                      SplitCase{"LESSON1.", "", "", "LESSON1", ".", "ne"},
                      SplitCase{"LONGLESSONNAME.BACKUP", "", "", "LONGLESSONNAME", ".BACKUP", "ne"},
                      SplitCase{"   lesson", "", "", "lesson", "", "n"},
                      SplitCase{"/a.b/lesson", "", "/a.b/", "lesson", "", "pn"},
                      SplitCase{"a/b\\c.d.e", "", "a/b\\", "c.d", ".e", "pne"},
                      SplitCase{".profile", "", "", "", ".profile", "e"},
                      SplitCase{"1:x", "", "", "1:x", "", "n"}, SplitCase{"", "", "", "", "", ""}));

// Parts of any length are kept whole, so a long path splits and merges back unchanged.
TEST(SplitPathLengths, LongPartsAreKeptWhole) {
    // The directory has 1 + 120 + 1 + 80 + 1 = 203 characters, the name 100 and the extension 10,
    // so the whole path is 313 characters long.
    std::string directory = "/" + std::string(120, 'd') + "/" + std::string(80, 'e') + "/";
    std::string name = std::string(100, 'n');
    std::string path = directory + name + ".extension";
    PathParts parts;
    PathPartFlags found = split_path(path, parts);
    EXPECT_EQ(parts.directory, directory);
    EXPECT_EQ(parts.name, name);
    EXPECT_EQ(parts.extension, ".extension");
    EXPECT_EQ(found_letters(found), "pne");
    EXPECT_EQ(merge_path(parts), path);
    // The same parts object is filled a second time without being reset, so split_path must
    // replace the old contents: parts added to them would merge into a longer path.
    found = split_path("   " + path, parts);  // leading blanks do not count
    EXPECT_EQ(merge_path(parts), path);
}

struct MergeCase {
    // Braced in the order drive, directory, name, extension.
    PathParts parts;
    const char* path;
};

class MergePath : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergePath, JoinsParts) {
    EXPECT_EQ(merge_path(GetParam().parts), GetParam().path);
}

// merge_path supplies punctuation that a part lacks: C gets its colon, \TUTOR its closing
// backslash and VK its dot, so the first two cases give the same path. An empty part adds nothing,
// not even its separator, and a lone dot is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Parts, MergePath,
    ::testing::Values(MergeCase{{"C:", "\\TUTOR\\", "VKEDIT", ".VK"}, "C:\\TUTOR\\VKEDIT.VK"},
                      MergeCase{{"C", "\\TUTOR", "VKEDIT", "VK"}, "C:\\TUTOR\\VKEDIT.VK"},
                      MergeCase{{"", "/home/a/bin/", "vkedit", ".HLP"}, "/home/a/bin/vkedit.HLP"},
                      MergeCase{{"", "", "LESSON1", "."}, "LESSON1."},
                      MergeCase{{"", "", "", ""}, ""}));

// ---- Names derived from the program's path -------------------------------------------------

struct NameCase {
    const char* program;
    const char* argument;
    const char* tutorial;
};

class TutorialName : public ::testing::TestWithParam<NameCase> {};

// The argument goes first in the call, although the case lists the program first; both are plain
// strings, so swapping them would still compile.
TEST_P(TutorialName, TakesMissingPartsFromTheProgram) {
    EXPECT_EQ(complete_tutorial_name(GetParam().argument, GetParam().program), GetParam().tutorial);
}

// One path has a drive, backslashes and an extension, the other only slashes and a name, so the
// cases cover both forms of program path.
constexpr const char* dos = "C:\\TUTOR\\VKEDIT.EXE";
constexpr const char* linux_program = "/home/a/bin/vkedit";

// Parts of the argument win and the program fills the gaps, but a given drive stops the directory
// from being filled in: B:LESSON1 becomes B:LESSON1.tut, not a name under \TUTOR. A relative
// directory is kept too, so SUB\LESSON1 only gains the drive. The extension is not taken from the
// program: it is .tut when the argument has none, and a closing dot counts as having one.
INSTANTIATE_TEST_SUITE_P(
    Arguments, TutorialName,
    ::testing::Values(NameCase{dos, "LESSON1", "C:\\TUTOR\\LESSON1.tut"},
                      NameCase{dos, "B:LESSON1", "B:LESSON1.tut"},
                      NameCase{dos, "\\WORK\\LESSON1.TXT", "C:\\WORK\\LESSON1.TXT"},
                      NameCase{dos, "SUB\\LESSON1", "C:SUB\\LESSON1.tut"},
                      NameCase{dos, "D:\\WORK\\", "D:\\WORK\\VKEDIT.tut"},
                      NameCase{dos, "LESSON1.", "C:\\TUTOR\\LESSON1."},
                      NameCase{dos, "LONGLESSONNAME", "C:\\TUTOR\\LONGLESSONNAME.tut"},
                      NameCase{linux_program, "lesson1", "/home/a/bin/lesson1.tut"},
                      NameCase{linux_program, "/work/lesson1.txt", "/work/lesson1.txt"},
                      NameCase{linux_program, "sub/lesson1", "sub/lesson1.tut"},
                      NameCase{linux_program, "./lesson1", "./lesson1.tut"},
                      NameCase{linux_program, "/work/", "/work/vkedit.tut"},
                      NameCase{linux_program, "lesson1.", "/home/a/bin/lesson1."},
                      NameCase{linux_program, "longlessonname", "/home/a/bin/longlessonname.tut"},
                      NameCase{linux_program, "chapter10", "/home/a/bin/chapter10.tut"},
                      NameCase{linux_program, "intro-to-vim", "/home/a/bin/intro-to-vim.tut"},
                      NameCase{linux_program, "l\u00e4sning-\u0436", "/home/a/bin/l\u00e4sning-\u0436.tut"},
                      NameCase{linux_program, "notes.v2.lesson", "/home/a/bin/notes.v2.lesson"},
                      NameCase{linux_program, "  lesson1", "/home/a/bin/lesson1.tut"}));

// The new extension replaces whatever split_path would call the extension, so /opt/editor.v2 gives
// /opt/editor.HLP. A program name without a dot simply gets it added.
TEST(OwnFileName, FollowsTheProgramFileAndItsName) {
    EXPECT_EQ(own_file_name(dos, ".VK"), "C:\\TUTOR\\VKEDIT.VK");
    EXPECT_EQ(own_file_name(dos, ".HLP"), "C:\\TUTOR\\VKEDIT.HLP");
    EXPECT_EQ(own_file_name("C:\\TUTOR\\MYEDIT.EXE", ".VK"), "C:\\TUTOR\\MYEDIT.VK");
    EXPECT_EQ(own_file_name(linux_program, ".VK"), "/home/a/bin/vkedit.VK");
    EXPECT_EQ(own_file_name("/opt/tutorial-editor", ".VK"), "/opt/tutorial-editor.VK");
    EXPECT_EQ(own_file_name("/opt/editor.v2", ".HLP"), "/opt/editor.HLP");
}

// ---- The build moment -----------------------------------------------------------------------

struct MomentCase {
    // Counted from the start of 1970 in UTC. The type must be wider than 32 signed bits, as the
    // case for 2100 is 4102444800 and those end at 2147483647.
    long long seconds;
    const char* date;
    const char* time;
};

class BuildMomentOf : public ::testing::TestWithParam<MomentCase> {};

TEST_P(BuildMomentOf, IsWrittenInUtc) {
    BuildMoment m = build_moment(GetParam().seconds);
    EXPECT_STREQ(m.date, GetParam().date);
    EXPECT_STREQ(m.time, GetParam().time);
}

// For example, 1700000000 is 19675 whole days of 86400 seconds and 80000 seconds more, which is
// 22:13:20 on Nov 14 2023. The other cases take the leap days of 2000 and 2024, the last second of
// a year and a date beyond 2038. Days below ten are written with a zero.
INSTANTIATE_TEST_SUITE_P(Seconds, BuildMomentOf,
                         ::testing::Values(MomentCase{0, "Jan 01 1970", "00:00:00"},
                                           MomentCase{951782400, "Feb 29 2000", "00:00:00"},
                                           MomentCase{1700000000, "Nov 14 2023", "22:13:20"},
                                           MomentCase{1709210096, "Feb 29 2024", "12:34:56"},
                                           MomentCase{1735689599, "Dec 31 2024", "23:59:59"},
                                           MomentCase{4102444800, "Jan 01 2100", "00:00:00"}));

// ---- load_configuration ----------------------------------------------------------------------

class StartUp : public ConfigTest {
  protected:
    // The tests never create this file. The path only serves as the program argument, from which
    // the names of the .VK and .HLP files are derived.
    StartUp() { program = dir / "vkedit"; }

    // Gives no value when load_configuration returns and the exit code when it ends the program,
    // so ASSERT_FALSE(start(...)) means that the start went through; even exit code 0 would count
    // as an exit.
    std::optional<int> start(std::vector<std::string> arguments) {
        // The program goes in before the pointers are taken below: inserting later would move the
        // strings and leave the pointers in argv dangling.
        arguments.insert(arguments.begin(), program);
        std::vector<const char*> argv;
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        try {
            // When ProgramExit is thrown the assignment does not happen, so the tutorial name
            // keeps its earlier value; the usage test relies on that.
            editor.tutorial_name = load_configuration(static_cast<int>(argv.size()), argv.data());
        } catch (const vk::pc::ProgramExit& exit) {
            return exit.code;
        }
        return std::nullopt;
    }

    std::string program;
};

// Built from the same stamp as the program, so the expected text follows each new build and no
// date has to be kept up in the test.
std::string banner_date_line() {
    BuildMoment m = build_moment(VKEDIT_BUILD_EPOCH);
    return std::string("Updated ") + m.date + " at " + m.time;
}

TEST_F(StartUp, ShowsBannerThenReadsConfiguration) {
    write_file(dir / "vkedit.VK", standard_config());
    ASSERT_FALSE(start({}));
    EXPECT_EQ(pc.row(20), "");
    EXPECT_EQ(pc.row(21), "VELKOR Telquin  Tutorial Editor 5.00");
    EXPECT_EQ(pc.row(22), banner_date_line());
    // The line above compares with text that comes from build_moment as well, so a wrong format
    // there would pass unnoticed. The pattern checks the form by itself.
    EXPECT_TRUE(std::regex_match(
        pc.row(22), std::regex("Updated [A-Z][a-z]{2} \\d\\d \\d{4} at \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_EQ(pc.row(23), "Type <Ctrl-Alt> for local commands");
    // Column 1 of row 25, two rows below the last line of the banner.
    EXPECT_EQ(pc.cursor(), "1,25");
    EXPECT_EQ(editor.tutorial_name, "");
    EXPECT_EQ(config.config_path, dir / "vkedit.VK");
    EXPECT_EQ(config.help_path, dir / "vkedit.HLP");
}

TEST_F(StartUp, OneArgumentNamesTheTutorialBesideTheProgram) {
    write_file(dir / "vkedit.VK", standard_config());
    ASSERT_FALSE(start({"lesson1"}));
    EXPECT_EQ(editor.tutorial_name, dir / "lesson1.tut");
}

TEST_F(StartUp, TwoArgumentsShowTheUsageWithoutReadingTheFile) {
    ASSERT_EQ(start({"a", "b"}), 1);  // no configuration file: it is never looked for
    auto lines = console_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "VELKOR Telquin  Tutorial Editor 5.00");
    EXPECT_EQ(lines[2], "usage: vkedit [<tutorial file name>]");
    EXPECT_EQ(editor.tutorial_name, "");
}

// A vkedit.VK lies in the folder, but the program is called tutedit, so only tutedit.VK will do
// and the start fails. The help path is still set, because it is derived before the start gives
// up.
TEST_F(StartUp, CopyUnderAnotherNameReadsItsOwnFiles) {
    program = dir / "tutedit";
    write_file(dir / "vkedit.VK", standard_config());
    ASSERT_EQ(start({}), 1);
    EXPECT_EQ(config.help_path, dir / "tutedit.HLP");
    EXPECT_EQ(console_lines().back(), "config file '" + dir / "tutedit.VK" + "' not found");
}

TEST_F(StartUp, ConfiguredTextColourTakesOverTheConsole) {
    write_file(dir / "vkedit.VK", config_with(3, "1E"));
    ASSERT_FALSE(start({}));
    EXPECT_EQ(console.console_attribute, 0x1E);
    // A line of 80 columns takes 160 bytes, character and attribute in turn. Offset 1 is the
    // attribute of the first column and 159 that of the last (79 * 2 + 1), so both ends of the
    // blank line are checked.
    EXPECT_EQ(pc.machine().memory().peek(mem::blank_line + 1), 0x1E);
    EXPECT_EQ(pc.machine().memory().peek(mem::blank_line + 159), 0x1E);
    EXPECT_EQ(pc.attribute(1, 21), 0x07);  // the banner was written before the file was read
}

TEST_F(StartUp, ScreenIsClearedInTheStartColour) {
    write_file(dir / "vkedit.VK", config_with(3, "1E"));
    // Marks the attribute of the top left cell, so that the clearing has something to remove. The
    // cell must end as 0x07 and not 0x1E, since the screen is cleared before the configured colour
    // applies.
    pc.machine().memory().poke(pc.machine().display_buffer() + 1, 0x4F);
    ASSERT_FALSE(start({}));
    EXPECT_EQ(pc.character(1, 1), ' ');
    EXPECT_EQ(pc.attribute(1, 1), 0x07);
}

// A folder of about 200 characters, in components of 60.
std::string long_folder_in(const std::string& dir) {
    return dir + "/" + std::string(60, 'f') + "/" + std::string(60, 'g') + "/" + std::string(60, 'h');
}

TEST_F(StartUp, ProgramInALongFolderUnderALongNameReadsItsOwnFiles) {
    std::string folder = long_folder_in(dir.path());
    std::filesystem::create_directories(folder);
    program = folder + "/tutorial-editor";
    write_file(folder + "/tutorial-editor.VK", standard_config());
    ASSERT_FALSE(start({"lesson"}));
    EXPECT_EQ(config.config_path, folder + "/tutorial-editor.VK");
    EXPECT_EQ(config.help_path, folder + "/tutorial-editor.HLP");
    EXPECT_EQ(editor.tutorial_name, folder + "/lesson.tut");
}

TEST_F(StartUp, TutorialInALongFolderKeepsItsWholeName) {
    write_file(dir / "vkedit.VK", standard_config());
    // The folder is not created, because the name is formed without opening the tutorial. The
    // argument brings its own directory, so only .tut is added.
    std::string argument = long_folder_in(dir.path()) + "/chapter10";
    ASSERT_FALSE(start({argument}));
    EXPECT_EQ(editor.tutorial_name, argument + ".tut");
}

// With a multitasker that gives a shadow buffer, everything is drawn there.
constexpr pc::FarPtr shadow{0x5000, 0};

pc::PcOptions with_shadow_buffer() {
    pc::PcOptions options;
    options.shadow_buffer = shadow;
    return options;
}

// The options have to be there when ConfigTest is constructed, so this case needs a fixture of its
// own and cannot change them inside the test.
class StartUpWithShadowBuffer : public ConfigTest {
  protected:
    StartUpWithShadowBuffer() : ConfigTest(with_shadow_buffer()) {}
};

TEST_F(StartUpWithShadowBuffer, DrawsOnlyIntoTheShadowBuffer) {
    write_file(dir / "vkedit.VK", standard_config());
    std::string program = dir / "vkedit";
    const char* argv[] = {program.c_str()};
    pc::Memory& m = pc.machine().memory();
    // The text screen is 80 * 25 cells of two bytes, 4000 in all. It is set to zero first so that
    // even a blank, 0x20 with attribute 0x07, would show up as a write.
    for (std::uint16_t i = 0; i < 4000; ++i) m.poke(pc::FarPtr{0xB800, i}, 0);
    load_configuration(1, argv);
    EXPECT_EQ(m.peek(shadow + 1), 0x07);  // cleared, row 1
    EXPECT_EQ(pc.row(21), "VELKOR Telquin  Tutorial Editor 5.00");
    // ASSERT_EQ stops at the first changed byte and prints its offset; EXPECT_EQ could report up
    // to 4000 failures.
    for (std::uint16_t i = 0; i < 4000; ++i) ASSERT_EQ(m.peek(pc::FarPtr{0xB800, i}), 0) << i;
}

}  // namespace
}  // namespace vk::test
