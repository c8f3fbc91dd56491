#include "file_write.h"

#include <cstdint>
#include <string>
#include <vector>

#include "record/tutorial_file.h"

namespace vk::vktut {

bool write_atomically(const std::filesystem::path& target, std::string_view bytes) {
    std::string error;
    return record::write_tutorial(target.string(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()), true,
                                  error);
}

}  // namespace vk::vktut
