// Code page 437 as the PC screen shows it, for writing tutorial text as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::vktut {

// The glyph a PC shows for a byte: 00h blank, 01h-1Fh and 7Fh their
// symbols (U+263A ... U+2302), 80h-FFh the code page's letters and box characters.
char32_t cp437_glyph(std::uint8_t byte);

// The byte whose glyph is this code point; std::nullopt when the code page has none.
std::optional<std::uint8_t> cp437_byte(char32_t code_point);

void append_utf8(std::string& out, char32_t code_point);

// Decodes one UTF-8 sequence at the start of text; the length taken goes to length.
// std::nullopt (length 1) for a malformed sequence.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& length);

}  // namespace vk::vktut
