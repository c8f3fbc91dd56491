// The stream interpreter: every byte of a tutorial reaches the work file and the screen here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk {

// Writes the byte to the work file, then advances the interpreter by it.
void feed_byte(std::uint8_t b);

// While the interpreter is inside a text run or a data block (states 13 and C1), feeds
// bytes of it as feed_byte would one by one, in a single pass; it stops where the record
// ends. Returns how many bytes it took: 0 in any other state.
std::size_t feed_data_bytes(const std::uint8_t* bytes, std::size_t count);

}  // namespace vk
