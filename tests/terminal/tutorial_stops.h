// A recorded tutorial checked against the screens it was recorded from: the editor's script
// host replays it with a stop at every keystroke record, and each stop is compared with
// the screen that stood when the key was pressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vk::test {

class TmuxPane;

// 25 rows of 80 code points, from text lines (missing cells are blanks).
using ScreenCells = std::vector<std::u32string>;
ScreenCells cells_of(const std::string& text);
std::string text_of(const ScreenCells& cells);

struct Stop {
    std::string screen;  // 25 lines of 80 cells
    std::string cursor;  // "COLUMN,ROW"
};

// What the pane shows once it has stood still for a moment.
Stop settled_screen(const TmuxPane& pane);

// The keystroke records' key words, in order.
std::vector<std::uint16_t> recorded_keys(const std::string& tutorial_bytes);
// The record-start byte of every record.
std::vector<std::uint8_t> opcodes(const std::string& tutorial_bytes);

// The tutorial's last screen, replayed in-process without waits.
struct TutorialEnd {
    std::vector<std::uint8_t> screen;  // the 4000 bytes
    std::string cursor;
    Stop stop() const;  // as text
};
TutorialEnd replayed_end(const std::string& tutorial_path);

// Replays the tutorial and expects stop i to show shown[i] (but for the key's name at the
// end of the bottom row) and the end to show `last`.
void expect_stops(const std::string& tutorial_path, const std::vector<Stop>& shown,
                  const Stop& last);

}  // namespace vk::test
