// The two places where the replay stops for a record: a delay record and a keystroke
// record, handed to the role in force; and the waiting loops that roles build on.
#pragma once

#include "input/key_code.h"
#include "stream/role.h"

namespace vk {

// A delay record: the role's delay, unless in fast-forward or with delays ignored.
void delay_step();
// A keystroke record: counts the stop, then the role's key stop unless in fast-forward.
void keystroke_step(KeyCode key);

// Row 25 from column 61 to 80, where a step shows its text.
void save_status_cells();
void restore_status_cells();

// Waits until the tick count changes; the hotkey meanwhile goes to the role (delay_wait),
// whose result is ignored: a delay always ends at the next tick.
void wait_one_tick();
// Waits until a key is ready or the role's hotkey command ends the wait (true).
bool wait_for_key_or_hotkey(WaitPoint wait_point);

// Sets end_wait_pending in key_mode unless it is set already: the key or box wait that
// runs ends without taking a key.
void request_end_of_wait();
// The same from a command given at `wait_point`: a delay's wait ends at its tick anyway.
void end_wait_after_command(WaitPoint wait_point);
// Takes end_wait_pending out of key_mode; true when it was set.
bool take_end_of_wait();

// When a key stop shows the expected key's name: at once (the editor), or only once a
// wrong key was pressed (the player).
enum class KeyNameShown : std::uint8_t { at_once, after_wrong_key };
// Whose names a key stop shows: the editor's (a key without one is asked for as Space,
// "<Space?>"), or the learner's, who is shown such a key by its own name and passes it
// with that key or with Space.
enum class KeyNames : std::uint8_t { editors, learners };

// Waits until the recorded key is pressed: a key with a character is matched by its
// character alone, one without by the whole word, and Space always passes; a key without
// a name is asked for as Space ("<Space?>"). A wrong key is taken and beeps. A pending
// end of wait ends it without taking a key. Row 25's last 20 cells are as before after it.
void wait_for_recorded_key(KeyCode key, KeyNameShown shown, KeyNames names = KeyNames::editors);

}  // namespace vk
