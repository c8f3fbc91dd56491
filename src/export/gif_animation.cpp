#include "export/gif_animation.h"

#include "export/cast.h"
#include "export/pauses.h"
#include "export/screen_pixels.h"
#include "export/vga_font.h"

namespace vk::vktut {

namespace {

// Centiseconds from the start: a GIF's delays are whole centiseconds, so each frame's
// delay is the difference of its rounded start and end, which adds up without drift.
std::int64_t centiseconds_at(std::uint64_t tick) { return (tick_microseconds(tick) + 5000) / 10000; }

std::string caption_at(const std::string& label) {
    return label == "commentary" ? "Press a key to go on" : "Press " + label;
}

}  // namespace

GifAnimation::GifAnimation(int scale, const StopPauses& pauses)
    : scale_(scale),
      pauses_(pauses),
      gif_(text_columns * cell_width * scale, (text_rows + 1) * cell_height * scale) {}

void GifAnimation::show(const TextScreen& screen, std::string caption) {
    const std::uint64_t start = now_ + paused_;
    if (scene_ && scene_->screen == screen && scene_->caption == caption) return;
    if (scene_) {
        const std::int64_t shown = centiseconds_at(start) - centiseconds_at(scene_->start);
        // A scene replaced within the same hundredth of a second is never seen.
        if (shown > 0) {
            gif_.add_frame(draw_screen_with_caption(scene_->screen, scene_->caption, caption_attribute, scale_),
                           shown);
        }
    }
    scene_ = Scene{screen, std::move(caption), start};
}

void GifAnimation::show_screen(const pc::Pc& pc) {
    const TextScreen screen = capture_screen(pc);
    if (scene_ && scene_->screen == screen) return;  // no change, no event in the cast
    show(screen, {});
    last_event_ = now_ + paused_;
}

void GifAnimation::stop(std::string label, std::string_view said) {
    const TextScreen screen = scene_ ? scene_->screen : TextScreen{};
    show(screen, caption_at(label));
    paused_ += label == "commentary" ? pauses_.commentary_ticks(said) : pauses_.key_ticks;
    show(screen, {});
    last_event_ = now_ + paused_;
}

std::string GifAnimation::finish() {
    const TextScreen screen = scene_ ? scene_->screen : TextScreen{};
    // The end stands where the cast's last event does, later than the last change when
    // keys were typed that changed nothing.
    now_ = last_event_ - paused_;
    show(screen, "The end");
    gif_.add_frame(draw_screen_with_caption(screen, scene_->caption, caption_attribute, scale_),
                   static_cast<int>(centiseconds_at(end_pause_ticks)));
    return gif_.finish();
}

}  // namespace vk::vktut
