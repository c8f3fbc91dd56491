// What a terminal cell shows -> what a PC's text screen can show: a code page 437 byte for
// a Unicode character, and a VGA text attribute for a terminal's colours.
#pragma once

#include <cstdint>

#include "pc/vga_palette.h"

namespace vk::record {

// The byte whose glyph is the character (01h-1Fh and 7Fh included: ☺ ♥ • ↑ ⌂ ...); else a
// close stand-in (rounded and heavy box corners, dashed lines, typographic quotes and
// dashes, letters with accents the PC lacks); else '?'.
std::uint8_t cp437_for(char32_t c);

using pc::Rgb;

// The nearest of the 16 VGA colours (BIOS order: 0 black, 1 blue, ... 15 white).
int nearest_vga_colour(Rgb rgb);
// A terminal's colour 0-15 (ANSI order: 0 black, 1 red, ...) as the VGA colour.
int vga_colour_for_ansi(int ansi);

// How a cell's look becomes an attribute byte. The background has 8 colours (a bright
// one loses its intensity bit) and bit 7 is blink, as the PC's default attribute mode and
// the editor's own screen treat it. Bold makes a dark foreground bright.
struct CellLook {
    int fg = 7;  // VGA colours 0-15
    int bg = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};
std::uint8_t attribute_for(const CellLook& look);

}  // namespace vk::record
