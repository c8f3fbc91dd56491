// An animated GIF made frame by frame: the 16 colours of the VGA palette as its one colour
// table, each frame after the first only the rectangle that changed (its unchanged pixels
// transparent), shown for its own delay; it plays in a loop.
#pragma once

#include <cstdint>
#include <string>

#include "export/screen_pixels.h"

struct GifFileType;

namespace vk::vktut {

class GifWriter {
public:
    GifWriter(int width, int height);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // A frame of the writer's size, shown for `centiseconds`. A frame that looks as the
    // one before only lengthens it.
    void add_frame(const IndexedImage& image, std::int64_t centiseconds);
    // The whole file; empty when giflib failed (out of memory).
    std::string finish();

    // The frames written so far.
    int frames() const { return frames_; }

private:
    void start(int width, int height);
    void write_waiting();
    void write(const IndexedImage& image, int centiseconds);

    GifFileType* gif_ = nullptr;
    std::string out_;
    IndexedImage previous_;  // the last frame written
    IndexedImage waiting_;   // the frame whose delay may still grow
    std::int64_t waiting_delay_ = 0;
    int frames_ = 0;
    bool failed_ = false;
};

}  // namespace vk::vktut
