// The screen records' work on the 4000 screen bytes at screen_base, shared by feed_byte
// and the fast-forward replay: every bound is tested here, once a record (once a byte for
// text runs), before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stream/editor_state.h"

namespace vk {

// The 4000 screen bytes as one host array, when they lie inside their segment (as they do
// but for a shadow buffer near a segment's end); null otherwise. Only held within a record.
std::uint8_t* screen_bytes_in_host();
void write_screen(std::uint32_t offset, std::uint8_t b);

// Data bytes of a text run from `offset` on, every other byte, as far as the screen goes;
// gives the offset behind the last one written (it stays once past the screen).
std::uint16_t show_text_bytes(std::uint16_t offset, const std::uint8_t* bytes, std::size_t count);

// The records with their operands in EditorState; each leaves the operands as the record's
// byte loop would (see each).
void horizontal_run(EditorState& e, std::uint8_t b);
void vertical_run(EditorState& e, std::uint8_t b);
void rectangle_fill(EditorState& e, std::uint8_t b);
void block_move(EditorState& e);
// The character into the cell at the replay cursor, and the cursor one column on; the
// caller moves the hardware cursor.
void cursor_character_cell(EditorState& e, std::uint8_t b);

}  // namespace vk
