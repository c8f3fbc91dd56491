// The editor's only way to the keyboard: through the BIOS keyboard service, or straight
// from the BIOS keyboard buffer, as the configuration chooses; the hotkey test; and the
// keyboard and timer interrupt hooks of an edit run.
#pragma once

#include <cstdint>

#include "input/key_code.h"
#include "pc/far_ptr.h"

namespace vk {

struct KeyboardState {
    pc::FarPtr saved_keyboard_vector{};
    pc::FarPtr saved_timer_vector{};
    bool hooks_installed = false;
};
extern KeyboardState keyboard;

std::uint16_t key_ready();          // 1 when a key waits (it stays in the buffer)
KeyCode read_key();                 // takes the next key; waits when there is none
std::uint16_t bios_key_available(); // INT 16h AH=01h
std::uint16_t wait_key();           // character code 1-255 of the next key that has one
bool hotkey_held();
void install_hooks();
void remove_hooks();

}  // namespace vk
