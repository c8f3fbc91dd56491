// The screen records that turn one screen into another, chosen to be few bytes: block
// moves for what scrolled or moved along a line, rectangles and vertical runs for uniform
// areas, horizontal runs of one byte, text runs for the rest. Characters and attributes
// are separate planes to the records (a run writes every second byte), so each plane is
// covered on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "record/frame.h"

namespace vk::record {

// Appends records that make `to` out of `from`. With `whole` set every cell is written,
// whatever `from` holds (the first frame of a recording). Cells that `skip_characters`
// marks need no character written (a cursor character record writes them after).
void append_screen_changes(std::vector<std::uint8_t>& out, const Cells& from, const Cells& to,
                           bool whole, const std::vector<bool>* skip_characters = nullptr);

}  // namespace vk::record
