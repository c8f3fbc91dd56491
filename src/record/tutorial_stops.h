// What a tutorial holds for typing its keys into a program again: the key and the screen at
// every stop, and the author's records (markers, commentaries) in front of each, read by
// replaying the tutorial in a role of its own that waits for nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "record/frame.h"

namespace vk::record {

struct TutorialStop {
    // A key stop types `key`; a commentary stop only shows the author's box.
    bool commentary = false;
    std::uint16_t key = 0;
    // A key typed in automatic-key mode: the learner does not stop there.
    bool automatic = false;
    // The stop as the player numbers it (keys in single-key mode and commentaries, from 1);
    // for an automatic key, the stop before it (0 before the first).
    int number = 0;
    // The screen when the key was pressed (a commentary box is not part of it). A hidden
    // cursor stands at column 0 of row 25, below the screen, as the recorder writes it.
    Frame screen;
    // The author's records in front of this stop, as they stand in the file: markers, and
    // for a commentary stop the commentary record last.
    std::vector<std::uint8_t> before;
};

struct TutorialStops {
    // Records at the head of the file, before anything is drawn: the password record and
    // markers. Only there does a password record lock a tutorial.
    std::vector<std::uint8_t> head;
    // Every key and commentary, in order.
    std::vector<TutorialStop> stops;
    // The author's records after the last stop.
    std::vector<std::uint8_t> after;
    // The screen as the tutorial leaves it.
    Frame end;
    int key_stops = 0;
    int learner_stops = 0;  // as the player counts them
    std::string error;  // empty when the replay went through
};

// Replays the tutorial at `path`. A tutorial locked by a password is read only with it.
TutorialStops read_tutorial_stops(const std::filesystem::path& path,
                                  const std::optional<std::string>& password);

// The cursor as a recording writes it: a hidden one at column 0 of row 25.
Frame with_cursor_as_recorded(Frame f);

}  // namespace vk::record
