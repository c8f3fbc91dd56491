// vkedit in real terminals, kitty and xterm under Xvfb, with xdotool's key events: a
// tutorial of one key record per named key, each passed by the key itself; the hotkey (held
// for real in kitty, F12 named on the screen in xterm), Alt-X, the mouse wheel, a French
// layout, and the shell's terminal clean afterwards. One terminal start for each terminal;
// skipped where a terminal, Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

#include "input/key_names.h"
#include "pc/cp437.h"
#include "support/files.h"
#include "tmux_pane.h"
#include "x_session.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;

struct NamedKey {
    std::string name;     // as the status line shows it, without < >
    std::string xdotool;  // the key sequence that presses it; empty: none can
};

// X keysyms of the printable ASCII characters that are no letter or digit.
// clang-format off
const std::pair<char, const char*> punctuation_keysyms[] = {
    {' ', "space"},       {'!', "exclam"},      {'"', "quotedbl"},     {'#', "numbersign"},
    {'$', "dollar"},      {'%', "percent"},     {'&', "ampersand"},    {'\'', "apostrophe"},
    {'(', "parenleft"},   {')', "parenright"},  {'*', "asterisk"},     {'+', "plus"},
    {',', "comma"},       {'-', "minus"},       {'.', "period"},       {'/', "slash"},
    {':', "colon"},       {';', "semicolon"},   {'<', "less"},         {'=', "equal"},
    {'>', "greater"},     {'?', "question"},    {'@', "at"},           {'[', "bracketleft"},
    {'\\', "backslash"},  {']', "bracketright"}, {'^', "asciicircum"}, {'_', "underscore"},
    {'`', "grave"},       {'{', "braceleft"},   {'|', "bar"},          {'}', "braceright"},
    {'~', "asciitilde"},
};
// Keys named by their scan code, and the X keys behind them.
const std::pair<const char*, const char*> cluster_keysyms[] = {
    {"Home", "Home"}, {"Up", "Up"},       {"PgUp", "Prior"}, {"Left", "Left"}, {"Right", "Right"},
    {"End", "End"},   {"Down", "Down"},   {"PgDn", "Next"},  {"Ins", "Insert"}, {"Del", "Delete"},
};
// Control characters without a letter, and the keys that type them.
const std::pair<const char*, const char*> control_keys[] = {
    {"Ctrl-@", "ctrl+2"},     {"BackSpace", "BackSpace"}, {"Tab", "Tab"},
    {"Enter", "Return"},      {"Esc", "Escape"},          {"Ctrl-\\", "ctrl+backslash"},
    {"Ctrl-]", "ctrl+bracketright"}, {"Ctrl-^", "ctrl+6"}, {"Ctrl-_", "ctrl+minus"},
    {"Alt-127", "ctrl+BackSpace"}, {"Ctrl-Break", ""},
};
// clang-format on

std::string keysym_of(const std::string& name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') return name;
        if (c >= 'A' && c <= 'Z') return std::string("shift+") + static_cast<char>(c - 'A' + 'a');
        if (c >= '0' && c <= '9') return name;
        for (const auto& [ch, sym] : punctuation_keysyms) {
            if (ch == c) return sym;
        }
    }
    for (const auto& [n, sym] : cluster_keysyms) {
        if (name == n) return sym;
    }
    return "";
}

// The xdotool keys for a named key: "Ctrl-A" ctrl+a, "Shift-F1" shift+F1, "Alt -"
// alt+minus, "Alt-130" the character 82h of code page 437 (e acute) as its keysym.
std::string xdotool_keys(const std::string& name) {
    for (const auto& [n, keys] : control_keys) {
        if (name == n) return keys;
    }
    if (auto sym = keysym_of(name); !sym.empty()) return sym;
    if (name == "Space") return "space";
    if (name.rfind("Alt-", 0) == 0 && name.size() > 5 && std::isdigit(static_cast<unsigned char>(name[4]))) {
        char32_t cp = pc::cp437_to_unicode(static_cast<std::uint8_t>(std::stoi(name.substr(4))));
        char buf[24];
        std::snprintf(buf, sizeof buf, "U%04X", static_cast<unsigned>(cp));
        return buf;
    }
    if (name == "Alt -") return "alt+minus";
    if (name == "Alt =") return "alt+equal";
    for (const char* prefix : {"Ctrl-", "Shift-", "Alt-"}) {
        std::string p = prefix;
        if (name.rfind(p, 0) != 0) continue;
        std::string rest = name.substr(p.size());
        std::string modifier = p == "Ctrl-" ? "ctrl+" : p == "Shift-" ? "shift+" : "alt+";
        if (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z')
            return modifier + static_cast<char>(rest[0] - 'A' + 'a');
        if (auto sym = keysym_of(rest); !sym.empty()) return modifier + sym;
        if (rest[0] == 'F') return modifier + rest;
    }
    if (name[0] == 'F') return name;
    return "";
}

// Every key the status line can name: the character table (each entry), then the keys
// named by scan code.
std::vector<NamedKey> named_keys() {
    std::vector<NamedKey> keys;
    auto add = [&keys](const char* bracketed) {
        std::string name(bracketed + 1, std::strlen(bracketed) - 2);
        keys.push_back({name, xdotool_keys(name)});
    };
    for (const char* n : ascii_key_names) add(n);
    for (const char* n : scan_key_names) {
        if (n) add(n);
    }
    return keys;
}

std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// A marker that the next key is due, on alternate rows so that each new one is written out
// whole (the screen draws only changed cells), and the key record.
std::string key_tutorial(const std::vector<NamedKey>& keys) {
    std::string text = "rect 1,1 80x25 \" \"\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        char marker[32];
        std::snprintf(marker, sizeof marker, "=K%03zu=", i);
        text += "text " + std::to_string(1 + i % 2) + ",1 \"" + marker + "\"\n";
        text += "text " + std::to_string(2 - i % 2) + ",1 \"      \"\n";
        text += "key " + quoted(keys[i].name) + "\n";
    }
    return text;
}

std::string marker(std::size_t i) {
    char m[32];
    std::snprintf(m, sizeof m, "=K%03zu=", i);
    return m;
}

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

    bool start_x() {
        x = std::make_unique<XDisplay>();
        return x->ok();
    }

    // Runs the shell commands in the terminal; the last one leaves a file "done".
    void start(const std::vector<std::string>& terminal_argv, const std::string& commands) {
        write_file(dir / "run.sh", "cd " + dir.path() + "\nstty -a > stty-before.txt\n" +
                                       commands +
                                       "stty -a > stty-after.txt\n"
                                       "IFS= read -r -s -t 1 -n 1000 left\n"
                                       "printf '%s' \"$left\" > leftover.txt\n"
                                       "touch done\nsleep 120\n");
        std::vector<std::string> argv = terminal_argv;
        argv.push_back(find_program("bash"));
        argv.push_back(dir / "run.sh");
        terminal = std::make_unique<Background>(
            argv, std::vector<std::string>{"DISPLAY=" + x->name(), "LIBGL_ALWAYS_SOFTWARE=1",
                                           "LC_ALL=C.UTF-8", "VKEDIT_BELL=off"});
        ASSERT_TRUE(terminal->running());
    }

    // Presses each named key at its stop; the names of those that did not pass it. A key
    // that does not pass is skipped with Space, which ends every key wait.
    std::set<std::string> press_every_key(const std::string& log) {
        std::set<std::string> failed;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_TRUE(eventually([&] { return find_in_file(log, marker(i)) != std::string::npos; },
                                   20s))
                << "no stop for " << keys[i].name;
            std::string next = i + 1 < keys.size() ? marker(i + 1) : "";
            auto passed = [&] {
                return next.empty() ? file_exists(dir / "keys.exit")
                                    : find_in_file(log, next) != std::string::npos;
            };
            if (is_character_keysym(keys[i].xdotool)) map_characters_from(i);
            // Should a terminal still read an old key map, the key goes wrong: try again.
            bool ok = false;
            for (int attempt = 0; attempt < 3 && !keys[i].xdotool.empty() && !ok; ++attempt) {
                x->xdotool({"key", keys[i].xdotool});
                ok = eventually(passed, attempt == 0 ? 1500ms : 800ms);
            }
            if (!ok) {
                failed.insert(keys[i].name);
                x->xdotool({"key", "space"});
                EXPECT_TRUE(eventually(passed, 5s)) << "Space did not pass " << keys[i].name;
            }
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

// Keys that no terminal brings to the editor, and why: Ctrl-Break sends no byte in any
// terminal; Ctrl-Up and Ctrl-Down give words that the BIOS keyboard service drops (the
// editor reads keys through it); Ctrl-@ (0300) has no character, and the editor names such
// a key by its scan code, which has no name: it waits for Space there.
const std::set<std::string> unreachable_everywhere = {"Ctrl-@", "Ctrl-Break", "Ctrl-Up",
                                                      "Ctrl-Down"};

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
              vkedit + " ./tour.tut; echo $? > tour.exit\n");
    auto text = [&] {
        return run_program({find_program("kitty"), "@", "--to", "unix:" + socket, "get-text"}).out;
    };
    auto shows = [&](const std::string& s) { return text().find(s) != std::string::npos; };
    build_tutorial("rect 1,1 80x25 \" \"\ntext 1,1 \"=D=\"\nkey \"1\"\nkey \"2\"\nkey \"5\"\n"
                   "key \"9\"\nkey \"0\"\nkey \"&\"\nkey \"a\"\nkey \"q\"\n",
                   dir / "digits.tut");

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
    EXPECT_NE(title.out.find("F12 for local commands"), std::string::npos) << title.out;
    x->xdotool({"key", "n"});
    ASSERT_TRUE(eventually([&] { return find_in_file(log, "Watch") !=
                                        std::string::npos; }));
    x->xdotool({"key", "ctrl+c", "ctrl+c"});
    EXPECT_TRUE(eventually([&] { return find_in_file(log, "Local commands: press F12") !=
                                        std::string::npos; }))
        << "the hint";
    std::size_t before_f12 = read_file(log).size();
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

}  // namespace
}  // namespace vk::test
