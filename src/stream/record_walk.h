// Walking a tutorial's records without replaying them: where each record begins and ends,
// exactly as the interpreter reads it. A record-start byte of 10h or more enters a state
// directly, so where such a record ends can hang on operands that earlier records left;
// the walker keeps those operands as feed_byte does (a differential test holds the two
// together).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stream/record_kinds.h"

namespace vk {

// The part of the interpreter's state that decides where records end.
struct WalkFields {
    InterpreterState state = state::record_start;
    std::uint16_t screen_offset = 0;
    std::uint16_t run_count = 0;
    std::uint8_t tail_count = 0;  // tail bytes of a commentary record taken so far
};

// Takes one byte as feed_byte does, drawing nothing and waiting for nothing.
void walk_byte(WalkFields& fields, std::uint8_t b);

// One record: where it stands in the stream, how long it is, the fields as they stood
// before its first byte, and whether the stream holds all of it.
struct Record {
    std::size_t offset = 0;
    std::size_t length = 0;
    WalkFields before;
    bool complete = true;
};

// Calls `on_record(const Record&)` for each record of `bytes`, in order, once its last
// byte is read (the last one, cut short, at the end). A stream in pieces goes through a
// RecordWalker of its own, one piece after the other.
class RecordWalker {
public:
    template <class OnRecord>
    void walk(std::span<const std::uint8_t> bytes, OnRecord&& on_record) {
        for (std::uint8_t b : bytes) {
            if (fields_.state == state::record_start) current_ = {.offset = at_, .length = 0, .before = fields_};
            walk_byte(fields_, b);
            ++current_.length;
            ++at_;
            if (fields_.state == state::record_start) on_record(static_cast<const Record&>(current_));
        }
    }
    // At the end of the stream: the record it cuts short, if any.
    template <class OnRecord>
    void finish(OnRecord&& on_record) {
        if (fields_.state == state::record_start) return;
        current_.complete = false;
        on_record(static_cast<const Record&>(current_));
    }

private:
    WalkFields fields_;
    Record current_;
    std::size_t at_ = 0;
};

std::vector<Record> split_records(std::span<const std::uint8_t> bytes);

}  // namespace vk
