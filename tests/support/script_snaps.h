// The screens that the built editor's or player's script host prints at its snap steps.
#pragma once

#include <string>
#include <vector>

namespace vk::test {

struct Snap {
    std::string screen;  // lines, trailing blanks dropped (and by replayed_screens, empty lines at the end)
    std::string cursor;
};

std::string drop_trailing_empty_lines(std::string s);

// The snaps in a script host's output, their 25 lines as printed (nothing dropped).
std::vector<Snap> snaps_in(const std::string& script_output);

// The script host's snaps (not the one at the end) for a script run on the tutorial by
// the built program (vkedit or vkplay).
std::vector<Snap> replayed_screens(const std::string& tutorial, const std::string& script,
                                   const std::string& program = "vkedit");

}  // namespace vk::test
