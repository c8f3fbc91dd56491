// The two places where the replay stops and waits: a delay record and a keystroke record.
#pragma once

#include "input/key_code.h"

namespace vk {

void delay_step();
void keystroke_step(KeyCode key);

}  // namespace vk
