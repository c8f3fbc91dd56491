// The moves every role makes on the replay, from inside a wait (the editor's undo and
// "Save changes", the player's restart and go to a stop): the counters and modes they
// set. The role puts the input, and where it keeps one the screen, back where the replay
// begins; the wait then ends (end_wait_after_command) and the copy loop goes on from there.
#pragma once

namespace vk {

class Role;

// Stop `stop` (1-based, as key_count numbers the stops) becomes the first one waited at:
// key_count 0, fast-forward up to the stop before it, the modes as a run starts. At stop
// 0 or less the replay waits from its start.
void replay_to_stop(int stop);
// Fast-forward to the end of the file, whatever key_count reaches.
void replay_to_end();

// A replay of the whole open tutorial from its first byte through `role`, the work file's
// bytes thrown away: for a program that only looks (an export, the stops of a cut). False
// when the tutorial could not be read, which is no end of it.
bool replay_whole_tutorial(Role& role);

}  // namespace vk
