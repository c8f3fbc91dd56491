// Program entry and the edit run: choose and open the tutorial, the password gate, the
// copy loop, and the two ways out.
#pragma once

#include "stream/copy_loop.h"

namespace vk {

int edit_tutorial(int argc, const char* const* argv);  // 0 after a complete run
void finish_edit();
[[noreturn]] void abort_run();

// An undo made the edits so far the tutorial: the run's last words say so.
void note_tutorial_replaced();

// Closes whatever the run still holds open, as an abort leaves the files; for a program
// that ends by an exception or a signal.
void release_run_files();

}  // namespace vk
