// Start-up: banner, command line, the program's own file names, and the configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// The parts of a path. Each part keeps its whole text: names are not cut to the lengths
// of DOS names, and any path the host allows can be split and merged again unchanged.
struct PathParts {
    std::string drive;      // a letter and a colon, or empty
    std::string directory;  // ends in a backslash or slash
    std::string name;
    std::string extension;  // from the last full stop of the last component, dot included
};

struct PathPartFlags {
    bool drive = false;
    bool directory = false;
    bool name = false;
    bool extension = false;  // the last component holds a dot
};

PathPartFlags split_path(std::string_view path, PathParts& parts);
std::string merge_path(const PathParts& parts);

// The program file's drive, directory and name with another extension (".VK", ".HLP").
std::string own_file_name(std::string_view program_path, const char* extension);
// The tutorial named on the command line, its missing parts taken from the program file:
// drive, then directory (only when neither was given), name, and the extension ".tut".
std::string complete_tutorial_name(std::string_view argument, std::string_view program_path);
// The tutorial a command-line name means: a bare name (no drive, no folder) is the
// tutorial of that name in the current folder when there is one, else the one beside the
// program (where the shipped sample lies); any other name as complete_tutorial_name has it.
std::string find_tutorial_name(std::string_view argument, std::string_view program_path);

// The banner's build moment, from the build stamp: "Mmm dd yyyy" and "hh:mm:ss", in UTC.
struct BuildMoment {
    char date[12];
    char time[9];
};
BuildMoment build_moment(long long seconds_since_1970);

// The start-up sequence: screen, banner, command line, file names, configuration. argv[0]
// is the program file's own full path, argv[1] the tutorial name when one is given.
// Returns only when all of it succeeded; else ends the program with exit code 1.
//
// What the start-up shows of the program itself: the banner's title and the usage line.
struct StartupTexts {
    const char* title;
    const char* usage;
};
inline constexpr StartupTexts editor_startup{"Tutorial Editor ", "usage: vkedit [<tutorial file name>]\r\n"};
// Returns the tutorial's name as the command line gives it, or "" when it gives none.
std::string load_configuration(int argc, const char* const* argv, const StartupTexts& texts = editor_startup);

}  // namespace vk
