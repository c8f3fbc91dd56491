// What the learner's side of a tutorial does alike wherever it is played: in vkplay, in
// an exported cast and on the page. One place for the rules, read by the player's and the
// exporter's roles.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "input/key_code.h"
#include "stream/role.h"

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

// Whether the learner stops at a key record and presses the key: in single-key mode.
// Other keys are automatic: they play by themselves.
bool learner_stops_at_key();

// A role that plays as the learner sees it: the player, the exporter and what counts
// their stops. It sorts the records into the learner's stops (keys in single-key mode,
// commentaries) and automatic keys, keeps the pace of those, and plays the delays before
// automatic keys; a role fills in what each does.
class LearnerRole : public Role {
public:
    void delay() final;
    void key_stop(KeyCode key) final;
    void commentary(Commentary box) final;
    // Automatic keys play after the delays recorded before them; where the learner presses
    // the key, the learner's own pause takes the place of the recorded one.
    bool plays_delays_before_key() final { return !learner_stops_at_key(); }

protected:
    // A delay record played: one tick.
    virtual void delay_tick() {}
    // The learner stops here until the key.
    virtual void learner_key(KeyCode /*key*/) {}
    // A key that plays by itself after `pace_ticks` (none after recorded delays).
    virtual void automatic_key(KeyCode /*key*/, std::uint32_t /*pace_ticks*/) {}
    // The learner stops here until the box is closed.
    virtual void learner_commentary(Commentary /*box*/) {}

private:
    KeyPace pace_;
};

// The name a learner is shown for a key: the editor's name, else the key's own
// ("<Shift-Tab>" for 0F00); nullptr for a word that no key of the PC gives.
const char* learner_key_name(KeyCode key);
// Shows that name at the right end of row 25 ("<Space?>" for a word without one); true
// when the key has a name.
bool show_learner_key_name(KeyCode key);

}  // namespace vk
