// vkrec: runs a program in an 80 x 25 pseudo-terminal, shows it live, passes the author's
// keys to it, and writes what was shown and typed as a tutorial.
#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/tty.h"
#include "record/pty_program.h"
#include "record/record_writer.h"
#include "record/recorder.h"
#include "record/tutorial_file.h"

namespace {

constexpr int exit_ok = 0, exit_failed = 1, exit_usage = 2;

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
    "  --force               replace an existing tutorial (its mode, owner and group stay)\n"
    "\n"
    "Its folder must take the tutorial before the program starts. Should the write at the\n"
    "end fail, the recording is kept as NAME-1.tut beside it or in $TMPDIR, and vkrec says\n"
    "where. SIGTERM, SIGINT or SIGHUP end the recording without a tutorial; the program\n"
    "gets a hang-up, and is killed 2 seconds later if it is still there.\n";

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

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto code = parse(argc, argv, options)) return *code;
    std::string error;
    // Where it will write is known before the program starts, not found out at its end.
    if (!vk::record::check_writable(options.output, options.force, error)) {
        std::cerr << "vkrec: " << error << "\n";
        return exit_failed;
    }
    for (const std::string& left : vk::record::leftovers_of(options.output)) {
        std::cerr << "vkrec: " << left << " is left from a write of " << options.output
                  << " that did not finish (killed, or a power loss): remove it, or see what it holds with vktut dump\n";
    }
    auto tty = vk::host::Tty::open(error);
    if (!tty) {
        std::cerr << "vkrec: " << error << "\n";
        return exit_failed;
    }
    std::cerr << "vkrec: recording " << options.command.front() << " into " << options.output
              << "; the recording ends when the program exits\n";
    termios modes{};
    ::tcgetattr(tty->fd(), &modes);
    auto program = vk::record::PtyProgram::start(options.command, &modes, error);
    if (!program) {
        std::cerr << "vkrec: " << error << "\n";
        return exit_failed;
    }

    tty->take(false);
    tty->set_title("vkrec - recording " + options.output);
    // The terminal host sends modifyOtherKeys forms, which the program did not ask for.
    tty->write_all("\x1B[>4m");
    const auto look = vk::host::terminal_options_from_environment();
    vk::record::LiveView view(*tty, look);
    vk::record::TerminalKeys keys(*tty, look.dialect);
    vk::record::Recorder recorder(*program, &view,
                                  vk::record::ticks_for_seconds(options.idle_limit));
    bool finished = recorder.run(keys);
    view.restore_modes();
    tty->give_back();
    if (!finished) {
        program->hang_up();
        std::cerr << "vkrec: interrupted; no tutorial written\n";
        return exit_failed;
    }
    program.reset();
    const auto& writer = recorder.writer();
    if (!vk::record::write_tutorial(options.output, writer.bytes(), options.force, error)) {
        // The recording is not thrown away: it goes where it can be written.
        std::string also;
        const std::string kept = vk::record::keep_elsewhere(options.output, writer.bytes(), also);
        if (kept.empty()) {
            std::cerr << "vkrec: " << error << "; nor could the recording be kept elsewhere: " << also << "\n";
        } else {
            std::cerr << "vkrec: " << error << "; the recording is kept as " << kept << "\n";
        }
        return exit_failed;
    }
    std::cerr << "vkrec: wrote " << options.output << ": " << writer.keys() << " keys, "
              << writer.bytes().size() << " bytes\n";
    return exit_ok;
}
