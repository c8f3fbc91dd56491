/*
 * Views the characters as unsigned bytes, without copying them, and hands them to the recorder's
 * tutorial writer, which supplies the result and the error text.
 */
#include "file_write.h"

#include <cstdint>
#include <span>

#include "record/tutorial_file.h"

namespace vk::vktut {

bool write_atomically(const std::filesystem::path& target, std::string_view bytes, bool overwrite,
                      std::string& error) {
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    return record::write_tutorial(target.string(), data, overwrite, error);
}

}  // namespace vk::vktut
