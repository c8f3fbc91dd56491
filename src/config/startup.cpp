/*
 * Prepares the program for a run: it draws the banner, works out the help, configuration and
 * tutorial file names, and has the configuration file read. The names are built by taking a path
 * apart, replacing or filling in parts, and joining it again. The help and configuration names
 * come from the program's own path, which also supplies what the tutorial argument leaves out.
 * Startup ends by exception with exit code 1 when there are too many arguments, and configuration
 * faults end it the same way.
 */
#include "config/startup.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "build_stamp.h"
#include "config/configuration.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "pc/program_exit.h"
#include "screen/console.h"

namespace vk {

namespace {

constexpr std::array<const char*, 12> month_names{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};
static_assert(month_names.size() == 12);

constexpr const char* tutorial_extension = ".tut";
constexpr const char* help_extension = ".HLP";
constexpr const char* config_extension = ".VK";

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

[[noreturn]] void end_program() {
    throw pc::ProgramExit{1};
}

void show_banner(const char* title) {
    console_printf("\r\nVELKOR Telquin  ");
    console_printf("%s", title);
    console_printf("5.00");
    console_printf("\r\n");
    BuildMoment built = build_moment(VKEDIT_BUILD_EPOCH);
    console_printf("Updated %s at %s\r\n", built.date, built.time);
}

}  // namespace

// Turns a count of seconds, taken without any time zone shift, into date and time text. For 0, z
// is 719468, era 4, day_of_era 135080, year_of_era 369 and day_of_year 306, which gives "Jan 01
// 1970" and "00:00:00".
BuildMoment build_moment(long long seconds_since_1970) {
    long long days = seconds_since_1970 / 86400;
    long long seconds = seconds_since_1970 % 86400;
    // Division truncates toward zero, so a moment before 1970 leaves a negative remainder. For -1
    // this gives day -1 and second 86399.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date, counting in 400-year eras from 0000-03-01.
    long long z = days + 719468;
    // Subtracting 146096 first makes the division round down for negative z, which keeps
    // day_of_era within 0 to 146096.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long day_of_era = z - era * 146097;
    long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // From March on, each run of five months has 153 days. Day 306 gives (1530 + 2) / 153 = 10,
    // which is January, and its day is 306 - 306 + 1 = 1.
    long long shifted_month = (5 * day_of_year + 2) / 153;  // 0 = March
    long long day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    long long month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    // The counted year starts in March, so January and February belong to the next calendar year.
    long long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

    BuildMoment moment{};
    std::snprintf(moment.date, sizeof moment.date, "%s %02d %04d", month_names[month - 1],
                  static_cast<int>(day), static_cast<int>(year % 10000));
    std::snprintf(moment.time, sizeof moment.time, "%02d:%02d:%02d",
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return moment;
}

// "C:\docs\a.b.tut" gives "C:", "\docs\", "a.b" and ".tut". The directory keeps its last separator
// and the extension its dot.
PathPartFlags split_path(std::string_view path, PathParts& parts) {
    PathPartFlags found;
    while (!path.empty() && path.front() == ' ') path.remove_prefix(1);
    parts = PathParts{};

    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    std::size_t last_separator = path.find_last_of("\\/");
    if (last_separator != std::string_view::npos) {
        parts.directory = path.substr(0, last_separator + 1);
        path.remove_prefix(last_separator + 1);
    }
    // The directory is already removed, so a dot in a folder name is not taken for an extension. A
    // name ending in a dot counts as having one.
    std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        parts.extension = path.substr(dot);
        found.extension = true;
        path = path.substr(0, dot);
    }
    parts.name = path;

    found.drive = !parts.drive.empty();
    found.directory = !parts.directory.empty();
    found.name = !parts.name.empty();
    return found;
}

std::string own_file_name(std::string_view program_path, const char* extension) {
    PathParts parts;
    split_path(program_path, parts);
    parts.extension = extension;
    return merge_path(parts);
}

std::string complete_tutorial_name(std::string_view argument, std::string_view program_path) {
    PathParts given;
    PathParts program;
    PathPartFlags found = split_path(argument, given);
    split_path(program_path, program);
    if (!found.drive) given.drive = program.drive;
    // The program's folder is used only when the argument has neither drive nor folder: "D:x"
    // becomes "D:x.tut", still without a folder.
    if (!found.drive && !found.directory) given.directory = program.directory;
    if (!found.name) given.name = program.name;
    if (!found.extension) given.extension = tutorial_extension;
    return merge_path(given);
}

// A bare name is tried relative to the current folder first, and the program's folder is the
// fallback. The fallback name is returned without checking that it exists.
std::string find_tutorial_name(std::string_view argument, std::string_view program_path) {
    PathParts here;
    PathPartFlags found = split_path(argument, here);
    if (!found.drive && !found.directory && found.name) {
        if (!found.extension) here.extension = tutorial_extension;
        std::string name = merge_path(here);
        if (pc::dos_file_exists(name)) return name;
    }
    return complete_tutorial_name(argument, program_path);
}

// Only the drive's first character is used. A missing separator or extension dot is added, so
// callers may pass an extension with or without its dot.
std::string merge_path(const PathParts& parts) {
    std::string path;
    if (!parts.drive.empty()) {
        path += parts.drive.front();
        path += ':';
    }
    if (!parts.directory.empty()) {
        path += parts.directory;
        if (!is_separator(parts.directory.back())) path += '\\';
    }
    path += parts.name;
    if (!parts.extension.empty()) {
        if (parts.extension.front() != '.') path += '.';
        path += parts.extension;
    }
    return path;
}

std::string load_configuration(int argc, const char* const* argv, const StartupTexts& texts) {
    build_blank_line(config.text_colour);
    detect_multitasker();  // may move the screen to a shadow buffer: before any drawing
    clear_screen();
    show_banner(texts.title);

    if (argc > 2) {
        console_printf("%s", texts.usage);
        end_program();
    }
    const char* program_path = argc > 0 && argv[0] ? argv[0] : "";
    // Both paths must be set before the configuration is read, since the reader opens config_path.
    config.help_path = own_file_name(program_path, help_extension);
    config.config_path = own_file_name(program_path, config_extension);
    std::string name = argc == 2 ? find_tutorial_name(argv[1], program_path) : std::string();

    read_configuration_file();
    console.console_attribute = config.text_colour;
    // Built again because the configuration file may have changed the text colour.
    build_blank_line(config.text_colour);
    return name;
}

}  // namespace vk
