// Code page 437 as a PC's text screen shows it, and the UTF-8 a terminal takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vk::pc {

// The glyph a PC's character generator draws for a byte: 00h as a blank, 01h-1Fh and 7Fh
// as the symbols (☺ ☻ ♥ ... ⌂), 80h-FFh as Unicode's CP437 mapping has them.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose glyph is this code point, for code points a PC can type (20h-7Eh and the
// glyphs of 80h-FFh); std::nullopt for the rest.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

// Appends the UTF-8 form of a code point (U+FFFD for one that has none).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace vk::pc
