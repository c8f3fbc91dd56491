// What every interactive program of the tool chain does around its run: reads the common
// options, picks its host from the environment (the script host when VKEDIT_SCRIPT names a
// script, else the terminal host), builds the PC, runs, and passes an ending signal on.
#pragma once

#include <span>
#include <string>

#include "host/command_line.h"

namespace vk::host {

// `run` gets the program file's full path as its first argument and the operands after
// it, as DOS hands them over; `release` closes what a run left open when it ended by an
// exception (an abort, a signal). Returns the exit code.
// `declared` are the program's own options; `apply` takes their values before anything
// else starts and returns an empty text, or what is wrong with a value (exit code 1).
struct ProgramOptions {
    std::span<const DeclaredOption> declared;
    std::string (*apply)(const CommandLine&) = nullptr;
};
int program_main(int argc, char** argv, const ProgramText& text, int (*run)(int, const char* const*),
                 void (*release)(), ProgramOptions own = {});

}  // namespace vk::host
