// Program entry and the edit run: choose and open the tutorial, the password gate, the
// copy loop, and the two ways out.
#pragma once

namespace vk {

int edit_tutorial(int argc, const char* const* argv);  // 0 after a complete run
// How the copy loop hands the tutorial to the interpreter: in fast-forward a span of the
// input's buffer at a time wherever it can, or every byte through feed_byte alone (the
// reference the spans are tested against).
enum class Feed { in_spans, byte_by_byte };
void copy_loop(Feed feed = Feed::in_spans);
void finish_edit();
[[noreturn]] void abort_run();

// Closes whatever the run still holds open, as an abort leaves the files; for a program
// that ends by an exception or a signal.
void release_run_files();

}  // namespace vk
