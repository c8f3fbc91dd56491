// The command line every program of the tool chain reads the same way: -h and --help,
// --version, "--" to end the options, and a message for an option it does not know.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk {

inline constexpr const char* program_version = "5.00";

// What a program says of itself.
struct ProgramText {
    const char* name;   // "vkedit"
    const char* usage;  // its usage lines, each ended by '\n'
    const char* help;   // what --help prints: the usage and a short summary
};

// An option a program takes besides the common ones, such as "-o" with a file after it.
struct DeclaredOption {
    std::string_view name;
    bool takes_value = false;
};

struct CommandLine {
    std::vector<std::string> operands;  // the arguments that are no options, in order
    std::vector<std::pair<std::string, std::string>> options;  // declared options given, with values
    // Set when the command line has been answered (--help, --version: 0) or refused (1):
    // the program ends with this code and does nothing else.
    std::optional<int> exit_code;

    // The value of the last declared option of that name, or nothing when it was not given.
    std::optional<std::string> value(std::string_view option) const;
};

// Reads the arguments after the program's own name. Options may stand anywhere before
// "--"; everything after "--" is an operand, however it begins. Any other argument that
// begins with "-" and is not declared is refused: a message and the usage on `err`.
CommandLine read_command_line(std::span<const char* const> arguments, const ProgramText& program,
                              std::span<const DeclaredOption> declared = {}, std::FILE* out = stdout,
                              std::FILE* err = stderr);

// "NAME 5.00, built Mmm dd yyyy at hh:mm:ss UTC".
std::string version_line(const char* program_name);

}  // namespace vk
