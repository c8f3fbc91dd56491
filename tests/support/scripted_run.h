// Running a built program (vkedit, vkplay) on a script: the one way the tests do it, and
// vkedit on a script in a folder of its own; the snaps of a run's output.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/files.h"

namespace vk::test {

// The built `program` with `args`, on `script` written to `script_file` (VKEDIT_SCRIPT).
inline RunResult run_on_script(const std::string& program, const std::string& script_file, const std::string& script,
                               const std::vector<std::string>& args, RunOptions options = {}) {
    write_file(script_file, script);
    options.env["VKEDIT_SCRIPT"] = script_file;
    std::vector<std::string> argv{bin_path(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, options);
}

struct ScriptedRun {
    TempDir dir;

    // Builds DIR/NAME from vktut text.
    void tutorial(const std::string& name, const std::string& text) {
        build_tutorial(text, dir / name);
    }

    // Runs `vkedit ARG` with the script; ARG is relative to the folder unless it starts with '/'.
    RunResult run(const std::string& script, const std::string& arg, RunOptions options = {}) {
        std::vector<std::string> args;
        if (!arg.empty()) args.push_back(arg[0] == '/' ? arg : dir / arg);
        return run_on_script("vkedit", dir / "steps.txt", script, args, std::move(options));
    }
};

// The snaps in a run's output, each the text between its heading and the next.
inline std::vector<std::string> snaps(const std::string& out) {
    std::vector<std::string> result;
    std::size_t at = 0;
    while ((at = out.find("=== snap", at)) != std::string::npos) {
        std::size_t body = out.find('\n', at) + 1;
        std::size_t next = out.find("=== snap", body);
        result.push_back(
            out.substr(body, next == std::string::npos ? std::string::npos : next - body));
        at = body;
    }
    return result;
}

// Row ROW (1-25) of a snap as text.
inline std::string snap_row(const std::string& snap, int row) {
    std::size_t at = 0;
    for (int r = 1; r < row; ++r) at = snap.find('\n', at) + 1;
    return snap.substr(at, snap.find('\n', at) - at);
}

}  // namespace vk::test
