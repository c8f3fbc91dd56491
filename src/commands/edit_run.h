// Program entry and the edit run: choose and open the tutorial, the password gate, the
// copy loop, and the two ways out.
#pragma once

#include "stream/copy_loop.h"

namespace vk {

int edit_tutorial(int argc, const char* const* argv);  // 0 after a complete run
void finish_edit();
[[noreturn]] void abort_run();

// A fresh work file beside the tutorial, with the tutorial's permission bits from its
// first moment, then its owner and group; locked. False when it cannot be made.
bool open_work_file();
// After a read of the tutorial failed (it reads as ended from then on): the error box,
// then abort_run. Nothing is replaced.
void abort_if_tutorial_unreadable();
// The work file, written whole, takes the tutorial's name (the end of a run, an undo).
// The run's first replacement makes the backup of the tutorial as the run found it; the
// later ones leave it. A failure is reported and aborts the run.
void put_work_file_in_place();

// Closes whatever the run still holds open, as an abort leaves the files; for a program
// that ends by an exception or a signal.
void release_run_files();

}  // namespace vk
