/*
 * Plays a tutorial to the learner and carries out the jumps the menu asks for, with the state
 * shared through play. count_learner_stops runs the replay once with a role that notes the stops
 * without waiting; after that the player's role waits at the same callbacks. plan_jump records a
 * move, and the wait under way calls take_pending_jump when it ends, which restarts the replay.
 * Start position, cursor and screen must be saved before the first restart.
 */
#include "play/player_role.h"

#include <cstdio>

#include "pc/dos_file.h"
#include "pc/pc.h"
#include "play/learner_menu.h"
#include "pc/program_memory.h"
#include "screen/video.h"
#include "stream/command_records.h"
#include "stream/copy_loop.h"
#include "stream/learner_rules.h"
#include "stream/replay_moves.h"
#include "stream/waits.h"

namespace vk {

PlayState play;

namespace {

// The learner closes a box with Space, Esc or Enter.
bool closes_learner_box(KeyCode k) { return key_char(k) == ' ' || key_char(k) == 0x1B || key_char(k) == 0x0D; }

// Notes the stops without waiting at any.
class StopCounter : public LearnerRole {
    void learner_key(KeyCode) override { play.stops.push_back(editor.key_count); }
    void learner_commentary(Commentary) override { play.stops.push_back(editor.key_count); }
};

// target is one less than the key_count of the wanted stop. With stops at 5, 9 and 14, a jump to
// stop 2 arrives with target 8 and passes 9 to replay_to_stop; a plain restart passes 0.
void restart_replay(bool fast, std::int16_t target) {
    put_cells(1, 1, screen_cells, mem::play_start_screen);
    set_cursor(play.start_cursor.column, play.start_cursor.row);
    editor.tutorial_in->seek(play.play_start);
    EditorState& e = editor;
    e.interpreter_state = state::record_start;
    replay_to_stop(fast ? target + 1 : 0);
    e.screen_offset = e.source_offset = e.run_count = e.rect_height = 0;
    e.cursor_column = e.cursor_row = e.key_scan = 0;
    e.commentary_write_pos = 0;
    e.commentary_tail_count = 0;
}

}  // namespace

void PlayerRole::delay_tick() {
    wait_one_tick();
    take_pending_jump();
}

void PlayerRole::automatic_key(KeyCode, std::uint32_t pace_ticks) {
    for (std::uint32_t t = pace_ticks; t > 0; --t) {
        wait_one_tick();
        if (play.jump_pending) break;
    }
    take_pending_jump();
}

void PlayerRole::learner_key(KeyCode key) {
    show_progress();
    wait_for_recorded_key(key, learner_options().hints ? KeyNameShown::at_once : KeyNameShown::after_wrong_key,
                          KeyNames::learners);
    take_pending_jump();
}

void PlayerRole::learner_commentary(Commentary box) {
    show_progress();
    draw_commentary_box(box);
    wait_for_box_key(closes_learner_box);
    // The box is taken down before the jump, which puts the start screen back; done afterwards,
    // the removal would act on the wrong screen.
    remove_commentary_box();
    take_pending_jump();
}

std::uint8_t PlayerRole::hotkey(WaitPoint wait_point) { return learner_menu(wait_point); }

PlayerRole& player_role() {
    static PlayerRole role;
    return role;
}

void count_learner_stops() {
    StopCounter counter;
    Role& player = role();
    set_role(counter);
    play.stops.clear();
    restart_replay(false, 0);
    copy_loop();
    set_role(player);
    restart_replay(false, 0);
}

// A stop counts from the moment the learner waits at it, because its noted key_count equals the
// current one then: with stops at 5, 9 and 14, a key_count of 9 gives 2.
int reached_stop() {
    int n = 0;
    while (n < stop_total() && play.stops[static_cast<std::size_t>(n)] <= editor.key_count) ++n;
    return n;
}

int stop_total() { return static_cast<int>(play.stops.size()); }

void plan_jump(int stop) {
    play.jump_pending = true;
    play.jump_fast = stop >= 1 && stop <= stop_total();
    // Fast-forward ends behind the stop before the wanted one.
    play.jump_target = play.jump_fast ? static_cast<std::int16_t>(play.stops[static_cast<std::size_t>(stop - 1)] - 1) : 0;
}

void take_pending_jump() {
    if (!play.jump_pending) return;
    play.jump_pending = false;
    restart_replay(play.jump_fast, play.jump_target);
    // A move in fast-forward shows its progress at the stop it reaches.
    if (!play.jump_fast) show_progress();
}

void show_progress() {
    char text[40];
    std::snprintf(text, sizeof text, "stop %d of %d", reached_stop(), stop_total());
    if (play.progress_shown == text) return;
    play.progress_shown = text;
    pc::machine().host().progress(pc::machine(), text);
}

}  // namespace vk
