// A tutorial's keys typed into today's program, stop by stop, as a key source of the
// recorder's loop. Before each key it waits until the program's screen is the tutorial's
// screen at that stop and the program waits for input again (or, where that cannot be
// seen, the screen has stood for 30 ms) or, failing that, until the program has stood
// still; then, in a check,
// a stop that differs is reported, and in a re-recording the author's records are put in
// front of the key.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "record/recorder.h"
#include "record/screen_check.h"
#include "record/tutorial_stops.h"

namespace vk::record {

struct ReplayTiming {
    // The screen has stood still this long: the program waits for a key.
    Clock::duration settle = std::chrono::milliseconds(300);
    // A check gives up on a stop this long after the key before it (once the screen has
    // also stood still; a screen that never does is taken at twice this). A re-recording
    // types the next key after this long even if the screen never stood still.
    Clock::duration timeout = std::chrono::seconds(5);
};

class KeyReplay : public KeySource {
  public:
    enum class Purpose { check, rerecord };

    // `report`: where a check tells the stops that differ; `all`: it goes on after the
    // first. `tutorial` and `check` must outlive the replay.
    KeyReplay(const TutorialStops& tutorial, Purpose purpose, const ScreenCheck& check,
              ReplayTiming timing, std::ostream& report, bool all);

    // At a terminal: what is typed there is dropped, but Ctrl-C ends the replay.
    void watch(host::Tty& tty) { tty_ = &tty; }
    bool interrupted() const { return interrupted_; }

    int fd() const override { return tty_ ? tty_->fd() : -1; }
    Clock::time_point turn(Recorder& recorder, bool readable) override;
    bool done() const override { return done_; }

    // The program has ended before the replay did: the stops left are taken as they stand
    // (a check compares them with the last screen; a re-recording adds the author's
    // records that are left).
    void program_ended(Recorder& recorder);

    int differing() const { return differing_; }
    // Stops reached (keys typed, or commentaries passed), and whether the end was.
    std::size_t stops_reached() const { return step_; }

  private:
    // The screen the current step waits for: a stop's, or the end's.
    const Frame& wanted() const;
    bool at_end() const { return step_ >= tutorial_.stops.size(); }
    // The wait of the current step has ended: matched or not.
    void decide(Recorder& recorder, bool matched);
    void report_difference(const Frame& got);
    // The author's records of the stops up to the current one, and after the end.
    void add_records_up_to_step(Recorder& recorder);
    // On to the next key stop (commentary stops have no key to wait for).
    void next_step(Clock::time_point now);

    const TutorialStops& tutorial_;
    Purpose purpose_;
    const ScreenCheck& check_;
    ReplayTiming timing_;
    std::ostream& report_;
    bool all_;

    std::size_t step_ = 0;  // index into the stops; their count for the end
    std::size_t records_added_ = 0;  // stops whose author's records are in the recording
    host::Tty* tty_ = nullptr;
    bool interrupted_ = false;
    bool started_ = false;
    bool done_ = false;
    int differing_ = 0;
    Clock::time_point wait_start_{}, last_change_{};
    Frame last_screen_;
};

}  // namespace vk::record
