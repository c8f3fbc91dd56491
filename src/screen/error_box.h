// The one box through which errors during a run are reported; it waits for Esc and sounds
// a rising alarm when Esc is long in coming.
#pragma once

#include <cstdint>
#include <string_view>

namespace vk {

int show_error_box(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A message that names a file: `format` holds one %s, which gets the name as the screen
// can show it, shortened in its middle so that the whole message fits the box and the end
// of the name, the file's own name, stays in view.
int show_name_error_box(const char* format, std::string_view name);
std::int16_t error_box_wait(std::uint8_t column, std::uint8_t row, void* unused_pointer,
                            std::int16_t unused_integer);

}  // namespace vk
