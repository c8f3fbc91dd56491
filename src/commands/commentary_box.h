// The editor's commentary box: shown at its stop until the author fixes it, moved on the
// arrow keys (the drawing and the key wait are the replay's, stream/command_records.h).
#pragma once

#include <cstdint>

#include "input/key_code.h"
#include "stream/role.h"

namespace vk {

// The box drawn until Esc, Space or an arrow key (returned), or 0 when a local command
// ended the wait; the screen is put back.
KeyCode show_commentary_box(std::uint8_t column, std::uint8_t row, std::uint8_t width,
                            std::uint8_t height, const std::uint8_t* text);
// Shown until the author fixes it with Esc or Space, moved on the arrow keys, its last
// place written back over the column and row bytes just copied.
void commentary_display_loop(Commentary box);

}  // namespace vk
