#include "record/recorder.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace vk::record {

namespace {

using namespace std::chrono_literals;

constexpr auto esc_timeout = 40ms;  // the bytes of one key come together
constexpr auto frame_interval = 16ms;

}  // namespace

LiveView::LiveView(host::Tty& tty, const host::TerminalOptions& look)
    : tty_(tty), renderer_(host::RenderOptions{look.depth, look.glyphs, look.monochrome}) {}

void LiveView::mirror(const InputModes& want) {
    std::string s;
    if (want.cursor_keys_application != modes_.cursor_keys_application)
        s += want.cursor_keys_application ? "\x1B[?1h" : "\x1B[?1l";
    if (want.keypad_application != modes_.keypad_application)
        s += want.keypad_application ? "\x1B=" : "\x1B>";
    if (want.bracketed_paste != modes_.bracketed_paste)
        s += want.bracketed_paste ? "\x1B[?2004h" : "\x1B[?2004l";
    if (want.mouse != modes_.mouse || want.mouse_sgr != modes_.mouse_sgr) {
        s += "\x1B[?1003l\x1B[?1002l\x1B[?1000l\x1B[?1006l";
        static constexpr const char* tracking[] = {"", "\x1B[?1000h", "\x1B[?1002h", "\x1B[?1003h"};
        s += tracking[want.mouse & 3];
        if (want.mouse && want.mouse_sgr) s += "\x1B[?1006h";
    }
    if (!s.empty()) tty_.write_all(s);
    modes_ = want;
}

void LiveView::redraw() {
    renderer_.redraw();
    dirty_ = true;
}

void LiveView::draw(const Frame& f, bool force) {
    auto now = Clock::now();
    if (!dirty_ || (!force && now - last_draw_ < frame_interval)) return;
    int width = 0, height = 0;
    if (tty_.size(width, height)) renderer_.set_terminal_size(width, height);
    host::ScreenFrame screen;
    screen.cells = f.cells.data();
    screen.cursor_column = f.cursor_column;
    screen.cursor_row = f.cursor_visible ? f.cursor_row : record::rows;
    tty_.write_all(renderer_.frame(screen));
    dirty_ = false;
    last_draw_ = now;
}

Clock::time_point LiveView::wake() const {
    return dirty_ ? last_draw_ + frame_interval : Clock::time_point::max();
}

void TerminalKeys::type(Recorder& recorder) {
    for (const auto& k : typed_) recorder.type(k.words, k.bytes);
}

Clock::time_point TerminalKeys::turn(Recorder& recorder, bool readable) {
    auto now = Clock::now();
    if (keys_.pending() && now - last_key_byte_ >= esc_timeout) {
        typed_.clear();
        keys_.timeout(typed_);
        type(recorder);
    }
    if (readable) {
        std::string in = tty_.read_available();
        if (!in.empty()) {
            last_key_byte_ = Clock::now();
            typed_.clear();
            keys_.feed(in, typed_);
            type(recorder);
        }
    }
    return keys_.pending() ? last_key_byte_ + esc_timeout : Clock::time_point::max();
}

Recorder::Recorder(PtyProgram& program, LiveView* view, std::optional<int> idle_ticks)
    : program_(program),
      view_(view),
      emulation_(rows, columns, [&program](std::string_view answer) { program.send(answer); }),
      recording_(idle_ticks.has_value()),
      idle_ticks_(idle_ticks.value_or(1)),
      writer_(idle_ticks_) {}

const Frame& Recorder::screen() {
    if (screen_stale_) {
        emulation_.refresh(screen_);
        screen_stale_ = false;
    }
    return screen_;
}

// The ticks that have ended by `now`. While the screen stands still the loop sleeps
// through them; they are written when it wakes, before the output that woke it, and a
// pause longer than the idle limit costs no more ticks than the limit.
void Recorder::ticks_until(Clock::time_point now) {
    if (!recording_) return;
    if (!changed_since_tick_) {
        auto due = static_cast<long>((now - start_) / std::chrono::duration<double>(tick_seconds));
        if (due - ticks_ > idle_ticks_ + 1) ticks_ = due - (idle_ticks_ + 1);
    }
    while (next_tick() <= now) {
        writer_.tick(screen());
        changed_since_tick_ = false;
        ++ticks_;
    }
}

void Recorder::type(std::span<const std::uint16_t> words, std::string_view bytes) {
    if (recording_) {
        ticks_until(Clock::now());
        for (std::uint16_t word : words) writer_.key(word, screen());
    }
    program_.send(bytes);
}

void Recorder::program_output() {
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(program_.master(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) {  // EIO: the program and all that held its terminal are gone
            ended_ = true;
            break;
        }
        if (!changed_since_tick_) ticks_until(Clock::now());  // the still ticks before it
        emulation_.write(std::string_view(buf, static_cast<std::size_t>(n)));
        screen_stale_ = true;
        changed_since_tick_ = true;
        last_output_ = Clock::now();
        if (view_) view_->changed();
        if (static_cast<std::size_t>(n) < sizeof buf) break;
    }
    if (view_) view_->mirror(emulation_.input_modes());
}

Clock::time_point Recorder::next_tick() const {
    return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                        tick_seconds * static_cast<double>(ticks_)));
}

Clock::time_point Recorder::wake(Clock::time_point source_wake) const {
    auto wake = source_wake;
    // A tick needs waking for only when it has a change to write.
    if (recording_ && changed_since_tick_) wake = std::min(wake, next_tick());
    if (view_) wake = std::min(wake, view_->wake());
    return wake;
}

bool Recorder::run(KeySource& keys) {
    if (view_) view_->mirror(emulation_.input_modes());
    while (!ended_) {
        if (host::terminating_signal()) return false;
        if (view_ && host::take_redraw_request()) view_->redraw();
        // The program has ended, though something it started may hold the terminal open:
        // what it wrote is taken, and the recording ends.
        if (program_.exited()) {
            program_output();
            ended_ = true;
            break;
        }
        ticks_until(Clock::now());
        auto source_wake = keys.turn(*this, false);
        if (keys.done()) break;
        if (view_) view_->draw(screen(), false);
        auto now = Clock::now();
        auto until = wake(source_wake);
        int wait = -1;
        if (until != Clock::time_point::max())
            wait = static_cast<int>(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1, 0,
                60000));
        pollfd fds[] = {{program_.master(), POLLIN, 0}, {keys.fd(), POLLIN, 0}};
        int r = ::poll(fds, keys.fd() >= 0 ? 2 : 1, wait);
        if (r < 0 && errno != EINTR) return false;
        if (r <= 0) continue;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) program_output();
        if (keys.fd() >= 0 && (fds[1].revents & POLLIN)) keys.turn(*this, true);
    }
    if (ended_) program_.wait();
    if (recording_) {
        if (!changed_since_tick_) ticks_until(Clock::now());
        writer_.finish(screen());
    }
    if (view_) view_->draw(screen(), true);
    return true;
}

}  // namespace vk::record
