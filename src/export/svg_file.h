// A screen as SVG: its text as text (selectable, found by search, read by a screen
// reader), one element for each run of one colour in a row, the backgrounds as rectangles,
// the cursor as its underline; 720 x 400 units, the cells of the PNG.
#pragma once

#include <string>
#include <string_view>

#include "export/text_screen.h"

namespace vk::vktut {

std::string svg_file(const TextScreen& screen, std::string_view title);

}  // namespace vk::vktut
