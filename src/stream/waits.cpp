#include "stream/waits.h"

#include "input/keyboard.h"
#include "input/key_names.h"
#include "input/show_key_name.h"
#include "input/timing.h"
#include "stream/learner_rules.h"
#include "stream/editor_state.h"
#include "pc/program_memory.h"
#include "screen/video.h"

namespace vk {

void save_status_cells() { get_cells(61, 25, 20, mem::status_cells_save); }
void restore_status_cells() { put_cells(61, 25, 20, mem::status_cells_save); }

bool wait_for_key_or_hotkey(WaitPoint wait_point) {
    for (;;) {
        if (key_ready()) return false;
        if (hotkey_held() && role().hotkey(wait_point) != 0) return true;
        yield_to_multitasker();
    }
}

void wait_one_tick() {
    std::uint16_t start = current_tick();
    while (current_tick() == start) {
        if (hotkey_held()) role().hotkey(WaitPoint::delay_wait);
        yield_to_multitasker();
    }
}

void delay_step() {
    if (editor.fast_forward || editor.ignore_delays) return;
    role().delay();
}

void keystroke_step(KeyCode key) {
    ++editor.key_count;
    // In fast-forward the name would be shown and taken away again at once.
    if (editor.fast_forward) return;
    role().key_stop(key);
}

void request_end_of_wait() {
    if (editor.key_mode < end_wait_pending) editor.key_mode = static_cast<std::uint8_t>(editor.key_mode + end_wait_pending);
}

void end_wait_after_command(WaitPoint wait_point) {
    if (wait_point != WaitPoint::delay_wait) request_end_of_wait();
}

bool take_end_of_wait() {
    if (editor.key_mode < end_wait_pending) return false;
    editor.key_mode = static_cast<std::uint8_t>(editor.key_mode - end_wait_pending);
    return true;
}

namespace {

// Shows the stop's name at the right end of row 25 ("<Space?>" for a key without one);
// true when the key has a name.
bool show_stop_name(KeyCode key, KeyNames names) {
    return names == KeyNames::editors ? show_key_name(key) != 0 : show_learner_key_name(key);
}

bool has_name(KeyCode key, KeyNames names) {
    return (names == KeyNames::editors ? key_name(key) : learner_key_name(key)) != nullptr;
}

}  // namespace

void wait_for_recorded_key(KeyCode key, KeyNameShown shown, KeyNames names) {
    save_status_cells();
    const KeyCode recorded = key;
    KeyCode mask = key_char(key) != 0 ? 0x00FF : 0xFFFF;
    bool named = shown == KeyNameShown::at_once ? show_stop_name(key, names) : has_name(key, names);
    if (!named) key = keys::space;
    KeyCode expected = key & mask;
    for (;;) {
        wait_for_key_or_hotkey(WaitPoint::key_wait);
        // A command asked for this wait to end; the key stays for the next one.
        if (take_end_of_wait()) break;
        KeyCode pressed = read_key();
        if ((pressed & mask) == expected || key_char(pressed) == ' ') break;
        beep();
        if (shown == KeyNameShown::after_wrong_key) show_stop_name(recorded, names);
    }
    restore_status_cells();
}

}  // namespace vk
