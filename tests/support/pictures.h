// Reading the pictures vktut exports, as a viewer would: PNG through libpng, GIF through
// giflib (each frame drawn over the one before), the console font they come from, and a
// script host's snap back into a screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/screen_pixels.h"
#include "export/text_screen.h"
#include "pc/vga_palette.h"

namespace vk::test {

struct DecodedPicture {
    vktut::IndexedImage image;     // palette indexes
    std::vector<pc::Rgb> palette;  // the file's colours
    std::string error;             // empty when it decoded
};

DecodedPicture read_png(const std::string& bytes);

struct DecodedGif {
    std::vector<vktut::IndexedImage> frames;  // each as the viewer sees it then
    std::vector<int> delays;                  // centiseconds, one a frame
    std::vector<pc::Rgb> palette;
    bool loops = false;                       // a looping application extension
    std::string error;
};

DecodedGif read_gif(const std::string& bytes);

// The 8 x 16 glyph of each code page 437 byte in the console font at `path` (PSF1 with a
// Unicode table, gzipped), found through its table; std::nullopt when the font is missing.
using ConsoleGlyphs = std::array<std::array<std::uint8_t, 16>, 256>;
std::optional<ConsoleGlyphs> read_console_font(const std::string& path);
inline constexpr const char* vga_console_font = "/usr/share/consolefonts/default8x16.psf.gz";

// The screens of a script host's output taken with `snap attributes`, in order.
std::vector<vktut::TextScreen> snapped_screens(const std::string& output);

}  // namespace vk::test
