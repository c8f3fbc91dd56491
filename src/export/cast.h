// asciicast files: the recording format that terminal web players read. A cast is a header
// line and one JSON array a line for each event; v2 gives each event its time since the
// start, v3 the time since the event before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::vktut {

enum class CastFormat : std::uint8_t { v2, v3 };

// One event at a whole number of timer ticks since the start: "o" output written to the
// terminal, "i" a key's text, "m" a marker with its label.
struct CastEvent {
    std::uint64_t tick = 0;
    char code = 'o';
    std::string data;  // UTF-8
    friend bool operator==(const CastEvent&, const CastEvent&) = default;
};

struct CastHeader {
    std::string title;
    std::optional<std::int64_t> timestamp;  // Unix seconds; none unless asked for
};

// The PC's timer ticks 1193182 / 65536 times a second.
inline constexpr std::uint64_t pit_hz = 1193182;
inline constexpr std::uint64_t tick_divisor = 65536;

// Microseconds from the start to the tick, rounded: both formats write these, so that a
// v3 cast's intervals add up exactly to the v2 times.
std::int64_t tick_microseconds(std::uint64_t tick);

// The whole cast, ending with a newline. The same events give the same bytes.
std::string write_cast(CastFormat format, const CastHeader& header,
                       const std::vector<CastEvent>& events);

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters
// escaped, `<` too (so that a cast can stand inside an HTML script element), malformed
// UTF-8 as U+FFFD.
std::string json_string(std::string_view utf8);

}  // namespace vk::vktut
