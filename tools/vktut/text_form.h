// The text form of a tutorial: one record a line, written so that a person reads it at a
// glance and can write it by hand. `vktut --help` (help_text) describes it in full.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stream/record_walk.h"

namespace vk::vktut {

// The whole stream, one line per record (runs of delay records on one line), each line
// "OFFSET: BYTES  RECORD": the file offset in hex, the first bytes in hex, the record in
// the text form. Building the output gives back the same bytes, for every stream.
std::string dump_text(std::span<const std::uint8_t> bytes);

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
