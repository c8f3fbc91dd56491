// The DOS program's surroundings: its environment, its own path, and child programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::pc {

// The environment the program and its children see.
std::optional<std::string> env_get(std::string_view name);
// Puts an entry "NAME=value" into the environment (replacing NAME's value).
void env_put(std::string_view entry);

// The program file's own full path: absolute, with symbolic links resolved to the real
// file, whether it was started by a path or found along PATH.
std::string own_program_path(const char* argv0);

// Where a program name leads, as a command is looked for: a name with a folder part is
// taken as it stands; a bare name is looked for along PATH. A name without an extension is
// tried as written, then with ".COM" and ".EXE". Empty when nothing executable is found.
std::string find_program(std::string_view name, bool search_path);

// Runs a program with an argument list (never through a shell) and waits for it. The host
// hands the terminal over while it runs. The result is its exit status, or -1 when it
// could not be started.
int run_child(const std::string& program, const std::vector<std::string>& args);

}  // namespace vk::pc
