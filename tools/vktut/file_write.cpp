#include "file_write.h"

#include <fstream>

namespace vk::vktut {

namespace fs = std::filesystem;

bool write_atomically(const fs::path& target, std::string_view bytes) {
    fs::path temp = target;
    temp += ".vktut-tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temp, target, error);
    if (error) fs::remove(temp, error);
    return !error;
}

}  // namespace vk::vktut
