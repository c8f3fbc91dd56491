// Command records (opcode 09): password, the four markers, and commentary boxes.
#pragma once

#include <cstdint>

#include "input/key_code.h"

namespace vk {

// Handles a byte that arrives in interpreter state 90h, 91h, 92h or 93h.
void command_record_byte(std::uint8_t b);
// Steps the work file back over the 09 and sub-code just written.
void drop_record();
// Shows a commentary box until Esc, Space or an arrow key (returned), or 0 when a local
// command ended the wait.
KeyCode show_commentary_box(std::uint8_t column, std::uint8_t row, std::uint8_t width,
                            std::uint8_t height, const std::uint8_t* text);

}  // namespace vk
