// Splits a tutorial byte stream into records exactly where the editor's interpreter ends
// them. The interpreter keeps only a state and a few operand fields between bytes, and a
// record-start byte of 10h or more enters a state directly, so where such a record ends
// can depend on operands that earlier records left; the splitter tracks those fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vk::vktut {

// The part of the interpreter's state that decides where records end.
struct SplitterFields {
    std::uint8_t state = 0;  // 0: the next byte starts a record
    std::uint16_t screen_offset = 0;
    std::uint16_t run_count = 0;
    std::uint8_t tail_count = 0;  // tail bytes of a commentary record taken so far
};

// Takes one byte as the interpreter's state table does, without drawing or waiting.
void advance(SplitterFields& fields, std::uint8_t b);

struct Record {
    std::size_t offset = 0;  // in the stream
    std::size_t length = 0;
    SplitterFields before;  // the fields as they stood before the record-start byte
    bool complete = true;   // false for a last record that the stream cuts short
};

// Cuts a stream into records byte by byte, for streams too large to hold: the one way dump
// and build walk records.
class RecordCutter {
  public:
    // Takes the next byte; true when it ends a record.
    bool take(std::uint8_t b) {
        if (fields_.state == 0) before_ = fields_;
        advance(fields_, b);
        return fields_.state == 0;
    }
    // Whether the bytes so far end inside a record (the next byte does not start one).
    bool inside_record() const { return fields_.state != 0; }
    // The fields before the start byte of the record taken last.
    const SplitterFields& before() const { return before_; }

  private:
    SplitterFields fields_, before_;
};

std::vector<Record> split_records(std::span<const std::uint8_t> bytes);

// A record-start byte whose record is the start byte and one byte more that nothing uses:
// the filler opcodes 07, 08, 0B, 0D, 0E and the bytes from 10h up whose state takes one
// byte and ignores it.
bool is_filler_start(std::uint8_t b);

}  // namespace vk::vktut
