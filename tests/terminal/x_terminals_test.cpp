// vkedit in real terminals under Xvfb, with xdotool's key events: a tutorial of one key
// record per named key, each passed by the key itself, in kitty, xterm, urxvt, st,
// alacritty, konsole, gnome-terminal and foot (in weston); the hotkey (held for real in
// kitty, F12 named on the screen in xterm), Alt-X, the mouse wheel, a French layout's
// digits, French and German accented letters, urxvt's keypad, GNU screen's Esc inside
// xterm, and the shell's terminal clean afterwards. One terminal start for each terminal;
// skipped where a terminal, Xvfb or xdotool is missing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "pc/cp437.h"
#include "support/files.h"
#include "named_keys.h"
#include "tmux_pane.h"
#include "x_session.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;

// Where `text` stands in a growing file from `from` on; npos while it is not there.
std::size_t find_in_file(const std::string& path, const std::string& text, std::size_t from = 0) {
    if (!file_exists(path)) return std::string::npos;
    std::string s = read_file(path);
    return from < s.size() ? s.find(text, from) : std::string::npos;
}

// "U00E9": a character by its code point, which no key of the US layout types.
bool is_character_keysym(const std::string& sym) {
    return sym.size() == 5 && sym[0] == 'U' && std::isxdigit(static_cast<unsigned char>(sym[1]));
}

// The capital or small letter that shares an X key with a character, or 0.
char32_t case_partner(char32_t cp) {
    bool latin_capital = cp >= 0xC0 && cp <= 0xDE && cp != 0xD7;
    bool greek_capital = cp >= 0x391 && cp <= 0x3A9;
    if (latin_capital || greek_capital) return cp + 0x20;
    bool latin_small = cp >= 0xE0 && cp <= 0xFE && cp != 0xF7;
    bool greek_small = cp >= 0x3B1 && cp <= 0x3C9;
    if (latin_small || greek_small) return cp - 0x20;
    return 0;
}

class XTerminals : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = missing_programs({"Xvfb", "xdotool", "xmodmap", "script", "bash"}); !why.empty())
            GTEST_SKIP() << why;
        if (!file_exists(bin_path("tour.tut"))) GTEST_SKIP() << "the sample tutorial is not built";
        write_file(dir / "tour.tut", read_file(bin_path("tour.tut")));
        keys = named_keys();
        build_tutorial(key_tutorial(keys), dir / "keys.tut");
    }

    // What the terminal ran (script, vkedit) lives on a terminal of its own, which the end of
    // the terminal does not always end: whatever still runs in the test's folder goes.
    void TearDown() override {
        terminal.reset();
        DIR* proc = ::opendir("/proc");
        if (!proc) return;
        while (dirent* e = ::readdir(proc)) {
            int pid = std::atoi(e->d_name);
            if (pid <= 0 || pid == ::getpid()) continue;
            char cwd[4096];
            std::string link = "/proc/" + std::to_string(pid) + "/cwd";
            ssize_t n = ::readlink(link.c_str(), cwd, sizeof cwd - 1);
            if (n > 0 && std::string(cwd, static_cast<std::size_t>(n)) == dir.path())
                ::kill(pid, SIGKILL);
        }
        ::closedir(proc);
    }

    bool start_x() {
        x = std::make_unique<XDisplay>();
        return x->ok();
    }

    // Runs the shell commands in the terminal; the last one leaves a file "done".
    void start(const std::vector<std::string>& terminal_argv, const std::string& commands,
               const std::vector<std::string>& env = {}) {
        write_file(dir / "run.sh", "cd " + dir.path() + "\nstty -a > stty-before.txt\n" +
                                       commands +
                                       "stty -a > stty-after.txt\n"
                                       "IFS= read -r -s -t 1 -n 1000 left\n"
                                       "printf '%s' \"$left\" > leftover.txt\n"
                                       "touch done\nsleep 120\n");
        std::vector<std::string> argv = terminal_argv;
        argv.push_back(find_program("bash"));
        argv.push_back(dir / "run.sh");
        std::vector<std::string> all_env = {"DISPLAY=" + x->name(), "LIBGL_ALWAYS_SOFTWARE=1",
                                            "LC_ALL=C.UTF-8", "VKEDIT_BELL=off"};
        all_env.insert(all_env.end(), env.begin(), env.end());
        terminal = std::make_unique<Background>(argv, all_env);
        ASSERT_TRUE(terminal->running());
    }

    // Presses each named key at its stop; the names of those that did not pass it. A key
    // that does not pass is skipped with Space, which ends every key wait. A key the
    // terminal keeps is pressed once, and Esc closes what it opened (a menu, a help mode)
    // before Space. Keys in `unpressed` are skipped unpressed.
    std::set<std::string> press_every_key(const std::string& log, const std::set<std::string>& kept = {},
                                          const std::set<std::string>& unpressed = {}) {
        std::set<std::string> failed;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (!eventually([&] { return find_in_file(log, marker(i)) != std::string::npos; }, 20s)) {
                ADD_FAILURE() << "no stop for " << keys[i].name << ":\n" << read_file(log);
                break;
            }
            std::string next = i + 1 < keys.size() ? marker(i + 1) : "";
            auto passed = [&] {
                return next.empty() ? file_exists(dir / "keys.exit")
                                    : find_in_file(log, next) != std::string::npos;
            };
            if (is_character_keysym(keys[i].xdotool)) map_characters_from(i);
            // Should a terminal still read an old key map, the key goes wrong: try again.
            bool ok = false;
            bool keeps = kept.contains(keys[i].name);
            // The editor knows this terminal keeps the key: the stop offers Space.
            if (keeps) {
                std::size_t stop = find_in_file(log, marker(i));
                EXPECT_TRUE(eventually([&] { return find_in_file(log, " or Space", stop) !=
                                                    std::string::npos; }, 5s))
                    << "no Space offered at " << keys[i].name;
            }
            bool press = !keys[i].xdotool.empty() && !unpressed.contains(keys[i].name);
            for (int attempt = 0; attempt < (keeps ? 1 : 3) && press && !ok; ++attempt) {
                x->xdotool({"key", keys[i].xdotool});
                ok = eventually(passed, attempt == 0 ? 1500ms : 800ms);
            }
            if (ok) continue;
            failed.insert(keys[i].name);
            for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
                if (keeps) x->xdotool({"key", "Escape"});
                x->xdotool({"key", "space"});
                ok = eventually(passed, 5s);
            }
            EXPECT_TRUE(ok) << "Space did not pass " << keys[i].name;
        }
        return failed;
    }

    // xdotool types a character that the layout lacks on a key it maps just for that
    // press, and a terminal that reads the new map late sees another key. So the coming
    // characters are put on the unused keys ahead (small and capital letter on one key),
    // and the terminal is given a moment to read the map.
    void map_characters_from(std::size_t first) {
        if (spare_keycodes.empty()) {
            RunOptions on_display;
            on_display.env = {{"DISPLAY", x->name()}};
            std::string table = run_program({find_program("xmodmap"), "-pke"}, on_display).out;
            std::stringstream in(table);
            for (std::string line; std::getline(in, line);) {
                int code = 0;
                char rest[8] = {};
                if (std::sscanf(line.c_str(), "keycode %d =%7s", &code, rest) == 1 && code > 8)
                    spare_keycodes.push_back(code);
            }
        }
        if (mapped.count(keys[first].xdotool)) return;
        mapped.clear();  // the spare keys are given new characters
        std::vector<std::string> argv = {find_program("xmodmap")};
        std::size_t k = 0;
        for (std::size_t i = first; i < keys.size() && k < spare_keycodes.size(); ++i) {
            const std::string& sym = keys[i].xdotool;
            if (!is_character_keysym(sym) || mapped.count(sym)) continue;
            char32_t cp = static_cast<char32_t>(std::stoul(sym.substr(1), nullptr, 16));
            char32_t partner = case_partner(cp);
            char buf[16];
            std::snprintf(buf, sizeof buf, "U%04X", static_cast<unsigned>(partner));
            std::string other = partner ? buf : sym;
            bool capital = partner && partner > cp;
            std::string small = capital ? sym : other, big = capital ? other : sym;
            if (!partner) small = big = sym;
            argv.push_back("-e");
            argv.push_back("keycode " + std::to_string(spare_keycodes[k++]) + " = " + small + " " +
                           big);
            mapped.insert(small);
            mapped.insert(big);
        }
        x->run(argv);
        std::this_thread::sleep_for(400ms);
    }

    // No window manager gives the window the focus: it is given by hand, since some
    // terminals see the modifiers held only while they know they have it.
    void focus(const char* window_class) {
        x->xdotool({"mousemove", "100", "100"});
        x->xdotool({"search", "--sync", "--onlyvisible", "--class", window_class, "windowfocus",
                    "--sync"});
    }

    // Answers the question before the tutorial with "n" until `answered` holds. A terminal
    // in a compositor may be without the keyboard when it shows: before each further try
    // the window gets the focus again and a click (which the editor drops as a mouse report).
    bool answer_no(const char* window_class, const std::function<bool()>& answered) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) {
                focus(window_class);
                x->xdotool({"click", "1"});
            }
            x->xdotool({"key", "n"});
            if (eventually(answered, 3s)) return true;
        }
        return false;
    }

    void expect_shell_clean() {
        ASSERT_TRUE(eventually([&] { return file_exists(dir / "done"); }, 20s));
        EXPECT_EQ(read_file(dir / "stty-after.txt"), read_file(dir / "stty-before.txt"));
        EXPECT_EQ(read_file(dir / "leftover.txt"), "") << "the shell's input is clean";
    }

    static std::string listed(const std::set<std::string>& names) {
        std::string s;
        for (const auto& n : names) s += "<" + n + "> ";
        return s;
    }

    TempDir dir;
    std::vector<NamedKey> keys;
    std::unique_ptr<XDisplay> x;
    std::unique_ptr<Background> terminal;
    std::vector<int> spare_keycodes;
    std::set<std::string> mapped;
};

TEST_F(XTerminals, Kitty) {
    if (auto why = missing_programs({"kitty", "setxkbmap"}); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(start_x()) << "Xvfb did not start";
    std::string socket = dir / "kitty.sock";
    std::string vkedit = bin_path("vkedit");
    start({find_program("kitty"), "--config", "NONE", "-o", "allow_remote_control=yes",
           "--listen-on", "unix:" + socket, "-o", "remember_window_size=no", "-o",
           "initial_window_width=100c", "-o", "initial_window_height=30c"},
          "script -qefc '" + vkedit + " ./keys.tut' keys.log; echo $? > keys.exit\n" +
              "script -qefc '" + vkedit + " ./digits.tut' digits.log; echo $? > digits.exit\n" +
              "script -qefc '" + vkedit + " ./accents.tut' accents.log; echo $? > accents.exit\n" +
              vkedit + " ./tour.tut; echo $? > tour.exit\n");
    auto text = [&] {
        return run_program({find_program("kitty"), "@", "--to", "unix:" + socket, "get-text"}).out;
    };
    auto shows = [&](const std::string& s) { return text().find(s) != std::string::npos; };
    build_tutorial("rect 1,1 80x25 \" \"\ntext 1,1 \"=D=\"\nkey \"1\"\nkey \"2\"\nkey \"5\"\n"
                   "key \"9\"\nkey \"0\"\nkey \"&\"\nkey \"a\"\nkey \"q\"\n",
                   dir / "digits.tut");
    // The accented letters of a French and a German keyboard, by their code page 437 codes.
    const std::pair<const char*, const char*> french[] = {
        {"eacute", "130"}, {"egrave", "138"}, {"ccedilla", "135"}, {"agrave", "133"},
        {"ugrave", "151"}, {"mu", "230"}};
    const std::pair<const char*, const char*> german[] = {
        {"udiaeresis", "129"}, {"odiaeresis", "148"}, {"adiaeresis", "132"}, {"ssharp", "225"},
        {"Udiaeresis", "154"}};
    std::string accents = "rect 1,1 80x25 \" \"\ntext 1,1 \"=A=\"\n";
    for (const auto& [sym, code] : french) accents += std::string("key Alt-") + code + "\n";
    for (const auto& [sym, code] : german) accents += std::string("key Alt-") + code + "\n";
    build_tutorial(accents, dir / "accents.tut");

    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "keys.log", "Change password?") !=
                                        std::string::npos; }));
    EXPECT_EQ(find_in_file(dir / "keys.log", "on this terminal"), std::string::npos)
        << "kitty reports real holds: the banner names no stand-in";
    x->xdotool({"key", "n"});
    std::set<std::string> failed = press_every_key(dir / "keys.log");
    EXPECT_EQ(listed(failed), listed(unreachable_everywhere));
    ASSERT_TRUE(eventually([&] { return file_exists(dir / "keys.exit"); }));
    EXPECT_EQ(read_file(dir / "keys.exit"), "0\n");

    // A French layout: digits are shifted keys there.
    x->run({find_program("setxkbmap"), "-layout", "fr"});
    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "digits.log", "Change password?") !=
                                        std::string::npos; }));
    x->xdotool({"key", "n"});
    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "digits.log", "=D=") !=
                                        std::string::npos; }));
    for (const char* k : {"1", "2", "5", "9", "0", "ampersand", "a", "q"}) {
        x->xdotool({"key", k});
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(eventually([&] { return file_exists(dir / "digits.exit"); }, 5s))
        << "the digits did not pass their keys";

    // Each accented letter typed on its own layout passes its stop.
    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "accents.log", "Change password?") !=
                                        std::string::npos; }));
    x->xdotool({"key", "n"});
    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "accents.log", "=A=") !=
                                        std::string::npos; }));
    for (const auto& [sym, code] : french) {
        x->xdotool({"key", sym});
        std::this_thread::sleep_for(100ms);
    }
    x->run({find_program("setxkbmap"), "-layout", "de"});
    std::this_thread::sleep_for(400ms);
    for (const auto& [sym, code] : german) {
        x->xdotool({"key", sym});
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(eventually([&] { return file_exists(dir / "accents.exit"); }, 5s))
        << "the accented letters did not pass their keys:\n" << read_file(dir / "accents.log");
    x->run({find_program("setxkbmap"), "-layout", "us"});

    // The sample: the wheel at the first stop, then the hotkey held for real.
    ASSERT_TRUE(eventually([&] { return shows("Change password? (y/n):"); })) << text();
    x->xdotool({"key", "n"});
    ASSERT_TRUE(eventually([&] { return shows("Watch NOTE at work."); })) << text();
    x->xdotool({"mousemove", "300", "200"});
    x->xdotool({"click", "--repeat", "3", "--delay", "100", "5"});
    std::this_thread::sleep_for(500ms);
    x->xdotool({"keydown", "ctrl"});
    x->xdotool({"keydown", "alt"});
    ASSERT_TRUE(eventually([&] { return shows("local commands"); })) << text();
    x->xdotool({"keyup", "ctrl"});
    x->xdotool({"key", "x"});  // Alt-X, Alt still held
    x->xdotool({"keyup", "alt"});
    ASSERT_TRUE(eventually([&] { return shows("Selection:"); })) << text();
    x->xdotool({"key", "2"});
    ASSERT_TRUE(eventually([&] { return shows("Save changes already made?"); })) << text();
    x->xdotool({"key", "--delay", "10", "y"});  // a quick tap: its release comes late
    ASSERT_TRUE(eventually([&] { return file_exists(dir / "tour.exit"); })) << text();
    EXPECT_EQ(read_file(dir / "tour.exit"), "0\n");
    RunResult dump = run_program({bin_path("vktut"), "dump", dir / "tour.tut"});
    EXPECT_NE(dump.out.find("commentary 34x5 at 9,24"), std::string::npos)
        << "the wheel moved the box:\n" << dump.out;
    expect_shell_clean();
}

// Every named key in terminals that are tested for their keys alone: the ones that cannot
// pass there are the ones the README's table names.
struct KeysInTerminal {
    const char* name;
    std::vector<std::string> needs;  // programs
    std::vector<std::string> argv;   // starts the terminal; the command follows
    std::vector<std::string> env;
    const char* window_class;           // of the X window that gets the keys
    // A Wayland terminal in weston's window. weston builds its key map from the X layout's
    // names, so the characters mapped on spare keys for the press cannot be typed there.
    bool in_weston;
    std::set<std::string> kept;         // keys the terminal keeps for itself
    std::set<std::string> unreachable;  // beyond those of every terminal and the kept ones
};

void PrintTo(const KeysInTerminal& t, std::ostream* os) { *os << t.name; }

class XTerminalKeys : public XTerminals, public ::testing::WithParamInterface<KeysInTerminal> {
  protected:
    // weston on the X display, with a Wayland socket of the test's own: the environment
    // its clients need.
    std::vector<std::string> start_weston() {
        std::string runtime = dir / "xdg";
        ::mkdir(runtime.c_str(), 0700);
        weston = std::make_unique<Background>(
            std::vector<std::string>{find_program("weston"), "--backend=x11-backend.so",
                                     "--shell=kiosk-shell.so", "--socket=wayland-vk",
                                     "--width=1000", "--height=700", "--use-pixman",
                                     "--idle-time=0"},
            std::vector<std::string>{"DISPLAY=" + x->name(), "XDG_RUNTIME_DIR=" + runtime});
        EXPECT_TRUE(eventually([&] { return file_exists(runtime + "/wayland-vk"); }))
            << "weston did not start";
        return {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=wayland-vk"};
    }

    std::unique_ptr<Background> weston;
};

TEST_P(XTerminalKeys, EveryNamedKeyButTheTerminalsOwn) {
    const KeysInTerminal& t = GetParam();
    if (auto why = missing_programs(t.needs); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(start_x()) << "Xvfb did not start";
    std::vector<std::string> argv = t.argv, env = t.env;
    argv[0] = find_program(argv[0]);
    if (t.in_weston) {
        std::vector<std::string> wayland = start_weston();
        env.insert(env.end(), wayland.begin(), wayland.end());
    }
    // gnome-terminal starts its server and desktop portals first: slow under load.
    start(argv, "script -qefc '" + bin_path("vkedit") + " ./keys.tut' keys.log; echo $? > keys.exit\n",
          env);
    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "keys.log", "Change password?") !=
                                        std::string::npos; }, 60s));
    focus(t.window_class);
    ASSERT_TRUE(answer_no(t.window_class, [&] { return find_in_file(dir / "keys.log", marker(0)) != std::string::npos; }))
        << "the question took no key:\n" << read_file(dir / "keys.log");
    std::set<std::string> untyped;
    for (const NamedKey& k : keys) {
        if (t.in_weston && is_character_keysym(k.xdotool)) untyped.insert(k.name);
    }
    std::set<std::string> failed = press_every_key(dir / "keys.log", t.kept, untyped);
    std::set<std::string> expected = unreachable_everywhere;
    expected.insert(t.kept.begin(), t.kept.end());
    expected.insert(untyped.begin(), untyped.end());
    expected.insert(t.unreachable.begin(), t.unreachable.end());
    EXPECT_EQ(listed(failed), listed(expected));
    std::printf("%s: %zu of %zu named keys pass", t.name, keys.size() - failed.size(), keys.size());
    if (!untyped.empty()) std::printf(" (%zu characters not typed here)", untyped.size());
    std::printf("\n");
}

// clang-format off
const KeysInTerminal keys_in_terminals[] = {
    {"urxvt", {"urxvt"}, {"urxvt", "-geometry", "100x30+0+0", "-e"}, {}, "URxvt", false,
     {"Alt-S"}, {}},
    // st sends Home for Ctrl-Home, and nothing of Ctrl for Ctrl+-.
    {"st", {"st"}, {"st", "-g", "100x30+0+0", "-e"}, {}, "st", false, {}, {"Ctrl-Home", "Ctrl-_"}},
    // alacritty sends LF for keypad Enter and Ctrl-J alike, read as keypad Enter.
    {"alacritty", {"alacritty"}, {"alacritty", "-o", "window.dimensions.columns=100", "-o",
     "window.dimensions.lines=30", "-e"}, {}, "Alacritty", false, {"Ctrl-_"}, {"Ctrl-J"}},
    {"konsole", {"konsole"}, {"konsole", "--nofork", "--separate", "-e"}, {}, "konsole", false,
     {"Shift-F1", "Ctrl-_"}, {}},
    // gnome-terminal's server starts on a D-Bus session of its own.
    {"gnome_terminal", {"dbus-run-session", "gnome-terminal"}, {"dbus-run-session", "--",
     "gnome-terminal", "--wait", "--geometry=100x30+0+0", "--"}, {"NO_AT_BRIDGE=1"},
     "Gnome-terminal", false, {"F10", "Shift-F10", "Ctrl-_"}, {}},
    {"foot", {"weston", "foot"}, {"foot"}, {}, "weston", true, {"Ctrl-_"}, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Terminals, XTerminalKeys, ::testing::ValuesIn(keys_in_terminals),
                         [](const auto& info) { return std::string(info.param.name); });

// urxvt sends its keypad digits' codes for the keypad's editing keys (Num Lock off): each
// passes the stop of the key it is.
TEST_F(XTerminals, UrxvtKeypad) {
    if (auto why = missing_programs({"urxvt"}); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(start_x()) << "Xvfb did not start";
    const std::pair<const char*, const char*> keypad[] = {
        {"KP_Delete", "Del"},  {"KP_Insert", "Ins"},  {"KP_Home", "Home"},   {"KP_End", "End"},
        {"KP_Up", "Up"},       {"KP_Down", "Down"},   {"KP_Left", "Left"},   {"KP_Right", "Right"},
        {"KP_Prior", "PgUp"},  {"KP_Next", "PgDn"},   {"KP_Enter", "E00D"},
    };
    std::string tutorial = "rect 1,1 80x25 \" \"\ntext 1,1 \"=K=\"\n";
    for (const auto& [sym, key] : keypad) tutorial += std::string("key ") + key + "\n";
    build_tutorial(tutorial, dir / "keypad.tut");
    start({find_program("urxvt"), "-geometry", "100x30+0+0", "-e"},
          "script -qefc '" + bin_path("vkedit") + " ./keypad.tut' keypad.log; echo $? > keypad.exit\n");
    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "keypad.log", "Change password?") !=
                                        std::string::npos; }));
    x->xdotool({"mousemove", "100", "100"});
    std::this_thread::sleep_for(200ms);
    x->xdotool({"key", "n"});
    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "keypad.log", "=K=") != std::string::npos; }));
    for (const auto& [sym, key] : keypad) {
        x->xdotool({"key", sym});
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_TRUE(eventually([&] { return file_exists(dir / "keypad.exit"); }, 5s))
        << "the keypad's keys did not pass their stops:\n" << read_file(dir / "keypad.log");
}

TEST_F(XTerminals, Xterm) {
    if (auto why = missing_programs({"xterm"}); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(start_x()) << "Xvfb did not start";
    std::string vkedit = bin_path("vkedit");
    start({find_program("xterm"), "-geometry", "100x30+0+0", "-e"},
          "script -qefc '" + vkedit + " ./keys.tut' keys.log; echo $? > keys.exit\n" +
              "script -qefc '" + vkedit + " ./tour.tut' tour.log; echo $? > tour.exit\n");
    ASSERT_TRUE(eventually([&] { return find_in_file(dir / "keys.log", "Change password?") !=
                                        std::string::npos; }));
    x->xdotool({"mousemove", "100", "100"});  // the focus follows the pointer: no window manager
    std::this_thread::sleep_for(200ms);
    x->xdotool({"key", "n"});
    std::set<std::string> failed = press_every_key(dir / "keys.log");
    EXPECT_EQ(listed(failed), listed(unreachable_everywhere));
    ASSERT_TRUE(eventually([&] { return file_exists(dir / "keys.exit"); }));

    // No lone modifiers here: the banner and the title name F12, Ctrl-C again and again
    // shows the hint, F12 opens the local commands, Alt-X the exit menu.
    std::string log = dir / "tour.log";
    ASSERT_TRUE(eventually([&] {
        return find_in_file(log, "Type <Ctrl-Alt> for local commands (F12 on this terminal)") !=
               std::string::npos;
    })) << read_file(log);
    RunOptions on_display;
    on_display.env = {{"DISPLAY", x->name()}};
    RunResult title = run_program(
        {find_program("xdotool"), "search", "--class", "xterm", "getwindowname", "%@"}, on_display);
    EXPECT_NE(title.out.find("F12: local commands - vkedit"), std::string::npos) << title.out;
    EXPECT_NE(find_in_file(log, "F12: local commands"), std::string::npos) << "not below the screen";
    x->xdotool({"key", "n"});
    ASSERT_TRUE(eventually([&] { return find_in_file(log, "Watch") !=
                                        std::string::npos; }));
    const std::string hint = "Local commands: F12 (the hotkey's stand-in here)";
    auto hint_after = [&](std::size_t from) {
        return eventually([&] { return find_in_file(log, hint, from) != std::string::npos; });
    };
    x->xdotool({"key", "ctrl+alt+x"});  // the hotkey held with a command key: no hold seen
    EXPECT_TRUE(hint_after(0)) << "the hint after Ctrl+Alt+X";
    std::size_t before_f12 = read_file(log).size();
    x->xdotool({"key", "F12"});  // takes the hint away, and opens the local commands
    ASSERT_TRUE(eventually([&] { return find_in_file(log, "commands", before_f12) !=
                                        std::string::npos; }));
    x->xdotool({"key", "Escape"});
    std::this_thread::sleep_for(300ms);
    std::size_t before_ctrl_c = read_file(log).size();
    x->xdotool({"key", "ctrl+c", "ctrl+c"});
    EXPECT_TRUE(hint_after(before_ctrl_c)) << "the hint after Ctrl-C twice";
    before_f12 = read_file(log).size();
    x->xdotool({"key", "F12"});
    ASSERT_TRUE(eventually([&] { return find_in_file(log, "commands", before_f12) !=
                                        std::string::npos; }));
    x->xdotool({"key", "alt+x"});
    ASSERT_TRUE(eventually([&] { return find_in_file(log, "Selection:") != std::string::npos; }));
    x->xdotool({"key", "2"});
    ASSERT_TRUE(eventually([&] { return find_in_file(log, "changes") !=
                                        std::string::npos; }));
    x->xdotool({"key", "y"});
    ASSERT_TRUE(eventually([&] { return file_exists(dir / "tour.exit"); }));
    EXPECT_EQ(read_file(dir / "tour.exit"), "0\n");
    expect_shell_clean();
}

// GNU screen inside xterm: with mouse reports on, screen would hold a lone Esc back until
// the next key. Esc passes its stop and closes the help screen by itself, no key after it,
// and the key after it is no Alt key. What screen shows is read from screen itself.
TEST_F(XTerminals, GnuScreenInsideXterm) {
    if (auto why = missing_programs({"xterm", "screen"}); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(start_x()) << "Xvfb did not start";
    build_tutorial("rect 1,1 80x25 \" \"\ntext 1,1 \"=E=\"\nkey Esc\n"
                   "text 1,1 \"=W=\"\nkey a\n",
                   dir / "esc.tut");
    write_file(dir / "screenrc", "autodetach off\nstartup_message off\n");
    write_file(dir / "in-screen.sh", bin_path("vkedit") + " ./esc.tut; echo $? > esc.exit\n");
    // A session folder of the test's own, so that no other screen is found.
    std::string screens = dir / "screens";
    start({find_program("xterm"), "-geometry", "100x30+0+0", "-e"},
          "export SCREENDIR=" + screens + "\nmkdir -m 700 screens\n" +
              "screen -S esc -c ./screenrc bash ./in-screen.sh\n");
    RunOptions in_session;
    in_session.env = {{"SCREENDIR", screens}};
    std::string copy = dir / "shown.txt";
    auto shown = [&] {
        ::unlink(copy.c_str());
        run_program({find_program("screen"), "-S", "esc", "-X", "hardcopy", copy}, in_session);
        eventually([&] { return file_exists(copy); }, 1s);
        return file_exists(copy) ? read_file(copy) : "";
    };
    auto shows = [&](const std::string& text) { return shown().find(text) != std::string::npos; };
    ASSERT_TRUE(eventually([&] { return shows("Change password?"); })) << shown();
    focus("XTerm");
    ASSERT_TRUE(answer_no("XTerm", [&] { return shows("=E="); })) << shown();
    x->xdotool({"key", "Escape"});
    EXPECT_TRUE(eventually([&] { return shows("=W="); }, 5s)) << "Esc did not pass its stop alone:\n"
                                                              << shown();
    x->xdotool({"key", "F12"});
    const std::string help = "vkedit: local commands";
    ASSERT_TRUE(eventually([&] { return shows(help); })) << "no help screen:\n" << shown();
    x->xdotool({"key", "Escape"});
    EXPECT_TRUE(eventually([&] { std::string s = shown();
                                 return s.find("=W=") != std::string::npos &&
                                        s.find(help) == std::string::npos; }, 5s))
        << "Esc did not close the help screen alone:\n" << shown();
    x->xdotool({"key", "a"});
    ASSERT_TRUE(eventually([&] { return file_exists(dir / "esc.exit") &&
                                        !read_file(dir / "esc.exit").empty(); }, 5s))
        << "the key after Esc did not pass its stop:\n" << shown();
    EXPECT_EQ(read_file(dir / "esc.exit"), "0\n");
    expect_shell_clean();
}

}  // namespace
}  // namespace vk::test
