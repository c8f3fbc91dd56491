// Fuzz target: the terminal emulation. Random program output at a random size, with
// resizes where a byte says so, never crashes or hangs, and the frame that refresh() keeps
// up to date from the changed rows is always the frame read whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "record/emulation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    vk::record::Emulation e(1 + data[0] % 25, 1 + data[1] % 80, nullptr);
    vk::record::Frame kept = e.frame();
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    while (!rest.empty()) {
        // 0xFF and the two bytes after it: a new size.
        std::size_t cut = rest.find('\xFF');
        e.write(rest.substr(0, cut));
        if (cut == std::string_view::npos || cut + 3 > rest.size()) break;
        e.resize(1 + static_cast<unsigned char>(rest[cut + 1]) % 25,
                 1 + static_cast<unsigned char>(rest[cut + 2]) % 80);
        rest.remove_prefix(cut + 3);
        e.refresh(kept);
        if (!(kept == e.frame())) std::abort();
    }
    e.refresh(kept);
    if (!(kept == e.frame())) std::abort();
    e.input_modes();
    return 0;
}
