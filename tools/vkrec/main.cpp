// vkrec: runs a program in an 80 x 25 pseudo-terminal, shows it live, passes the author's
// keys to it, and writes what was shown and typed as a tutorial.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <memory>
#include <iostream>
#include <istream>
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
#include "record/input_file.h"
#include "record/key_bytes.h"
#include "record/key_replay.h"
#include "record/screen_check.h"
#include "record/tutorial_stops.h"
#include "input/key_names.h"

namespace {

// A check gives these codes a narrower meaning: 0 when all stops match, 1 when one differs, and 2
// for whatever kept it from a verdict. Scripts can then tell a changed program from a check that
// did not run.
constexpr int exit_ok = 0, exit_failed = 1, exit_usage = 2;

// Printed after each usage error. The same lines open help_text, so a new option has to be added
// to both, and to declared as well.
constexpr const char* usage_lines =
    "usage: vkrec [-o TUTORIAL] [--idle-limit SECONDS] [--force] [--] [COMMAND [ARGS...]]\n"
    "       vkrec --check TUTORIAL [--all] [--ignore ROW,COL,WxH]... [--timeout SECONDS]\n"
    "             [--settle MS] [PASSWORD] [--] [COMMAND [ARGS...]]\n"
    "       vkrec --keys-from TUTORIAL -o NEW [--force] [--settle MS] [--timeout SECONDS]\n"
    "             [--idle-limit SECONDS] [PASSWORD] [--] [COMMAND [ARGS...]]\n"
    "       vkrec --help | --version\n";
// The defaults named here for -o and --idle-limit repeat the initial values in Options, and
// nothing ties the two together.
constexpr const char* help_text =
    "usage: vkrec [-o TUTORIAL] [--idle-limit SECONDS] [--force] [--] [COMMAND [ARGS...]]\n"
    "       vkrec --check TUTORIAL [--all] [--ignore ROW,COL,WxH]... [--timeout SECONDS]\n"
    "             [--settle MS] [PASSWORD] [--] [COMMAND [ARGS...]]\n"
    "       vkrec --keys-from TUTORIAL -o NEW [--force] [--settle MS] [--timeout SECONDS]\n"
    "             [--idle-limit SECONDS] [PASSWORD] [--] [COMMAND [ARGS...]]\n"
    "       vkrec --help | --version\n"
    "\n"
    "Runs COMMAND (default: your shell) in a terminal of 80 x 25 (TERM=xterm-256color), in\n"
    "one of three ways:\n"
    "\n"
    "Record: shows the program and records what it shows and the keys you press as a\n"
    "tutorial. Recording ends when the program exits.\n"
    "  -o TUTORIAL           the tutorial to write (default recording.tut)\n"
    "  --idle-limit SECONDS  no pause in the tutorial lasts longer (default 2)\n"
    "  --force               replace an existing tutorial (its mode, owner and group stay)\n"
    "\n"
    "Its folder must take the tutorial before the program starts. Should the write at the\n"
    "end fail, the recording is kept as NAME-1.tut beside it or in $TMPDIR, and vkrec says\n"
    "where. SIGTERM, SIGINT or SIGHUP end the recording without a tutorial; the program\n"
    "gets a hang-up, and is killed 2 seconds later if it is still there.\n"
    "\n"
    "Check (--check TUTORIAL): types the tutorial's keys into the program, stop by stop, and\n"
    "compares the program's screen (text, colours, cursor) with the tutorial's at each stop;\n"
    "commentaries and markers are left out. Needs no terminal. Exit 0: every stop matches;\n"
    "1: a stop differs (its rows are shown old and new); 2: usage or file errors.\n"
    "  --all                 report every stop that differs, not only the first\n"
    "  --ignore ROW,COL,WxH  leave a region out (1-based row and column; repeatable)\n"
    "  --timeout SECONDS     how long to wait for a stop's screen (default 5); a stop\n"
    "                        differs once this has passed and the screen stood still\n"
    "\n"
    "Re-record (--keys-from TUTORIAL -o NEW): types the tutorial's keys into the program and\n"
    "records what it shows today as NEW, with the tutorial's commentaries, markers and\n"
    "password in front of the same stops. TUTORIAL may be a script of keys made with\n"
    "'vktut build' (key lines, commentary and marker lines). Shows the program live when\n"
    "run at a terminal; runs without one otherwise.\n"
    "  --settle MS           before each key, wait until the screen is the tutorial's or has\n"
    "                        stood still this long (default 300)\n"
    "\n"
    "PASSWORD, for a locked tutorial:\n"
    "  --password TEXT       the password ('-': read a line from standard input)\n"
    "  --password-file FILE  the password: the first line of FILE\n";

// record goes to record_live; check and keys_from share replay_keys, which branches where the two
// differ.
enum class Mode { record, check, keys_from };

struct Options {
    Mode mode = Mode::record;
    std::string output = "recording.tut";
    // Tells a given -o from the default name: --check refuses the first, and --keys-from does not
    // accept the second.
    bool output_given = false;
    std::string tutorial;  // --check and --keys-from
    double idle_limit = 2.0;
    bool force = false;
    bool all = false;
    std::vector<vk::record::ScreenRegion> ignored;
    vk::record::ReplayTiming timing;
    // No value means that no password was given, which is not the same as an empty one.
    std::optional<std::string> password;
    // Never empty once parse has succeeded, which is why the later code may call front() without a
    // check.
    std::vector<std::string> command;
};

// Reads a whole number or a fraction above 0 and up to 86400, a day in seconds. "1.5" gives 1.5;
// "2s" is refused because strtod stops before the end.
std::optional<double> seconds_from(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The empty text needs its own test, since strtod would stop at its end as if all had been
    // read. Written as !(v > 0), the comparison also refuses NaN, which v <= 0 would let through.
    if (text.empty() || *end || errno || !(v > 0) || v > 86400) return std::nullopt;
    return v;
}

// The first line of standard input or of a file, without its line end.
std::optional<std::string> first_line(std::istream& in) {
    std::string line;
    // Gives no value only when there is nothing left to read. An empty first line is an answer,
    // the empty string.
    if (!std::getline(in, line) && line.empty()) return std::nullopt;
    // Takes off the carriage return of a file with CR LF line ends, which would otherwise become
    // part of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Returns the exit code so that a parser can report and leave in a single statement.
int usage_error(const std::string& message) {
    std::cerr << "vkrec: " << message << "\n" << usage_lines;
    return exit_usage;
}

// Used twice: by takes_value, to find where the command begins, and by read_command_line, to read
// the options. With one table the two cannot disagree about which options take a value.
constexpr vk::DeclaredOption declared[] = {
    {"-o", true},          {"--idle-limit", true}, {"--force", false},  {"--check", true},
    {"--keys-from", true}, {"--all", false},       {"--ignore", true},  {"--timeout", true},
    {"--settle", true},    {"--password", true},   {"--password-file", true},
};

bool takes_value(std::string_view option) {
    for (const auto& d : declared) {
        if (d.name == option) return d.takes_value;
    }
    // An unknown option counts as one without a value. It is still passed on to read_command_line,
    // which decides about it.
    return false;
}

// What --check and --keys-from take besides the tutorial.
std::optional<int> parse_replay(const vk::CommandLine& line, Options& o) {
    // Goes through all options instead of asking for one value, because --ignore may be given
    // several times and each region counts.
    for (const auto& [name, value] : line.options) {
        if (name != "--ignore") continue;
        auto region = vk::record::region_from(value);
        if (!region) return usage_error("--ignore takes ROW,COL,WxH inside the 80 x 25 screen, not " + value);
        o.ignored.push_back(*region);
    }
    if (auto t = line.value("--timeout")) {
        auto seconds = seconds_from(*t);
        if (!seconds) return usage_error("--timeout takes a number of seconds above 0, not " + *t);
        o.timing.timeout = std::chrono::duration_cast<vk::record::Clock::duration>(
            std::chrono::duration<double>(*seconds));
    }
    if (auto ms = line.value("--settle")) {
        auto seconds = seconds_from(*ms);
        // seconds_from only reads the number here, which stands for milliseconds: "250" is a
        // quarter of a second. Its own limit of 86400 would allow more than a minute, hence the
        // second limit of 60000.
        if (!seconds || *seconds > 60000) return usage_error("--settle takes milliseconds above 0, not " + *ms);
        o.timing.settle = std::chrono::duration_cast<vk::record::Clock::duration>(
            std::chrono::duration<double, std::milli>(*seconds));
    }
    o.all = line.value("--all").has_value();
    auto password = line.value("--password");
    auto password_file = line.value("--password-file");
    if (password && password_file) return usage_error("--password and --password-file exclude each other");
    if (password && *password == "-") {
        // From standard input, so that it need not stand on a command line.
        o.password = first_line(std::cin);
        // Only an input that ends at once is refused. An empty line is taken as an empty password.
        if (!o.password) return usage_error("no password on standard input");
    } else if (password) {
        o.password = *password;
    } else if (password_file) {
        // A regular file only: a FIFO would hold the check up.
        std::string content, error;
        if (!vk::record::read_regular_file(*password_file, content, error)) {
            std::cerr << "vkrec: cannot read the password: " << error << "\n";
            return exit_usage;
        }
        std::istringstream in(content);
        // An empty file gives an empty password here, where an empty standard input is an error.
        o.password = first_line(in).value_or("");
    }
    // No exit code: the caller carries on.
    return std::nullopt;
}

// The options end at the first argument that is none (or at "--"): the rest is the
// command, whose own options go to it. Returns the exit code when the command line has
// been answered or refused.
std::optional<int> parse(int argc, char** argv, Options& o) {
    // Finds the index of the command before the options are read. In "vkrec -o a.tut ls -l", -o
    // skips its value, ls is no option and ends the search, and -l stays with ls.
    int first_operand = 1;
    while (first_operand < argc) {
        std::string_view a = argv[first_operand];
        if (a == "--") {
            // Steps past the "--", so it still goes to read_command_line as the last of vkrec's
            // own arguments and not to the command.
            ++first_operand;
            break;
        }
        if (takes_value(a)) {
            // Skips the value unseen, so a value that begins with a dash is not taken for an
            // option.
            first_operand += 2;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not come here, as it has only one character, and so counts as the
            // command.
            ++first_operand;
        } else {
            break;
        }
    }
    // An option at the very end without its value has moved the index past argc. Cutting it back
    // keeps the span within argv and leaves the missing value to read_command_line.
    first_operand = std::min(first_operand, argc);
    const vk::ProgramText text{"vkrec", usage_lines, help_text};
    const vk::CommandLine line = vk::read_command_line(
        std::span<const char* const>(argv + 1, static_cast<std::size_t>(first_operand - 1)), text,
        declared);
    // Any failure becomes 2, whatever code came back, because 1 would tell the caller of a check
    // that a stop differs. --help and --version arrive here with 0.
    if (line.exit_code) return *line.exit_code == 0 ? exit_ok : exit_usage;
    if (auto out = line.value("-o")) {
        o.output = *out;
        o.output_given = true;
    }
    if (auto idle = line.value("--idle-limit")) {
        auto seconds = seconds_from(*idle);
        if (!seconds) return usage_error("--idle-limit takes a number of seconds above 0, not " + *idle);
        o.idle_limit = *seconds;
    }
    o.force = line.value("--force").has_value();
    auto check = line.value("--check");
    auto keys_from = line.value("--keys-from");
    if (check && keys_from) return usage_error("--check and --keys-from exclude each other");
    // Gathered so that a plain recording can refuse them; otherwise they would be accepted and
    // have no effect.
    const bool replay_options = line.value("--all") || line.value("--ignore") || line.value("--timeout") ||
                                line.value("--settle") || line.value("--password") ||
                                line.value("--password-file");
    if (check) {
        o.mode = Mode::check;
        o.tutorial = *check;
        if (o.output_given || o.force) return usage_error("--check writes nothing: -o and --force are for recording");
    } else if (keys_from) {
        o.mode = Mode::keys_from;
        o.tutorial = *keys_from;
        // The default name is for recordings only. A re-recording has to say where it goes.
        if (!o.output_given) return usage_error("--keys-from needs -o NEW, the tutorial to write");
        if (line.value("--all") || line.value("--ignore")) return usage_error("--all and --ignore are for --check");
    } else if (replay_options) {
        return usage_error("--all, --ignore, --timeout, --settle and the password are for --check and --keys-from");
    }
    if (o.mode != Mode::record) {
        // Comes after the checks for options that exclude each other, so that a refused
        // combination does not first wait for a password on standard input.
        if (auto code = parse_replay(line, o)) return code;
    }
    // Catches -o with an empty argument, which did count as given above.
    if (o.output.empty()) return usage_error("-o needs a file name");
    for (int i = first_operand; i < argc; ++i) o.command.emplace_back(argv[i]);
    if (o.command.empty()) {
        // SHELL may be unset or set to nothing; both lead to /bin/sh.
        const char* shell = std::getenv("SHELL");
        o.command.emplace_back(shell && *shell ? shell : "/bin/sh");
    }
    return std::nullopt;
}

}  // namespace

namespace {

// Where it will write is known before the program starts, not found out at its end.
bool refuse_output(const Options& options) {
    // Returns true when vkrec must stop. Files left over from an unfinished write are only
    // reported, one line each, and do not stop it.
    std::string error;
    if (!vk::record::check_writable(options.output, options.force, error)) {
        std::cerr << "vkrec: " << error << "\n";
        return true;
    }
    for (const std::string& left : vk::record::leftovers_of(options.output)) {
        std::cerr << "vkrec: " << left << " is left from a write of " << options.output
                  << " that did not finish (killed, or a power loss): remove it, or see what it holds with vktut dump\n";
    }
    return false;
}

// Returns false even when the recording was kept elsewhere, so the exit code tells a script that
// the file it asked for is not there.
bool write_recording(const Options& options, const vk::record::RecordWriter& writer) {
    std::string error;
    if (!vk::record::write_tutorial(options.output, writer.bytes(), options.force, error)) {
        // The recording is not thrown away: it goes where it can be written.
        std::string also;
        // An empty name means that the second attempt failed as well. Its reason is in also, so
        // the message can give both.
        const std::string kept = vk::record::keep_elsewhere(options.output, writer.bytes(), also);
        if (kept.empty()) {
            std::cerr << "vkrec: " << error << "; nor could the recording be kept elsewhere: " << also << "\n";
        } else {
            std::cerr << "vkrec: " << error << "; the recording is kept as " << kept << "\n";
        }
        return false;
    }
    std::cerr << "vkrec: wrote " << options.output << ": " << writer.keys() << " keys, "
              << writer.bytes().size() << " bytes\n";
    return true;
}

// The author at the terminal types; what the program shows is recorded.
int record_live(const Options& options) {
    // The steps that can fail come first: the output, the terminal, the start of the program. Each
    // of them can return directly because the terminal has not been taken yet.
    if (refuse_output(options)) return exit_failed;
    std::string error;
    auto tty = vk::host::Tty::open(error);
    if (!tty) {
        std::cerr << "vkrec: " << error << "\n";
        return exit_failed;
    }
    std::cerr << "vkrec: recording " << options.command.front() << " into " << options.output
              << "; the recording ends when the program exits\n";
    // The modes are read before take(), so the program's own terminal starts from the modes the
    // author had and not from those vkrec works with.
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
    // Read once for both the view and the keys, so they agree about the kind of terminal.
    const auto look = vk::host::terminal_options_from_environment();
    vk::record::LiveView view(*tty, look);
    vk::record::TerminalKeys keys(*tty, look.dialect);
    vk::record::Recorder recorder(*program, &view,
                                  vk::record::ticks_for_seconds(options.idle_limit));
    // False means that the recording was interrupted, not that the program failed.
    bool finished = recorder.run(keys);
    // Both calls come before the result is looked at, so the terminal is given back on either path
    // and the messages below appear on an ordinary screen.
    view.restore_modes();
    tty->give_back();
    if (!finished) {
        program->hang_up();
        std::cerr << "vkrec: interrupted; no tutorial written\n";
        return exit_failed;
    }
    // The program is let go before the file is written. The recorder was built on *program, so
    // from here on only its writer is used.
    program.reset();
    return write_recording(options, recorder.writer()) ? exit_ok : exit_failed;
}

// Every key of the tutorial must be one a terminal can send.
bool keys_typeable(const vk::record::TutorialStops& tutorial, const std::string& name) {
    // Looks at all stops before the program is started, so a key that cannot be sent is reported
    // at once and not halfway through a replay.
    for (std::size_t i = 0; i < tutorial.stops.size(); ++i) {
        const auto& stop = tutorial.stops[i];
        // A commentary stop has no key to type. For the others, an empty result from key_bytes
        // means that there is no byte sequence for the key.
        if (stop.commentary || !vk::record::key_bytes(stop.key).empty()) continue;
        const char* key = vk::key_name(stop.key);
        char word[8];
        std::snprintf(word, sizeof word, "%04X", stop.key);
        // Stops are counted from 1, commentaries included. A key without a name prints only its
        // four hex digits, such as 48E0.
        std::cerr << "vkrec: stop " << i + 1 << " of " << name << ": the key " << (key ? key : "")
                  << " (" << word << ") cannot be typed into a terminal\n";
        return false;
    }
    return true;
}

// --check and --keys-from: the tutorial's keys typed into the program.
int replay_keys(const Options& options) {
    const bool check = options.mode == Mode::check;
    // A check's verdict is 0 or 1; everything that keeps it from one is 2.
    const int failed = check ? exit_usage : exit_failed;
    // Only a re-recording writes a file, so only it has an output to refuse, and this comes before
    // the tutorial is read.
    if (!check && refuse_output(options)) return exit_failed;
    const auto tutorial = vk::record::read_tutorial_stops(options.tutorial, options.password);
    if (!tutorial.error.empty()) {
        std::cerr << "vkrec: " << tutorial.error << "\n";
        return exit_usage;
    }
    if (!keys_typeable(tutorial, options.tutorial)) return exit_usage;

    if (!check)
        std::cerr << "vkrec: typing the " << tutorial.key_stops << " keys of " << options.tutorial << " into "
                  << options.command.front() << ", recording " << options.output << "\n";
    // A re-recording at a terminal shows the program live.
    std::string error;
    std::unique_ptr<vk::host::Tty> tty;
    // A check never opens the terminal. For a re-recording a failed open is not an error: tty
    // stays null, and the replay runs without a live view.
    if (!check && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) tty = vk::host::Tty::open(error);
    termios modes{};
    if (tty) ::tcgetattr(tty->fd(), &modes);
    // Without a terminal there are no modes to copy, and null is passed in their place.
    auto program = vk::record::PtyProgram::start(options.command, tty ? &modes : nullptr, error);
    if (!program) {
        std::cerr << "vkrec: " << error << "\n";
        return failed;
    }
    // Empty for a re-recording, since parse allows --ignore with --check only.
    const vk::record::ScreenCheck screens(options.ignored);
    // Takes the place that TerminalKeys has in record_live: the recorder gets its keys from the
    // tutorial instead of from the author. What it has to report goes to standard output, while
    // vkrec's own messages go to standard error.
    vk::record::KeyReplay replay(tutorial,
                                 check ? vk::record::KeyReplay::Purpose::check
                                       : vk::record::KeyReplay::Purpose::rerecord,
                                 screens, options.timing, std::cout, options.all);
    // Stays without a value for a check, which keeps no recording whose pauses would need a limit.
    std::optional<int> idle_ticks;
    if (!check) idle_ticks = vk::record::ticks_for_seconds(options.idle_limit);
    // Optional because it can only be built around an open terminal. It has to be in place before
    // the recorder takes its address below.
    std::optional<vk::record::LiveView> view;
    if (tty) {
        tty->take(false);
        view.emplace(*tty, vk::host::terminal_options_from_environment());
        replay.watch(*tty);  // Ctrl-C there ends it
    }
    vk::record::Recorder recorder(*program, view ? &*view : nullptr, idle_ticks);
    // The password record and the markers at the head of the file stand at the head again.
    if (!check) recorder.add_records(tutorial.head);
    // Two ways to be interrupted: the recorder stops early, or the replay saw Ctrl-C on the
    // terminal it watches. Either one makes the run count as unfinished.
    bool finished = recorder.run(replay) && !replay.interrupted();
    if (view) view->restore_modes();
    if (tty) tty->give_back();
    if (!finished) {
        program->hang_up();
        std::cerr << "vkrec: interrupted" << (check ? "" : "; no tutorial written") << "\n";
        return failed;
    }
    // The replay is told that the program has ended before its verdict is asked for, and before
    // program.reset(), because the recorder passed to it was built on *program.
    if (recorder.program_ended()) replay.program_ended(recorder);
    program.reset();
    // A re-recording ends here, and its exit code depends on the write alone; the verdict below is
    // for a check.
    if (!check) return write_recording(options, recorder.writer()) ? exit_ok : exit_failed;
    if (replay.differing()) return exit_failed;
    std::cout << "all " << tutorial.learner_stops << " stops of " << options.tutorial << " match";
    // The number of keys is added only when the tutorial holds other stops than the learner's.
    // Otherwise the first number says it all.
    if (tutorial.learner_stops != static_cast<int>(tutorial.stops.size()))
        std::cout << " (" << tutorial.key_stops << " keys typed)";
    std::cout << "\n";
    return exit_ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Tests whether there is a code, not its value: --help gives 0 and must end the program too.
    if (auto code = parse(argc, argv, options)) return *code;
    return options.mode == Mode::record ? record_live(options) : replay_keys(options);
}
