// A recording as tutorial records: screens sampled once a timer tick, keys as they are
// pressed. The first screen paints every cell; after that only changes are written, with
// the cheapest records that reproduce them.
#pragma once

#include <cstdint>
#include <vector>

#include "record/frame.h"

namespace vk::record {

// The PC timer's tick: 65536 periods of its 1193182 Hz clock.
inline constexpr double tick_seconds = 65536.0 / 1193182.0;
// Ticks in a pause of this many seconds, rounded; at least 1.
int ticks_for_seconds(double seconds);

class RecordWriter {
  public:
    // No pause of the recording lasts longer than this many ticks.
    explicit RecordWriter(int idle_limit_ticks) : idle_limit_(idle_limit_ticks) {}

    // A timer tick has ended: what changed during it, then one delay record for the tick
    // to come (none once the screen has stood still for the idle limit).
    void tick(const Frame& now);
    // A key pressed now: the changes up to now, then the keystroke record, so the key comes
    // in front of what it causes.
    void key(std::uint16_t word, const Frame& now);
    // Records of the author's (markers, commentaries, a password) to stand here: the changes
    // up to now, then the records. Before the first screen they go at the head of the file.
    void command(const std::vector<std::uint8_t>& records, const Frame& now);
    // The end of the recording: the last changes.
    void finish(const Frame& now);

    const std::vector<std::uint8_t>& bytes() const { return out_; }
    int keys() const { return keys_; }
    int delays() const { return delays_; }

  private:
    void write_changes(const Frame& now);

    std::vector<std::uint8_t> out_;
    Frame shown_;  // what a replay of the records so far shows
    bool started_ = false;
    int idle_limit_;
    int still_ticks_ = 0;  // delay records since the last change or key
    int keys_ = 0;
    int delays_ = 0;
};

}  // namespace vk::record
