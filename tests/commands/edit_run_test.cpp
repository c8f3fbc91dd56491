// The edit run in-process: choosing and opening the tutorial, the password gate and
// change, and what the files hold afterwards.
#include <gtest/gtest.h>

#include <string>

#include "input/keyboard.h"
#include "pc/program_exit.h"
#include "commands/edit_run.h"
#include "stream/editor_state.h"
#include "stream/format.h"
#include "support/files.h"
#include "support/test_pc.h"

namespace vk {
namespace {

using test::bytes;
using test::read_file;
using test::write_file;

std::string masked(const std::string& password) {
    std::string s = bytes({0x09, 0xFA});
    for (char c : password) s += static_cast<char>(c ^ password_mask);
    return s + '\0';
}

// A program folder with the shipped configuration, and the tutorial "lesson" in it.
class EditRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(dir / "vkedit.VK", read_file(test::bin_path("vkedit.VK")));
        program = dir / "vkedit";
    }

    // Runs the editor on argv {program, args...}; the exit code, also when it ends by
    // throwing.
    int run(std::vector<std::string> args = {"lesson"}) {
        std::vector<std::string> full{program};
        for (auto& a : args) full.push_back(a == "lesson" ? dir / "lesson" : a);
        std::vector<const char*> argv;
        for (auto& a : full) argv.push_back(a.c_str());
        try {
            return edit_tutorial(static_cast<int>(argv.size()), argv.data());
        } catch (const pc::ProgramExit& e) {
            release_run_files();
            return e.code;
        }
    }

    std::string tutorial() { return read_file(dir / "lesson.tut"); }
    std::string backup() { return read_file(dir / "lesson.bak"); }
    std::string work() { return read_file(dir / "lesson.$$$"); }

    test::TempDir dir;
    std::string program;
    test::TestPc t;
};

const std::string text_record = bytes({0x01, 0x00, 0x00, 0x02, 'H', 'i'});

// However a run ends, the hooks come out and the tutorial is closed.
TEST_F(EditRunTest, ReleasingTheRunRemovesTheHooksAndClosesTheTutorial) {
    write_file(dir / "lesson.tut", "x");
    editor.tutorial_in = pc::DosFile::open(dir / "lesson.tut", pc::DosFile::Access::read, pc::DosFile::Kind::binary);
    install_hooks();
    release_run_files();
    EXPECT_FALSE(keyboard.hooks_installed);
    EXPECT_EQ(editor.tutorial_in, nullptr);
}

TEST_F(EditRunTest, CompleteRunKeepsTheOldTutorialAsBackup) {
    write_file(dir / "lesson.tut", text_record);
    t.key("n");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(tutorial(), text_record);
    EXPECT_EQ(backup(), text_record);
    EXPECT_FALSE(test::file_exists(dir / "lesson.$$$"));
}

TEST_F(EditRunTest, NewPasswordGoesInFrontOfTheWholeTutorial) {
    write_file(dir / "lesson.tut", text_record);
    t.key("y");
    t.type("secret");
    t.key("Enter");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(tutorial(), masked("secret") + text_record);
}

TEST_F(EditRunTest, ProtectedTutorialOpensOnlyWithItsPassword) {
    write_file(dir / "lesson.tut", masked("Secret") + text_record);
    t.type("secret");  // case matters: asked again, without a message
    t.key("Enter");
    t.type("Secret");
    t.key("Enter");
    t.key("n");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(t.steps_left(), 0u);
    EXPECT_EQ(tutorial(), masked("Secret") + text_record);
}

TEST_F(EditRunTest, ChangedPasswordReplacesTheOldRecord) {
    write_file(dir / "lesson.tut", masked("old") + text_record);
    t.type("old");
    t.key("Enter");
    t.key("y");
    t.type("new");
    t.key("Enter");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(tutorial(), masked("new") + text_record);
}

TEST_F(EditRunTest, EmptyPasswordOpensWithEnter) {
    write_file(dir / "lesson.tut", masked("") + text_record);
    t.key("Enter");
    t.key("Esc");  // Esc at the change question counts as no
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(tutorial(), masked("") + text_record);
}

TEST_F(EditRunTest, EscAtThePasswordLeavesTheTutorialAndAnEmptyWorkFile) {
    const std::string locked = masked("x") + text_record;
    write_file(dir / "lesson.tut", locked);
    t.key("Esc");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(tutorial(), locked);
    EXPECT_TRUE(test::file_exists(dir / "lesson.$$$"));
    EXPECT_EQ(work(), "");
}

TEST_F(EditRunTest, PasswordTooLongToTypeIsRefused) {
    const std::string locked = masked(std::string(60, 'p')) + text_record;
    write_file(dir / "lesson.tut", locked);
    t.key("Esc");  // closes the error box
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(tutorial(), locked);
    EXPECT_FALSE(test::file_exists(dir / "lesson.bak"));
}

TEST_F(EditRunTest, MarkerAtTheHeadIsNoPassword) {
    write_file(dir / "lesson.tut", bytes({0x09, 0xFB}) + text_record);
    t.key("n");
    EXPECT_EQ(run(), 0);
    // Without a question about a password, the first dialog was the change question; the
    // use-delay marker repeats the mode in force and is dropped.
    EXPECT_EQ(tutorial(), text_record);
}

TEST_F(EditRunTest, MissingNameIsAskedFor) {
    write_file(dir / "typed.tut", text_record);
    t.type(dir / "typed");
    t.key("Enter");
    t.key("n");
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(read_file(dir / "typed.bak"), text_record);
}

TEST_F(EditRunTest, EscAtTheNamePromptEndsBeforeAnythingIsOpened) {
    t.key("Esc");
    EXPECT_EQ(run({}), 1);
    EXPECT_FALSE(keyboard.hooks_installed);
    EXPECT_FALSE(test::file_exists(dir / ".$$$"));
}

TEST_F(EditRunTest, WrongNameShowsTheErrorAndAsksAgain) {
    write_file(dir / "lesson.tut", text_record);
    t.snap();
    t.key("Esc");  // the error box about the missing file
    t.type(dir / "lesson");
    t.key("Enter");
    t.key("n");
    EXPECT_EQ(run({dir / "nothere"}), 0);
    EXPECT_EQ(backup(), text_record);
    EXPECT_NE(t.output().find("Could not find tutorial file '" + dir / "nothere.tut'"), std::string::npos)
        << t.output();
}

TEST_F(EditRunTest, NamesKeepTheCaseOfTheTutorialOnDisk) {
    write_file(dir / "Lesson.tut", text_record);
    t.key("n");
    EXPECT_EQ(run({dir / "LESSON.TUT"}), 0);
    EXPECT_EQ(read_file(dir / "Lesson.tut"), text_record);
    EXPECT_EQ(read_file(dir / "Lesson.bak"), text_record);
    EXPECT_FALSE(test::file_exists(dir / "LESSON.TUT"));
    EXPECT_FALSE(test::file_exists(dir / "LESSON.bak"));
}

TEST_F(EditRunTest, EmptyTutorialBecomesTheBackup) {
    write_file(dir / "lesson.tut", "");
    t.key("n");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(test::file_exists(dir / "lesson.bak"));
    EXPECT_EQ(tutorial(), "");
}

}  // namespace
}  // namespace vk
