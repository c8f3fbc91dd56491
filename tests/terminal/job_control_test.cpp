// Signals on a real terminal, from a job-control shell in tmux: a stop (SIGTSTP) puts the
// terminal back and really stops the editor, fg brings it back drawn whole; Ctrl-Z in a
// child program stops the child with the editor, as a shell's job; and SIGTERM, SIGHUP or
// SIGINT during a long fast-forward ends the run, leaving the tutorial untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <thread>

#include "support/files.h"
#include "tmux_pane.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;

// The process state letter in /proc/PID/stat: R running, S sleeping, T stopped.
char state_of(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

bool becomes(int pid, char state) {
    for (int i = 0; i < 200; ++i) {
        if (state_of(pid) == state) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class JobControl : public ::testing::Test {
protected:
    void SetUp() override {
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        build_tutorial("text 1,1 \"Lesson one\"\nkey a\ntext 2,1 \"Lesson two\"\nkey b\n", dir / "lesson.tut");
        pane = std::make_unique<TmuxPane>(dir.path(), 80, 25);
    }

    void start_editor(const std::string& env = "", const std::string& then = "; echo \"exit\" \"$?\"") {
        pane->type(env + bin_path("vkedit") + " ./lesson.tut" + then);
        pane->keys("Enter");
        ASSERT_TRUE(pane->wait_for_text("Change password? (y/n):")) << pane->capture();
        pane->keys("n");
        ASSERT_TRUE(pane->wait_for_text("Lesson one")) << pane->capture();
    }

    int editor_pid() const { return pane->program_pid(); }

    // The editor ended, and the tutorial was saved.
    bool ends_saved(int pid) const {
        for (int i = 0; i < 500 && ::kill(pid, 0) == 0 && state_of(pid) != 'Z'; ++i) std::this_thread::sleep_for(10ms);
        return file_exists(dir / "lesson.bak");
    }

    void save() {
        pane->keys("F12");
        ASSERT_TRUE(pane->wait_for_text("local commands")) << pane->capture();
        pane->keys("M-x");
        ASSERT_TRUE(pane->wait_for_text("Selection:")) << pane->capture();
        pane->keys("2");
        ASSERT_TRUE(pane->wait_for_text("Save changes already made? (y/n):")) << pane->capture();
        pane->keys("y");
    }

    // The work file holds more than its first MiB and less than the whole tutorial.
    bool work_file_grows() const {
        std::string work = dir / "lesson.$$$";
        for (int i = 0; i < 20000; ++i) {
            struct stat st {};
            if (::stat(work.c_str(), &st) == 0 && st.st_size > (1 << 20) && st.st_size < (120 << 20)) return true;
            if (file_exists(dir / "lesson.bak")) return false;
            std::this_thread::sleep_for(250us);
        }
        return false;
    }

    TempDir dir;
    std::unique_ptr<TmuxPane> pane;
};

TEST_F(JobControl, AStopGivesTheTerminalBackAndFgTakesItAgain) {
    start_editor();
    int pid = editor_pid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTSTP);
    EXPECT_TRUE(becomes(pid, 'T')) << "the editor did not stop (state " << state_of(pid) << ")";
    ASSERT_TRUE(pane->wait_for_text("Stopped")) << pane->capture();
    EXPECT_EQ(pane->capture().find("Lesson one"), std::string::npos) << "the editor's screen is left";
    pane->type("fg");
    pane->keys("Enter");
    ASSERT_TRUE(pane->wait_for_text("Lesson one")) << pane->capture();
    EXPECT_TRUE(becomes(pid, 'S')) << "the editor does not sleep at its stop (state " << state_of(pid) << ")";
    pane->keys("a");
    ASSERT_TRUE(pane->wait_for_text("Lesson two")) << pane->capture();
    save();
    // (The shell has run the echo behind the command already, when the job stopped.)
    EXPECT_TRUE(ends_saved(pid)) << pane->capture();
}

// The shell of F9 is a script that waits for a line: Ctrl-Z stops it and the editor
// together, fg continues both, and the editor waits for the child as before.
TEST_F(JobControl, CtrlZInAChildProgramStopsItAsAJob) {
    write_file(dir / "child.sh", "#!/bin/sh\necho child waits\nread line\necho \"child got $line\"\n");
    ::chmod((dir / "child.sh").c_str(), 0755);
    start_editor("SHELL=" + (dir / "child.sh") + " ");
    int pid = editor_pid();
    pane->keys("F12");
    ASSERT_TRUE(pane->wait_for_text("local commands")) << pane->capture();
    pane->keys("F9");
    ASSERT_TRUE(pane->wait_for_text("child waits")) << pane->capture();
    pane->keys("C-z");
    ASSERT_TRUE(pane->wait_for_text("Stopped")) << pane->capture();
    EXPECT_TRUE(becomes(pid, 'T')) << "the editor spins instead of stopping (state " << state_of(pid) << ")";
    pane->type("fg");
    pane->keys("Enter");
    std::this_thread::sleep_for(200ms);
    pane->type("hello");
    pane->keys("Enter");
    // The child ends; the editor takes the terminal back and draws its screen.
    ASSERT_TRUE(pane->wait_for_text("Lesson one")) << pane->capture();
    pane->keys("a");
    ASSERT_TRUE(pane->wait_for_text("Lesson two")) << pane->capture();
    save();
    // (The shell has run the echo behind the command already, when the job stopped.)
    EXPECT_TRUE(ends_saved(pid)) << pane->capture();
}

// "Save changes" on a tutorial of 128 MiB runs in fast-forward for a good while; SIGTERM,
// SIGHUP and SIGINT end it there like an abort, with the signal's exit status.
TEST_F(JobControl, EndingSignalsDuringAFastForwardEndTheRun) {
    build_tutorial("data 41*256\n", dir / "block.tut");
    std::string block = read_file(dir / "block.tut");
    build_tutorial("text 1,1 \"Lesson one\"\nkey a\n", dir / "head.tut");
    std::string tutorial = read_file(dir / "head.tut");
    tutorial.reserve(130u << 20);
    while (tutorial.size() < (128u << 20)) tutorial += block;
    write_file(dir / "lesson.tut", tutorial);
    struct Case {
        int signal;
        const char* exit_line;
    };
    for (const Case& c : {Case{SIGTERM, "\nexit 143\n"}, Case{SIGHUP, "\nexit 129\n"}, Case{SIGINT, "\nexit 130\n"}}) {
        pane = std::make_unique<TmuxPane>(dir.path(), 80, 25);
        // The status is asked for afterwards: after a death by SIGINT the shell drops the
        // rest of the command line, as if Ctrl-C had been typed.
        start_editor("", "");
        int pid = editor_pid();
        save();
        // The signal is sent once the work file is seen growing, however fast the
        // fast-forward runs or however slowly the machine answers.
        ASSERT_TRUE(work_file_grows()) << "the fast-forward was not seen under way";
        ::kill(pid, c.signal);
        ASSERT_TRUE(pane->wait_for([&](const std::string&) { return pane->program_pid() == 0; }));
        pane->type("echo \"exit\" \"$?\"");
        pane->keys("Enter");
        ASSERT_TRUE(pane->wait_for_text(c.exit_line)) << c.signal << "\n" << pane->capture();
        EXPECT_EQ(read_file(dir / "lesson.tut"), tutorial) << c.signal << ": the tutorial is untouched";
        EXPECT_FALSE(file_exists(dir / "lesson.bak")) << c.signal;
    }
}

}  // namespace
}  // namespace vk::test
