// Collects a cast's events while a tutorial is replayed: the PC's screen as terminal
// output whenever it is shown (only the cells that changed since the last time), markers
// and keys, each at the tick the replay has reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/cast.h"
#include "host/terminal/renderer.h"

namespace vk::pc {
class Pc;
}

namespace vk::vktut {

class CastRecorder {
public:
    // The screen as it stands now: an "o" event unless nothing changed. The first one
    // draws the whole screen.
    void show_screen(const pc::Pc& pc);
    void marker(std::string label);
    void input(std::string text);
    // Time passes: the screen stands still for this many ticks.
    void pass_ticks(std::uint64_t ticks);

    std::uint64_t now() const { return now_; }
    const std::vector<CastEvent>& events() const { return events_; }

private:
    host::Renderer renderer_{host::ColourDepth::truecolour};
    std::uint64_t now_ = 0;
    std::vector<CastEvent> events_;
};

}  // namespace vk::vktut
