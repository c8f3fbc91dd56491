#include "play/play_run.h"

#include "config/startup.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "play/player_role.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "run/tutorial_open.h"
#include "screen/console.h"
#include "screen/error_box.h"
#include "screen/video.h"
#include "stream/copy_loop.h"
#include "stream/waits.h"

namespace vk {

namespace {

constexpr StartupTexts player_startup{"Tutorial Player ", "usage: vkplay [<tutorial file name>]\r\n"};

// The screen stays as the tutorial left it: nothing of the player's is written over it.
[[noreturn]] void leave(int code) {
    release_play_files();
    throw pc::ProgramExit{code};
}

void password_gate() {
    switch (pass_password_gate(false)) {
        case PasswordGate::open: return;
        case PasswordGate::too_long:
            show_name_error_box("Password of '%s' is too long to be typed", editor.tutorial_name);
            leave(1);
        case PasswordGate::refused: leave(1);
    }
}

// A read error is no end of the tutorial: it is said, and the player leaves.
void leave_if_unreadable() {
    if (!editor.tutorial_in->failed()) return;
    show_name_error_box("Could not read tutorial file '%s'", editor.tutorial_name);
    leave(1);
}

// At the end: Space plays the tutorial again, Esc leaves; the hotkey's menu works here too.
// True when the replay is to go on.
bool play_again() {
    editor.interpreter_state = 0;  // a tutorial may end inside a record
    status_print("End of tutorial: Space to play it again, Esc to leave");
    for (;;) {
        // The end is no stop: "back one stop" from here leads to the last one.
        bool by_command = wait_for_key_or_hotkey(WaitPoint::delay_wait);
        take_end_of_wait();
        if (!by_command) {
            KeyCode k = read_key();
            if (key_char(k) == 0x1B) return false;
            if (key_char(k) != ' ') {
                beep();
                continue;
            }
            plan_jump(0);
        }
        if (play.jump_pending) {
            take_pending_jump();
            return true;
        }
    }
}

}  // namespace

int play_tutorial(int argc, const char* const* argv) {
    set_role(player_role());
    pc::Regs r;
    r.set_ah(0x0F);
    pc::int86(0x10, r);
    select_screen_for_mode(r.al());
    editor.tutorial_name = load_configuration(argc, argv, player_startup);
    open_named_tutorial({"Name of tutorial file to play:", nullptr, [] { refuse_too_large_tutorial("played"); }});
    // Every byte goes to the null device: the player writes no file.
    editor.work_out = open_discarding_work_file();
    if (!editor.work_out) {
        show_error_box("Could not open the null device");
        leave(1);
    }
    install_hooks();
    password_gate();

    play.play_start = editor.tutorial_in->tell();
    get_cells(1, 1, screen_cells, mem::play_start_screen);
    play.start_cursor = console.console_cursor;
    count_learner_stops();
    leave_if_unreadable();
    show_progress();
    do {
        copy_loop();
        leave_if_unreadable();
    } while (play_again());
    leave(0);
}

void release_play_files() {
    remove_hooks();
    editor.close_input();
    editor.work_out.reset();
}

}  // namespace vk
