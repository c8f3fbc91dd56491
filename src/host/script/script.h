// The step language of the script host: one step a line, '#' starts a comment.
//   key K...      keys into the BIOS keyboard buffer (key names, or four hex digits)
//   type TEXT     one key for each character of the rest of the line
//   hold LETTERS  hold shift keys (A Alt, C Ctrl, L left Shift, R right Shift); alone: release
//   tick N        let N timer ticks pass
//   snap          print the screen
//   snap attributes   and its attributes
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk::host {

struct ScriptStep {
    enum class Kind : std::uint8_t { key, hold, tick, snap };
    Kind kind = Kind::snap;
    int line = 0;
    std::vector<std::uint16_t> keys;  // key, and type as keys
    std::uint16_t shift_bits = 0;     // hold: shift-state bits, left Ctrl/Alt << 8
    std::uint32_t ticks = 0;          // tick
    bool attributes = false;          // snap: the attributes too
    std::string text;                 // the step as written, for messages
};

struct ScriptError {
    int line;
    std::string message;
};

// Parses a whole script; on the first fault, the error names the line.
std::vector<ScriptStep> parse_script(std::string_view text, std::vector<ScriptError>& errors);

}  // namespace vk::host
