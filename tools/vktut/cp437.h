// Code page 437 for reading tutorial text written as Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace vk::vktut {

// The byte whose glyph is this code point; std::nullopt when the code page has none. Beyond
// what a PC can type, the glyphs of the control bytes (01h-1Fh, 7Fh) count too.
std::optional<std::uint8_t> cp437_byte(char32_t code_point);

}  // namespace vk::vktut
