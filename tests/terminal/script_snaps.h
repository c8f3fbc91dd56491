// The screens that the built editor's or player's script host prints at its snap steps.
#pragma once

#include <string>
#include <vector>

namespace vk::test {

struct Snap {
    std::string screen;  // lines, trailing blanks and empty lines dropped
    std::string cursor;
};

std::string drop_trailing_empty_lines(std::string s);

// The script host's snaps (not the one at the end) for a script run on the tutorial by
// the built program (vkedit or vkplay).
std::vector<Snap> replayed_screens(const std::string& tutorial, const std::string& script,
                                   const std::string& program = "vkedit");

}  // namespace vk::test
