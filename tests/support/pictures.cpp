/*
 * Turns finished output back into plain data that tests can compare: PNG and GIF bytes into
 * palette indices, a console font into glyphs for the 256 code page bytes, and printed snapshots
 * into screen cells. The PNG and GIF readers both pull from a string through a PngSource, whose
 * offset their callbacks advance. A picture or font that cannot be read gives an error text or an
 * empty optional, to be checked before the contents are used.
 */
#include "support/pictures.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "pc/cp437.h"
#include "support/script_snaps.h"

namespace vk::test {

namespace {

struct PngSource {
    const std::string* bytes;
    std::size_t at = 0;
};

void read_from(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in decode_png, so the copy below never
    // runs past the string.
    if (source->at + length > source->bytes->size()) png_error(png, "the file ends early");
    std::memcpy(out, source->bytes->data() + source->at, length);
    source->at += length;
}

bool decode_png(png_structp png, png_infop info, DecodedPicture& picture, std::vector<png_byte>& rows) {
    // setjmp returns 0 the first time; an error in a libpng call below comes back here with a
    // nonzero value and ends as false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) png_error(png, "not a palette PNG");
    png_set_packing(png);  // one byte an index
    // Makes the packing take effect, so that a row takes exactly width bytes and the row pointers
    // below are spaced right: at 640 wide, row 2 starts at byte 1280.
    png_read_update_info(png, info);
    const auto width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    rows.assign(static_cast<std::size_t>(width) * height, 0);
    std::vector<png_bytep> pointers(height);
    for (png_uint_32 y = 0; y < height; ++y) pointers[y] = &rows[static_cast<std::size_t>(y) * width];
    png_read_image(png, pointers.data());
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i) picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    picture.image.width = static_cast<int>(width);
    picture.image.height = static_cast<int>(height);
    return true;
}

int read_gif_bytes(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<PngSource*>(gif->UserData);
    // At the end of the string this gives fewer bytes than asked, even 0, which giflib takes as a
    // failed read.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), source->bytes->size() - source->at);
    std::memcpy(out, source->bytes->data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

}  // namespace

DecodedPicture read_png(const std::string& bytes) {
    DecodedPicture picture;
    PngSource source{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &source, read_from);
    std::vector<png_byte> rows;
    if (!decode_png(png, info, picture, rows)) picture.error = "not a PNG that libpng reads";
    png_destroy_read_struct(&png, &info, nullptr);
    picture.image.pixels = std::move(rows);
    return picture;
}

DecodedGif read_gif(const std::string& bytes) {
    DecodedGif result;
    PngSource source{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read_gif_bytes, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        result.error = std::string("giflib: ") + GifErrorString(gif ? gif->Error : error);
        if (gif) DGifCloseFile(gif, &error);
        return result;
    }
    if (gif->SColorMap) {
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            result.palette.push_back({c.Red, c.Green, c.Blue});
        }
    }
    // One canvas lives through the whole loop: a frame may cover just a part of the picture, and
    // what it leaves alone comes from the frames before. The result gets a full copy after each
    // frame.
    vktut::IndexedImage canvas;
    canvas.width = gif->SWidth;
    canvas.height = gif->SHeight;
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height,
                         static_cast<std::uint8_t>(gif->SBackGroundColor));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        for (int e = 0; e < frame.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = frame.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                result.loops = true;
            }
        }
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& d = frame.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const GifByteType pixel = frame.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
                if (pixel == control.TransparentColor) continue;  // the pixel before shows through
                canvas.pixels[static_cast<std::size_t>(d.Top + y) * canvas.width + d.Left + x] = pixel;
            }
        }
        result.frames.push_back(canvas);
        // In hundredths of a second, at the same index as its frame.
        result.delays.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    return result;
}

std::optional<ConsoleGlyphs> read_console_font(const std::string& path) {
    // gzopen also reads files that are not compressed, so both forms of a font work.
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return std::nullopt;
    std::string data;
    char buffer[4096];
    for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<std::size_t>(n));
    gzclose(in);
    // PSF1: 36 04, mode (bit 0: 512 glyphs, bit 1: a Unicode table), height; then the
    // glyphs, then for each glyph its code points (16 bits) up to FFFF.
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 16 || !(data[2] & 2)) return std::nullopt;
    const std::size_t count = data[2] & 1 ? 512 : 256;
    // The code points start at byte 4100 for 256 glyphs and at 8196 for 512.
    const std::size_t table = 4 + count * 16;
    std::vector<std::pair<char32_t, std::size_t>> code_points;
    std::size_t glyph = 0;
    bool sequence = false;
    for (std::size_t i = table; i + 1 < data.size() && glyph < count; i += 2) {
        // Low byte first: 41 00 is U+0041.
        const char32_t u = static_cast<std::uint8_t>(data[i]) | static_cast<std::uint8_t>(data[i + 1]) << 8;
        if (u == 0xFFFF) {
            ++glyph;
            sequence = false;
        } else if (u == 0xFFFE) {
            // FFFE starts a combination of several code points. These are skipped up to the FFFF
            // that ends the glyph's list, as a screen byte is looked up by one code point.
            sequence = true;
        } else if (!sequence) {
            code_points.emplace_back(u, glyph);
        }
    }
    ConsoleGlyphs glyphs{};
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t u = pc::cp437_to_unicode(static_cast<std::uint8_t>(byte));
        for (const auto& [code, g] : code_points) {
            if (code != u) continue;
            // The glyph is within the data: a code point is on the list only if the data reaches
            // past all the glyphs, and g is below count. The first glyph listed for a code point
            // wins, and a byte the font lacks keeps zeros.
            std::memcpy(glyphs[byte].data(), data.data() + 4 + g * 16, 16);
            break;
        }
    }
    return glyphs;
}

std::vector<vktut::TextScreen> snapped_screens(const std::string& output) {
    std::vector<vktut::TextScreen> screens;
    for (const Snap& snap : snaps(output)) {
        vktut::TextScreen screen;
        std::istringstream rows(snap.screen);
        std::string line;
        for (int row = 0; row < vktut::text_rows && std::getline(rows, line); ++row) {
            int column = 0;
            // column counts characters and i counts bytes, so a box-drawing character of three
            // bytes still fills one cell. Character bytes sit at even positions, each followed by
            // its attribute.
            for (std::size_t i = 0; i < line.size() && column < vktut::text_columns; ++column) {
                std::size_t length = 1;
                const auto u = pc::decode_utf8(std::string_view(line).substr(i), length);
                i += length;
                // '?' stands both for bytes that do not decode and for characters outside the code
                // page.
                const std::uint8_t ch = u ? pc::unicode_to_cp437(*u).value_or('?') : '?';
                screen.cells[(row * vktut::text_columns + column) * 2] = ch;
            }
            for (; column < vktut::text_columns; ++column) screen.cells[(row * vktut::text_columns + column) * 2] = ' ';
        }
        if (std::sscanf(snap.cursor.c_str(), "%d,%d", &screen.cursor_column, &screen.cursor_row) == 2) {
            // The snapshot counts from 1, the screen from 0: "5,1" becomes column 4, row 0.
            --screen.cursor_column;
            --screen.cursor_row;
        }
        std::istringstream attributes(snap.attributes);
        for (int row = 0; row < vktut::text_rows && std::getline(attributes, line); ++row) {
            // Two hex digits make a cell and an odd last digit is dropped: "071F7" gives two
            // cells, 07 and 1F.
            const int given = std::min(vktut::text_columns, static_cast<int>(line.size() / 2));
            for (int column = 0; column < given; ++column) {
                screen.cells[(row * vktut::text_columns + column) * 2 + 1] =
                    static_cast<std::uint8_t>(std::stoi(line.substr(2 * column, 2), nullptr, 16));
            }
        }
        screens.push_back(screen);
    }
    return screens;
}

}  // namespace vk::test
