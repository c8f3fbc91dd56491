// The one box through which errors during a run are reported; it waits for Esc and sounds
// a rising alarm when Esc is long in coming.
#pragma once

#include <cstdint>

namespace vk {

int show_error_box(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::int16_t error_box_wait(std::uint8_t column, std::uint8_t row, void* unused_pointer,
                            std::int16_t unused_integer);

}  // namespace vk
