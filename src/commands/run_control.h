// Commands that act on the edit run as a whole: undo, the exit menu, and the DOS shell.
#pragma once

#include <cstdint>

#include "commands/local_commands.h"

namespace vk {

std::uint8_t undo_keys(WaitPoint wait_point);
std::uint8_t exit_menu(WaitPoint wait_point);
std::uint8_t dos_shell();

}  // namespace vk
