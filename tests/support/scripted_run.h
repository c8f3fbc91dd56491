// Running a built program (vkedit, vkplay) on a script: the one way the tests do it, and
// vkedit on a script in a folder of its own. The snaps of a run's output: script_snaps.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/script_snaps.h"

namespace vk::test {

// The built `program` with `args`, on `script` written to `script_file` (VKEDIT_SCRIPT).
// `program` is a built program's name, or the path of a copy of one (it holds a '/');
// `under` is a command the program runs under (strace, setpriv), put before it.
inline RunResult run_on_script(const std::string& program, const std::string& script_file, const std::string& script,
                               const std::vector<std::string>& args, RunOptions options = {},
                               const std::vector<std::string>& under = {}) {
    write_file(script_file, script);
    options.env["VKEDIT_SCRIPT"] = script_file;
    std::vector<std::string> argv = under;
    argv.push_back(program.find('/') == std::string::npos ? bin_path(program) : program);
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

struct ScriptedRun {
    TempDir dir;

    // Builds DIR/NAME from vktut text.
    void tutorial(const std::string& name, const std::string& text) {
        build_tutorial(text, dir / name);
    }

    // Runs `vkedit ARG` with the script (under `under`, as run_on_script); ARG is relative to
    // the folder unless it starts with '/'.
    RunResult run(const std::string& script, const std::string& arg, RunOptions options = {},
                  const std::vector<std::string>& under = {}) {
        std::vector<std::string> args;
        if (!arg.empty()) args.push_back(arg[0] == '/' ? arg : dir / arg);
        return run_on_script("vkedit", dir / "steps.txt", script, args, std::move(options), under);
    }
};

}  // namespace vk::test
