// Start-up: banner, command line, the program's own file names, and the configuration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// Longest part of each kind a path keeps, and the longest text a split looks at.
inline constexpr std::size_t drive_capacity = 2;
inline constexpr std::size_t directory_capacity = 65;
inline constexpr std::size_t name_capacity = 8;
inline constexpr std::size_t extension_capacity = 4;
inline constexpr std::size_t path_looked_at = 80;
inline constexpr std::size_t file_name_capacity = 79;
static_assert(drive_capacity + directory_capacity + name_capacity + extension_capacity <=
                  file_name_capacity,
              "a merged path always fits a file name");

struct PathParts {
    std::string drive;      // at most 2 characters: a letter and a colon
    std::string directory;  // at most 65, ends in a backslash or slash
    std::string name;       // at most 8
    std::string extension;  // at most 4, dot included
};

struct PathPartFlags {
    bool drive = false;
    bool directory = false;
    bool name = false;
    bool extension = false;  // the last component holds a dot
    // The directory, or the whole path, was longer than its field and was cut: the parts
    // no longer name the same place.
    bool overlong = false;
};

PathPartFlags split_path(std::string_view path, PathParts& parts);
std::string merge_path(const PathParts& parts);

// The program file's drive, directory and name with another extension (".VK", ".HLP").
std::string own_file_name(std::string_view program_path, const char* extension);
// The tutorial named on the command line, its missing parts taken from the program file:
// drive, then directory (only when neither was given), name, and the extension ".tut".
std::string complete_tutorial_name(std::string_view argument, std::string_view program_path);

// The banner's build moment, from the build stamp: "Mmm dd yyyy" and "hh:mm:ss", in UTC.
struct BuildMoment {
    char date[12];
    char time[9];
};
BuildMoment build_moment(long long seconds_since_1970);

// The start-up sequence: screen, banner, command line, file names, configuration. argv[0]
// is the program file's own full path, argv[1] the tutorial name when one is given.
// Returns only when all of it succeeded; else ends the program with exit code 1.
void load_configuration(int argc, const char* const* argv);

}  // namespace vk
