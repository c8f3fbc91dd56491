// The PC's text screen as text: 25 lines of code page 437 glyphs in UTF-8, trailing blanks
// dropped. Tests and the script host's snaps compare screens this way.
#pragma once

#include <string>

namespace vk::pc {
class Pc;
}

namespace vk::host {

std::string screen_row_text(const pc::Pc& pc, int row);  // row 1-25
std::string screen_text(const pc::Pc& pc);              // 25 lines, each ended by '\n'
// The attributes: 25 lines of 80 two-digit hex numbers without spaces.
std::string screen_attributes_text(const pc::Pc& pc);
// Column and row (1-based) of the hardware cursor, as "COLUMN,ROW".
std::string cursor_text(const pc::Pc& pc);

}  // namespace vk::host
