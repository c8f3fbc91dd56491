// Writing a whole output file so that a failure leaves no partial file behind.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vk::vktut {

// Writes beside the target, syncs and renames, as vkrec writes a tutorial. An existing
// target is replaced only with `overwrite`, and keeps its mode, owner and group. False
// with `error` set when anything failed.
bool write_atomically(const std::filesystem::path& target, std::string_view bytes, bool overwrite,
                      std::string& error);

}  // namespace vk::vktut
