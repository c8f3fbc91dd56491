// What the learner's side of a tutorial does alike wherever it is played: in vkplay, in
// an exported cast and on the page. One place for the rules, read by the player's and the
// exporter's roles.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "input/key_code.h"

namespace vk {

struct LearnerOptions {
    // The expected key's name shown at once at a key stop; off, only after a wrong key.
    bool hints = true;
    // Ticks before each automatic key that has no delays before it (the editor cuts every
    // run of delays right before a key): a human pace, about six keys a second.
    std::uint32_t key_pace_ticks = 3;
};

// The options in force, set once at start-up by the program that plays.
LearnerOptions& learner_options();

// A key pace as given on a command line: a whole number of ticks, 0 to 1000.
std::optional<std::uint32_t> ticks_from_text(std::string_view text);

// Counts the delays played since the last key, to know whether an automatic key has any.
class KeyPace {
public:
    void delay_played() { delays_ = true; }
    // The ticks to wait before this automatic key: none after recorded delays (or with
    // delays ignored, where the author asked for speed), else the pace. Starts counting
    // afresh for the next key.
    std::uint32_t ticks_before_automatic_key(bool delays_ignored);
    // A stop the learner passes starts the count afresh too.
    void stop_passed() { delays_ = false; }

private:
    bool delays_ = false;
};

// The name a learner is shown for a key: the editor's name, else the key's own
// ("<Shift-Tab>" for 0F00); nullptr for a word that no key of the PC gives.
const char* learner_key_name(KeyCode key);
// Shows that name at the right end of row 25 ("<Space?>" for a word without one); true
// when the key has a name.
bool show_learner_key_name(KeyCode key);

}  // namespace vk
