// Editing a recording without the editor: stops cut out, delays retimed, tutorials joined.
// Where records are taken out, the record planner puts in the cheapest records from the
// screen before to the screen after, so the learner sees at every remaining stop exactly
// what the original showed there. Each result is replayed and checked against the
// original's stops before it is handed back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "record/stop_replay.h"

namespace vk::record {

struct EditResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty when the edit went through
    int stops = 0;      // the result's stops
};

// The records that make `to` out of `from`: the planner's screen records, a cursor record
// where the cursor differs, a marker for each mode that differs. Nothing when they are
// equal. Before its first cursor record a replay shows the cursor where the PC had it,
// which no cursor record gives together with the interpreter's own: for such a `to`,
// `shown` chooses the cursor the learner sees, else the one cursor characters write at.
std::vector<std::uint8_t> records_between(const ReplayState& from, const ReplayState& to, bool shown = true);

// Stops first..last (from 1) taken out with everything recorded from the first of them up
// to the stop behind the last; in their place the records from the screen at `first` to
// the screen at last + 1. Cutting through the last stop takes out the rest of the tutorial.
EditResult cut_stops(std::span<const std::uint8_t> tutorial, int first, int last);

// Every run of delay records divided by `speed` (rounded, at least one delay where there
// was one) and at most `longest` delays long.
EditResult retime(std::span<const std::uint8_t> tutorial, double speed, std::optional<int> longest);

// The parts one after the other, each from the screen a replay starts with; a password
// record only from the first part.
EditResult join(const std::vector<std::span<const std::uint8_t>>& parts);

// The password a tutorial is locked with (the record at its very start), unmasked; none
// when it has none. `too_long` is set when it could never be typed.
std::optional<std::string> stored_password(std::span<const std::uint8_t> tutorial, bool& too_long);

}  // namespace vk::record
