// The recorder's loop: the program's output fed to the emulation, timer ticks and keys
// given to the record writer, the screen shown live. Keys come from a key source: the
// author's terminal, or a replay of keys written down before. Without a live view it runs
// headless, with no terminal of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/terminal/renderer.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/tty.h"
#include "record/emulation.h"
#include "record/frame.h"
#include "record/pty_program.h"
#include "record/record_writer.h"
#include "record/typed_keys.h"

namespace vk::record {

using Clock = std::chrono::steady_clock;

// The author's terminal in a live recording: the program's screen drawn through the
// terminal host's renderer, and the terminal put into the key modes the program asked for,
// so that its bytes can go to the program unchanged.
class LiveView {
  public:
    LiveView(host::Tty& tty, const host::TerminalOptions& look);

    host::Tty& tty() { return tty_; }
    void mirror(const InputModes& want);
    // The terminal's own modes again, before it is given back.
    void restore_modes() { mirror({}); }
    void changed() { dirty_ = true; }
    // Everything drawn again (resized, or back after a stop).
    void redraw();
    // Draws what changed, at most once a frame interval unless `force`.
    void draw(const Frame& screen, bool force);
    // When a draw is due; Clock::time_point::max() when nothing waits to be drawn.
    Clock::time_point wake() const;

  private:
    host::Tty& tty_;
    host::Renderer renderer_;
    // What the terminal host set on taking the terminal; the first output sets the
    // program's own.
    InputModes modes_{true, true, false, 1, true};
    Clock::time_point last_draw_{};
    bool dirty_ = true;
};

class Recorder;

// Where the keys come from.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // A descriptor the loop watches for the source; -1 for none.
    virtual int fd() const { return -1; }
    // One turn of the loop, after the program's output has been taken: keys go to
    // Recorder::type. `readable` says fd() has input. Returns the latest time of the next
    // turn (Clock::time_point::max() for none: the next output or input is soon enough).
    virtual Clock::time_point turn(Recorder& recorder, bool readable) = 0;
    // The source has nothing more to type or wait for: the recording ends without waiting
    // for the program to end.
    virtual bool done() const { return false; }
};

// The author's keys from the terminal: bytes cut into keys, a lone Esc taken as the Esc key
// once no more bytes follow it for a moment.
class TerminalKeys : public KeySource {
  public:
    TerminalKeys(host::Tty& tty, host::KeyDialect dialect) : tty_(tty), keys_(dialect) {}
    int fd() const override { return tty_.fd(); }
    Clock::time_point turn(Recorder& recorder, bool readable) override;

  private:
    void type(Recorder& recorder);

    host::Tty& tty_;
    TypedKeys keys_;
    std::vector<TypedKey> typed_;
    Clock::time_point last_key_byte_{};
};

class Recorder {
  public:
    // `view` nullptr: headless. `idle_ticks` nullopt: nothing is recorded (the screens are
    // only looked at).
    Recorder(PtyProgram& program, LiveView* view, std::optional<int> idle_ticks);

    // Until the program has ended or the key source is done; false when a signal ended the
    // recording or waiting failed.
    bool run(KeySource& keys);

    // A key pressed now: its key words recorded (none for keys a PC has no word for), its
    // bytes sent to the program.
    void type(std::span<const std::uint16_t> words, std::string_view bytes);
    // The author's records to stand here in the recording (RecordWriter::command).
    void add_records(const std::vector<std::uint8_t>& records) {
        if (recording_) writer_.command(records, screen());
    }
    // The program's screen now.
    const Frame& screen();
    InputModes input_modes() { return emulation_.input_modes(); }
    std::optional<bool> program_reading() const { return program_.reading_input(); }
    // When the program last wrote to its terminal (the start, before it has).
    Clock::time_point last_output() const { return last_output_; }
    // The program has ended: it exited, or all that held its terminal closed it.
    bool program_ended() const { return ended_; }

    // What was recorded (empty when nothing is).
    const RecordWriter& writer() const { return writer_; }

  private:
    void program_output();
    void ticks_until(Clock::time_point now);
    Clock::time_point next_tick() const;
    Clock::time_point wake(Clock::time_point source_wake) const;

    PtyProgram& program_;
    LiveView* view_;
    Emulation emulation_;
    bool recording_;
    int idle_ticks_;
    RecordWriter writer_;
    Frame screen_;
    bool screen_stale_ = true;
    bool changed_since_tick_ = true;  // output came since the last tick was written
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_output_ = start_;
    long ticks_ = 1;
    bool ended_ = false;
};

}  // namespace vk::record
