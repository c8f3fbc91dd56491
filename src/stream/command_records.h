// Command records (opcode 09): password, the four markers, and commentary boxes.
#pragma once

#include <cstdint>

#include "input/key_code.h"
#include "stream/role.h"

namespace vk {

// Handles a byte that arrives in interpreter state 90h, 91h, 92h or 93h.
void command_record_byte(std::uint8_t b);
// Steps the work file back over the 09 and sub-code just written.
void drop_record();

// Draws a commentary box over the screen, in the box colour, with "<Esc>" on the status
// line, keeping the screen under it (the commentary save area); remove_commentary_box puts
// that screen back.
void draw_commentary_box(Commentary box);
void remove_commentary_box();
// Waits for a key that `closes` accepts and returns it, beeping at others; the hotkey goes
// to the role (box_wait). 0 when a command ended the wait through end_wait_pending.
KeyCode wait_for_box_key(bool (*closes)(KeyCode));

}  // namespace vk
