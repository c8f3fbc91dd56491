// The screens that the built editor's or player's script host prints at its snap steps:
// the one reader of them.
#pragma once

#include <string>
#include <vector>

namespace vk::test {

// One snap: its heading ("=== snap", or "=== snap at end" as the program ends), the 25
// rows, "cursor R,C", "tick N", and for "snap attributes" the attribute rows.
struct Snap {
    std::string text;      // the output from the heading to the next snap's (what the run printed after it too)
    std::string screen;    // the 25 rows as printed (trailing blanks dropped), each with its newline
    std::string cursor;    // "R,C"
    unsigned tick = 0;
    std::string attributes;  // for "snap attributes": 25 rows of two hex digits a cell, each with its newline
    bool at_end = false;   // the snap the program prints as it ends

    // Row ROW (1-25) as text.
    std::string row(int row) const;
    // What the learner sees: the rows and the cursor, not the time.
    std::string screen_and_cursor() const { return screen + "cursor " + cursor + "\n"; }
};

// Every snap of a script host's output, in order, the one at the end included.
std::vector<Snap> snaps(const std::string& script_output);
// The snaps of the script's snap steps: all but the one at the end.
std::vector<Snap> step_snaps(const std::string& script_output);

std::string drop_trailing_empty_lines(std::string s);

// The script host's step snaps for a script run on the tutorial by the built program
// (vkedit or vkplay), each screen without the empty rows at its end.
std::vector<Snap> replayed_screens(const std::string& tutorial, const std::string& script,
                                   const std::string& program = "vkedit");

}  // namespace vk::test
