// The screens a replay shows at its stops and at its end, for pictures of single steps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "export/replay_notes.h"
#include "export/text_screen.h"

namespace vk::vktut {

class StopScreens : public ReplayNotes {
public:
    // Each stop's screen as the replay reaches it, numbered from 1: nothing is kept.
    using EachStop = std::function<void(std::uint64_t number, const TextScreen& screen)>;

    // Keeps the screen at stop `wanted` (1-based; 0 keeps none) and the end screen.
    explicit StopScreens(std::uint64_t wanted, EachStop each = {}) : wanted_(wanted), each_(std::move(each)) {}

    void show_screen(const pc::Pc& pc) override { last_ = capture_screen(pc); }
    void stop(std::string, std::string_view) override;
    void input(std::string) override {}
    void pass_ticks(std::uint64_t) override {}

    std::uint64_t stops() const { return stops_; }
    const std::optional<TextScreen>& wanted_screen() const { return wanted_screen_; }
    const TextScreen& end_screen() const { return last_; }

private:
    std::uint64_t wanted_;
    EachStop each_;
    std::uint64_t stops_ = 0;
    std::optional<TextScreen> wanted_screen_;
    TextScreen last_;
};

}  // namespace vk::vktut
