// The learner's menu behind the hotkey: restart, back one stop, go to stop N, quit.
#pragma once

#include <cstdint>

#include "stream/role.h"

namespace vk {

// 1 when a move was planned and the wait is to end (end_wait_pending is set at key and
// box waits), 0 after Esc or when nothing changed. "quit" ends the program with exit code 0.
std::uint8_t learner_menu(WaitPoint wait_point);

}  // namespace vk
