// The configuration values, set once at start-up from the configuration file, and the
// reader of that file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

inline constexpr std::size_t config_read_limit = 8192;     // bytes of the file ever read
inline constexpr int config_parameter_count = 26;          // parameter lines required
inline constexpr std::size_t shell_program_capacity = 79;  // characters
inline constexpr std::size_t quoted_value_capacity = 127;  // parameters 21, 23, "PROMPT=..."
inline constexpr std::size_t config_path_shown = 49;       // longest path a message shows

struct Configuration {
    std::uint8_t text_colour = 7;
    std::uint8_t box_colour = 7;
    std::uint8_t field_colour = 7;
    std::uint16_t beep_frequency = 0;  // Hz
    std::uint16_t beep_duration = 0;   // ticks
    std::uint8_t use_bios_keyboard = 1;
    std::uint8_t hotkey_mask = 0;          // 8 Alt, 4 Ctrl, 2 left Shift, 1 right Shift
    std::string shell_program;             // at most 79 characters
    const char* prompt_setting = nullptr;  // "PROMPT=..." or absent
    std::string config_path;
    std::string help_path;
    // Values from the environment that only the shell (F9) needs and that do not fit: the
    // editor starts all the same, and F9 shows these messages instead of running the shell.
    std::vector<std::string> shell_faults;
};
extern Configuration config;

// Puts the values back to their state before the file is read, and frees the copies made
// by duplicate_string (so prompt_setting is absent again).
void reset_configuration();

// Reads config_path and sets the values; on any fault prints a message on the console and
// ends the program with exit code 1.
void read_configuration_file();

// Pieces of the reader. Positions point into a NUL-ended text; none reads past the NUL.
//
// A quoted value starting at `position`: its bytes (escapes resolved, possibly holding a
// NUL from "\0x00" or "\D") go to `destination`; the result is where the line scan goes on.
const char* parse_quoted(std::string& destination, const char* position);
std::uint8_t parse_colour(const char* position);
int parse_hex_byte(const char* position);
int parse_hex_digit(char c);
// Prints "Error in '<config_path>': ". The path is shortened in the middle so that the
// prefix and a message proper of `message_length` columns fit on the 80-column line.
void config_error_prefix(std::size_t message_length = 0);
const char* duplicate_string(const char* text);

// `text` itself when it has at most `limit` characters, else its start and end joined by
// "..." in `limit` characters.
std::string shorten_middle(std::string_view text, std::size_t limit);
// The same for a path, with the "..." in its folders where it can: the end, and with it
// the file name, is the part a reader needs.
std::string shorten_path(std::string_view path, std::size_t limit);

}  // namespace vk
