/*
 * Sorts a program's arguments into options and operands in one pass from left to right. Help,
 * version and the first error end the pass at once and set the exit code; a line read to its end
 * leaves the exit code as it was. Programs differ only in the texts and the declared options they
 * pass in.
 */
#include "host/command_line.h"

#include "build_stamp.h"
#include "config/startup.h"

namespace vk {

namespace {

constexpr int exit_ok = 0;
constexpr int exit_refused = 1;

const DeclaredOption* find_declared(std::string_view name, std::span<const DeclaredOption> declared) {
    for (const DeclaredOption& option : declared) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// Takes the line by value and returns it with what was read so far, now marked with the exit code.
CommandLine refuse(CommandLine line, const ProgramText& program, std::FILE* err, const std::string& message) {
    std::fprintf(err, "%s: %s\n%sTry '%s --help' for more.\n", program.name, message.c_str(), program.usage,
                 program.name);
    line.exit_code = exit_refused;
    return line;
}

}  // namespace

std::optional<std::string> CommandLine::value(std::string_view option) const {
    std::optional<std::string> found;
    for (const auto& [name, given] : options) {
        // No break here, so the last one wins when an option is given twice.
        if (name == option) found = given;
    }
    return found;
}

std::string version_line(const char* program_name) {
    BuildMoment built = build_moment(VKEDIT_BUILD_EPOCH);
    return std::string(program_name) + " " + program_version + ", built " + built.date + " at " + built.time +
           " UTC";
}

CommandLine read_command_line(std::span<const char* const> arguments, const ProgramText& program,
                              std::span<const DeclaredOption> declared, std::FILE* out, std::FILE* err) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A null argument counts as an empty one, and an empty one is an operand.
        std::string_view argument = arguments[i] ? arguments[i] : "";
        if (options_ended || !argument.starts_with('-')) {
            line.operands.emplace_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "-h" || argument == "--help") {
            std::fputs(program.help, out);
            line.exit_code = exit_ok;
            return line;
        } else if (argument == "--version") {
            std::fprintf(out, "%s\n", version_line(program.name).c_str());
            line.exit_code = exit_ok;
            return line;
        } else if (const DeclaredOption* option = find_declared(argument, declared)) {
            std::string given;
            if (option->takes_value) {
                // The next argument is the value whatever it looks like, even "--" or another
                // option's name; only a missing or null one is refused.
                if (i + 1 >= arguments.size() || !arguments[i + 1]) {
                    return refuse(std::move(line), program, err,
                                  "option '" + std::string(argument) + "' needs a value");
                }
                // Advancing `i` keeps the value from being read again as an argument of its own.
                given = arguments[++i];
            }
            line.options.emplace_back(argument, given);
        } else {
            return refuse(std::move(line), program, err, "unknown option '" + std::string(argument) + "'");
        }
    }
    return line;
}

}  // namespace vk
