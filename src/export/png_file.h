// A picture as a PNG file: 4 bits a pixel indexing the VGA palette, so that a screen is a
// few kilobytes. The same picture gives the same bytes (no time stamp).
#pragma once

#include <string>

#include "export/screen_pixels.h"

namespace vk::vktut {

// The whole file; empty when libpng failed (out of memory).
std::string png_file(const IndexedImage& image);

}  // namespace vk::vktut
