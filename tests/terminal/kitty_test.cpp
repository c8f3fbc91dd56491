// Real modifier keys held: kitty under Xvfb, with xdotool pressing and releasing Ctrl and
// Alt. Skipped where kitty, Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/files.h"
#include "tmux_pane.h"
#include "x_session.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;

// Runs a tutorial program inside a kitty window on a private X display and checks what the window
// shows while modifier keys are held down. SetUp must bring up the display before kitty, which
// draws on it. From then on keys go in through xdotool and the screen text comes back through
// kitty's remote control socket. Tests therefore poll for expected text after sending a key,
// before sending one that depends on it.
class KittyTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* p : {"kitty", "Xvfb", "xdotool"}) {
            if (find_program(p).empty()) GTEST_SKIP() << p << " is not installed";
        }
        if (!file_exists(bin_path("tour.tut"))) GTEST_SKIP() << "the sample tutorial is not built";
        // The program gets a copy, since the editor test ends by saving its changes.
        write_file(dir / "tour.tut", read_file(bin_path("tour.tut")));
        x = std::make_unique<XDisplay>();
        ASSERT_TRUE(x->ok()) << "Xvfb did not start";
        display = x->name();
        socket = dir / "kitty.sock";
        // The shell writes the exit status to result only once the program ends, so a clean run
        // leaves "exit 0\n". The sleep then keeps the window open, so its text can still be read
        // for failure messages.
        std::string command = bin_path(program()) + " ./tour.tut; echo exit $? > result; sleep 60";
        // No user configuration is loaded, and 100 x 30 cells leave room for an 80 x 25 screen.
        kitty = std::make_unique<Background>(
            std::vector<std::string>{find_program("kitty"), "--config", "NONE", "-o",
                                     "allow_remote_control=yes", "--listen-on", "unix:" + socket,
                                     "-o", "remember_window_size=no", "-o",
                                     "initial_window_width=100c", "-o", "initial_window_height=30c",
                                     "--directory", dir.path(), "sh", "-c", command},
            std::vector<std::string>{"DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1"});
        ASSERT_TRUE(kitty->running());
    }

    // The program that kitty runs on the sample.
    virtual std::string program() const { return "vkedit"; }

    std::string text() const {
        return run_program({find_program("kitty"), "@", "--to", "unix:" + socket, "get-text"}).out;
    }
    bool shows(const std::string& s) const { return text().find(s) != std::string::npos; }
    void xdotool(const std::vector<std::string>& args) const { x->xdotool(args); }

    // Members are destroyed in reverse order: kitty goes first, then its display, then the folder
    // it works in.
    TempDir dir;
    std::unique_ptr<XDisplay> x;
    std::string display, socket;
    std::unique_ptr<Background> kitty;
};

TEST_F(KittyTerminal, HeldCtrlAndAltAreTheHotkey) {
    ASSERT_TRUE(eventually([&] { return shows("Change password? (y/n):"); })) << text();
    xdotool({"key", "n"});
    ASSERT_TRUE(eventually([&] { return shows("Watch NOTE at work."); })) << text();

    xdotool({"keydown", "ctrl"});
    // An absence can't be polled for, as the first look would pass; the wait gives a wrongly
    // opened menu time to appear.
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(shows("local commands")) << "Ctrl alone is not the hotkey";
    xdotool({"keydown", "alt"});
    EXPECT_TRUE(eventually([&] { return shows("local commands"); })) << text();
    // Both modifiers go up before Escape, which would otherwise arrive as a modified key.
    xdotool({"keyup", "alt"});
    xdotool({"keyup", "ctrl"});
    xdotool({"key", "Escape"});
    EXPECT_TRUE(eventually([&] {
        return shows("Watch NOTE at work.") && !shows("local commands");
    })) << text();

    // Leave through the exit menu, the hotkey held for real once more.
    xdotool({"keydown", "alt"});
    // The modifiers go down in the opposite order this time, Alt first.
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

class KittyPlayer : public KittyTerminal {
  protected:
    // SetUp calls this through the virtual, so the same steps start the player instead.
    std::string program() const override { return "vkplay"; }
};

TEST_F(KittyPlayer, HeldCtrlAndAltOpenTheLearnersMenu) {
    ASSERT_TRUE(eventually([&] { return shows("Watch NOTE at work."); })) << text();
    xdotool({"keydown", "ctrl"});
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(shows("back one stop")) << "Ctrl alone is not the hotkey";
    xdotool({"keydown", "alt"});
    EXPECT_TRUE(eventually([&] { return shows("back one stop"); })) << text();
    xdotool({"keyup", "alt"});
    xdotool({"keyup", "ctrl"});
    xdotool({"key", "Escape"});
    EXPECT_TRUE(eventually([&] { return shows("Watch NOTE at work.") && !shows("back one stop"); })) << text();

    xdotool({"keydown", "ctrl"});
    xdotool({"keydown", "alt"});
    ASSERT_TRUE(eventually([&] { return shows("back one stop"); })) << text();
    // Unlike Alt-X in the editor test, the choice here is a plain digit, so neither modifier may
    // still be down.
    xdotool({"keyup", "alt"});
    xdotool({"keyup", "ctrl"});
    xdotool({"key", "4"});
    EXPECT_TRUE(eventually([&] { return read_file(dir / "result") == "exit 0\n"; })) << text();
}

}  // namespace
}  // namespace vk::test
