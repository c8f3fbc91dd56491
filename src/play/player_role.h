// The player's role in the interpreter: the learner's side of a tutorial. Delays are
// waited for while they are in use, keys in single-key mode wait for the learner (the
// expected key's name shown at once, or after a wrong key without hints), keys in
// automatic mode play by themselves after their recorded delays or at a human pace,
// commentary boxes wait for Space, Esc or Enter. Nothing is
// written and nothing is asked; the learner's menu is behind the hotkey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stream/editor_state.h"
#include "stream/learner_rules.h"
#include "screen/console.h"
#include "stream/role.h"

namespace vk {

// Where the learner can go, and a move there that a menu command asked for.
struct PlayState {
    std::int32_t play_start = 0;        // where the replay begins: behind a password record
    ConsoleCursor start_cursor;          // with the screen kept at mem::play_start_screen
    std::vector<std::int16_t> stops;    // key_count of every stop the learner waits at
    bool jump_pending = false;
    bool jump_fast = false;             // fast-forward up to jump_target
    std::int16_t jump_target = 0;       // skip_target of the replay
    std::string progress_shown;
};
extern PlayState play;

class PlayerRole : public LearnerRole {
public:
    std::uint8_t hotkey(WaitPoint wait_point) override;

private:
    void delay_tick() override;
    void learner_key(KeyCode key) override;
    void automatic_key(KeyCode key, std::uint32_t pace_ticks) override;
    void learner_commentary(Commentary box) override;
};
PlayerRole& player_role();

// Notes every stop the learner will wait at into play.stops, reading the tutorial from
// play.play_start to its end without waiting; the screen and the replay are then as at
// the start again.
void count_learner_stops();

// Learner stops reached so far: those whose key_count is at most the current one.
int reached_stop();
int stop_total();
// Asks for the replay to start again, waiting from the beginning (stop 0) or going to a
// stop 1..stop_total() in fast-forward; taken when the current wait has ended.
void plan_jump(int stop);
// Carries a planned jump out: the screen as at the start, the input at play_start, the
// counters and modes as a run begins.
void take_pending_jump();
// "stop N of M" to the host, when it changed.
void show_progress();

}  // namespace vk
