/*
 * Drives a private tmux server by running one tmux command for each step. The constructor starts
 * the server under a socket name of its own and waits for the shell prompt; the other methods
 * reach that server through tmux(), which puts the socket name in front of the arguments. Screen
 * checks build on each other: wait_for_text calls wait_for, which polls capture, whose text has
 * been through trim_screen. The destructor kills the server and with it the pane.
 */
#include "tmux_pane.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files.h"

namespace vk::test {

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

namespace {

// Trailing blanks go first, so that a line of blanks counts as empty when the bottom lines are
// dropped. "$ ls  \n\n\n" becomes "$ ls\n", and an empty screen gives an empty string.
std::string trim_screen(const std::string& raw) {
    std::stringstream in(raw);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

TmuxPane::TmuxPane(const std::string& dir, int columns, int rows,
                   const std::vector<std::string>& env) {
    // The process id keeps test processes running side by side apart, the counter keeps panes
    // within one process apart; two panes with one socket name would share a server.
    static std::atomic<int> count{0};
    socket_ = "vkedit-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    // /dev/null as the configuration keeps the user's own tmux settings out of the tests.
    std::vector<std::string> args = {
        "-f", "/dev/null",          "new-session", "-d", "-x", std::to_string(columns),
        "-y", std::to_string(rows), "-c",          dir};
    // A UTF-8 locale, as a user's terminal has; a test may set another after it.
    std::string command = "env -u COLORTERM -u NO_COLOR LC_ALL=C.UTF-8 PS1='$ ' HISTFILE=/dev/null";
    // Each entry is a NAME=value that must not hold a single quote, as the whole command is parsed
    // by a shell.
    for (const auto& e : env) command += " '" + e + "'";
    command += " bash --norc --noprofile";
    args.push_back(command);
    tmux(args);
    tmux({"set-option", "-g", "status", "off"});
    // Milliseconds tmux waits after an Escape to tell the key alone from the start of a sequence.
    tmux({"set-option", "-g", "escape-time", "10"});
    // Keys sent before the prompt could be lost or echoed twice. The prompt is "$ ", but capture()
    // drops the trailing blank, so the wait is for "$" alone.
    wait_for_text("$");
}

TmuxPane::~TmuxPane() {
    tmux({"kill-server"});
}

// Returns what the command printed; its exit code is dropped, so a failed command shows only as
// missing output. Callers check find_program("tmux") first, since an empty result would become the
// program to run.
std::string TmuxPane::tmux(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {find_program("tmux"), "-L", socket_};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv).out;
}

void TmuxPane::type(const std::string& text) {
    // With -l the text goes in as characters: "Enter" types five letters instead of pressing the
    // key.
    tmux({"send-keys", "-l", text});
}

void TmuxPane::keys(const std::string& key_names) {
    std::vector<std::string> args = {"send-keys"};
    // Splits at white space, so "C-c Enter" presses two keys.
    std::stringstream in(key_names);
    for (std::string k; in >> k;) args.push_back(k);
    tmux(args);
}

void TmuxPane::send(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"send-keys"};
    all.insert(all.end(), args.begin(), args.end());
    tmux(all);
}

void TmuxPane::paste(const std::string& text) {
    // The -- lets the text begin with a dash; -d below deletes the buffer once it is pasted.
    tmux({"set-buffer", "--", text});
    tmux({"paste-buffer", "-d"});
}

void TmuxPane::resize(int columns, int rows) {
    tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxPane::note_bells_in(const std::string& file) {
    tmux({"set-option", "-g", "monitor-bell", "on"});
    tmux({"set-option", "-g", "bell-action", "any"});
    tmux({"set-hook", "-g", "alert-bell", "run-shell \"echo bell >> '" + file + "'\""});
}

void TmuxPane::log_output_to(const std::string& file) {
    // -o opens a pipe only when none is open and otherwise closes the old one, so a second call
    // would end the log.
    tmux({"pipe-pane", "-o", "cat >> '" + file + "'"});
}

std::string TmuxPane::capture() const {
    return trim_screen(tmux({"capture-pane", "-p"}));
}

std::string TmuxPane::capture_with_colours() const {
    return tmux({"capture-pane", "-p", "-e"});
}

std::string TmuxPane::cursor() const {
    std::string xy = tmux({"display-message", "-p", "#{cursor_x} #{cursor_y}"});
    std::stringstream in(xy);
    int x = 0, y = 0;
    in >> x >> y;
    // tmux counts from 0, the result from 1: "0 0" gives "1,1".
    return std::to_string(x + 1) + "," + std::to_string(y + 1);
}

std::string TmuxPane::title() const {
    std::string t = tmux({"display-message", "-p", "#{pane_title}"});
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

int TmuxPane::shell_pid() const {
    return std::atoi(tmux({"display-message", "-p", "#{pane_pid}"}).c_str());
}

int TmuxPane::program_pid() const {
    int shell = shell_pid();
    // The kernel lists the child pids here separated by blanks. With no child, or no such file,
    // pid stays 0.
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
    int pid = 0;
    children >> pid;
    return pid;
}

bool TmuxPane::wait_for(const std::function<bool(const std::string&)>& pred,
                        std::chrono::milliseconds timeout) const {
    auto end = std::chrono::steady_clock::now() + timeout;
    // The screen is looked at before the clock, so even a zero timeout gets one check.
    do {
        if (pred(capture())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool TmuxPane::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; },
                    timeout);
}

}  // namespace vk::test
