// A replay as an animated GIF that a viewer watches without pressing anything: the screen
// as the learner sees it, with the learner's delays as recorded; at each stop a pause (see
// pauses.h) with what the learner does there written under the screen, as the page writes
// it; a frame only where the picture changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "export/gif_file.h"
#include "export/pauses.h"
#include "export/replay_notes.h"
#include "export/text_screen.h"

namespace vk::vktut {

// The line under the screen: the page's prompt colour (yellow on black).
inline constexpr std::uint8_t caption_attribute = 0x0E;

class GifAnimation : public ReplayNotes {
public:
    // The pauses at the stops are the cast's (its defaults, or as the command line set them).
    explicit GifAnimation(int scale = 1, const StopPauses& pauses = {});

    void show_screen(const pc::Pc& pc) override;
    void stop(std::string label, std::string_view said) override;
    void input(std::string) override { last_event_ = now_ + paused_; }
    void pass_ticks(std::uint64_t ticks) override { now_ += ticks; }

    // The whole GIF: it ends as the cast ends, then holds the end screen for
    // end_pause_ticks before it plays again. Empty when giflib failed.
    std::string finish();

    // The ticks the pauses at the stops added.
    std::uint64_t paused_ticks() const { return paused_; }

private:
    struct Scene {
        TextScreen screen;
        std::string caption;
        std::uint64_t start = 0;  // in ticks, the pauses included
    };
    // What the viewer sees from now on.
    void show(const TextScreen& screen, std::string caption);

    int scale_;
    StopPauses pauses_;
    GifWriter gif_;
    std::uint64_t now_ = 0;         // the replay's ticks
    std::uint64_t paused_ = 0;      // the ticks that pauses added
    std::uint64_t last_event_ = 0;  // when the cast's last event stands, pauses included
    std::optional<Scene> scene_;    // the scene shown now, written out when the next one begins
};

}  // namespace vk::vktut
