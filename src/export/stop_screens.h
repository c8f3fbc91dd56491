// The screens a replay shows at its stops and at its end, for pictures of single steps.
#pragma once

#include <cstdint>
#include <vector>

#include "export/replay_notes.h"
#include "export/text_screen.h"

namespace vk::vktut {

class StopScreens : public ReplayNotes {
public:
    // keep_every: the screen at every stop is kept; else only at stop `wanted` (1-based;
    // 0 keeps none). The end screen is always there.
    StopScreens(bool keep_every, std::uint64_t wanted) : keep_every_(keep_every), wanted_(wanted) {}

    void show_screen(const pc::Pc& pc) override { last_ = capture_screen(pc); }
    void stop(std::string, std::string_view) override;
    void input(std::string) override {}
    void pass_ticks(std::uint64_t) override {}

    std::uint64_t stops() const { return stops_; }
    // The screens kept, in the order of their stops.
    const std::vector<TextScreen>& kept() const { return kept_; }
    const TextScreen& end_screen() const { return last_; }

private:
    bool keep_every_;
    std::uint64_t wanted_;
    std::uint64_t stops_ = 0;
    std::vector<TextScreen> kept_;
    TextScreen last_;
};

}  // namespace vk::vktut
