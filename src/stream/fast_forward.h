// Fast-forward a span at a time: the copy loop's way through a tutorial while nothing
// waits, with the same outcome as feeding it byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vk {

// Replays, in fast-forward, the whole records at the front of `bytes` (bytes the input
// holds in its buffer, the first of them at input position `at`) exactly as the copy loop
// and feed_byte would one byte at a time: the same screen, operands, counters, record
// starts and work file, which gets the bytes a span at a time. It starts only at a record
// start and stops before what it leaves to them: a record that reaches past the span, a
// command record, a record-start byte of 10 or more, a run of delay records that reaches
// the end of the span, and the record where fast-forward ends. `cut_before_key`: a run of
// delay records directly before a keystroke record is left out. Returns how many bytes it
// took.
std::size_t fast_forward_span(const std::uint8_t* bytes, std::size_t count, std::int32_t at, bool cut_before_key);

// In fast-forward, `count` delay records of a run that is not cut, at a record start:
// each passes on as the copy loop would pass it alone.
void pass_delays(const std::uint8_t* bytes, std::size_t count, std::int32_t at);

}  // namespace vk
