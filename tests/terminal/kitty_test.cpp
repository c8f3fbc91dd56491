// Real modifier keys held: kitty under Xvfb, with xdotool pressing and releasing Ctrl and
// Alt. Skipped where kitty, Xvfb or xdotool is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/files.h"
#include "tmux_pane.h"

extern char** environ;

namespace vk::test {
namespace {

using namespace std::chrono_literals;

// A program running in the background until the test ends.
class Background {
  public:
    Background(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        std::vector<std::string> all_env;
        for (char** e = environ; *e; ++e) all_env.emplace_back(*e);
        all_env.insert(all_env.end(), env.begin(), env.end());
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : all_env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 15s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (pred()) return true;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

class KittyTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* p : {"kitty", "Xvfb", "xdotool"}) {
            if (find_program(p).empty()) GTEST_SKIP() << p << " is not installed";
        }
        if (!file_exists(bin_path("tour.tut"))) GTEST_SKIP() << "the sample tutorial is not built";
        write_file(dir / "tour.tut", read_file(bin_path("tour.tut")));
        int n = 80 + ::getpid() % 100;
        while (file_exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
        display = ":" + std::to_string(n);
        xvfb = std::make_unique<Background>(
            std::vector<std::string>{find_program("Xvfb"), display, "-screen", "0", "1024x768x24"},
            std::vector<std::string>{});
        ASSERT_TRUE(
            eventually([&] { return file_exists("/tmp/.X11-unix/X" + std::to_string(n)); }));
        socket = dir / "kitty.sock";
        std::string command = bin_path("vkedit") + " ./tour.tut; echo exit $? > result; sleep 60";
        kitty = std::make_unique<Background>(
            std::vector<std::string>{find_program("kitty"), "--config", "NONE", "-o",
                                     "allow_remote_control=yes", "--listen-on", "unix:" + socket,
                                     "-o", "remember_window_size=no", "-o",
                                     "initial_window_width=100c", "-o", "initial_window_height=30c",
                                     "--directory", dir.path(), "sh", "-c", command},
            std::vector<std::string>{"DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1"});
        ASSERT_TRUE(kitty->running());
    }

    std::string text() const {
        return run_program({find_program("kitty"), "@", "--to", "unix:" + socket, "get-text"}).out;
    }
    bool shows(const std::string& s) const { return text().find(s) != std::string::npos; }
    void xdotool(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {find_program("xdotool")};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.env = {{"DISPLAY", display}};
        run_program(argv, options);
    }

    TempDir dir;
    std::string display, socket;
    std::unique_ptr<Background> xvfb, kitty;
};

TEST_F(KittyTerminal, HeldCtrlAndAltAreTheHotkey) {
    ASSERT_TRUE(eventually([&] { return shows("Change password? (y/n):"); })) << text();
    xdotool({"key", "n"});
    ASSERT_TRUE(eventually([&] { return shows("Watch NOTE at work."); })) << text();

    xdotool({"keydown", "ctrl"});
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(shows("local commands")) << "Ctrl alone is not the hotkey";
    xdotool({"keydown", "alt"});
    EXPECT_TRUE(eventually([&] { return shows("local commands"); })) << text();
    xdotool({"keyup", "alt"});
    xdotool({"keyup", "ctrl"});
    xdotool({"key", "Escape"});
    EXPECT_TRUE(eventually([&] {
        return shows("Watch NOTE at work.") && !shows("local commands");
    })) << text();

    // Leave through the exit menu, the hotkey held for real once more.
    xdotool({"keydown", "alt"});
    xdotool({"keydown", "ctrl"});
    ASSERT_TRUE(eventually([&] { return shows("local commands"); })) << text();
    xdotool({"keyup", "ctrl"});
    xdotool({"key", "x"});  // Alt-X, Alt still held
    xdotool({"keyup", "alt"});
    ASSERT_TRUE(eventually([&] { return shows("Selection:"); })) << text();
    xdotool({"key", "2"});
    ASSERT_TRUE(eventually([&] { return shows("Save changes already made?"); })) << text();
    xdotool({"key", "y"});
    EXPECT_TRUE(eventually([&] { return read_file(dir / "result") == "exit 0\n"; })) << text();
}

}  // namespace
}  // namespace vk::test
