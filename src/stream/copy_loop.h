// The copy loop: reads the tutorial input byte by byte into the interpreter, for every role.
#pragma once

#include <memory>

#include "pc/dos_file.h"

namespace vk {

// Feeds editor.tutorial_in from its read position to its end through feed_byte: notes
// where each record starts, cuts runs of delay records before a keystroke record (unless
// the role plays them) and at the end of the file, and ends fast-forward at the first
// record start other than a delay once key_count has reached skip_target. In fast-forward
// it hands a span of the input's buffer at a time to fast_forward_span wherever it can;
// Feed::byte_by_byte puts every byte through feed_byte alone (the reference the spans are
// tested against).
enum class Feed { in_spans, byte_by_byte };
void copy_loop(Feed feed = Feed::in_spans);

// A work file for a role that writes nothing: the null device, which takes every write.
std::unique_ptr<pc::DosFile> open_discarding_work_file();

}  // namespace vk
