// vkedit: edits a keystroke tutorial on a PC of its own, shown on this terminal or driven
// by a script (VKEDIT_SCRIPT=FILE).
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
#include "run/command_line.h"
#include "run/edit_run.h"

namespace {

// The program's name, the short usage and the full help, handed to read_command_line. The keys
// listed here are plain text, so a changed key has to be changed here too.
const vk::ProgramText vkedit_text{
    "vkedit",
    "usage: vkedit [<tutorial file name>]\n"
    "       vkedit --help | --version\n",
    R"(usage: vkedit [<tutorial file name>]
       vkedit --help | --version

Edits a keystroke tutorial: replays it as a learner will see it and stops at
every recorded key until that key (or Space) is pressed. A bare name means a
tutorial beside the program (lesson is <program folder>/lesson.tut), a path
one elsewhere; a name whose file name has no full stop gets ".tut". Without a
name the editor asks for one.

At a stop, hold the hotkey (Ctrl and Alt as shipped; press F12 where the
terminal cannot report held shift keys) for the help screen, then:
  ( )         insert an ignore-delays or a use-delays marker
  [ ]         insert an automatic-keys or a single-key marker
  C, E        write a commentary box with a text editor (E asks which one)
  D           take the commentary box on the screen out
  U           undo a number of stops
  F9          shell out ("exit" returns)
  Alt-X, F10  the exit menu: shell, or leave saving or abandoning the rest
  Esc         back to the wait

Options:
  -h, --help  this text
  --version   the version and when it was built
  --          ends the options: "vkedit -- -name" edits -name.tut
)"};

// Only the exact values "7" and "off" have an effect; anything else, "OFF" included, leaves the
// default of PcOptions.
vk::pc::PcOptions options_from_environment() {
    vk::pc::PcOptions options;
    const char* mode = std::getenv("VKEDIT_VIDEO_MODE");
    if (mode && std::strcmp(mode, "7") == 0) options.video_mode = 7;
    const char* multitasker = std::getenv("VKEDIT_MULTITASKER");
    if (multitasker && std::strcmp(multitasker, "off") == 0) options.multitasker = false;
    return options;
}

// Null means that the script could not be read or parsed, and the reason is already on stderr. All
// parse errors are printed before giving up, so one run shows the whole list.
std::unique_ptr<vk::host::Host> script_host(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "vkedit: cannot read script '%s'\n", path);
        return nullptr;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::vector<vk::host::ScriptError> errors;
    auto steps = vk::host::parse_script(text.str(), errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s:%d: %s\n", path, e.line, e.message.c_str());
    if (!errors.empty()) return nullptr;
    return std::make_unique<vk::host::ScriptHost>(std::move(steps), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // argc may be 0; without the test, argc - 1 would become a huge span length.
    vk::CommandLine line =
        vk::read_command_line(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), vkedit_text);
    // A set exit code ends the program here, before a script is read or a terminal host created.
    if (line.exit_code) return *line.exit_code;

    vk::pc::PcOptions options = options_from_environment();
    std::unique_ptr<vk::host::Host> host;
    // A script takes the place of the terminal, which is then never created. A bad script exits
    // with 2, a terminal that cannot be set up with 1.
    if (const char* script = std::getenv("VKEDIT_SCRIPT")) {
        host = script_host(script);
        if (!host) return 2;
    } else {
        std::string error;
        auto terminal = vk::host::TerminalHost::create(vk::host::terminal_options_from_environment(), error);
        if (!terminal) {
            std::fprintf(stderr, "vkedit: %s\n", error.c_str());
            return 1;
        }
        // Has to be read before the move below, which leaves `terminal` empty, and before the Pc
        // is built from the options.
        options.start_tick = terminal->start_tick();
        host = std::move(terminal);
    }

    // Declared after `host`, so it is destroyed first and its plain pointer to the host stays
    // valid for its whole life.
    vk::pc::Pc pc(options);
    pc.set_host(host.get());

    // DOS hands a program its own full path as the first element; the options are read.
    std::string self = vk::pc::own_program_path(argv[0]);
    // Holds bare pointers into `self` and `line.operands`; neither may change or go away before
    // edit_tutorial returns.
    std::vector<const char*> args{self.c_str()};
    for (const std::string& operand : line.operands) args.push_back(operand.c_str());

    int code = 0;
    int signal = 0;
    // A complete run has closed and renamed its files in finish_edit. A ProgramExit can come from
    // any step, so the handler releases what is still open before the host is told of the end.
    try {
        code = vk::edit_tutorial(static_cast<int>(args.size()), args.data());
    } catch (const vk::pc::ProgramExit& exit) {
        vk::release_run_files();
        code = exit.code;
        signal = exit.signal;
    }
    pc.report_speaker();
    host->program_ending(pc, code);
    // Raised again with the default action, so that the parent process sees a death by this signal
    // and not an ordinary exit code. It comes last because nothing after it may run.
    if (signal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return code;
}
