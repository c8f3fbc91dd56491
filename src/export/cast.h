// asciicast files: the recording format that terminal web players read. A cast is a header
// line and one JSON array a line for each event; v2 gives each event its time since the
// start, v3 the time since the event before.
#pragma once

#include <cstdint>
#include <functional>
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

// Microseconds from the start to the tick, rounded.
std::int64_t tick_microseconds(std::uint64_t tick);
// Milliseconds, rounded up: the times a cast holds (ticks are 55 ms apart, so no two
// ticks share one, and a reader that counts ticks finds each event in its tick). Both
// formats write these, so that a v3 cast's intervals add up exactly to the v2 times.
std::int64_t tick_milliseconds(std::uint64_t tick);

// Where a cast's bytes go as they are written: false when they could not be taken.
using ByteSink = std::function<bool(std::string_view)>;

// Writes a cast a line at a time, so that a cast of any length needs no more memory than
// its longest event; each line as short as JSON allows (no spaces). `lead` puts every
// event that many milliseconds later (the page's player needs nothing at time 0).
class CastWriter {
public:
    CastWriter(CastFormat format, const CastHeader& header, ByteSink sink, std::int64_t lead = 0);
    void put(const CastEvent& event);
    // False once the sink refused a line.
    bool ok() const { return ok_; }

private:
    CastFormat format_;
    ByteSink sink_;
    std::int64_t lead_;
    std::int64_t previous_ = 0;
    bool ok_ = true;
    std::string line_;
};

// The whole cast, ending with a newline. The same events give the same bytes.
std::string write_cast(CastFormat format, const CastHeader& header,
                       const std::vector<CastEvent>& events);

// Seconds as a cast writes them: up to six decimals, trailing zeros dropped ("0", "1.5").
std::string cast_seconds(std::int64_t microseconds);

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters
// escaped, `<` before `/` or `!` too (so that a cast can stand inside an HTML script
// element: no "</script" and no "<!--" can appear in it), malformed
// UTF-8 as U+FFFD.
std::string json_string(std::string_view utf8);

}  // namespace vk::vktut
