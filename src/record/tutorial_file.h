// Writing a finished recording: beside the target, synced, then renamed into place, so the
// name never holds half a tutorial.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vk::record {

// With `overwrite` off an existing file is left alone (and the write fails). `error` gets
// a message naming the file.
bool write_tutorial(const std::string& path, const std::vector<std::uint8_t>& bytes, bool overwrite,
                    std::string& error);

}  // namespace vk::record
