#include "stream/waits.h"

#include "commands/local_commands.h"
#include "input/keyboard.h"
#include "input/show_key_name.h"
#include "input/timing.h"
#include "run/editor_state.h"
#include "run/program_memory.h"
#include "screen/console.h"
#include "screen/video.h"

namespace vk {

namespace {

// Row 25 from column 61 to 80 is where a step shows its text.
void save_status_cells() { get_cells(61, 25, 20, mem::status_cells_save); }
void restore_status_cells() { put_cells(61, 25, 20, mem::status_cells_save); }

// Waits until a key is ready or a local command ends the wait; true when a command did.
bool wait_for_key_or_command() {
    for (;;) {
        if (key_ready()) return false;
        if (hotkey_held() && run_local_command(WaitPoint::key_wait) != 0) return true;
        yield_to_multitasker();
    }
}

}  // namespace

void delay_step() {
    if (editor.fast_forward || editor.ignore_delays) return;
    save_status_cells();
    status_print("Waiting...");
    std::uint16_t start = current_tick();
    while (current_tick() == start) {
        if (hotkey_held()) run_local_command(WaitPoint::delay_wait);
        yield_to_multitasker();
    }
    restore_status_cells();
}

void keystroke_step(KeyCode key) {
    if (editor.fast_forward) {
        // The name would be shown and taken away again at once; nothing of it stays.
        ++editor.key_count;
        return;
    }
    save_status_cells();
    KeyCode mask = key_char(key) != 0 ? 0x00FF : 0xFFFF;
    if (show_key_name(key) == 0) key = keys::space;
    KeyCode expected = key & mask;
    ++editor.key_count;
    for (;;) {
        wait_for_key_or_command();
        if (editor.key_mode >= end_wait_pending) {
            // A local command asked for this wait to end; the key stays for the next one.
            editor.key_mode = static_cast<std::uint8_t>(editor.key_mode - end_wait_pending);
            break;
        }
        KeyCode pressed = read_key();
        if ((pressed & mask) == expected || key_char(pressed) == ' ') break;
        beep();
    }
    restore_status_cells();
}

}  // namespace vk
