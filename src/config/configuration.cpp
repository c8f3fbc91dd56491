#include "config/configuration.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <new>

#include "pc/cp437.h"
#include "pc/dos_file.h"
#include "pc/dos_process.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "screen/console.h"
#include "screen/video.h"

namespace vk {

Configuration config;

namespace {

constexpr char ctrl_z = 0x1A;
constexpr char carriage_return = 0x0D;
constexpr char line_end = '\n';

// Copies made by duplicate_string; they live until the program ends (or a reset).
std::list<std::string>& duplicates() {
    static std::list<std::string> store;
    return store;
}

[[noreturn]] void end_program() {
    throw pc::ProgramExit{1};
}

// Prints the prefix and the message proper, then ends the program.
[[noreturn]] __attribute__((format(printf, 1, 2))) void config_error(const char* format, ...) {
    char message[format_buffer_size];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::size_t visible = std::strcspn(message, "\r\n");
    config_error_prefix(visible);
    console_printf("%s", message);
    end_program();
}

// Milliseconds to timer ticks of 1/18.2 second, rounded to the nearest.
std::int32_t milliseconds_to_ticks(std::int32_t ms) {
    // Signed 32-bit arithmetic that wraps instead of overflowing.
    auto scaled = static_cast<std::int32_t>(static_cast<std::uint32_t>(ms) * 182u + 5000u);
    return scaled / 10000;
}

// An optional sign, then decimal digits up to the first other character.
std::int32_t parse_number(const char* p) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

const char* line_end_from(const char* p) {
    while (*p && *p != line_end) ++p;
    return p;
}

[[noreturn]] void missing_quote(const char* from, const char* to) {
    std::string text(from, to);
    config_error("missing \" near '%.50s'", text.c_str());
}

// The escape after a backslash at `p`; appends what it gives and returns the position
// after it.
const char* parse_escape(std::string& out, const char* p) {
    switch (*p) {
        case 'r':
            out += '\r';
            return p + 1;
        case 'n':
            out += '\n';
            return p + 1;
        case 'B':
            out += static_cast<char>(252);
            return p + 1;
        case 'D': {
            ++p;
            std::uint16_t ms = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                ms = static_cast<std::uint16_t>(ms * 10 + (*p - '0'));
            if (*p == '.') ++p;
            out += static_cast<char>(253);
            out += static_cast<char>(milliseconds_to_ticks(ms) & 0xFF);
            return p;
        }
        case '0':
            if (p[1] == 'x') {
                p += 2;
                out += static_cast<char>(parse_hex_byte(p) & 0xFF);
                // Exactly the two characters after the x, but never the end of the text.
                for (int i = 0; i < 2 && *p; ++i) ++p;
                return p;
            }
            out += '0';
            return p + 1;
        default:
            out += *p;  // a backslash at a line end puts the line feed into the value
            return p + 1;
    }
}

std::string c_text(const std::string& value) {
    return std::string(value.c_str());
}

// ---- The nine parameters ------------------------------------------------------------

const char* read_shell_program(const char* p) {
    std::string value;
    p = parse_quoted(value, p);
    std::string name = c_text(value);
    if (name.size() > shell_program_capacity) config_error("shell program too long (max 79)\r\n");
    config.shell_program = name;
    if (!name.empty() && name.find('=') == std::string::npos) {
        if (auto found = pc::env_get(name); found && !found->empty()) {
            if (found->size() <= shell_program_capacity) {
                config.shell_program = *found;
            } else {
                config.shell_faults.push_back("Shell not run: " + shorten_middle(pc::screen_text_of_name(name), 20) +
                                              " is too long (over 79 characters)");
            }
        }
    }
    return p;
}

const char* read_use_bios(const char* p) {
    std::string value;
    p = parse_quoted(value, p);
    std::string text = c_text(value);
    if (text.size() > quoted_value_capacity) config_error("use BIOS parameter too long\r\n");
    if (strcasecmp(text.c_str(), "YES") == 0) {
        config.use_bios_keyboard = 1;
    } else if (strcasecmp(text.c_str(), "NO") == 0) {
        config.use_bios_keyboard = 0;
    } else {
        config_error("error in use BIOS parameter\r\n");
    }
    return p;
}

// "PROMPT=" and the template, its first "%s" replaced by the prompt (PROMPT's value) and
// "%%" by "%".
std::string expand_prompt(const std::string& pattern, const std::string& prompt) {
    std::string result = "PROMPT=";
    bool substituted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && next == '%') {
            result += '%';
            ++i;
        } else if (pattern[i] == '%' && next == 's' && !substituted) {
            result += prompt;
            substituted = true;
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

const char* read_prompt(const char* p) {
    std::string value;
    p = parse_quoted(value, p);
    std::string pattern = c_text(value);
    if (expand_prompt(pattern, "").size() > quoted_value_capacity)
        config_error("prompt too long after expansion (max 127)\r\n");
    std::string entry = expand_prompt(pattern, pc::env_get("PROMPT").value_or(""));
    if (entry.size() > quoted_value_capacity) {
        // The fault is the environment's, and only the shell needs the prompt.
        config.shell_faults.push_back("Shell not run: PROMPT makes its prompt too long (over 127 characters)");
        return p;
    }
    config.prompt_setting = duplicate_string(entry.c_str());
    return p;
}

struct ShiftKey {
    char letter;
    std::uint8_t bit;
    const char* name;
};
// letter  bit   name
constexpr std::array<ShiftKey, 4> shift_keys{{
    {'A', 8, "Alt"},
    {'C', 4, "Ctrl"},
    {'L', 2, "LeftShift"},
    {'R', 1, "RightShift"},
}};
static_assert(shift_keys.size() == 4);

const char* read_hotkey(const char* p) {
    console_printf("Type <");
    std::string value;
    p = parse_quoted(value, p);
    std::string letters = c_text(value);
    if (letters.size() > quoted_value_capacity) {
        console_printf("\r\n");
        config_error("hotkey parameter too long\r\n");
    }
    for (std::size_t i = 0; i < letters.size(); ++i) {
        char c = letters[i];
        auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const ShiftKey* key = nullptr;
        for (const ShiftKey& k : shift_keys) {
            if (k.letter == upper) key = &k;
        }
        if (!key) {
            console_printf("\r\n");
            config_error("unknown shift: %c\r\n", c);
        }
        config.hotkey_mask = static_cast<std::uint8_t>(config.hotkey_mask | key->bit);
        console_printf("%s", key->name);
        if (i + 1 < letters.size()) console_printf("-");
    }
    // Where the host cannot see the hotkey held, the line names the key that stands in.
    const char* stand_in = pc::machine().host().hotkey_stand_in(pc::machine());
    if (stand_in) {
        console_printf("> for local commands (%s on this terminal)\r\n\n", stand_in);
    } else {
        console_printf("> for local commands\r\n\n");
    }
    return p;
}

// Handles parameter line n, whose value begins at p; gives where the scan goes on.
const char* read_parameter(int n, const char* p) {
    switch (n) {
        case 2:
            return read_shell_program(p);
        case 3:
            config.text_colour = parse_colour(p);
            break;
        case 4:
            config.box_colour = parse_colour(p);
            break;
        case 5:
            config.field_colour = parse_colour(p);
            break;
        case 9:
            config.beep_frequency = static_cast<std::uint16_t>(parse_number(p));
            break;
        case 10:
            config.beep_duration =
                static_cast<std::uint16_t>(milliseconds_to_ticks(parse_number(p)));
            break;
        case 21:
            return read_use_bios(p);
        case 22:
            return read_prompt(p);
        case 23:
            return read_hotkey(p);
        default:
            break;
    }
    return p + 1;
}

// The first 8192 bytes of the file as DOS text mode gives them: carriage returns dropped,
// a Ctrl-Z (or a NUL) ends the text. The result is NUL-ended.
std::string read_config_text() {
    std::string shown = shorten_middle(pc::screen_text_of_name(config.config_path), config_path_shown);
    auto file =
        pc::DosFile::open(config.config_path, pc::DosFile::Access::read, pc::DosFile::Kind::binary);
    if (!file) {
        console_printf("config file '%s' not found\r\n", shown.c_str());
        end_program();
    }
    std::array<std::uint8_t, config_read_limit> raw{};
    std::size_t count = file->read(raw.data(), raw.size());
    bool unreadable = file->failed();
    file->close();
    if (unreadable) {
        console_printf("could not read config file '%s'\r\n", shown.c_str());
        end_program();
    }
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        auto c = static_cast<char>(raw[i]);
        if (c == ctrl_z) break;
        if (c != carriage_return) text += c;
    }
    if (text.empty()) {
        console_printf("error reading config file '%s'\r\n", shown.c_str());
        end_program();
    }
    return text;  // c_str() ends it with a NUL; an embedded NUL ends the scan
}

}  // namespace

// ---- Public pieces ------------------------------------------------------------------

std::string shorten_middle(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    if (limit <= 3) return std::string(text.substr(0, limit));
    std::size_t keep = limit - 3;
    std::size_t head = keep / 2;
    std::size_t tail = keep - head;
    return std::string(text.substr(0, head)) + "..." + std::string(text.substr(text.size() - tail));
}

std::string shorten_path(std::string_view path, std::size_t limit) {
    if (path.size() <= limit || limit <= 3) return shorten_middle(path, limit);
    std::size_t keep = limit - 3;
    std::size_t slash = path.find_last_of("\\/");
    std::size_t file_name = slash == std::string_view::npos ? path.size() : path.size() - slash;
    std::size_t tail = std::min(keep, std::max(keep - keep / 2, file_name));
    return std::string(path.substr(0, keep - tail)) + "..." + std::string(path.substr(path.size() - tail));
}

void config_error_prefix(std::size_t message_length) {
    // "Error in '" and "': " take 13 columns; a path shortened below 20 says too little.
    constexpr std::size_t line_columns = 80;
    constexpr std::size_t prefix_columns = 13;
    constexpr std::size_t shortest = 20;
    std::size_t used = prefix_columns + message_length;
    std::size_t room = line_columns > used ? line_columns - used : 0;
    // A message too long for the line even then runs past column 80 whatever is done.
    std::size_t limit = room >= shortest ? std::min(room, config_path_shown) : config_path_shown;
    std::string shown = shorten_middle(pc::screen_text_of_name(config.config_path), limit);
    console_printf("Error in '%s': ", shown.c_str());
}

int parse_hex_digit(char c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i < 16; ++i) {
        if (digits[i] == upper) return i;
    }
    return -1;
}

int parse_hex_byte(const char* position) {
    int high = parse_hex_digit(position[0]);
    int low = position[0] ? parse_hex_digit(position[1]) : -1;
    return 16 * high + low;
}

std::uint8_t parse_colour(const char* position) {
    const char* p = position;
    int value = parse_hex_byte(p);
    // Look at the third character only when the first two exist.
    if (video.monochrome_display && p[0] && p[1] && p[2] == '/') value = parse_hex_byte(p + 3);
    return static_cast<std::uint8_t>(value & 0xFF);
}

const char* parse_quoted(std::string& destination, const char* position) {
    destination.clear();
    if (*position != '"') missing_quote(position, line_end_from(position));
    const char* p = position + 1;
    while (*p && *p != '"') {
        if (*p == line_end) missing_quote(position, p);
        if (*p == '\\') {
            if (!p[1]) {  // a backslash that ends the text takes nothing
                ++p;
                break;
            }
            p = parse_escape(destination, p + 1);
        } else {
            destination += *p++;
        }
    }
    return *p ? p + 1 : p;
}

const char* duplicate_string(const char* text) {
    try {
        duplicates().emplace_back(text);
    } catch (const std::bad_alloc&) {
        console_printf("Velkor ERROR:  Out of memory\r\n");
        end_program();
    }
    return duplicates().back().c_str();
}

void reset_configuration() {
    config = Configuration{};
    duplicates().clear();
}

void read_configuration_file() {
    std::string text = read_config_text();
    const char* p = text.c_str();
    int n = 0;
    bool at_line_start = false;  // cleared, so that the title line is passed over
    while (*p) {
        if (*p == line_end) {
            at_line_start = true;
            ++p;
        } else if (!at_line_start) {
            ++p;
        } else {
            at_line_start = false;
            if (*p == ' ' || *p == '\t') {
                ++p;
                continue;
            }
            p = read_parameter(n, p);
            ++n;
        }
    }
    if (n < config_parameter_count) {
        config_error("not enough parameters: only %d (required %d)\r\n", n, config_parameter_count);
    }
}

}  // namespace vk
