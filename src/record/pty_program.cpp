#include "record/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "record/emulation.h"
#include "record/frame.h"

namespace vk::record {

std::unique_ptr<PtyProgram> PtyProgram::start(const std::vector<std::string>& command,
                                              const termios* modes, std::string& error) {
    if (command.empty()) {
        error = "no program to run";
        return nullptr;
    }
    // A pipe that closes on a successful exec; a failed one writes its errno into it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start a program: ") + std::strerror(errno);
        return nullptr;
    }
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    termios child_modes{};
    if (modes) child_modes = *modes;
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, modes ? &child_modes : nullptr, &size);
    if (pid == 0) {
        ::close(report[0]);
        ::setenv("TERM", terminal_type, 1);
        ::unsetenv("COLUMNS");
        ::unsetenv("LINES");
        std::vector<char*> args;
        for (const auto& a : command) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        int e = errno;
        [[maybe_unused]] ssize_t n = ::write(report[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        ::close(report[0]);
        return nullptr;
    }
    int e = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof e)) {
        ::waitpid(pid, nullptr, 0);
        ::close(master);
        error = "cannot run " + command[0] + ": " + std::strerror(e);
        return nullptr;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<PtyProgram>(new PtyProgram(master, pid));
}

namespace {

// The system calls a program that waits for its terminal sits in.
constexpr long input_waits[] = {
    SYS_read, SYS_readv, SYS_pselect6, SYS_ppoll, SYS_epoll_pwait,
#ifdef SYS_poll
    SYS_poll,
#endif
#ifdef SYS_select
    SYS_select,
#endif
#ifdef SYS_epoll_wait
    SYS_epoll_wait,
#endif
};

}  // namespace

std::optional<bool> PtyProgram::reading_input() const {
    if (master_ < 0) return std::nullopt;
    const pid_t foreground = ::tcgetpgrp(master_);
    if (foreground <= 0) return std::nullopt;
    // "NR args..." while it sleeps in a call, "running" while it runs.
    std::ifstream in("/proc/" + std::to_string(foreground) + "/syscall");
    std::string first;
    if (!(in >> first)) return std::nullopt;
    if (first == "running") return false;
    char* end = nullptr;
    const long call = std::strtol(first.c_str(), &end, 10);
    if (*end) return std::nullopt;
    for (long wait : input_waits) {
        if (call == wait) return true;
    }
    return false;
}

PtyProgram::~PtyProgram() {
    if (!exited_) hang_up();
    close_master();
}

void PtyProgram::close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyProgram::send(std::string_view bytes) {
    while (!bytes.empty() && master_ >= 0) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool PtyProgram::exited() {
    if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
}

int PtyProgram::wait() {
    while (!exited_) {
        if (::waitpid(pid_, &status_, 0) == pid_ || errno != EINTR) exited_ = true;
    }
    return status_;
}

// Whether the program has ended within `limit`, without reaping it: while it is a zombie
// its number stays its process group's, so that the group can still be signalled safely.
bool PtyProgram::ended_within(std::chrono::milliseconds limit) {
    using namespace std::chrono;
    const auto until = steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno != EINTR) {
            return true;  // not ours to wait for any more
        }
        if (info.si_pid == pid_) return true;
        if (steady_clock::now() >= until) return false;
        ::usleep(20'000);
    }
}

void PtyProgram::hang_up() {
    using namespace std::chrono_literals;
    if (!exited_) {
        // The whole process group: what the program started in it gets the hang-up too.
        ::kill(-pid_, SIGHUP);
        close_master();
        const bool ended = ended_within(2s);
        // What is left of the group ignored the hang-up: it is killed, so that nothing of
        // the recording runs on without a terminal.
        ::kill(-pid_, SIGKILL);
        if (ended || ended_within(2s)) ::waitpid(pid_, &status_, WNOHANG);
        exited_ = true;
    }
    close_master();
}

}  // namespace vk::record
