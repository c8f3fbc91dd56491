#include "play/learner_menu.h"

#include <cstdio>

#include "pc/program_exit.h"
#include "play/player_role.h"
#include "stream/editor_state.h"
#include "screen/dialog.h"
#include "screen/error_box.h"
#include "stream/waits.h"

namespace vk {

namespace {

// One line per inner row of the box from row 11 to row 20.
constexpr std::int16_t menu_top = 11;
const char* const menu_lines[] = {
    "Tutorial",
    "",
    "    1. restart",
    "    2. back one stop",
    "    3. go to stop N",
    "    4. quit",
    "",
    "Selection:",
};
constexpr int menu_line_count = sizeof menu_lines / sizeof menu_lines[0];
static_assert(menu_top + menu_line_count + 1 == 20);

enum Choice : std::uint8_t { restart = 0, back_one_stop = 1, go_to_stop = 2, quit = 3 };
constexpr std::int16_t menu_entries = quit + 1;

// The stop to go back to: the one before the stop waited at, or the last one passed
// when the hotkey came between stops.
int stop_before(WaitPoint wait_point) {
    int reached = reached_stop();
    return wait_point == WaitPoint::delay_wait ? reached : reached - 1;
}

// False after Esc or a number that names no stop.
bool ask_stop(int& stop) {
    char question[40];
    std::snprintf(question, sizeof question, "Go to stop (1 to %d): ", stop_total());
    std::int16_t n = 0;
    if (ask_number(question, &n) != 0) return false;
    if (n < 1 || n > stop_total()) {
        show_error_box("There is no stop %d", n);
        return false;
    }
    stop = n;
    return true;
}

}  // namespace

std::uint8_t learner_menu(WaitPoint wait_point) {
    // A move starts the replay at a record start, as every wait has it.
    if (editor.interpreter_state != 0) return 0;
    std::uint8_t choice = 0;
    if (ask_menu(menu_top, {menu_lines, menu_line_count}, &choice, menu_entries) != 0) return 0;
    int stop = 0;
    switch (choice) {
        case restart: break;
        case back_one_stop: stop = stop_before(wait_point); break;
        case go_to_stop:
            if (!ask_stop(stop)) return 0;
            break;
        default: throw pc::ProgramExit{0};
    }
    plan_jump(stop);
    end_wait_after_command(wait_point);
    return 1;
}

}  // namespace vk
