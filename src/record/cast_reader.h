// asciicast recordings (versions 2 and 3): the terminal's size and the events, with their
// times from the start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vk::vktut {

struct CastEvent {
    double time = 0;  // seconds since the start
    char code = 'o';  // o output, i input, r resize, m marker, x exit
    std::string data;
};

struct Cast {
    int version = 0;
    int columns = 0, rows = 0;
    std::vector<CastEvent> events;
};

struct CastResult {
    Cast cast;
    std::string error;  // empty when the recording was read; else "line N: ..."
};

CastResult read_cast(std::string_view text);

}  // namespace vk::vktut
