// The host for a person at a terminal: shows the PC's screen, turns what the terminal sends
// into keyboard interrupts, runs the timer from the monotonic clock, and sleeps while the
// editor waits.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "pc/host.h"
#include "host/terminal/kept_keys.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/renderer.h"
#include "host/terminal/tick_clock.h"
#include "host/terminal/tty.h"

namespace vk::host {

struct TerminalOptions {
    ColourDepth depth = ColourDepth::ansi16;
    bool bell = true;
    Glyphs glyphs = Glyphs::utf8;
    bool monochrome = false;  // NO_COLOR
    KeyDialect dialect = KeyDialect::standard;
    TerminalFamily family = TerminalFamily::other;  // for the keys it keeps
    bool dumb = false;  // TERM=dumb: no screen to draw on
    const char* program = "vkedit";  // names the program in the title
};

// The Linux console's shift state (TIOCLINUX subcode 6, KG_ bits) as shift bits.
std::uint16_t shift_bits_from_console(std::uint8_t kg);

// COLORTERM, TERM, STY, TMUX, NO_COLOR, VKEDIT_BELL and the locale's character set from
// the environment.
TerminalOptions terminal_options_from_environment();
// How the terminal that TERM names sends its keys.
KeyDialect key_dialect_for(const char* term);

class TerminalHost : public Host {
  public:
    // Opens the terminal and takes it; nullptr and a message when there is no terminal.
    static std::unique_ptr<TerminalHost> create(TerminalOptions options, std::string& error);
    ~TerminalHost() override;

    // The BIOS tick count at power-on: ticks since local midnight. Goes into PcOptions.
    std::uint32_t start_tick() const { return start_.ticks; }

    void key_wait(pc::Pc& pc) override;
    void idle(pc::Pc& pc) override;
    void bios_data_read(pc::Pc& pc, std::uint16_t offset) override;
    void file_read(pc::Pc&) override { check_signals(); }
    void speaker_changed(pc::Pc& pc, unsigned hz) override;
    void child_starting(pc::Pc& pc) override;
    void child_ended(pc::Pc& pc) override;
    void progress(pc::Pc& pc, std::string_view text) override;
    void last_words(pc::Pc& pc, std::string_view text) override;
    void program_ending(pc::Pc& pc, int exit_code) override;
    const char* hotkey_stand_in(pc::Pc& pc) override;
    bool keeps_key(pc::Pc&, std::uint16_t word) override { return terminal_keeps_key(options_.family, word); }

  private:
    TerminalHost(std::unique_ptr<Tty> tty, TerminalOptions options);
    void service(pc::Pc& pc);
    std::optional<std::uint64_t> tick_needed(pc::Pc& pc);
    void check_signals();
    void deliver_ticks(pc::Pc& pc);
    void read_input(pc::Pc& pc);
    void take_events(const std::vector<KeyEvent>& events);
    void deliver_keys(pc::Pc& pc);
    void update_shift_keys(pc::Pc& pc);
    void draw(pc::Pc& pc, bool now);
    void look_at_size();
    void take_terminal();
    void await_answers();
    void hand_over();
    void note_key(const KeyEvent& key);
    void show_hotkey_hint();
    void drop_waiting_keys(pc::Pc& pc);
    void show_stand_in_hint();

    std::unique_ptr<Tty> tty_;
    TerminalOptions options_;
    KeyDecoder decoder_;
    Renderer renderer_;
    TickStart start_;
    TickClock clock_;
    std::uint64_t ticks_given_ = 0;
    std::deque<KeyEvent> keys_;        // keys and shift changes waiting for room in the BIOS buffer
    std::uint16_t decoder_shift_ = 0;  // shift bits from the terminal's own reports
    std::uint16_t console_shift_ = 0;  // from the Linux console's kernel state
    std::uint16_t shift_sent_ = 0;     // what INT 9 was last told
    std::int64_t last_input_ns_ = 0;
    std::int64_t last_frame_ns_ = 0;
    bool clock_watched_ = false;  // the editor read the tick count since it last idled
    bool kitty_ = false;
    bool sounding_ = false;
    bool progress_shown_ = false;   // the title shows the program's progress
    bool answers_pending_ = false;  // the device-attributes answer has not come yet
    bool given_back_ = false;       // the program ended and the terminal is the shell's
    std::string last_words_;        // said after the terminal is given back
    // Keys were dropped for want of room: the bell is owed, or a refused key's beep gave it.
    enum class Overflow : std::uint8_t { none, bell_owed, bell_given };
    Overflow overflow_ = Overflow::none;
    int interrupt_keys_ = 0;        // Ctrl-C or Ctrl-Break in a row, for the hotkey hint
    std::int64_t last_interrupt_ns_ = 0;
    std::int64_t hint_until_ns_ = 0;  // the hotkey hint shows until then; 0 while none
};

}  // namespace vk::host
