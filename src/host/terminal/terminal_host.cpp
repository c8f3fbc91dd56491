#include "host/terminal/terminal_host.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/screen_text.h"
#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/program_exit.h"

namespace vk::host {

namespace {

constexpr std::int64_t ms = 1'000'000;
constexpr std::int64_t esc_timeout_ns = 40 * ms;        // bytes of one sequence come together
constexpr std::int64_t frame_interval_ns = 16 * ms;     // about 60 frames a second at most
constexpr std::int64_t answer_timeout_ns = 500 * ms;    // a terminal that never answers CSI c
constexpr std::uint64_t most_ticks_at_once = 0x1800B0;  // a day, after a long stop

// The screen's rows as text, without the blank rows above and below.
std::string trimmed_screen_text(const pc::Pc& pc) {
    std::string text;
    int first = 0, last = 0;
    for (int row = 1; row <= 25; ++row) {
        if (!screen_row_text(pc, row).empty()) {
            if (!first) first = row;
            last = row;
        }
    }
    for (int row = first; first && row <= last; ++row) text += screen_row_text(pc, row) + "\n";
    return text;
}

}  // namespace

std::uint16_t shift_bits_from_console(std::uint8_t kg) {
    // KG_ bits of the Linux console's shift state.
    constexpr std::uint8_t kg_shift = 1 << 0, kg_altgr = 1 << 1, kg_ctrl = 1 << 2, kg_alt = 1 << 3;
    constexpr std::uint8_t kg_shiftl = 1 << 4, kg_shiftr = 1 << 5, kg_ctrll = 1 << 6;
    std::uint16_t bits = 0;
    if (kg & kg_shiftl) bits |= shift_bits::left_shift;
    if (kg & kg_shiftr) bits |= shift_bits::right_shift;
    // The default keymap reports either Shift key as plain SHIFT: count it as both.
    if ((kg & kg_shift) && !(kg & (kg_shiftl | kg_shiftr))) {
        bits |= shift_bits::left_shift | shift_bits::right_shift;
    }
    if (kg & kg_ctrl) bits |= shift_bits::ctrl;
    if (kg & kg_ctrll) bits |= shift_bits::left_ctrl;
    if (kg & kg_alt) bits |= shift_bits::alt | shift_bits::left_alt;
    if (kg & kg_altgr) bits |= shift_bits::alt;
    return bits;
}

TerminalOptions terminal_options_from_environment() {
    TerminalOptions o;
    o.depth = colour_depth_from(std::getenv("COLORTERM"));
    const char* bell = std::getenv("VKEDIT_BELL");
    o.bell = !(bell && std::strcmp(bell, "off") == 0);
    return o;
}

std::unique_ptr<TerminalHost> TerminalHost::create(TerminalOptions options, std::string& error) {
    auto tty = Tty::open(error);
    if (!tty) return nullptr;
    return std::unique_ptr<TerminalHost>(new TerminalHost(std::move(tty), options));
}

TerminalHost::TerminalHost(std::unique_ptr<Tty> tty, TerminalOptions options)
    : tty_(std::move(tty)),
      options_(options),
      renderer_(options.depth),
      start_(tick_start_for(ns_since_local_midnight())),
      clock_(monotonic_ns(), start_.phase) {
    take_terminal();
    look_at_size();
}

TerminalHost::~TerminalHost() {
    await_answers();
    tty_->give_back();
}

void TerminalHost::take_terminal() {
    tty_->take();
    answers_pending_ = !tty_->linux_console();
}

// The terminal answers the keyboard queries a moment after they were sent; the answer must
// not reach the shell or a child program as typed text.
void TerminalHost::await_answers() {
    std::int64_t end = monotonic_ns() + answer_timeout_ns;
    while (answers_pending_) {
        std::int64_t now = monotonic_ns();
        if (now >= end) break;
        pollfd p{tty_->fd(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>((end - now + ms - 1) / ms));
        std::vector<KeyEvent> events;
        decoder_.feed(tty_->read_available(), events);
        take_events(events);
    }
    answers_pending_ = false;
}

void TerminalHost::look_at_size() {
    int columns = 0, rows = 0;
    if (tty_->size(columns, rows)) renderer_.set_terminal_size(columns, rows);
}

// A signal that ends the program ends it here, at a service point, the way an abort does:
// the exception unwinds the editor, the files are closed, and main passes the signal on.
void TerminalHost::check_signals() {
    if (int sig = terminating_signal()) throw pc::ProgramExit{128 + sig, sig};
}

void TerminalHost::deliver_ticks(pc::Pc& pc) {
    std::uint64_t due = clock_.ticks_at(monotonic_ns());
    if (due - ticks_given_ > most_ticks_at_once) ticks_given_ = due - most_ticks_at_once;
    bool ticked = ticks_given_ < due;
    while (ticks_given_ < due) {
        ++ticks_given_;
        pc.timer_tick();
    }
    std::uint8_t kg = 0;
    if (ticked && tty_->linux_console() && tty_->console_shift_state(kg)) {
        console_shift_ = shift_bits_from_console(kg);
        update_shift_keys(pc);
    }
}

void TerminalHost::take_events(const std::vector<KeyEvent>& events) {
    for (const auto& e : events) {
        switch (e.kind) {
            case KeyEvent::Kind::key:
            case KeyEvent::Kind::shift_keys:  // in order with the keys around it
                keys_.push_back(e);
                break;
            case KeyEvent::Kind::kitty_flags:
                kitty_ = true;
                break;
            case KeyEvent::Kind::device_attributes:
                answers_pending_ = false;
                break;
        }
    }
}

void TerminalHost::read_input(pc::Pc& pc) {
    std::int64_t now = monotonic_ns();
    std::vector<KeyEvent> events;
    std::string in = tty_->read_available();
    if (!in.empty()) {
        last_input_ns_ = now;
        decoder_.feed(in, events);
    } else if (decoder_.pending() && now - last_input_ns_ >= esc_timeout_ns) {
        decoder_.timeout(events);
    }
    take_events(events);
    deliver_keys(pc);
}

// Keys wait here while the BIOS buffer is full, rather than being lost, so that pasted or
// fast-typed text arrives whole.
void TerminalHost::deliver_keys(pc::Pc& pc) {
    while (!keys_.empty()) {
        if (keys_.front().kind == KeyEvent::Kind::shift_keys) {
            decoder_shift_ = keys_.front().value;
            keys_.pop_front();
            update_shift_keys(pc);
            continue;
        }
        if (pc.keyboard_buffer_full()) return;
        pc.keyboard_event({pc::KeyboardEvent::Kind::key, keys_.front().value});
        keys_.pop_front();
    }
}

void TerminalHost::update_shift_keys(pc::Pc& pc) {
    auto bits = static_cast<std::uint16_t>(decoder_shift_ | console_shift_);
    if (bits == shift_sent_) return;
    shift_sent_ = bits;
    pc.keyboard_event({pc::KeyboardEvent::Kind::shift_keys, bits});
}

void TerminalHost::draw(pc::Pc& pc, bool now) {
    std::int64_t t = monotonic_ns();
    if (!now && t - last_frame_ns_ < frame_interval_ns) return;
    last_frame_ns_ = t;
    if (take_redraw_request()) {
        look_at_size();
        renderer_.redraw();
    }
    const pc::Memory& m = pc.memory();
    ScreenFrame frame;
    frame.cells = m.view(pc.display_buffer().linear());
    frame.cursor_column = m.peek(pc::bda::at(pc::bda::cursor_pos));
    frame.cursor_row = m.peek(pc::bda::at(pc::bda::cursor_pos + 1));
    frame.video_mode = m.peek(pc::bda::at(pc::bda::video_mode));
    std::string bytes = renderer_.frame(frame);
    if (!bytes.empty()) tty_->write_all(bytes);
}

void TerminalHost::service(pc::Pc& pc) {
    check_signals();
    deliver_ticks(pc);
    read_input(pc);
}

void TerminalHost::key_wait(pc::Pc& pc) {
    service(pc);
    draw(pc, false);
}

// The editor has nothing to do: show the screen and sleep until the next tick, the next
// input, or the end of an Esc timeout. Sleeping in poll() costs no processor time.
void TerminalHost::idle(pc::Pc& pc) {
    service(pc);
    if (!keys_.empty() && !pc.keyboard_buffer_full()) return;
    draw(pc, true);
    std::int64_t now = monotonic_ns();
    std::int64_t wake = clock_.time_of_tick(ticks_given_ + 1);
    if (decoder_.pending()) wake = std::min(wake, last_input_ns_ + esc_timeout_ns);
    if (wake > now) {
        pollfd p{tty_->fd(), POLLIN, 0};
        auto timeout_ms = static_cast<int>((wake - now + ms - 1) / ms);
        ::poll(&p, 1, timeout_ms);
    }
    service(pc);
}

void TerminalHost::bios_data_read(pc::Pc& pc, std::uint16_t offset) {
    check_signals();
    deliver_ticks(pc);
    if (offset == pc::bda::shift_state) read_input(pc);
}

// The terminal has one sound: the bell, once when the speaker starts.
void TerminalHost::speaker_changed(pc::Pc&, unsigned hz) {
    bool starts = hz != 0 && !sounding_;
    sounding_ = hz != 0;
    if (starts && options_.bell) tty_->write_all("\a");
}

void TerminalHost::child_starting(pc::Pc& pc) {
    draw(pc, true);
    await_answers();
    tty_->lend();
    set_child_running(true);
}

void TerminalHost::child_ended(pc::Pc& pc) {
    set_child_running(false);
    take_terminal();
    // What the child left on the terminal, and any shift keys it saw let go, are unknown.
    decoder_ = KeyDecoder{};
    decoder_shift_ = 0;
    keys_.clear();
    update_shift_keys(pc);
    look_at_size();
    renderer_.redraw();
    draw(pc, true);
}

// The alternate screen goes with the terminal's state. When the editor ends with an error
// (a start-up message, an abort), its last screen is left as text on the normal screen, as
// DOS would have left it in view.
void TerminalHost::program_ending(pc::Pc& pc, int exit_code) {
    draw(pc, true);
    await_answers();
    tty_->give_back();
    if (exit_code == 1) tty_->write_all(trimmed_screen_text(pc));
}

}  // namespace vk::host
