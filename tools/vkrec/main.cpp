// vkrec: runs a program in an 80 x 25 pseudo-terminal, shows it live, passes the author's
// keys to it, and writes what was shown and typed as a tutorial.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/terminal/renderer.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/tty.h"
#include "record/emulation.h"
#include "record/record_writer.h"
#include "record/tutorial_file.h"
#include "record/typed_keys.h"
#include "host/command_line.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int exit_ok = 0, exit_failed = 1, exit_usage = 2;
constexpr auto esc_timeout = 40ms;  // the bytes of one key come together
constexpr auto frame_interval = 16ms;

constexpr const char* usage_lines =
    "usage: vkrec [-o TUTORIAL] [--idle-limit SECONDS] [--force] [--] [COMMAND [ARGS...]]\n"
    "       vkrec --help | --version\n";
constexpr const char* help_text =
    "usage: vkrec [-o TUTORIAL] [--idle-limit SECONDS] [--force] [--] [COMMAND [ARGS...]]\n"
    "       vkrec --help | --version\n"
    "\n"
    "Runs COMMAND (default: your shell) in a terminal of 80 x 25 and records what it shows\n"
    "and the keys you press as a tutorial. Recording ends when the program exits.\n"
    "\n"
    "  -o TUTORIAL           the tutorial to write (default recording.tut)\n"
    "  --idle-limit SECONDS  no pause in the tutorial lasts longer (default 2)\n"
    "  --force               replace an existing tutorial\n";

struct Options {
    std::string output = "recording.tut";
    double idle_limit = 2.0;
    bool force = false;
    std::vector<std::string> command;
};

std::optional<double> seconds_from(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno || !(v > 0) || v > 86400) return std::nullopt;
    return v;
}

// The options end at the first argument that is none (or at "--"): the rest is the
// command, whose own options go to it. Returns the exit code when the command line has
// been answered or refused.
std::optional<int> parse(int argc, char** argv, Options& o) {
    int first_operand = 1;
    while (first_operand < argc) {
        std::string_view a = argv[first_operand];
        if (a == "--") {
            ++first_operand;
            break;
        }
        if (a == "-o" || a == "--idle-limit") {
            first_operand += 2;
        } else if (a.size() > 1 && a[0] == '-') {
            ++first_operand;
        } else {
            break;
        }
    }
    first_operand = std::min(first_operand, argc);
    const vk::ProgramText text{"vkrec", usage_lines, help_text};
    const vk::DeclaredOption declared[] = {{"-o", true}, {"--idle-limit", true}, {"--force", false}};
    const vk::CommandLine line = vk::read_command_line(
        std::span<const char* const>(argv + 1, static_cast<std::size_t>(first_operand - 1)), text,
        declared);
    if (line.exit_code) return line.exit_code;
    if (auto out = line.value("-o")) o.output = *out;
    if (auto idle = line.value("--idle-limit")) {
        auto seconds = seconds_from(*idle);
        if (!seconds) {
            std::cerr << "vkrec: --idle-limit takes a number of seconds above 0, not " << *idle
                      << "\n";
            return exit_usage;
        }
        o.idle_limit = *seconds;
    }
    o.force = line.value("--force").has_value();
    for (int i = first_operand; i < argc; ++i) o.command.emplace_back(argv[i]);
    if (o.command.empty()) {
        const char* shell = std::getenv("SHELL");
        o.command.emplace_back(shell && *shell ? shell : "/bin/sh");
    }
    return std::nullopt;
}

void write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The program in a pseudo-terminal of 80 x 25 with the author's terminal settings. -1 when
// it could not be started; `error` says why.
pid_t start_program(const Options& o, const termios& modes, int& master, std::string& error) {
    // A pipe that closes on a successful exec; a failed one writes its errno into it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start a program: ") + std::strerror(errno);
        return -1;
    }
    winsize size{};
    size.ws_row = vk::record::rows;
    size.ws_col = vk::record::columns;
    termios child_modes = modes;
    pid_t pid = ::forkpty(&master, nullptr, &child_modes, &size);
    if (pid == 0) {
        ::close(report[0]);
        ::setenv("TERM", vk::record::terminal_type, 1);
        ::unsetenv("COLUMNS");
        ::unsetenv("LINES");
        std::vector<char*> args;
        for (const auto& a : o.command) args.push_back(const_cast<char*>(a.c_str()));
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
        return -1;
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
        error = "cannot run " + o.command[0] + ": " + std::strerror(e);
        return -1;
    }
    return pid;
}

// The author's terminal sends keys the way the program asked its terminal to.
void mirror_modes(vk::host::Tty& tty, const vk::record::InputModes& want,
                  vk::record::InputModes& shown) {
    std::string s;
    if (want.cursor_keys_application != shown.cursor_keys_application)
        s += want.cursor_keys_application ? "\x1B[?1h" : "\x1B[?1l";
    if (want.keypad_application != shown.keypad_application)
        s += want.keypad_application ? "\x1B=" : "\x1B>";
    if (want.bracketed_paste != shown.bracketed_paste)
        s += want.bracketed_paste ? "\x1B[?2004h" : "\x1B[?2004l";
    if (want.mouse != shown.mouse || want.mouse_sgr != shown.mouse_sgr) {
        s += "\x1B[?1003l\x1B[?1002l\x1B[?1000l\x1B[?1006l";
        static constexpr const char* tracking[] = {"", "\x1B[?1000h", "\x1B[?1002h", "\x1B[?1003h"};
        s += tracking[want.mouse & 3];
        if (want.mouse && want.mouse_sgr) s += "\x1B[?1006h";
    }
    if (!s.empty()) tty.write_all(s);
    shown = want;
}

class Recorder {
  public:
    Recorder(vk::host::Tty& tty, const vk::host::TerminalOptions& look, int master, pid_t child,
             int idle_ticks)
        : tty_(tty),
          master_(master),
          child_(child),
          renderer_(vk::host::RenderOptions{look.depth, look.glyphs, look.monochrome}),
          emulation_(vk::record::rows, vk::record::columns,
                     [master](std::string_view answer) { write_fd(master, answer); }),
          writer_(idle_ticks),
          keys_(look.dialect) {}

    // Until the program has ended; false when a signal ended the recording.
    bool run();
    const vk::record::RecordWriter& writer() const { return writer_; }
    int child_status() const { return status_; }
    void restore_modes() { mirror_modes(tty_, {}, modes_); }

  private:
    void program_output();
    void typed(const std::vector<vk::record::TypedKey>& keys);
    void draw(bool force);
    Clock::time_point next_tick() const {
        return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            vk::record::tick_seconds * static_cast<double>(ticks_)));
    }

    vk::host::Tty& tty_;
    int master_;
    pid_t child_;
    vk::host::Renderer renderer_;
    vk::record::Emulation emulation_;
    vk::record::RecordWriter writer_;
    vk::record::TypedKeys keys_;
    // What the terminal host set on taking the terminal; the first output sets the
    // program's own.
    vk::record::InputModes modes_{true, true, false, 1, true};
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_key_byte_{}, last_draw_{};
    long ticks_ = 1;
    bool dirty_ = true, ended_ = false, exited_ = false;
    int status_ = 0;
};

void Recorder::draw(bool force) {
    auto now = Clock::now();
    if (!dirty_ || (!force && now - last_draw_ < frame_interval)) return;
    int columns = 0, rows = 0;
    if (tty_.size(columns, rows)) renderer_.set_terminal_size(columns, rows);
    vk::record::Frame f = emulation_.frame();
    vk::host::ScreenFrame screen;
    screen.cells = f.cells.data();
    screen.cursor_column = f.cursor_column;
    screen.cursor_row = f.cursor_visible ? f.cursor_row : vk::record::rows;
    tty_.write_all(renderer_.frame(screen));
    dirty_ = false;
    last_draw_ = now;
}

void Recorder::program_output() {
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {  // EIO: the program and all that held its terminal are gone
            ended_ = true;
            return;
        }
        emulation_.write(std::string_view(buf, static_cast<std::size_t>(n)));
        dirty_ = true;
        if (static_cast<std::size_t>(n) < sizeof buf) break;
    }
    mirror_modes(tty_, emulation_.input_modes(), modes_);
}

void Recorder::typed(const std::vector<vk::record::TypedKey>& keys) {
    for (const auto& k : keys) {
        for (std::uint16_t word : k.words) writer_.key(word, emulation_.frame());
        write_fd(master_, k.bytes);
    }
}

bool Recorder::run() {
    mirror_modes(tty_, emulation_.input_modes(), modes_);
    std::vector<vk::record::TypedKey> keys;
    while (!ended_) {
        if (vk::host::terminating_signal()) return false;
        if (vk::host::take_redraw_request()) {  // resized, or back after a stop
            renderer_.redraw();
            dirty_ = true;
        }
        // The program has ended, though something it started may hold the terminal open:
        // what it wrote is taken, and the recording ends.
        if (!exited_ && ::waitpid(child_, &status_, WNOHANG) == child_) {
            exited_ = true;
            program_output();
            break;
        }
        auto now = Clock::now();
        while (next_tick() <= now) {
            writer_.tick(emulation_.frame());
            ++ticks_;
        }
        if (keys_.pending() && now - last_key_byte_ >= esc_timeout) {
            keys.clear();
            keys_.timeout(keys);
            typed(keys);
        }
        draw(false);
        auto wake = next_tick();
        if (keys_.pending()) wake = std::min(wake, last_key_byte_ + esc_timeout);
        if (dirty_) wake = std::min(wake, last_draw_ + frame_interval);
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
        pollfd fds[] = {{tty_.fd(), POLLIN, 0}, {master_, POLLIN, 0}};
        int r = ::poll(fds, 2, static_cast<int>(std::max<long long>(0, wait)));
        if (r < 0 && errno != EINTR) return false;
        if (r <= 0) continue;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) program_output();
        if (fds[0].revents & POLLIN) {
            std::string in = tty_.read_available();
            if (!in.empty()) {
                last_key_byte_ = Clock::now();
                keys.clear();
                keys_.feed(in, keys);
                typed(keys);
            }
        }
    }
    if (!exited_) ::waitpid(child_, &status_, 0);
    writer_.finish(emulation_.frame());
    draw(true);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto code = parse(argc, argv, options)) return *code;
    namespace fs = std::filesystem;
    if (!options.force && fs::exists(fs::symlink_status(options.output))) {
        std::cerr << "vkrec: " << options.output << " exists (--force overwrites it)\n";
        return exit_failed;
    }
    std::string error;
    auto tty = vk::host::Tty::open(error);
    if (!tty) {
        std::cerr << "vkrec: " << error << "\n";
        return exit_failed;
    }
    termios modes{};
    ::tcgetattr(tty->fd(), &modes);
    int master = -1;
    pid_t child = start_program(options, modes, master, error);
    if (child < 0) {
        std::cerr << "vkrec: " << error << "\n";
        return exit_failed;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);

    tty->take(false);
    // The terminal host sends modifyOtherKeys forms, which the program did not ask for.
    tty->write_all("\x1B[>4m");
    Recorder recorder(*tty, vk::host::terminal_options_from_environment(), master, child,
                      vk::record::ticks_for_seconds(options.idle_limit));
    bool finished = recorder.run();
    recorder.restore_modes();
    tty->give_back();
    if (!finished) {
        ::kill(child, SIGHUP);
        ::close(master);
        ::waitpid(child, nullptr, 0);
        std::cerr << "vkrec: interrupted; no tutorial written\n";
        return exit_failed;
    }
    ::close(master);
    const auto& writer = recorder.writer();
    if (!vk::record::write_tutorial(options.output, writer.bytes(), options.force, error)) {
        std::cerr << "vkrec: " << error << "\n";
        return exit_failed;
    }
    std::cerr << "vkrec: wrote " << options.output << ": " << writer.keys() << " keys, "
              << writer.bytes().size() << " bytes\n";
    return exit_ok;
}
