// Collects a cast's events while a tutorial is replayed: the PC's screen as terminal
// output whenever it is shown (only the cells that changed since the last time), markers
// and keys, each at the tick the replay has reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/cast.h"
#include "export/replay_notes.h"
#include "host/terminal/renderer.h"

namespace vk::vktut {

class CastRecorder : public ReplayNotes {
public:
    // The screen as it stands now: an "o" event unless nothing changed. The first one
    // draws the whole screen.
    void show_screen(const pc::Pc& pc) override;
    // A marker event with the stop's label.
    void stop(std::string label, std::string_view said) override;
    void input(std::string text) override;
    void pass_ticks(std::uint64_t ticks) override;

    std::uint64_t now() const { return now_; }
    const std::vector<CastEvent>& events() const { return events_; }

private:
    host::Renderer renderer_{host::ColourDepth::truecolour};
    std::uint64_t now_ = 0;
    std::vector<CastEvent> events_;
};

}  // namespace vk::vktut
