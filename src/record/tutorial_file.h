// A tutorial's file: written whole (as run/output_file.h writes every finished file),
// checked before a recording, kept elsewhere when its name will not take it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vk::record {

// With `overwrite` off an existing file is left alone (and the write fails). A file that
// is replaced keeps its permission bits, and its owner and group where this process may
// set them (a name that is a link gives way to a plain file with the mode of the file it
// pointed to); a new file gets 0666 less the umask. `error` gets a message naming the file.
bool write_tutorial(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite,
                    std::string& error);

// Before a recording starts: whether `path` can take a tutorial at its end. Its folder
// exists, takes a new file and has room left; the name is no folder and, without
// `overwrite`, free. `error` says what stands in the way.
bool check_writable(const std::string& path, bool overwrite, std::string& error);

// A finished recording whose own name could not take it (a name taken meanwhile, a disk
// that filled up) is kept: beside it as STEM-1.EXT (the first free of -1 to -9), else in
// $TMPDIR (or /tmp) as STEM-XXXXXX.EXT, synced. The name it was kept under; empty, with
// `error`, when nowhere would take it.
std::string keep_elsewhere(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

// The hidden temporary files (.NAME.XXXXXX) that writes to `path` left behind when they
// were killed before their rename (kill -9, a power loss), sorted.
std::vector<std::string> leftovers_of(const std::string& path);

}  // namespace vk::record
