// A tutorial's bytes replayed in-process through the interpreter, waiting for nothing, to
// learn what the learner sees at every stop: the screen, the cursor and the modes. Stops
// are numbered as the player counts them: a recorded key in single-key mode, or a
// commentary box. Cut, retime and join are planned and checked on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "record/frame.h"

namespace vk::record {

// The replay at one record start: what shows, and what the records to come build on.
struct ReplayState {
    Cells cells{};
    std::uint8_t cursor_column = 0;  // the interpreter's cursor, 1-based (0 before any cursor record)
    std::uint8_t cursor_row = 0;
    std::uint8_t shown_column = 0;   // the cursor the learner sees (the BIOS's), 0-based
    std::uint8_t shown_row = 0;
    bool ignore_delays = false;
    bool single_keys = true;
    friend bool operator==(const ReplayState&, const ReplayState&) = default;
};

struct StopPlace {
    // Where the stop's step begins: its record, or the run of delays in front of a key
    // that the player passes over while it waits for the key.
    std::size_t start = 0;
    // What the learner sees there (the screen, the shown cursor, the modes) and the stop
    // itself (its key, or its box): equal digests, equal stops.
    std::uint64_t digest = 0;
};

struct StopReplay {
    ReplayState first;                // as the replay begins
    ReplayState last;                 // as the tutorial leaves it
    std::uint64_t last_digest = 0;    // of `last`
    std::vector<StopPlace> stops;
    std::vector<ReplayState> wanted;  // the states at the stops asked for, in that order
    // Where a last record cut short by the end of the file begins (bytes.size() when the
    // file ends at a record's end), and where a run of delays ends the file (the player
    // passes over it) or the same as complete_end.
    std::size_t complete_end = 0;
    std::size_t end_delays = 0;
};

// The digest of what the learner sees in a state, as StopPlace and last_digest take it.
std::uint64_t seen_digest(const ReplayState& state);

// Replays `bytes` from a fresh start. `wanted` names stops (from 1) whose whole state is
// kept.
StopReplay replay_stops(std::span<const std::uint8_t> bytes, std::span<const int> wanted = {});

}  // namespace vk::record
