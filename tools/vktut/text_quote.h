// How bytes are written in the text form: quoted strings with code page 437 glyphs and
// escapes, and lists of hex bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vk::vktut {

// "..." with printable ASCII as itself, 80h-FEh as their code page 437 glyphs, \" and \\,
// and \xHH for the rest; with newlines, 0Ah is written \n.
std::string quote_text(std::span<const std::uint8_t> bytes, bool newlines = false);

// "41 42 00*12 FF": two hex digits a byte; with compress, runs of four or more as HH*N.
std::string hex_list(std::span<const std::uint8_t> bytes, bool compress = true);

// Hex bytes, with runs of printable characters as quoted strings: "Hello" 00 01.
std::string value_list(std::span<const std::uint8_t> bytes);

}  // namespace vk::vktut
