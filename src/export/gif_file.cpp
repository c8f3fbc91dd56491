#include "export/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "pc/vga_palette.h"

namespace vk::vktut {

namespace {

int append(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::string*>(gif->UserData);
    try {
        out->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return 0;  // giflib takes a short write as a failure
    }
    return length;
}

// The longest delay a frame can hold; a longer one goes on in frames that change nothing.
constexpr std::int64_t longest_delay = 65535;

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle that holds every pixel that differs; empty when none does.
Box changed_box(const IndexedImage& before, const IndexedImage& after) {
    int top = -1, bottom = -1;
    for (int y = 0; y < after.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * after.width;
        if (std::memcmp(&before.pixels[row], &after.pixels[row], after.width) != 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    }
    if (top < 0) return {};
    int left = after.width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * after.width;
        for (int x = 0; x < left; ++x) {
            if (before.pixels[row + x] != after.pixels[row + x]) left = x;
        }
        for (int x = after.width - 1; x > right; --x) {
            if (before.pixels[row + x] != after.pixels[row + x]) right = x;
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

// A colour that no changed pixel of the box has: it stands for "as before" there, so that
// the unchanged pixels make long runs that compress to nearly nothing. NO_TRANSPARENT_COLOR
// when the changes use all 16.
int unused_colour(const IndexedImage& before, const IndexedImage& after, const Box& box) {
    bool used[16] = {};
    for (int y = box.top; y < box.top + box.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * after.width;
        for (int x = box.left; x < box.left + box.width; ++x) {
            if (before.pixels[row + x] != after.pixels[row + x]) used[after.pixels[row + x] & 0x0F] = true;
        }
    }
    for (int colour = 0; colour < 16; ++colour) {
        if (!used[colour]) return colour;
    }
    return NO_TRANSPARENT_COLOR;
}

}  // namespace

GifWriter::GifWriter(int width, int height) { start(width, height); }

GifWriter::~GifWriter() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

void GifWriter::start(int width, int height) {
    int error = 0;
    gif_ = EGifOpen(&out_, append, &error);
    if (!gif_) {
        failed_ = true;
        return;
    }
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {pc::vga_palette[i].r, pc::vga_palette[i].g, pc::vga_palette[i].b};
    ColorMapObject* map = GifMakeMapObject(16, colours);
    EGifSetGifVersion(gif_, true);
    if (!map || EGifPutScreenDesc(gif_, width, height, 4, 0, map) != GIF_OK) failed_ = true;
    GifFreeMapObject(map);
    // The application extension that makes viewers play it again and again.
    const GifByteType loop[] = {1, 0, 0};
    if (!failed_ && (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
                     EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
                     EGifPutExtensionBlock(gif_, sizeof loop, loop) != GIF_OK ||
                     EGifPutExtensionTrailer(gif_) != GIF_OK)) {
        failed_ = true;
    }
    previous_.width = width;
    previous_.height = height;
    previous_.pixels.assign(static_cast<std::size_t>(width) * height, 0);
}

void GifWriter::add_frame(const IndexedImage& image, std::int64_t centiseconds) {
    if (waiting_delay_ > 0 && image == waiting_) {
        waiting_delay_ += centiseconds;
        return;
    }
    write_waiting();
    waiting_ = image;
    waiting_delay_ = centiseconds;
}

void GifWriter::write_waiting() {
    for (std::int64_t left = waiting_delay_; left > 0; left -= longest_delay) {
        write(waiting_, static_cast<int>(std::min(left, longest_delay)));
    }
    waiting_delay_ = 0;
}

void GifWriter::write(const IndexedImage& image, int centiseconds) {
    if (failed_) return;
    // The first frame is whole, so that a viewer that starts anywhere draws everything.
    Box box = frames_ == 0 ? Box{0, 0, image.width, image.height} : changed_box(previous_, image);
    if (box.width == 0) box = {0, 0, 1, 1};  // a frame must hold a pixel: this one stays as it is
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = centiseconds;
    control.TransparentColor = frames_ == 0 ? NO_TRANSPARENT_COLOR : unused_colour(previous_, image, box);
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK ||
        EGifPutImageDesc(gif_, box.left, box.top, box.width, box.height, false, nullptr) != GIF_OK) {
        failed_ = true;
        return;
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(box.width));
    for (int y = box.top; y < box.top + box.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * image.width + box.left;
        for (int x = 0; x < box.width; ++x) {
            const std::uint8_t now = image.pixels[row + x];
            const bool same = control.TransparentColor != NO_TRANSPARENT_COLOR && previous_.pixels[row + x] == now;
            line[x] = same ? static_cast<GifPixelType>(control.TransparentColor) : now;
        }
        if (EGifPutLine(gif_, line.data(), box.width) != GIF_OK) {
            failed_ = true;
            return;
        }
    }
    previous_ = image;
    ++frames_;
}

std::string GifWriter::finish() {
    write_waiting();
    if (!gif_) return {};
    int error = 0;
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    if (failed_ || !closed) return {};
    return std::move(out_);
}

}  // namespace vk::vktut
