// vkedit: edits a keystroke tutorial on a PC of its own, shown on this terminal or driven
// by a script (VKEDIT_SCRIPT=FILE).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/script/script_host.h"
#include "host/terminal/terminal_host.h"
#include "pc/dos_process.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "run/edit_run.h"

namespace {

vk::pc::PcOptions options_from_environment() {
    vk::pc::PcOptions options;
    const char* mode = std::getenv("VKEDIT_VIDEO_MODE");
    if (mode && std::strcmp(mode, "7") == 0) options.video_mode = 7;
    const char* multitasker = std::getenv("VKEDIT_MULTITASKER");
    if (multitasker && std::strcmp(multitasker, "off") == 0) options.multitasker = false;
    return options;
}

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
    vk::pc::PcOptions options = options_from_environment();
    std::unique_ptr<vk::host::Host> host;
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
        options.start_tick = terminal->start_tick();
        host = std::move(terminal);
    }

    vk::pc::Pc pc(options);
    pc.set_host(host.get());

    // DOS hands a program its own full path as the first element.
    std::string self = vk::pc::own_program_path(argv[0]);
    std::vector<const char*> args(argv, argv + argc);
    args[0] = self.c_str();

    int code = 0;
    int signal = 0;
    try {
        code = vk::edit_tutorial(argc, args.data());
    } catch (const vk::pc::ProgramExit& exit) {
        vk::release_run_files();
        code = exit.code;
        signal = exit.signal;
    }
    pc.report_speaker();
    host->program_ending(pc, code);
    if (signal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return code;
}
