// vktut: tutorial files to text and back.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "record/cast_import.h"
#include "record/edit_command.h"
#include "record/input_file.h"
#include "record/tutorial_file.h"
#include "export/export.h"
#include "password_option.h"
#include "pc/dos_process.h"
#include "host/command_line.h"
#include "text_form.h"

namespace fs = std::filesystem;

namespace {

// Code 1 stands for a file or stream that could not be read or written. Code 2 covers a refused
// command line and also a text that build cannot accept.
constexpr int exit_ok = 0;
constexpr int exit_io = 1;
constexpr int exit_usage = 2;

// Serves both as the reply to a wrong command line and as the short usage given to the command
// line reader, so it is kept as one string with a line break at the end of each line.
constexpr const char* usage_lines =
    "usage: vktut dump FILE\n"
    "       vktut build TEXT [-o FILE] [--force]\n"
    "       vktut import [-o TUTORIAL] [--idle-limit SECONDS] [--force] RECORDING.cast\n"
    "       vktut export [--format cast|cast3|html|svg|png|gif] [--stop N|all] [--scale N]\n"
    "                    [-o OUT] [--password TEXT] [--force] [--key-pause SECONDS]\n"
    "                    [--reading-time SECONDS] TUTORIAL\n"
    "       vktut cut TUTORIAL STOPS [-o OUT] [--password TEXT] [--force]\n"
    "       vktut retime TUTORIAL [--speed F] [--max-pause SECONDS] [-o OUT] [--password TEXT] [--force]\n"
    "       vktut join A B... -o OUT [--password TEXT] [--force]\n"
    "       (for --password TEXT: --password-file FILE, or --password - for standard input)\n"
    "       vktut --help | --version\n";

// Prints to standard error, so that a dump redirected to a file never has usage text mixed into
// it.
int usage() {
    std::cerr << usage_lines;
    return exit_usage;
}

// What is wrong with the command line, then the usage.
int usage(const std::string& reason) {
    std::cerr << reason << "\n";
    return usage();
}

// Completes both messages about the command word, the one for a missing command and the one for an
// unknown command. A new command has to be added here and in the table below.
constexpr const char* command_names = "dump, build, import, export, cut, retime or join";

// The options each command takes; any other declared option given to it is refused by name.
struct CommandOptions {
    // The views refer to string literals, which live as long as the program, so the table owns no
    // text. Filling it from temporary strings would leave them dangling.
    std::string_view command;
    std::vector<std::string_view> options;
};

// The table is built on the first call and kept, so the reference returned stays valid until the
// program ends. An empty list, as for dump, means that every declared option is refused.
const std::vector<CommandOptions>& command_options() {
    static const std::vector<CommandOptions> table = {
        {"dump", {}},
        {"build", {"-o", "--force"}},
        {"import", {"-o", "--idle-limit", "--force"}},
        {"export", {"-o", "--format", "--password", "--password-file", "--force", "--stop", "--scale", "--key-pause",
                    "--reading-time"}},
        {"cut", {"-o", "--password", "--password-file", "--force"}},
        {"retime", {"-o", "--password", "--password-file", "--force", "--speed", "--max-pause"}},
        {"join", {"-o", "--password", "--password-file", "--force"}},
    };
    return table;
}

// The reason the command line is refused before the command runs, or nothing.
std::optional<std::string> refusal(const vk::CommandLine& line) {
    // This test must come first, since the command is read from operand 0 right after it.
    if (line.operands.empty()) return std::string("vktut: which command? ") + command_names;
    const std::string& command = line.operands[0];
    const auto& table = command_options();
    const auto known = std::find_if(table.begin(), table.end(), [&](const CommandOptions& c) { return c.command == command; });
    if (known == table.end()) return "vktut: unknown command '" + command + "' (" + command_names + ")";
    // Only options actually given are looked at. For example, --force with dump yields "vktut
    // dump: --force is not an option of dump".
    for (const auto& [option, value] : line.options) {
        if (std::find(known->options.begin(), known->options.end(), option) == known->options.end()) {
            return "vktut " + command + ": " + option + " is not an option of " + command;
        }
    }
    // Operand 0 is the command itself, so "build a b" counts two files and is answered with "one
    // TEXT at a time". The three commands tested here are those for which main reads args[1]
    // without a further check; the others receive their whole operand list.
    const std::size_t files = line.operands.size() - 1;
    if ((command == "dump" || command == "build" || command == "import") && files != 1) {
        const char* what = command == "dump" ? "FILE" : command == "build" ? "TEXT" : "RECORDING.cast";
        return "vktut " + command + ": " + (files == 0 ? "no " : "one ") + what + (files == 0 ? " named" : " at a time");
    }
    return std::nullopt;
}

// Read piece by piece and written as it goes, so that memory stays flat for any size.
int dump(const fs::path& path) {
    std::string error;
    const int fd = vk::record::open_regular_file(path.string(), error);
    if (fd < 0) {
        std::cerr << "vktut: " << error << "\n";
        return exit_io;
    }
    std::cout << "# " << path.filename().string() << "\n";
    // The dumper hands over text in pieces that need not end in a zero, hence the write with an
    // explicit length.
    vk::vktut::StreamDump dumper([](std::string_view text) { std::cout.write(text.data(), static_cast<std::streamsize>(text.size())); });
    // 1 << 18 is 262144 bytes, and the same buffer is reused for each read, whatever the size of
    // the file.
    std::vector<std::uint8_t> buffer(1 << 18);
    // Signed, because a negative count marks a failed read while zero is the end of the file. The
    // loop stops on both, and they are told apart after it.
    long n;
    while ((n = vk::record::read_some(fd, reinterpret_cast<char*>(buffer.data()), buffer.size())) > 0) {
        dumper.feed(std::span(buffer.data(), static_cast<std::size_t>(n)));
    }
    // Saved before the close, which may set errno itself and so replace the reason the read
    // failed.
    const int read_errno = errno;
    ::close(fd);
    if (n < 0) {
        // The part dumped so far is pushed out before the error is printed, so that on a terminal
        // the message follows it. The dump is not finished in this case, as the input did not
        // reach its end.
        std::cout.flush();
        std::cerr << "vktut: cannot read " << path.string() << ": " << std::strerror(read_errno) << "\n";
        return exit_io;
    }
    // Has to come after the last piece, since only here does the dumper learn that no more bytes
    // follow.
    dumper.finish();
    // A failed write leaves the stream in a failed state, so this one test after the flush also
    // covers the writes made during the loop.
    if (!std::cout.flush()) {
        std::cerr << "vktut: cannot write the dump to standard output\n";
        return exit_io;
    }
    return exit_ok;
}

// Reads the whole text, converts it in memory and writes only when there is no error, so a faulty
// text never touches an existing tutorial. Warnings are printed but do not stop the build.
int build(const fs::path& source, std::optional<fs::path> target, bool force) {
    std::string text, error;
    if (!vk::record::read_regular_file(source.string(), text, error)) {
        std::cerr << "vktut: " << error << "\n";
        return exit_io;
    }
    // A tutorial given for its text form would quote its bytes back line after line.
    if (text.find('\0') != std::string::npos) {
        std::cerr << "vktut build: " << source.string() << " holds NUL bytes: it is no text form (a tutorial? "
                  << "'vktut dump' shows one as text)\n";
        return exit_usage;
    }
    const vk::vktut::BuildResult result = vk::vktut::build_tutorial(text);
    for (const auto& w : result.warnings) {
        std::cerr << source.string() << ":" << w.line << ": warning: " << w.message << "\n";
    }
    // Caps the list for a badly broken text: with 25 errors the first 20 are printed and the last
    // line reports 5 more. The exit code depends on whether there are errors, not on how many were
    // shown.
    constexpr std::size_t errors_shown = 20;
    for (std::size_t i = 0; i < result.errors.size() && i < errors_shown; ++i) {
        std::cerr << source.string() << ":" << result.errors[i].line << ": " << result.errors[i].message << "\n";
    }
    if (result.errors.size() > errors_shown) {
        std::cerr << source.string() << ": " << result.errors.size() - errors_shown
                  << " more errors not shown; nothing written\n";
    }
    if (!result.errors.empty()) return exit_usage;
    // lesson.txt gives lesson.tut beside it. The name is derived from a copy, so the messages can
    // still quote the source.
    if (!target) target = fs::path(source).replace_extension(".tut");
    if (!vk::record::write_tutorial(target->string(), result.bytes, force, error)) {
        std::cerr << "vktut: " << error << "\n";
        return exit_io;
    }
    return exit_ok;
}

// cut, retime and join, each with the options it takes.
int edit(const std::vector<std::string>& args, const vk::CommandLine& line) {
    const bool retiming = args[0] == "retime";
    std::optional<std::string> password;
    // A value returned here is the exit code to end with; otherwise the password may still be
    // absent, which is passed on as it is.
    if (auto failed = vk::vktut::password_option(line, password)) return *failed;
    // The output name stays optional, so that the commands can tell "no -o" from a named file.
    const vk::record::EditTarget target{line.value("-o"), password, line.value("--force").has_value()};
    // Drops the command word, leaving just the tutorials and, for cut, the stops.
    const std::vector<std::string> operands(args.begin() + 1, args.end());
    // Only retime is given the speed and the longest pause; with cut and join these options were
    // already refused by name.
    if (retiming) return vk::record::retime_command(operands, line.value("--speed"), line.value("--max-pause"), target);
    if (args[0] == "cut") return vk::record::cut_command(operands, target);
    // Join needs no test of its own, because main calls this function for just three commands.
    return vk::record::join_command(operands, target);
}

}  // namespace

// Control runs in stages: the options are read, the command line is checked as a whole, then
// exactly one command runs and its result becomes the exit code. The branches below count on that
// check for a known command name and, where args[1] is used, for a file operand.
int main(int argc, char** argv) {
    const vk::ProgramText text{"vktut", usage_lines, vk::vktut::help_text};
    // The flag says whether the option takes a value. This list covers the options of all commands
    // together; which command may use which is decided by the table in command_options, so a new
    // option belongs in both.
    const vk::DeclaredOption options[] = {{"-o", true},       {"--idle-limit", true}, {"--force", false},
                                      {"--format", true}, {"--password", true},
                                      {"--password-file", true},
                                      {"--speed", true},  {"--max-pause", true},
                                      {"--stop", true},   {"--scale", true},
                                      {"--key-pause", true}, {"--reading-time", true}};
    const vk::CommandLine line =
        vk::read_command_line(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), text, options);
    // An exit code set by the reader ends the program at once, before the command word is looked
    // at.
    if (line.exit_code) return *line.exit_code;
    if (const auto reason = refusal(line)) return usage(*reason);
    const std::vector<std::string>& args = line.operands;
    const std::optional<std::string> target = line.value("-o");
    if (args[0] == "import") {
        const auto idle = line.value("--idle-limit");
        // A null pointer stands for an option not given. The pointers refer to the local
        // optionals, which outlive the call.
        return vk::vktut::import_command(args[1], target ? &*target : nullptr, idle ? &*idle : nullptr,
                                         line.value("--force").has_value());
    }
    if (args[0] == "export") {
        const auto format = line.value("--format");
        std::optional<std::string> password;
        if (auto failed = vk::vktut::password_option(line, password)) return *failed;
        const auto stop = line.value("--stop");
        const auto scale = line.value("--scale");
        const auto key_pause = line.value("--key-pause");
        const auto reading_time = line.value("--reading-time");
        // Takes its argument by reference because the pointer it returns points into that very
        // optional. With a parameter by value it would point into a copy that is gone on return.
        const auto given = [](const std::optional<std::string>& v) { return v ? &*v : nullptr; };
        // The values are matched by position, so their order must follow the fields of
        // ExportOptions; swapping two of the pointers would still compile.
        const vk::vktut::ExportOptions export_options{given(format),       given(target),
                                                      given(password),     given(stop),
                                                      given(scale),        given(key_pause),
                                                      given(reading_time), line.value("--force").has_value()};
        return vk::vktut::export_command({args.begin() + 1, args.end()}, export_options,
                                         vk::pc::own_program_path(argv[0]));
    }
    if (args[0] == "cut" || args[0] == "retime" || args[0] == "join") return edit(args, line);
    if (args[0] == "dump") return dump(args[1]);
    // Only build can be left here, since an unknown command was refused above and the others have
    // returned.
    return build(args[1], target ? std::optional<fs::path>(*target) : std::nullopt, line.value("--force").has_value());
}
