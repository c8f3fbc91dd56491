// The text form of a tutorial: one record a line, written so that a person reads it at a
// glance and can write it by hand. `vktut --help` (help_text) describes it in full.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stream/record_walk.h"

namespace vk::vktut {

// The largest count a delay line or a repeated byte (HH*N) takes.
constexpr long largest_repeat = 1 << 24;

// The whole stream, one line per record (runs of delay records on one line), each line
// "OFFSET: BYTES  RECORD": the file offset in hex, the first bytes in hex, the record in
// the text form; a last line "# N bytes, M records". Building the output gives back the
// same bytes, for every stream.
std::string dump_text(std::span<const std::uint8_t> bytes);

// The same dump for a stream given piece by piece: text goes to `out` as it is ready, and
// memory stays small whatever the stream's size (a record too long to show in its own
// form, a skipped block of a gigabyte, goes out as hex while it is read).
class StreamDump {
  public:
    explicit StreamDump(std::function<void(std::string_view)> out) : out_(std::move(out)) {}
    void feed(std::span<const std::uint8_t> bytes);
    // The last record, perhaps cut short, and the line with the counts.
    void finish();

  private:
    void end_record(std::span<const std::uint8_t> last_bytes, bool complete);
    void carry(std::span<const std::uint8_t> bytes);
    void hex_byte(std::uint8_t b);
    void end_hex_run();
    void flush_delays();

    std::function<void(std::string_view)> out_;
    std::string text_;  // lines not yet handed to out_
    WalkFields fields_;
    std::uint64_t offset_ = 0, records_ = 0;
    std::uint64_t delay_offset_ = 0, delays_ = 0;  // a run of delay records not yet shown
    // The record being read: where it began, the fields before it, and the bytes it had in
    // earlier pieces while they are few (then they go out as hex as they come).
    std::uint64_t record_offset_ = 0;
    WalkFields record_before_;
    std::vector<std::uint8_t> carried_;
    std::uint64_t carried_length_ = 0;
    std::uint8_t record_start_ = 0;
    bool as_hex_ = false;
    std::uint8_t run_byte_ = 0;
    long run_length_ = 0;
};

// One record in the text form, with a comment where the form is raw hex.
std::string describe_record(std::span<const std::uint8_t> record, const WalkFields& before, bool complete);

struct TextProblem {
    int line = 0;  // 1-based
    std::string message;
};

struct BuildResult {
    std::vector<std::uint8_t> bytes;
    std::vector<TextProblem> errors;    // any error: the bytes are not to be written
    std::vector<TextProblem> warnings;  // bytes that do not start a record where the line does
};

BuildResult build_tutorial(std::string_view text);

extern const char* const help_text;

}  // namespace vk::vktut
