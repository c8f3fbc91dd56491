// Writing a finished file: beside the target under a hidden temporary name (.NAME.XXXXXX),
// synced, then renamed into place, so that the name never holds half a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vk::record {

// With `overwrite` off an existing file is left alone (and the write fails). A file that
// is replaced keeps its permission bits, and its owner and group where this process may
// set them (a name that is a link gives way to a plain file with the mode of the file it
// pointed to); a new file gets 0666 less the umask. `error` gets a message naming the file.
bool write_tutorial(const std::string& path, std::span<const std::uint8_t> bytes, bool overwrite,
                    std::string& error);

}  // namespace vk::record
