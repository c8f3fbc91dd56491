// Code page 437 as a PC's text screen shows it, and the UTF-8 a terminal takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk::pc {

// The glyph a PC's character generator draws for a byte: 00h as a blank, 01h-1Fh and 7Fh
// as the symbols (☺ ☻ ♥ ... ⌂), 80h-FFh as Unicode's CP437 mapping has them.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose glyph is this code point, for code points a PC can type (20h-7Eh and the
// glyphs of 80h-FFh); std::nullopt for the rest.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);
// The same, and also the glyphs the screen shows for the control bytes 01h-1Fh and 7Fh
// (☺ for 01h and so on), which no key types.
std::optional<std::uint8_t> glyph_to_cp437(char32_t code_point);

// Appends the UTF-8 form of a code point (U+FFFD for one that has none).
void append_utf8(std::string& out, char32_t code_point);

// How many bytes the UTF-8 sequence that `lead` begins takes: 1 to 4, or 0 for a byte that
// begins none (a continuation byte, F8h and above).
std::size_t utf8_length(unsigned char lead);

// Decodes one UTF-8 sequence at the start of text; the length taken goes to length.
// std::nullopt (length 1) for a malformed sequence.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& length);

// A host name (UTF-8, or any bytes) as the PC's screen can show it: each character as its
// code page 437 byte where the screen has that glyph, else the stand-in; a byte that is no
// part of a UTF-8 character, and a control character, also become the stand-in.
inline constexpr char name_stand_in = '?';
std::string screen_text_of_name(std::string_view name);

}  // namespace vk::pc
