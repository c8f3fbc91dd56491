// Writing a whole output file so that a failure leaves no partial file behind.
#pragma once

#include <filesystem>
#include <string_view>

namespace vk::vktut {

// Writes beside the target and renames; false when anything failed.
bool write_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace vk::vktut
