// The local commands the author gives by holding the hotkey while the editor waits.
#pragma once

#include <cstdint>

#include "input/key_code.h"

namespace vk {

enum class WaitPoint : std::uint8_t { box_wait = 0, delay_wait = 1, key_wait = 2 };

// 0: the wait goes on; 1: it ends now.
std::uint8_t run_local_command(WaitPoint wait_point);
void show_help_screen();
void restore_help_screen();
std::uint8_t insert_marker(KeyCode command_key, WaitPoint wait_point);

// Sets end_wait_pending in key_mode unless it is set already.
void request_end_of_wait();

}  // namespace vk
