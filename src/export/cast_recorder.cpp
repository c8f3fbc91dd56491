#include "export/cast_recorder.h"

#include "pc/bios_data.h"
#include "pc/pc.h"

namespace vk::vktut {

namespace {
constexpr const char* no_automatic_wrap = "\x1B[?7l";
}

void CastRecorder::show_screen(const pc::Pc& pc) {
    const pc::Memory& m = pc.memory();
    host::ScreenFrame frame;
    frame.cells = m.view(pc.display_buffer().linear());
    frame.cursor_column = m.peek(pc::bda::at(pc::bda::cursor_pos));
    frame.cursor_row = m.peek(pc::bda::at(pc::bda::cursor_pos + 1));
    frame.video_mode = m.peek(pc::bda::at(pc::bda::video_mode));
    std::string bytes = renderer_.frame(frame);
    if (bytes.empty()) return;
    // The renderer counts on a terminal that keeps the cursor in the last column, as
    // the PC's screen does; a player's terminal wraps unless told otherwise.
    if (events_.empty()) bytes.insert(0, no_automatic_wrap);
    events_.push_back({now_, 'o', std::move(bytes)});
}

void CastRecorder::stop(std::string label, std::string_view) {
    events_.push_back({now_, 'm', std::move(label)});
}

void CastRecorder::input(std::string text) {
    events_.push_back({now_, 'i', std::move(text)});
}

void CastRecorder::pass_ticks(std::uint64_t ticks) { now_ += ticks; }

}  // namespace vk::vktut
