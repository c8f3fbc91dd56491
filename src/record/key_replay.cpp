/*
 * Plays a tutorial's keys into a running program, holding each key back until the screen matches
 * the one wanted or the wait for it is given up. The caller drives it through turn, which returns
 * the time of the next look, or the maximum once done; program_ended settles the steps left when
 * the program is gone. Both move through the same step index, and a re-recording also hands over
 * the tutorial's records on the way.
 */
#include "record/key_replay.h"

#include <algorithm>
#include <ostream>

#include "input/key_names.h"
#include "record/key_bytes.h"

namespace vk::record {

namespace {

constexpr Clock::duration match_quiet = std::chrono::milliseconds(30);
constexpr Clock::duration reading_poll = std::chrono::milliseconds(2);

}  // namespace

KeyReplay::KeyReplay(const TutorialStops& tutorial, Purpose purpose, const ScreenCheck& check,
                     ReplayTiming timing, std::ostream& report, bool all)
    : tutorial_(tutorial), purpose_(purpose), check_(check), timing_(timing), report_(report), all_(all) {}

const Frame& KeyReplay::wanted() const {
    return at_end() ? tutorial_.end : tutorial_.stops[step_].screen;
}

// The first call stays at step 0, so started_ must be set after it, not before. Commentary stops
// take no key and are passed over. Both clocks restart, giving each step its full wait.
void KeyReplay::next_step(Clock::time_point now) {
    if (started_) ++step_;
    while (!at_end() && tutorial_.stops[step_].commentary) ++step_;
    wait_start_ = last_change_ = now;
}

// Catches up on the stops that next_step passed over: with 2 added and step_ at 4, the records
// before stops 2, 3 and 4 go in. At the end step_ equals the number of stops, hence the min.
void KeyReplay::add_records_up_to_step(Recorder& recorder) {
    const std::size_t last = std::min(step_ + 1, tutorial_.stops.size());
    for (; records_added_ < last; ++records_added_) recorder.add_records(tutorial_.stops[records_added_].before);
    if (at_end()) recorder.add_records(tutorial_.after);
}

void KeyReplay::report_difference(const Frame& got) {
    const int count = tutorial_.learner_stops;
    if (at_end()) {
        report_ << "the end of the tutorial differs (after stop " << count << " of " << count << "):\n";
    } else {
        const TutorialStop& stop = tutorial_.stops[step_];
        const char* name = key_name(stop.key);
        const std::string key = name ? name : "<Space?>";
        if (stop.automatic) {
            report_ << "the automatic key " << key << " after stop " << stop.number << " of " << count
                    << " differs:\n";
        } else {
            report_ << "stop " << stop.number << " of " << count << " differs (before the key " << key << "):\n";
        }
    }
    report_ << check_.difference(wanted(), got) << std::flush;
}

// With all_ set, a differing screen is counted and the key still goes, so later stops are compared
// too. Records are added before the key is typed, which keeps them ahead of the output it causes.
void KeyReplay::decide(Recorder& recorder, bool matched) {
    if (purpose_ == Purpose::check && !matched) {
        report_difference(recorder.screen());
        ++differing_;
        if (!all_) {
            done_ = true;
            return;
        }
    }
    if (purpose_ == Purpose::rerecord) add_records_up_to_step(recorder);
    if (at_end()) {
        done_ = true;
        return;
    }
    const std::uint16_t key = tutorial_.stops[step_].key;
    const std::uint16_t words[] = {key};
    recorder.type(words, key_bytes(key, recorder.input_modes().cursor_keys_application));
    next_step(Clock::now());
}

Clock::time_point KeyReplay::turn(Recorder& recorder, bool readable) {
    // Only Ctrl-C matters here; other bytes read from the terminal are dropped.
    if (readable && tty_ && tty_->read_available().find('\x03') != std::string::npos) {
        interrupted_ = done_ = true;
        return Clock::time_point::max();
    }
    if (!started_) {
        next_step(Clock::now());
        started_ = true;
        last_screen_ = recorder.screen();
    }
    while (!done_) {
        const auto now = Clock::now();
        const Frame& got = recorder.screen();
        if (got != last_screen_) {
            last_screen_ = got;
            last_change_ = now;
        }
        // A re-recording ends once the program has stood still after the last key.
        const bool matched =
            !(purpose_ == Purpose::rerecord && at_end()) && check_.same(wanted(), got);
        const auto still = now - last_change_;
        const auto waited = now - wait_start_;
        Clock::time_point wake;
        bool give_up;
        if (purpose_ == Purpose::check) {
            // With a timeout of 5 s and a settle time of 1 s, a screen that last changed at 4.5 s
            // is given up at 5.5 s, and one that never rests at 10 s.
            give_up = (waited >= timing_.timeout && still >= timing_.settle) || waited >= 2 * timing_.timeout;
            wake = std::min(std::max(last_change_ + timing_.settle, wait_start_ + timing_.timeout),
                            wait_start_ + 2 * timing_.timeout);
        } else {
            // Here the earlier limit wins: the same screen, last changed at 4.5 s, is given up at
            // 5 s.
            give_up = still >= timing_.settle || waited >= timing_.timeout;
            wake = std::min(last_change_ + timing_.settle, wait_start_ + timing_.timeout);
        }
        if (matched) {
            // The key goes once the program waits for input again (a shell that turns echo
            // off only while it reads would otherwise echo it), or, where that cannot be
            // seen or never comes, once the screen has stood for a moment.
            const auto quiet = std::min(timing_.settle, match_quiet);
            if (still < quiet && recorder.program_reading() != true)
                return std::min(now + reading_poll, last_change_ + quiet);
        } else if (!give_up) {
            return wake;
        }
        decide(recorder, matched);
    }
    return Clock::time_point::max();
}

// The screen can't change any more and no keys are typed, so each remaining step is judged at once
// against the final screen.
void KeyReplay::program_ended(Recorder& recorder) {
    if (!started_) {
        next_step(Clock::now());
        started_ = true;
    }
    while (!done_) {
        const bool matched = check_.same(wanted(), recorder.screen());
        if (purpose_ == Purpose::check && !matched) {
            report_difference(recorder.screen());
            ++differing_;
            if (!all_) break;
        }
        if (purpose_ == Purpose::rerecord) add_records_up_to_step(recorder);
        if (at_end()) break;
        next_step(Clock::now());
    }
    done_ = true;
}

}  // namespace vk::record
