/*
 * Starts programs with posix_spawn and ends each one's process group when its object is destroyed.
 * The X display builds on this: its constructor starts the server with a pipe, waits there for the
 * display number and keeps the name that later client runs get as DISPLAY. The name stays empty
 * when no number arrives.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/files.h"
#include "tmux_pane.h"

extern char** environ;

namespace vk::test {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    // The predicate runs before the clock is read, so it is tried once even with a zero timeout.
    do {
        if (pred()) return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

Background::Background(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       int display_fd) {
    std::vector<std::string> all_env;
    for (char** e = environ; *e; ++e) all_env.emplace_back(*e);
    all_env.insert(all_env.end(), env.begin(), env.end());
    // These arrays only point into the strings of argv and all_env, so all_env must be complete by
    // now: growing it later could move them.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : all_env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The copy at 3 lacks the close-on-exec flag that pipe2 gave the original, so it stays open in
    // the program.
    if (display_fd >= 0) posix_spawn_file_actions_adddup2(&actions, display_fd, 3);
    // A process group of its own, so that the terminal's children go with it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawn(&pid_, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
}

Background::~Background() {
    // After a failed spawn pid_ is -1, and -pid_ would aim the signal at process 1.
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

XDisplay::XDisplay() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    server_ = std::make_unique<Background>(
        std::vector<std::string>{find_program("Xvfb"), "-displayfd", "3", "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp"},
        std::vector<std::string>{}, fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Ten seconds are allowed for each byte, not for the whole number. If the server dies, read
    // meets end of file, because the parent's write end is already closed. "12\n" becomes ":12".
    while (::poll(&p, 1, 10000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

void XDisplay::run(const std::vector<std::string>& argv) const {
    RunOptions options;
    options.env = {{"DISPLAY", name_}};
    run_program(argv, options);
}

void XDisplay::xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {find_program("xdotool")};
    argv.insert(argv.end(), args.begin(), args.end());
    run(argv);
}

std::string missing_programs(const std::vector<std::string>& names) {
    std::string missing;
    for (const auto& n : names) {
        // Two absent programs give "kitty, xterm not installed".
        if (find_program(n).empty()) missing += (missing.empty() ? "" : ", ") + n;
    }
    return missing.empty() ? "" : missing + " not installed";
}

}  // namespace vk::test
