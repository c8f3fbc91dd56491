#include "host/terminal/terminal_host.h"

#include <langinfo.h>
#include <poll.h>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <clocale>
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
// Keys beyond the BIOS buffer's 15 that wait here; a paste longer than both loses the rest,
// as typing into a full PC buffer does.
constexpr std::size_t most_waiting_keys = 16;
constexpr std::int64_t interrupt_repeat_ns = 3000 * ms;  // Ctrl-C twice in this: the hint
constexpr std::int64_t hint_shown_ns = 8000 * ms;
constexpr std::uint16_t ctrl_c_word = 0x2E03, ctrl_break_word = 0x0000;

// The key that stands in for holding the hotkey: F12, which urxvt sends as its Shift-F2.
const char* stand_in_key(KeyDialect dialect) {
    return dialect == KeyDialect::rxvt ? "Shift-F12" : "F12";
}

// Whether the locale's character set is UTF-8. The program's own locale stays "C".
bool locale_is_utf8() {
    std::string before = std::setlocale(LC_CTYPE, nullptr);
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "")) {
        const char* set = nl_langinfo(CODESET);
        utf8 = set && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0);
    } else {
        // A locale that is named but not installed: go by its name.
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* v = std::getenv(name);
            if (!v || !*v) continue;
            std::string text = v;
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            utf8 = text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
            break;
        }
    }
    std::setlocale(LC_CTYPE, before.c_str());
    return utf8;
}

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

KeyDialect key_dialect_for(const char* term) {
    std::string_view name = term ? term : "";
    auto named = [&](std::string_view family) {
        return name.starts_with(family) && (name.size() == family.size() || name[family.size()] == '-');
    };
    if (name.starts_with("rxvt")) return KeyDialect::rxvt;
    if (named("st")) return KeyDialect::st;
    if (named("alacritty")) return KeyDialect::alacritty;
    return KeyDialect::standard;
}

TerminalOptions terminal_options_from_environment() {
    TerminalOptions o;
    const char* term = std::getenv("TERM");
    o.depth = colour_depth_from(std::getenv("COLORTERM"), term, std::getenv("STY"),
                                std::getenv("TMUX"));
    const char* no_color = std::getenv("NO_COLOR");
    o.monochrome = no_color && *no_color;
    o.glyphs = locale_is_utf8() ? Glyphs::utf8 : Glyphs::ascii;
    o.dialect = key_dialect_for(term);
    o.family = terminal_family_from_environment();
    o.dumb = term && std::strcmp(term, "dumb") == 0;
    const char* bell = std::getenv("VKEDIT_BELL");
    o.bell = !(bell && std::strcmp(bell, "off") == 0);
    return o;
}

std::unique_ptr<TerminalHost> TerminalHost::create(TerminalOptions options, std::string& error) {
    if (options.dumb) {
        error = "this terminal (TERM=dumb) cannot show a screen of 80 x 25; run the program in a "
                "terminal that can, such as xterm";
        return nullptr;
    }
    auto tty = Tty::open(error);
    if (!tty) return nullptr;
    return std::unique_ptr<TerminalHost>(new TerminalHost(std::move(tty), options));
}

TerminalHost::TerminalHost(std::unique_ptr<Tty> tty, TerminalOptions options)
    : tty_(std::move(tty)),
      options_(options),
      decoder_(options.dialect),
      renderer_(RenderOptions{options.depth, options.glyphs, options.monochrome}),
      start_(tick_start_for(ns_since_local_midnight())),
      clock_(monotonic_ns(), start_.phase) {
    decoder_.set_erase_character(tty_->erase_character());
    take_terminal();
    look_at_size();
}

TerminalHost::~TerminalHost() {
    if (!given_back_) hand_over();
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

// Before the terminal goes to a child program or back to the shell: kitty's flags popped,
// and what the terminal sent until it answers a last device-attributes request read and
// dropped. A key released just before (a quick "y" at the last question) would otherwise
// reach the shell as CSI 121;1:3u.
void TerminalHost::hand_over() {
    await_answers();
    if (tty_->linux_console()) return;
    tty_->pop_keyboard_flags();
    tty_->write_all("\x1B[c");
    answers_pending_ = true;
    await_answers();
}

const char* TerminalHost::hotkey_stand_in(pc::Pc&) {
    await_answers();
    if (kitty_ || tty_->linux_console()) return nullptr;
    return stand_in_key(options_.dialect);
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
                note_key(e);
                keys_.push_back(e);
                break;
            case KeyEvent::Kind::shift_keys:  // in order with the keys around it
                if (e.value == shift_bits::all) hint_until_ns_ = 1;  // found it: the hint goes
                keys_.push_back(e);
                break;
            case KeyEvent::Kind::kitty_flags:
                kitty_ = true;
                break;
            case KeyEvent::Kind::device_attributes:
                // The progress, once shown, keeps the title.
                if (answers_pending_ && !kitty_ && !tty_->linux_console() && !progress_shown_) {
                    show_stand_in_hint();
                }
                answers_pending_ = false;
                break;
        }
    }
}

// Where no shift keys held alone are seen, Ctrl-C pressed again and again, or a key with
// Ctrl and Alt held, means the author is looking for the way to the local commands. The
// bottom row says which key it is.
void TerminalHost::note_key(const KeyEvent& key) {
    if (kitty_ || tty_->linux_console()) return;
    std::int64_t now = monotonic_ns();
    if (key.ctrl_alt) {
        show_hotkey_hint();
        return;
    }
    bool interrupt = key.value == ctrl_c_word || key.value == ctrl_break_word;
    if (!interrupt) {
        interrupt_keys_ = 0;
        return;
    }
    if (now - last_interrupt_ns_ > interrupt_repeat_ns) interrupt_keys_ = 0;
    last_interrupt_ns_ = now;
    if (++interrupt_keys_ >= 2) show_hotkey_hint();
}

// Where held shift keys are not seen, the key that stands in for them is named where a
// person looks: first in the title (a status line or a tab may cut it short), and below the
// screen where the terminal has rows to spare.
void TerminalHost::show_stand_in_hint() {
    std::string hint = std::string(stand_in_key(options_.dialect)) + ": local commands";
    tty_->set_title(hint + " - " + options_.program);
    renderer_.set_below_screen(hint);
}

void TerminalHost::show_hotkey_hint() {
    // Left of where the key names show (the last 20 columns).
    renderer_.set_hint(std::string(" Local commands: ") + stand_in_key(options_.dialect) +
                       " (the hotkey's stand-in here) ");
    hint_until_ns_ = monotonic_ns() + hint_shown_ns;
}

// A key was refused (the speaker sounds): the keys typed or pasted after it go too, so that
// a wrong paste gives one beep, not one for each character.
void TerminalHost::drop_waiting_keys(pc::Pc& pc) {
    std::erase_if(keys_, [](const KeyEvent& k) { return k.kind == KeyEvent::Kind::key; });
    if (overflow_ == Overflow::bell_owed) overflow_ = Overflow::bell_given;  // that beep was it
    pc::Memory& m = pc.memory();
    m.poke_word(pc::bda::at(pc::bda::kbd_head), m.peek_word(pc::bda::at(pc::bda::kbd_tail)));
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
        if (pc.keyboard_buffer_full()) break;
        pc.keyboard_event({pc::KeyboardEvent::Kind::key, keys_.front().value});
        keys_.pop_front();
    }
    // Beyond the room here, keys are lost, as a full PC buffer loses them, with one bell:
    // owed until every key kept has been taken, since a refused one among them beeps anyway.
    std::size_t waiting = 0;
    for (auto k = keys_.begin(); k != keys_.end();) {
        bool key = k->kind == KeyEvent::Kind::key;
        if (key && waiting == most_waiting_keys) {
            k = keys_.erase(k);
            if (overflow_ == Overflow::none) overflow_ = Overflow::bell_owed;
            continue;
        }
        waiting += key ? 1 : 0;
        ++k;
    }
    if (keys_.empty() && overflow_ != Overflow::none && pc.keyboard_buffer_empty()) {
        if (overflow_ == Overflow::bell_owed && options_.bell) tty_->write_all("\a");
        overflow_ = Overflow::none;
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
    if (hint_until_ns_ && t >= hint_until_ns_) {
        renderer_.set_hint({});
        hint_until_ns_ = 0;
    }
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

// The tick that the editor's wait next needs: the one it named, the next one when it
// watched the clock since it last idled, none when it waits only for keys. The Linux
// console's shift keys are seen only by asking, once a tick.
std::optional<std::uint64_t> TerminalHost::tick_needed(pc::Pc& pc) {
    std::optional<std::uint64_t> tick;
    if (auto named = pc.take_wake_tick()) {
        auto ahead = static_cast<std::uint16_t>(*named - static_cast<std::uint16_t>(pc.tick_count()));
        tick = ticks_given_ + std::max<std::uint16_t>(ahead, 1);
    } else if (clock_watched_) {
        tick = ticks_given_ + 1;
    }
    clock_watched_ = false;
    if (tty_->linux_console()) tick = ticks_given_ + 1;
    return tick;
}

// The editor has nothing to do: show the screen and sleep until a key, a signal, or the
// next moment something timed needs (the tick the wait needs, the end of an Esc timeout,
// the hotkey hint's). Sleeping in poll() costs no processor time; the ticks that passed
// meanwhile are delivered on waking.
void TerminalHost::idle(pc::Pc& pc) {
    service(pc);
    if (!keys_.empty() && !pc.keyboard_buffer_full()) return;
    draw(pc, true);
    constexpr std::int64_t never = INT64_MAX;
    std::int64_t wake = never;
    if (auto tick = tick_needed(pc)) wake = clock_.time_of_tick(*tick);
    if (hint_until_ns_) wake = std::min(wake, hint_until_ns_);
    if (decoder_.pending()) wake = std::min(wake, last_input_ns_ + esc_timeout_ns);
    std::int64_t now = monotonic_ns();
    if (wake > now) {
        pollfd p{tty_->fd(), POLLIN, 0};
        int timeout_ms = -1;
        if (wake != never) timeout_ms = static_cast<int>(std::min<std::int64_t>((wake - now + ms - 1) / ms, INT32_MAX));
        ::poll(&p, 1, timeout_ms);
    }
    service(pc);
}

void TerminalHost::bios_data_read(pc::Pc& pc, std::uint16_t offset) {
    check_signals();
    deliver_ticks(pc);
    if (offset == pc::bda::tick_count) clock_watched_ = true;
    if (offset == pc::bda::shift_state) read_input(pc);
}

// The terminal has one sound: the bell, once when the speaker starts.
void TerminalHost::speaker_changed(pc::Pc& pc, unsigned hz) {
    bool starts = hz != 0 && !sounding_;
    sounding_ = hz != 0;
    if (starts) drop_waiting_keys(pc);
    if (starts && options_.bell) tty_->write_all("\a");
}

void TerminalHost::child_starting(pc::Pc& pc) {
    draw(pc, true);
    hand_over();
    tty_->lend();
    set_child_running(true);
}

void TerminalHost::child_ended(pc::Pc& pc) {
    set_child_running(false);
    take_terminal();
    // What the child left on the terminal, and any shift keys it saw let go, are unknown.
    decoder_ = KeyDecoder{options_.dialect};
    decoder_.set_erase_character(tty_->erase_character());
    decoder_shift_ = 0;
    keys_.clear();
    update_shift_keys(pc);
    look_at_size();
    renderer_.redraw();
    draw(pc, true);
}

// The progress goes into the title and, where the terminal has room, below the screen.
void TerminalHost::progress(pc::Pc& pc, std::string_view text) {
    std::string shown;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) shown += c;
    }
    tty_->set_title(std::string(options_.program) + " - " + shown);
    progress_shown_ = true;
    renderer_.set_below_screen(shown);
    draw(pc, true);
}

void TerminalHost::last_words(pc::Pc&, std::string_view text) { last_words_ = text; }

// The alternate screen goes with the terminal's state. When the editor ends with an error
// (a start-up message, an abort), its last screen is left as text on the normal screen, as
// DOS would have left it in view.
void TerminalHost::program_ending(pc::Pc& pc, int exit_code) {
    draw(pc, true);
    hand_over();
    tty_->give_back();
    given_back_ = true;
    if (exit_code == 1) tty_->write_all(trimmed_screen_text(pc));
    if (!last_words_.empty()) tty_->write_all(last_words_ + "\n");
}

}  // namespace vk::host
