// asciicast recordings (versions 2 and 3): the terminal's size and the events, with their
// times from the start.
#pragma once

#include <istream>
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

// The events one at a time, each line read as it comes, so a recording of any length takes
// the memory of one line.
class CastReader {
  public:
    // No line of a recording is longer (a recorder writes its output in small pieces).
    static constexpr std::size_t longest_line = std::size_t{8} << 20;
    // No event comes later than this many seconds after the start.
    static constexpr double latest_time = 1e12;

    // Reads the header; error() says what was wrong with it.
    explicit CastReader(std::istream& in);
    // The header's version and size (events empty).
    const Cast& cast() const { return cast_; }
    // The next event; false at the end or at a fault (error() then says which line).
    bool next(CastEvent& e);
    const std::string& error() const { return error_; }

  private:
    bool next_line(std::string_view& line);
    bool read_header();
    bool fail(const std::string& message);

    std::istream& in_;
    std::string line_;
    int line_number_ = 0;
    Cast cast_;
    double clock_ = 0;
    bool header_ = false;
    std::string error_;
};

// A whole recording in memory (the tests' form).
CastResult read_cast(std::string_view text);

}  // namespace vk::vktut
