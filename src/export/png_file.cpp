#include "export/png_file.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "pc/vga_palette.h"

namespace vk::vktut {

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        failed = true;  // an exception may not pass through libpng: its own error instead
    }
    if (failed) png_error(png, "out of memory");
}

void no_flush(png_structp) {}

// The rows packed two pixels a byte, the left one in the high nibble.
std::vector<png_byte> packed_rows(const IndexedImage& image) {
    const std::size_t stride = (static_cast<std::size_t>(image.width) + 1) / 2;
    std::vector<png_byte> rows(stride * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto nibble = static_cast<png_byte>(image.at(x, y) & 0x0F);
            rows[y * stride + x / 2] |= static_cast<png_byte>(x % 2 ? nibble : nibble << 4);
        }
    }
    return rows;
}

// libpng reports its errors by a long jump back to here; nothing with a destructor lives
// between the setjmp and the calls that may jump.
bool write_png(png_structp png, png_infop info, const IndexedImage& image, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = {pc::vga_palette[i].r, pc::vga_palette[i].g, pc::vga_palette[i].b};
    png_set_PLTE(png, info, palette, 16);
    png_set_compression_level(png, 9);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

std::string png_file(const IndexedImage& image) {
    std::string out;
    std::vector<png_byte> packed = packed_rows(image);
    const std::size_t stride = (static_cast<std::size_t>(image.width) + 1) / 2;
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y) rows[y] = &packed[y * stride];

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    png_set_write_fn(png, &out, append, no_flush);
    const bool written = write_png(png, info, image, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written) return {};
    return out;
}

}  // namespace vk::vktut
