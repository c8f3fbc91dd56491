// Collects a cast's events while a tutorial is replayed: the PC's screen as terminal
// output whenever it is shown (only the cells that changed since the last time), markers
// and keys, each at the tick the replay has reached, with a pause at each stop for players
// that do not wait. Each event goes to a sink as it is made, or into a list when no sink
// is given; the stops are listed for the page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/cast.h"
#include "export/pauses.h"
#include "export/replay_notes.h"
#include "host/terminal/renderer.h"

namespace vk::vktut {

// A stop as the page lists it: where the cast stops and where it goes on when the learner
// passes it (behind the pause), what it waits for.
struct PageStop {
    std::uint64_t tick = 0;
    std::uint64_t resume_tick = 0;
    std::string label;                // the key's name, or "commentary"
    std::optional<std::string> text;  // the key's text, when it has one
    std::string says;                 // a commentary's text in UTF-8, its lines joined
};

class CastRecorder : public ReplayNotes {
public:
    using Sink = std::function<void(const CastEvent&)>;
    using StopSink = std::function<void(const PageStop&)>;

    // 16 colours by default: the cast's theme maps them to the VGA palette. 24-bit colour
    // for a cast that must look right without its theme. Stops go to `stop_sink` as they
    // are complete; without one they are listed when events are, and not kept otherwise.
    explicit CastRecorder(Sink sink = nullptr, host::ColourDepth depth = host::ColourDepth::ansi16,
                          StopPauses pauses = {}, StopSink stop_sink = nullptr)
        : renderer_(host::RenderOptions{.depth = depth, .cast = true}), sink_(std::move(sink)),
          stop_sink_(std::move(stop_sink)), pauses_(pauses) {}

    // The screen as it stands now: an "o" event unless nothing changed. The first one
    // draws the whole screen.
    void show_screen(const pc::Pc& pc) override;
    // A marker event with the stop's label, then the stop's pause; a key's text comes at
    // the end of the pause, when a learner would have pressed it, unless the label names
    // it ("<g>", "<Enter>": readers take such a marker for the key typed).
    void stop(std::string label, std::string_view said) override;
    void input(std::string text) override;
    void pass_ticks(std::uint64_t ticks) override;
    // The viewer's terminal as it was before the cast: automatic wrap on, attributes
    // reset, the cursor shown. The last event of a cast.
    void give_terminal_back();

    std::uint64_t now() const { return now_; }
    // Every event and stop so far, when there is no sink.
    const std::vector<CastEvent>& events() const { return events_; }
    const std::vector<PageStop>& stops() const { return stops_; }

private:
    void add(char code, std::string data);
    void pass_stop_on();

    host::Renderer renderer_;
    Sink sink_;
    StopSink stop_sink_;
    StopPauses pauses_;
    std::optional<PageStop> stop_;  // the last stop, until its key's text is known
    bool started_ = false;
    bool after_stop_ = false;  // no event since the last stop's marker
    char named_ = 0;           // the character that marker's label names, if it names one
    std::uint64_t now_ = 0;
    std::vector<CastEvent> events_;
    std::vector<PageStop> stops_;
};

// A commentary's text (code page 437, lines split by line feeds) as one line of UTF-8.
std::string commentary_text(std::string_view said);

}  // namespace vk::vktut
