// What the exporter's replay notes down as a learner would see it, for whatever it is
// written as: a cast (CastRecorder) or pictures (ScreenTimeline).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vk::pc {
class Pc;
}

namespace vk::vktut {

class ReplayNotes {
public:
    virtual ~ReplayNotes() = default;
    // The screen as it stands now (the same screen again changes nothing).
    virtual void show_screen(const pc::Pc& pc) = 0;
    // A stop: the learner waits here. `label` is the key's name as the status line shows
    // it, or "commentary"; `said` is a commentary's text (code page 437, lines split by
    // line feeds), empty at a key.
    virtual void stop(std::string label, std::string_view said) = 0;
    // The text a key types.
    virtual void input(std::string text) = 0;
    // Time passes: the screen stands still for this many ticks.
    virtual void pass_ticks(std::uint64_t ticks) = 0;
};

}  // namespace vk::vktut
