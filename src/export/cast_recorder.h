// Collects a cast's events while a tutorial is replayed: the PC's screen as terminal
// output whenever it is shown (only the cells that changed since the last time), markers
// and keys, each at the tick the replay has reached. Each event goes to a sink as it is
// made, or into a list when no sink is given.
#pragma once

#include <cstdint>
#include <functional>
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
    using Sink = std::function<void(const CastEvent&)>;

    // 16 colours by default: the cast's theme maps them to the VGA palette. 24-bit colour
    // for a cast that must look right without its theme.
    explicit CastRecorder(Sink sink = nullptr, host::ColourDepth depth = host::ColourDepth::ansi16)
        : renderer_(depth), sink_(std::move(sink)) {}

    // The screen as it stands now: an "o" event unless nothing changed. The first one
    // draws the whole screen.
    void show_screen(const pc::Pc& pc);
    void marker(std::string label);
    void input(std::string text);
    // The viewer's terminal as it was before the cast: automatic wrap on, attributes
    // reset, the cursor shown. The last event of a cast.
    void give_terminal_back();
    // Time passes: the screen stands still for this many ticks.
    void pass_ticks(std::uint64_t ticks);

    std::uint64_t now() const { return now_; }
    // Every event so far, when there is no sink.
    const std::vector<CastEvent>& events() const { return events_; }

private:
    void add(char code, std::string data);

    host::Renderer renderer_;
    Sink sink_;
    bool started_ = false;
    std::uint64_t now_ = 0;
    std::vector<CastEvent> events_;
};

}  // namespace vk::vktut
