// The stream interpreter: every byte of a tutorial reaches the work file and the screen here.
#pragma once

#include <cstdint>

namespace vk {

// Writes the byte to the work file, then advances the interpreter by it.
void feed_byte(std::uint8_t b);

}  // namespace vk
