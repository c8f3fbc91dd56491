/*
 * Takes a program from its command line to its exit code. The command line and the program's own
 * options are settled first, so a refusal ends with 1 before a host exists. Then a script or
 * terminal host is made, a Pc is built on the options and given that host, and `run` is called. A
 * ProgramExit thrown inside `run` is caught here and supplies the exit code and perhaps a signal.
 */
#include "host/program_main.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "host/script/script_host.h"
#include "host/terminal/terminal_host.h"
#include "pc/dos_process.h"
#include "pc/pc.h"
#include "pc/program_exit.h"

namespace vk::host {

namespace {

// Only the exact values "7" and "off" change anything; other values leave the defaults of
// PcOptions.
pc::PcOptions options_from_environment() {
    pc::PcOptions options;
    const char* mode = std::getenv("VKEDIT_VIDEO_MODE");
    if (mode && std::strcmp(mode, "7") == 0) options.video_mode = 7;
    const char* multitasker = std::getenv("VKEDIT_MULTITASKER");
    if (multitasker && std::strcmp(multitasker, "off") == 0) options.multitasker = false;
    return options;
}

// Null means the reason is already on stderr. One bad line is enough to refuse the whole script,
// after its errors have been listed.
std::unique_ptr<Host> script_host(const char* program, const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot read script '%s'\n", program, path);
        return nullptr;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::vector<ScriptError> errors;
    auto steps = parse_script(text.str(), errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s:%d: %s\n", path, e.line, e.message.c_str());
    if (!errors.empty()) return nullptr;
    return std::make_unique<ScriptHost>(std::move(steps), stdout);
}

}  // namespace

int program_main(int argc, char** argv, const ProgramText& text, int (*run)(int, const char* const*),
                 void (*release)(), ProgramOptions own) {
    // Without the test an argc of 0 would give a count of -1, which becomes a huge size.
    CommandLine line =
        read_command_line(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), text, own.declared);
    if (line.exit_code) return *line.exit_code;
    if (own.apply) {
        const std::string problem = own.apply(line);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n%s", text.name, problem.c_str(), text.usage);
            return 1;
        }
    }

    pc::PcOptions options = options_from_environment();
    std::unique_ptr<Host> host;
    if (const char* script = std::getenv("VKEDIT_SCRIPT")) {
        host = script_host(text.name, script);
        if (!host) return 2;
    } else {
        std::string error;
        TerminalOptions terminal_options = terminal_options_from_environment();
        terminal_options.program = text.name;
        auto terminal = TerminalHost::create(terminal_options, error);
        if (!terminal) {
            std::fprintf(stderr, "%s: %s\n", text.name, error.c_str());
            return 1;
        }
        // Must come before the move below empties `terminal`, and before the Pc is built from
        // `options`.
        options.start_tick = terminal->start_tick();
        host = std::move(terminal);
    }

    // Declared after `host`, so it is destroyed first and its plain pointer to the host never
    // dangles.
    pc::Pc pc(options);
    pc.set_host(host.get());

    // DOS hands a program its own full path as the first element; the options are read.
    std::string self = pc::own_program_path(argv[0]);
    // Holds pointers into `self` and `line.operands`, which must stay unchanged until `run`
    // returns.
    std::vector<const char*> args{self.c_str()};
    for (const std::string& operand : line.operands) args.push_back(operand.c_str());

    int code = 0;
    int signal = 0;
    try {
        code = run(static_cast<int>(args.size()), args.data());
    } catch (const pc::ProgramExit& exit) {
        release();
        code = exit.code;
        signal = exit.signal;
    }
    pc.report_speaker();
    host->program_ending(pc, code);
    if (signal != 0) {
        // With the default action restored, a fatal signal ends the process inside raise. No
        // destructors run then, so the host has to finish in program_ending above.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return code;
}

}  // namespace vk::host
