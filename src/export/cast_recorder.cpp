/*
 * Turns the calls of a replay into cast events stamped with a running tick count, which only
 * pass_ticks and stop move forward. A stop is held back after its marker, because its key's text
 * comes in a later call; the next event or stop hands it on. So give_terminal_back must run before
 * the stops are read, or the last one may be missing.
 */
#include "export/cast_recorder.h"

#include "input/key_names.h"
#include "pc/bios_data.h"
#include "pc/cp437.h"
#include "pc/pc.h"

namespace vk::vktut {

namespace {
constexpr const char* no_automatic_wrap = "\x1B[?7l";
constexpr const char* terminal_as_before = "\x1B[?7h\x1B[0m\x1B[?25h";
}  // namespace

std::string commentary_text(std::string_view said) {
    std::string out;
    for (const char c : said) {
        // A run of line breaks gives one space, and none at the start: "\r\na\r\n\nb\n" becomes "a
        // b".
        if (c == '\n' || c == '\r') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            pc::append_utf8(out, pc::cp437_to_unicode(static_cast<std::uint8_t>(c)));
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void CastRecorder::show_screen(const pc::Pc& pc) {
    const pc::Memory& m = pc.memory();
    host::ScreenFrame frame;
    frame.cells = m.view(pc.display_buffer().linear());
    frame.cursor_column = m.peek(pc::bda::at(pc::bda::cursor_pos));
    frame.cursor_row = m.peek(pc::bda::at(pc::bda::cursor_pos + 1));
    frame.video_mode = m.peek(pc::bda::at(pc::bda::video_mode));
    std::string bytes = renderer_.frame(frame);
    // With no event added, a stop still waiting for its key's text stays held.
    if (bytes.empty()) return;
    // The renderer counts on a terminal that keeps the cursor in the last column, as
    // the PC's screen does; a player's terminal wraps unless told otherwise.
    if (!started_) bytes.insert(0, no_automatic_wrap);
    started_ = true;
    add('o', std::move(bytes));
}

void CastRecorder::stop(std::string label, std::string_view said) {
    pass_stop_on();
    PageStop stop{now_, 0, label, std::nullopt, {}};
    const bool commentary = label == "commentary";
    if (commentary) stop.says = commentary_text(said);
    const char named = character_named(label);
    add('m', std::move(label));
    // At tick 100 with a key pause of 18, the marker stands at 100 and the key's text at 118.
    now_ += commentary ? pauses_.commentary_ticks(said) : pauses_.key_ticks;
    stop.resume_tick = now_;
    // Set only after add, which would hand this stop on without its text and clear after_stop_.
    stop_ = std::move(stop);
    after_stop_ = true;
    named_ = named;
}

void CastRecorder::input(std::string text) {
    // Must come before add, which passes the stop on.
    if (after_stop_ && stop_) stop_->text = text;
    // A marker that names the key's character already says what was typed.
    if (after_stop_ && named_ != 0 && text.size() == 1 && text[0] == named_) {
        after_stop_ = false;
        return;
    }
    add('i', std::move(text));
}

void CastRecorder::give_terminal_back() { add('o', terminal_as_before); }

void CastRecorder::pass_ticks(std::uint64_t ticks) { now_ += ticks; }

void CastRecorder::pass_stop_on() {
    if (!stop_) return;
    if (stop_sink_) {
        stop_sink_(*stop_);
    } else if (!sink_) {
        stops_.push_back(std::move(*stop_));
    }
    stop_.reset();
}

void CastRecorder::add(char code, std::string data) {
    pass_stop_on();
    after_stop_ = false;
    CastEvent e{now_, code, std::move(data)};
    if (sink_) {
        sink_(e);
    } else {
        events_.push_back(std::move(e));
    }
}

}  // namespace vk::vktut
