// vkedit on a real terminal: tmux runs it in an 80 x 25 pane, and what the pane shows is
// compared with the screens the script host replays for the same keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "support/config_text.h"
#include "support/files.h"
#include "support/script_snaps.h"
#include "tmux_pane.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;

// Enough single ticks to carry the replay from one stop to the next.
std::string ticks() {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "tick 1\n";
    return s;
}

class Terminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        tutorial = bin_path("tour.tut");
        if (!file_exists(tutorial)) GTEST_SKIP() << "the sample tutorial is not built";
        write_file(dir / "tour.tut", read_file(tutorial));
        pane = std::make_unique<TmuxPane>(dir.path(), 80, 25);
        stty_before = stty();
    }

    // The shell's terminal settings, as `stty -a` prints them.
    std::string stty() {
        std::remove((dir / "stty.txt").c_str());
        pane->type("stty -a > stty.txt; echo \"stty\" \"done\"");
        pane->keys("Enter");
        EXPECT_TRUE(pane->wait_for_text("\nstty done"));
        std::string s = read_file(dir / "stty.txt");
        pane->type("clear");
        pane->keys("Enter");
        return s;
    }

    void start_editor(const std::string& env = "") {
        pane->type(env + bin_path("vkedit") + " ./tour.tut; echo \"exit\" \"$?\"");
        pane->keys("Enter");
        ASSERT_TRUE(pane->wait_for_text("Change password? (y/n):")) << pane->capture();
    }

    // The hotkey, then the exit menu: Exit to DOS, saving the changes.
    void leave_saving() {
        pane->keys("F12");
        ASSERT_TRUE(pane->wait_for_text("local commands"));
        pane->keys("M-x");
        ASSERT_TRUE(pane->wait_for_text("Selection:")) << pane->capture();
        pane->keys("2");
        ASSERT_TRUE(pane->wait_for_text("Save changes already made? (y/n):")) << pane->capture();
        pane->keys("y");
    }

    void expect_screen(const Snap& snap, const char* what) {
        bool same = pane->wait_for([&](const std::string& s) { return s == snap.screen; });
        EXPECT_TRUE(same) << what << "\n--- the pane:\n"
                          << pane->capture() << "--- replayed:\n"
                          << snap.screen;
        EXPECT_EQ(pane->cursor(), snap.cursor) << what;
    }

    void expect_back_at_the_shell(const std::string& exit_line) {
        EXPECT_TRUE(pane->wait_for_text("\n" + exit_line + "\n")) << pane->capture();
        std::string screen = pane->capture();
        EXPECT_EQ(screen.find("NOTE"), std::string::npos) << "the alternate screen is left:\n"
                                                          << screen;
        EXPECT_EQ(stty(), stty_before) << "the terminal's settings are back";
    }

    int editor_pid() const { return pane->program_pid(); }

    TempDir dir;
    std::string tutorial;
    std::unique_ptr<TmuxPane> pane;
    std::string stty_before;
};

TEST_F(Terminal, ShowsTheReplayedScreenAtEachStop) {
    const char* keys[] = {"Space", "D", "e", "a", "r"};
    std::string script = "key n\n" + ticks() + "snap\n";
    for (const char* k : keys) script += std::string("key ") + k + "\n" + ticks() + "snap\n";
    auto snaps = replayed_screens(tutorial, script);
    ASSERT_EQ(snaps.size(), std::size(keys) + 1);

    start_editor();
    pane->keys("n");
    expect_screen(snaps[0], "at the first stop");
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        pane->keys(keys[i]);
        expect_screen(snaps[i + 1], keys[i]);
    }
}

TEST_F(Terminal, F12IsTheHotkeyAndTheExitMenuLeavesCleanly) {
    std::string script =
        "key n\n" + ticks() + "hold CA\nsnap\nhold\nkey Esc\n" + ticks() + "snap\n";
    auto snaps = replayed_screens(tutorial, script);
    ASSERT_EQ(snaps.size(), 2u);

    start_editor();
    pane->keys("n");
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work."));
    pane->keys("F12");
    expect_screen(snaps[0], "the help screen");
    pane->keys("Escape");
    expect_screen(snaps[1], "back at the stop");

    leave_saving();
    expect_back_at_the_shell("exit 0");
    EXPECT_TRUE(file_exists(dir / "tour.bak")) << "the run finished with the copy";
}

TEST_F(Terminal, AShellGetsTheTerminalInItsNormalState) {
    start_editor();
    pane->keys("n");
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work."));
    pane->keys("F12");
    ASSERT_TRUE(pane->wait_for_text("local commands"));
    pane->keys("F9");
    // The shell starts over the editor's last screen, with the terminal as the shell left it.
    // What is typed before it has taken the terminal would still go to the editor.
    ASSERT_TRUE(pane->wait_for([](std::string s) {
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return !s.empty() && (s.back() == '#' || s.back() == '$');
    })) << pane->capture();
    pane->type("stty -a > child-stty.txt; echo \"child\" \"done\"");
    pane->keys("Enter");
    ASSERT_TRUE(pane->wait_for_text("\nchild done")) << pane->capture();
    EXPECT_EQ(read_file(dir / "child-stty.txt"), stty_before);
    pane->type("exit");
    pane->keys("Enter");
    // Taken back and drawn whole.
    ASSERT_TRUE(pane->wait_for([](const std::string& s) {
        return s.find("Watch NOTE at work.") != std::string::npos &&
               s.find("child done") == std::string::npos;
    })) << pane->capture();
}

// A wrong key at a stop beeps: the terminal's bell rings once for it, or not at all with
// VKEDIT_BELL=off.
class TerminalBell : public ::testing::WithParamInterface<bool>, public Terminal {};

TEST_P(TerminalBell, RingsOncePerBeep) {
    bool bell_on = GetParam();
    pane->note_bells_in(dir / "bells.txt");
    start_editor(bell_on ? "" : "VKEDIT_BELL=off ");
    pane->keys("n");
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work."));
    pane->keys("Space");
    ASSERT_TRUE(pane->wait_for_text("<D>")) << pane->capture();
    pane->keys("x");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(read_file(dir / "bells.txt"), bell_on ? "bell\n" : "");
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, TerminalBell, ::testing::Bool());

struct SignalCase {
    int signal;
    const char* exit_line;
};

class TerminalSignals : public ::testing::WithParamInterface<SignalCase>, public Terminal {};

TEST_P(TerminalSignals, EndTheRunAndPutTheTerminalBack) {
    start_editor();
    pane->keys("n");
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work."));
    int pid = editor_pid();
    ASSERT_GT(pid, 0);
    ::kill(pid, GetParam().signal);
    expect_back_at_the_shell(GetParam().exit_line);
    EXPECT_EQ(read_file(dir / "tour.tut"), read_file(tutorial)) << "the tutorial is untouched";
    EXPECT_TRUE(file_exists(dir / "tour.$$$")) << "the work file is left, as an abort leaves it";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignals, ::testing::Values(
    SignalCase{SIGTERM, "exit 143"},
    SignalCase{SIGHUP,  "exit 129"},
    SignalCase{SIGQUIT, "exit 131"},
    SignalCase{SIGSEGV, "exit 139"}));
// clang-format on

TEST_F(Terminal, AStartUpErrorLeavesItsMessageAndNothingElse) {
    pane->type(bin_path("vkedit") + " one two; echo \"exit\" \"$?\"");
    pane->keys("Enter");
    ASSERT_TRUE(pane->wait_for_text("\nexit 1\n$")) << pane->capture();
    std::string screen = pane->capture();
    EXPECT_NE(screen.find("\nusage: vkedit [<tutorial file name>]\nexit 1\n"), std::string::npos)
        << screen;
    // The terminal's answers to the keyboard queries were read, not left for the shell.
    std::this_thread::sleep_for(300ms);
    screen = pane->capture();
    EXPECT_EQ(screen.substr(screen.rfind('\n', screen.size() - 2) + 1), "$\n") << screen;
    EXPECT_EQ(stty(), stty_before);
}

// A message longer than the line, from a copy of the program in a long folder: the
// console wraps it, and the lines left on the normal screen hold all of it.
TEST_F(Terminal, AStartUpErrorLeavesItsWholeMessage) {
    std::string folder = dir / (std::string(60, 'p') + "/" + std::string(60, 'q') + "/" + std::string(60, 'r'));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(bin_path("vkedit"), folder + "/vkedit");
    write_file(folder + "/vkedit.VK", config_with(21, std::string(70, 'Y')));
    pane->type(folder + "/vkedit lesson; echo \"exit\" \"$?\"");
    pane->keys("Enter");
    ASSERT_TRUE(pane->wait_for_text("\nexit 1\n$")) << pane->capture();
    std::string screen = pane->capture();
    std::string joined;
    for (char c : screen) {
        if (c != '\n') joined += c;
    }
    EXPECT_NE(joined.find("/vkedit.VK': missing \" near '" + std::string(50, 'Y') + "'exit 1"), std::string::npos)
        << screen;
    EXPECT_NE(joined.find("Error in '" + dir.path().substr(0, 10)), std::string::npos) << screen;
}

TEST_F(Terminal, ASmallPaneShowsANoticeUntilItGrows) {
    start_editor();
    pane->keys("n");
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work."));
    pane->resize(70, 20);
    EXPECT_TRUE(pane->wait_for_text("Please make the terminal 80 x 25 or larger")) << pane->capture();
    EXPECT_TRUE(pane->wait_for_text("This one is 70 x 20")) << pane->capture();
    EXPECT_EQ(pane->capture().find("NOTE"), std::string::npos);
    pane->resize(90, 30);
    EXPECT_TRUE(pane->wait_for_text("Watch NOTE at work.")) << pane->capture();
    std::string screen = pane->capture();
    EXPECT_EQ(screen.substr(0, screen.find('\n')),
              "  NOTE  letter.txt                                                 Line 1 Col 1")
        << "top left";
}

// A commentary written with a real text editor from the system, through E: the editor
// gets the terminal, and its text comes back as a box that is moved and kept.
TEST_F(Terminal, ARealTextEditorWritesACommentary) {
    if (find_program("vim").empty()) GTEST_SKIP() << "vim is not installed";
    // The user's own editor is offered, and an empty answer takes it.
    start_editor("VISUAL=vim ");
    pane->keys("n");
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work."));
    pane->keys("F12");
    ASSERT_TRUE(pane->wait_for_text("local commands"));
    pane->keys("E");
    ASSERT_TRUE(pane->wait_for_text("Name of text editor program (default vim):")) << pane->capture();
    pane->keys("Enter");
    ASSERT_TRUE(pane->wait_for_text("Name of text file to edit (default VKEDIT.TMP):")) << pane->capture();
    pane->keys("Enter");
    // vim's own screen, its empty lines marked: keys typed before it reads them would go
    // to the editor still handing the terminal over.
    ASSERT_TRUE(pane->wait_for([](const std::string& s) {
        return s.find("Name of text file") == std::string::npos && s.find("\n~") != std::string::npos;
    })) << pane->capture();
    pane->type("iHello from vim");
    pane->keys("Escape");
    pane->type(":wq");
    pane->keys("Enter");
    // The new box stands at the top left, to be moved into place.
    ASSERT_TRUE(pane->wait_for_text("║ Hello from vim ║")) << pane->capture();
    pane->keys("Right");
    pane->keys("Right");
    pane->keys("Down");
    pane->keys("Escape");
    // Then the tutorial's own box is shown again.
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work.")) << pane->capture();
    leave_saving();
    expect_back_at_the_shell("exit 0");

    RunResult dump = run_program({bin_path("vktut"), "dump", dir / "tour.tut"});
    EXPECT_NE(dump.out.find("commentary 18x3 at 2,3 \"Hello from vim\\n\""), std::string::npos) << dump.out;
}


// A paste of wrong text at a stop: one beep, the rest of it dropped, and the editor
// answers the right key at once; also a paste longer than the keys that can wait, some of
// which are lost for want of room.
class WrongPaste : public ::testing::WithParamInterface<int>, public Terminal {};

// BEL bytes that ring, not those that end a title (ESC ] ... BEL).
int bells_written(const std::string& output) {
    int bells = 0;
    bool in_osc = false;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\x1B' && i + 1 < output.size() && output[i + 1] == ']') in_osc = true;
        if (output[i] == '\a') {
            if (!in_osc) ++bells;
            in_osc = false;
        }
    }
    return bells;
}

TEST_P(WrongPaste, BeepsOnceAndIsDropped) {
    pane->note_bells_in(dir / "bells.txt");
    start_editor();
    pane->keys("n");
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work."));
    pane->keys("Space");
    ASSERT_TRUE(pane->wait_for_text("<D>")) << pane->capture();
    pane->log_output_to(dir / "output.txt");
    pane->paste(std::string(static_cast<std::size_t>(GetParam()), 'x'));
    auto bells = [&] { return file_exists(dir / "bells.txt") ? read_file(dir / "bells.txt") : ""; };
    EXPECT_TRUE(pane->wait_for([&](const std::string&) { return !bells().empty(); }));
    std::this_thread::sleep_for(1s);  // 30 beeps would take 3 s
    EXPECT_EQ(bells(), "bell\n");
    // tmux folds close bells into one alert: the bytes the editor wrote tell them apart.
    EXPECT_EQ(bells_written(read_file(dir / "output.txt")), 1);
    pane->keys("D");
    EXPECT_TRUE(pane->wait_for_text("<e>", 2s)) << pane->capture();
}

INSTANTIATE_TEST_SUITE_P(Terminal, WrongPaste, ::testing::Values(30, 100),
                         [](const auto& info) { return std::to_string(info.param) + "Keys"; });

// Inside GNU screen, which holds a lone Esc back while mouse reports are on, Esc closes the
// help screen at once and passes an Esc stop at the first press.
TEST_F(Terminal, EscInsideGnuScreenComesAlone) {
    if (find_program("screen").empty()) GTEST_SKIP() << "GNU screen is not installed";
    write_file(dir / "screenrc", "autodetach off\nstartup_message off\n");
    start_editor("screen -c ./screenrc ");
    pane->keys("n");
    ASSERT_TRUE(pane->wait_for_text("Watch NOTE at work.")) << pane->capture();
    pane->keys("F12");
    ASSERT_TRUE(pane->wait_for_text("local commands")) << pane->capture();
    pane->keys("Escape");
    EXPECT_TRUE(pane->wait_for([](const std::string& s) { return s.find("local commands") == std::string::npos; },
                               2s))
        << "the help screen stayed:\n" << pane->capture();
    leave_saving();
    EXPECT_TRUE(pane->wait_for_text("exit 0")) << pane->capture();
}

// In a terminal that keeps a key for itself (gnome-terminal's F10 opens its menu), the
// stop on it says that Space goes on, and Space does.
TEST_F(Terminal, AStopOnAKeyTheTerminalKeepsOffersSpace) {
    build_tutorial("text 1,1 \"Menu\"\nkey F10\ntext 2,1 \"passed\"\nkey a\n", dir / "kept.tut");
    pane->type("VTE_VERSION=7006 " + bin_path("vkedit") + " ./kept.tut; echo \"exit\" \"$?\"");
    pane->keys("Enter");
    ASSERT_TRUE(pane->wait_for_text("Change password? (y/n):")) << pane->capture();
    pane->keys("n");
    EXPECT_TRUE(pane->wait_for_text("<F10> or Space")) << pane->capture();
    pane->keys("Space");
    EXPECT_TRUE(pane->wait_for_text("passed")) << pane->capture();
    EXPECT_TRUE(pane->wait_for_text("<a>")) << pane->capture();
    EXPECT_EQ(pane->capture().find("or Space"), std::string::npos) << "a key it sends names no alternative";
}

// What the terminal's type and the locale allow.
struct EnvironmentCase {
    const char* what;
    const char* env;
    const char* shown;  // on the pane
};

std::ostream& operator<<(std::ostream& out, const EnvironmentCase& c) {
    return out << c.what;
}

class TerminalEnvironment : public ::testing::WithParamInterface<EnvironmentCase>,
                            public Terminal {};

TEST_P(TerminalEnvironment, ShowsWhatTheTerminalCan) {
    const EnvironmentCase& c = GetParam();
    pane->type(std::string(c.env) + " " + bin_path("vkedit") + " ./tour.tut; echo \"exit\" \"$?\"");
    pane->keys("Enter");
    EXPECT_TRUE(pane->wait_for_text(c.shown)) << c.what << "\n" << pane->capture();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, TerminalEnvironment, ::testing::Values(
    EnvironmentCase{"a locale without UTF-8 gets ASCII frames", "LC_ALL=C",
                    "+------------------------------------------------------------------------------+"},
    EnvironmentCase{"TERM=dumb is refused", "TERM=dumb",
                    "vkedit: this terminal (TERM=dumb) cannot show a screen of 80 x 25"}));
// clang-format on

}  // namespace
}  // namespace vk::test
