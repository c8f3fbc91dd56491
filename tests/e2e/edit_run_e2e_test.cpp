// The built vkedit on real files: naming of the tutorial, work file and backup, the files
// at the end of a run, a work file whose writes fail or that cannot be created, and long
// names and folders.
#include <dirent.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/scripted_run.h"

namespace vk::test {
namespace {

// A stop with a key, delays that the copy loop cuts, and text after it.
const char* const lesson = R"(text 1,1 "Lesson one"
delay 3
key a
text 2,1 "done"
delay 2
)";

struct NameCase {
    const char* name;
    const char* folder;    // made inside the temporary folder, "" for none
    const char* argument;  // given on the command line, relative to the temporary folder
    const char* tutorial;  // the file opened
    const char* work;      // the work file beside it
    const char* backup;
};

class Naming : public ::testing::TestWithParam<NameCase> {};

TEST_P(Naming, OpensTheTutorialAndPutsTheWorkFileInItsPlace) {
    const NameCase& c = GetParam();
    ScriptedRun r;
    if (*c.folder) ::mkdir((r.dir / c.folder).c_str(), 0755);
    r.tutorial(c.tutorial, lesson);
    std::string old = read_file(r.dir / c.tutorial);

    // The run stops at the key: the work file is there, beside the tutorial.
    RunResult stopped = r.run("key n\n", c.argument);
    EXPECT_EQ(stopped.exit_code, 3) << stopped.err;
    EXPECT_TRUE(file_exists(r.dir / c.work));

    RunResult res = r.run("key n\nkey a\n", c.argument);
    ASSERT_EQ(res.exit_code, 0) << res.err << res.out;
    std::string edited = read_file(r.dir / c.tutorial);
    // The three delays before the key are cut, and so are the two at the end.
    EXPECT_EQ(edited.size(), old.size() - 5);
    EXPECT_EQ(edited.find(std::string(1, '\0') + "\x0F"), std::string::npos);
    EXPECT_EQ(read_file(r.dir / c.backup), old);
    EXPECT_FALSE(file_exists(r.dir / c.work));
}

INSTANTIATE_TEST_SUITE_P(
    Names, Naming,
    ::testing::Values(NameCase{"plain", "", "lesson", "lesson.tut", "lesson.$$$", "lesson.bak"},
                      NameCase{"with_extension", "", "lesson.tut", "lesson.tut", "lesson.$$$",
                               "lesson.bak"},
                      NameCase{"two_full_stops", "", "a.b.c", "a.b.c", "a.$$$", "a.bak"},
                      NameCase{"full_stop_in_folder", "v1.2", "v1.2/lesson", "v1.2/lesson.tut",
                               "v1.2/lesson.$$$", "v1.2/lesson.bak"},
                      NameCase{"dos_separators", "Lessons", "Lessons\\lesson", "Lessons/lesson.tut",
                               "Lessons/lesson.$$$", "Lessons/lesson.bak"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names in the case they are given.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n != "steps.txt") names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EditRun, ATutorialNamedInAnotherCaseIsFoundAndReplaced) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    std::string old = read_file(r.dir / "lesson.tut");
    RunResult res = r.run("key n\nkey a\n", "LESSON.TUT");
    ASSERT_EQ(res.exit_code, 0) << res.err;
    // One tutorial and one backup, whatever case the names came out in.
    std::vector<std::string> names = names_in(r.dir.path());
    ASSERT_EQ(names.size(), 2u);
    std::string backup, tutorial;
    for (const auto& n : names) (strcasecmp(n.c_str(), "lesson.bak") == 0 ? backup : tutorial) = n;
    EXPECT_EQ(strcasecmp(tutorial.c_str(), "lesson.tut"), 0) << tutorial;
    EXPECT_EQ(read_file(r.dir / backup), old);
    EXPECT_EQ(read_file(r.dir / tutorial).size(), old.size() - 5);
}

TEST(EditRun, TheOldBackupMakesWayForTheNewOne) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    write_file(r.dir / "lesson.bak", "an old backup");
    std::string old = read_file(r.dir / "lesson.tut");
    RunResult res = r.run("key n\nkey a\n", "lesson");
    ASSERT_EQ(res.exit_code, 0) << res.err;
    EXPECT_EQ(read_file(r.dir / "lesson.bak"), old);
}

TEST(EditRun, TheEndOfARunShowsTheScrolledScreen) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    RunResult res = r.run("key n\nsnap\nkey a\n", "lesson");
    ASSERT_EQ(res.exit_code, 0) << res.err;
    auto shots = snaps(res.out);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].row(1), "Lesson one");
    EXPECT_EQ(shots[0].row(25).substr(77), "<a>");
    // The console scrolled one row at the end: row 2 is now row 1.
    EXPECT_EQ(shots[1].row(1), "done");
    EXPECT_EQ(shots[1].row(25), "");
}

// A work file that cannot take all its bytes (a file-size limit): the close fails, the
// author is told, nothing is renamed, and the run ends with exit code 1.
TEST(EditRun, AFailedWorkFileWriteRenamesNothing) {
    ScriptedRun r;
    std::string text = "text 1,1 \"big\"\n";
    for (int i = 0; i < 1200; ++i)
        text += "data " + std::string(250, 'x').replace(0, 250, "41*250") + "\n";
    r.tutorial("lesson.tut", text);
    std::string old = read_file(r.dir / "lesson.tut");
    ASSERT_GT(old.size(), 250000u);
    RunOptions limited;
    limited.file_size_limit = 100000;
    RunResult res = r.run("key n\nsnap\nkey Esc\n", "lesson", limited);
    EXPECT_EQ(res.exit_code, 1) << res.err;
    EXPECT_NE(res.out.find("Could not close tutorial file!"), std::string::npos) << res.out;
    EXPECT_EQ(read_file(r.dir / "lesson.tut"), old);
    EXPECT_FALSE(file_exists(r.dir / "lesson.bak"));
    EXPECT_TRUE(file_exists(r.dir / "lesson.$$$"));
    EXPECT_LE(read_file(r.dir / "lesson.$$$").size(), 100000u);
}

TEST(EditRun, AWorkFileThatCannotBeCreatedChangesNothing) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    std::string old = read_file(r.dir / "lesson.tut");
    ::mkdir((r.dir / "lesson.$$$").c_str(), 0755);  // a folder stands where the work file goes
    RunResult res = r.run("snap\nkey Esc\n", "lesson");
    EXPECT_EQ(res.exit_code, 1) << res.err;
    EXPECT_NE(res.out.find("Could not open new tutorial file"), std::string::npos) << res.out;
    EXPECT_EQ(read_file(r.dir / "lesson.tut"), old);
    EXPECT_FALSE(file_exists(r.dir / "lesson.bak"));
}

TEST(EditRun, AReadOnlyFolderChangesNothing) {
    ScriptedRun r;
    ::mkdir((r.dir / "ro").c_str(), 0755);
    r.tutorial("ro/lesson.tut", lesson);
    std::string old = read_file(r.dir / "ro/lesson.tut");
    RunResult res;
    {
        ReadOnlyFolder read_only(r.dir / "ro");
        if (!read_only.ok()) GTEST_SKIP() << read_only.why();
        res = r.run("snap\nkey Esc\n", "ro/lesson");
    }
    EXPECT_EQ(res.exit_code, 1);
    EXPECT_NE(res.out.find("Could not open new tutorial file"), std::string::npos) << res.out;
    EXPECT_EQ(read_file(r.dir / "ro/lesson.tut"), old);
    EXPECT_FALSE(file_exists(r.dir / "ro/lesson.$$$"));
}

struct LongNameCase {
    const char* name;
    std::string folder;  // relative to the temporary folder
    std::string file;
};

class LongNames : public ::testing::TestWithParam<LongNameCase> {};

// Names are not cut to the lengths of DOS names: long folders, long names and names in
// UTF-8 are edited like any other.
TEST_P(LongNames, AreEditedLikeAnyOther) {
    const LongNameCase& c = GetParam();
    ScriptedRun r;
    std::string folder = r.dir / c.folder;
    ASSERT_EQ(::system(("mkdir -p '" + folder + "'").c_str()), 0);
    r.tutorial(c.folder + "/" + c.file + ".tut", lesson);
    std::string old = read_file(folder + "/" + c.file + ".tut");
    RunResult res = r.run("key n\nkey a\n", folder + "/" + c.file);
    EXPECT_EQ(res.exit_code, 0) << res.out;
    EXPECT_EQ(read_file(folder + "/" + c.file + ".bak"), old);
    EXPECT_EQ(read_file(folder + "/" + c.file + ".tut").size(), old.size() - 5);
    EXPECT_FALSE(file_exists(folder + "/" + c.file + ".$$$"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongNames,
    ::testing::Values(LongNameCase{"folder_of_80", std::string(80, 'd'), "lesson"},
                      LongNameCase{"folder_of_200", std::string(60, 'd') + "/" + std::string(60, 'e') +
                                                        "/" + std::string(60, 'f') + "/" + std::string(17, 'g'),
                                   "lesson"},
                      LongNameCase{"name_of_150", "sub", std::string(150, 'n')},
                      LongNameCase{"utf8_name", "f\u00f6rel\u00e4sningar", "\u00f6vning-\u0436"},
                      LongNameCase{"more_than_eight", "", "intro-to-vim"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MissingCase {
    const char* name;
    std::string folder;    // made inside the temporary folder, "" for none
    std::string argument;  // the tutorial name, inside that folder
    std::string shown;     // how the box's message ends, as the screen shows it
};

class MissingNames : public ::testing::TestWithParam<MissingCase> {};

// The error box names the missing file as the screen can show it; a long path is
// shortened in its middle so that the file's own name stays in view. chapter10 is not
// chapter1: chapter1.tut beside it is neither opened nor touched.
TEST_P(MissingNames, AreReportedWithTheEndOfTheirName) {
    const MissingCase& c = GetParam();
    ScriptedRun r;
    std::string folder = c.folder.empty() ? r.dir.path() : r.dir / c.folder;
    ASSERT_EQ(::system(("mkdir -p '" + folder + "'").c_str()), 0);
    build_tutorial(lesson, folder + "/chapter1.tut");
    std::string old = read_file(folder + "/chapter1.tut");
    RunResult res = r.run("snap\nkey Esc\nkey Esc\n", folder + "/" + c.argument);
    EXPECT_EQ(res.exit_code, 1) << res.out;
    auto shown = snaps(res.out);
    ASSERT_FALSE(shown.empty()) << res.out;
    std::string row = shown[0].row(4);
    std::string message = row.substr(0, row.rfind('\'') + 1);  // without the frame
    EXPECT_TRUE(message.starts_with("\u2551 Could not find tutorial file '")) << message;
    EXPECT_TRUE(message.ends_with(c.shown + "'")) << message;
    if (folder.size() > 40) {
        EXPECT_NE(message.find("..."), std::string::npos) << message;
    }
    EXPECT_EQ(read_file(folder + "/chapter1.tut"), old);
    EXPECT_FALSE(file_exists(folder + "/chapter1.$$$"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, MissingNames,
    ::testing::Values(MissingCase{"chapter10", "", "chapter10", "/chapter10.tut"},
                      MissingCase{"in_a_folder_of_200",
                                  std::string(60, 'd') + "/" + std::string(60, 'e') + "/" + std::string(60, 'f'),
                                  "chapter10", "/chapter10.tut"},
                      // The screen has a glyph for \u00f6 but none for \u0436.
                      MissingCase{"utf8", "", "\u00f6vning-\u0436", "/\u00f6vning-?.tut"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty answer at the name prompt is the name ".tut": the error box says it is not
// found, and the prompt asks again.
TEST(EditRun, AnEmptyNameAtThePromptIsReportedThenAskedAgain) {
    ScriptedRun r;
    RunOptions options;
    options.cwd = r.dir.path();
    RunResult res = r.run("key Enter\nsnap\nkey Esc\nsnap\nkey Esc\n", "", options);
    EXPECT_EQ(res.exit_code, 1) << res.out;
    auto shown = snaps(res.out);
    ASSERT_EQ(shown.size(), 3u) << res.out;
    EXPECT_NE(shown[0].row(4).find("Could not find tutorial file '.tut'"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[1].text.find("Name of tutorial file to update:"), std::string::npos) << shown[1].text;
}

TEST(EditRun, ShippedSampleStepsThroughToTheEnd) {
    ScriptedRun r;
    std::string sample = read_file(bin_path("tour.tut"));
    if (sample.empty()) GTEST_SKIP() << "no sample tutorial built";
    write_file(r.dir / "tour.tut", sample);
    std::string script = "key n\n";
    for (int i = 0; i < 400; ++i) script += "key Space\n";
    RunResult res = r.run(script, "tour");
    EXPECT_EQ(res.exit_code, 0) << res.err;
    EXPECT_EQ(read_file(r.dir / "tour.bak"), sample);
    EXPECT_TRUE(file_exists(r.dir / "tour.tut"));
}

}  // namespace
}  // namespace vk::test
