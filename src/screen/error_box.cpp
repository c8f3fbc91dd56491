#include "screen/error_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "pc/cp437.h"
#include "screen/console.h"
#include "screen/dialog.h"

namespace vk {

namespace {

constexpr std::uint16_t esc = 27;
// About ten seconds at 18.2 ticks a second before the alarm starts.
constexpr std::uint16_t alarm_after_ticks = 182;

constexpr std::int16_t box_left = 1;
constexpr std::int16_t box_top = 2;
constexpr std::int16_t box_right = 80;
constexpr std::int16_t box_bottom = 6;
constexpr std::uint8_t field_column = 27;  // right behind the prompt
constexpr std::uint8_t field_row = 5;
// A shortened name keeps the message within columns 3 to 78, a blank from each side of
// the frame, as the title and the prompt stand.
constexpr std::size_t message_columns = 76;

char message[format_buffer_size];
const char* error_lines[] = {"VELKOR  Error:", message, "Type <ESC> to continue: "};
static_assert(sizeof error_lines / sizeof error_lines[0] == box_bottom - box_top - 1);

}  // namespace

int show_error_box(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer message to the 79 characters the buffer holds.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    error_lines[1] = message;
    return dialog_box(box_left, box_top, box_right, box_bottom, {error_lines, 3}, field_column,
                      field_row, message, 2, error_box_wait);
}

int show_name_error_box(const char* format, std::string_view name) {
    std::size_t fixed = std::strlen(format) - 2;  // all but the %s
    std::size_t room = message_columns > fixed ? message_columns - fixed : 0;
    std::string shown = shorten_path(pc::screen_text_of_name(name), room);
    return show_error_box(format, shown.c_str());
}

std::int16_t error_box_wait(std::uint8_t, std::uint8_t, void*, std::int16_t) {
    std::uint16_t g = config.beep_frequency;
    std::uint16_t start = current_tick();
    for (;;) {
        if (bios_key_available()) {
            if (wait_key() == esc) break;
            continue;
        }
        if (static_cast<std::uint16_t>(current_tick() - start) > alarm_after_ticks) {
            speaker_tone(g);
            ++g;
            if (g >= static_cast<std::uint16_t>(2u * config.beep_frequency)) {
                g = config.beep_frequency;
            }
            yield_to_multitasker();
        } else {
            // Until the alarm only Esc matters: sleep until it or the alarm's tick.
            yield_until_tick(static_cast<std::uint16_t>(start + alarm_after_ticks + 1));
        }
    }
    speaker_off();
    return 0;
}

}  // namespace vk
