#include "export/vga_font.h"

namespace vk::vktut {

namespace {

// The VGA's own font: made from a console font by make_vga_font.py, so that the program
// needs no font file of the system.
constexpr std::array<std::array<std::uint8_t, cell_height>, 256> glyphs = {{
#include "export/vga_font_glyphs.inc"
}};

}  // namespace

const std::array<std::uint8_t, cell_height>& vga_glyph(std::uint8_t ch) { return glyphs[ch]; }

}  // namespace vk::vktut
