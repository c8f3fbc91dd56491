#include "cp437.h"

#include "pc/cp437.h"

namespace vk::vktut {

// Text in a tutorial may also hold the glyphs of the control bytes (☺ for 01h and so on),
// which no key types but a screen shows.
std::optional<std::uint8_t> cp437_byte(char32_t code_point) {
    if (auto typed = pc::unicode_to_cp437(code_point)) return typed;
    for (unsigned b = 0x01; b < 0x20; ++b) {
        if (pc::cp437_to_unicode(static_cast<std::uint8_t>(b)) == code_point) return static_cast<std::uint8_t>(b);
    }
    if (pc::cp437_to_unicode(0x7F) == code_point) return std::uint8_t{0x7F};
    return std::nullopt;
}

}  // namespace vk::vktut
