// Writing a whole output file so that a failure leaves no partial file behind.
#pragma once

#include <filesystem>
#include <string_view>

namespace vk::vktut {

// Writes beside the target, syncs and renames, as vkrec writes a tutorial; an existing
// target is replaced. False when anything failed.
bool write_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace vk::vktut
