// A program's screen compared with a tutorial's: characters, VGA attributes and cursor, with
// regions left out (a clock, a date, a process id), and the difference told as rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/frame.h"

namespace vk::record {

// 0-based, whole cells.
struct ScreenRegion {
    int row = 0, column = 0, width = 0, height = 0;
};

// "ROW,COL,WxH", 1-based row and column; nullopt when it is not one inside the screen.
std::optional<ScreenRegion> region_from(std::string_view text);

class ScreenCheck {
  public:
    explicit ScreenCheck(const std::vector<ScreenRegion>& ignored);

    // Hidden cursors compare equal wherever they stand.
    bool same(const Frame& want, const Frame& got) const;
    // The rows that differ, old (the tutorial's) and new (the program's), each line
    // indented; empty when same().
    std::string difference(const Frame& want, const Frame& got) const;

  private:
    bool cell_differs(const Frame& want, const Frame& got, int cell, int plane) const;

    std::vector<bool> ignored_;  // per cell
};

}  // namespace vk::record
