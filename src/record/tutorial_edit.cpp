/*
 * Builds an edited tutorial as new bytes out of untouched stretches of the input, with
 * records_between filling the seams where the state would jump. An edit first replays its input
 * for the stops' digests, then assembles the result, and last has check replay that result and
 * compare digests. A digest mismatch leaves the bytes in place beside a filled error, so a caller
 * must look at error before using them. Sizes are tested against the 2 GiB limit before large
 * insertions in retime and join, and once more in the final comparison.
 */
#include "record/tutorial_edit.h"

#include <algorithm>
#include <cmath>

#include "record/screen_changes.h"
#include "stream/format.h"
#include "stream/record_kinds.h"
#include "stream/record_walk.h"

namespace vk::record {

namespace {

// Positions in a tutorial are signed 32 bits: no result may reach 2 GiB.
constexpr std::size_t largest_tutorial = 0x7FFFFFFF;

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Takes indexes from 0, with `to` left out, while stops are numbered from 1: from 0 to 2 gives
// stops 1 and 2.
std::vector<std::uint64_t> digests(const StopReplay& replay, std::size_t from, std::size_t to) {
    std::vector<std::uint64_t> d;
    for (std::size_t i = from; i < to; ++i) d.push_back(replay.stops[i].digest);
    return d;
}

// The result replayed: every stop and the end as the original showed them. Records that
// lean on operands left by records taken out (a record-start byte of 10h or more), or on
// the cursor of a fresh start, could show something else; such a result is refused
// rather than written wrong.
std::string differences(const Bytes& result, const std::vector<std::uint64_t>& stops, std::uint64_t end) {
    const StopReplay after = replay_stops(result);
    // Runs to the longer of the two lists, so a stop lost or gained counts as a difference too: 3
    // expected and 4 replayed fails at stop 4. The range tests stand before the comparison and
    // keep it from reading past either list.
    for (std::size_t i = 0; i < std::max(stops.size(), after.stops.size()); ++i) {
        if (i >= stops.size() || i >= after.stops.size() || stops[i] != after.stops[i].digest) {
            return "the result would not show at its stop " + std::to_string(i + 1) +
                   " what the original showed there (records behind the change build on a state that no "
                   "records put back); nothing written";
        }
    }
    // Records behind the last stop can still change the screen, which no stop's digest would show.
    if (after.last_digest != end) {
        return "the result would not end on the original's last screen (records behind the change build on "
               "a state that no records put back); nothing written";
    }
    // For a cut this is the one size test; retime and join have refused earlier.
    if (result.size() > largest_tutorial) return "the result would be 2 GiB or more; nothing written";
    return {};
}

// The count is that of the expected stops; it is the result's own count when error is empty.
void check(EditResult& edit, const std::vector<std::uint64_t>& stops, std::uint64_t end) {
    edit.error = differences(edit.bytes, stops, end);
    edit.stops = static_cast<int>(stops.size());
}

// A cursor record's byte for a 1-based position the interpreter keeps in 8 bits.
std::uint8_t cursor_byte(std::uint8_t position) { return static_cast<std::uint8_t>(position - 1); }

// Whether the shown cursor is the interpreter's own: true once a cursor record has been
// read; a replay's start shows the cursor where the PC had it.
bool shows_own_cursor(const ReplayState& s) {
    // An interpreter position of 0 wraps to 255 in cursor_byte, so before any cursor record it
    // does not match a shown position on the screen. Column 1 against shown column 0 does match.
    return s.shown_column == cursor_byte(s.cursor_column) && s.shown_row == cursor_byte(s.cursor_row);
}

// Counts the two command bytes and the closing 0: a three-character password gives 6. Without a
// closing 0 the record takes in all the bytes; 0 means there is no such record.
std::size_t password_record_length(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != op::command || bytes[1] != sub::password) return 0;
    const auto end = std::find(bytes.begin() + 2, bytes.end(), 0);
    return end == bytes.end() ? bytes.size() : static_cast<std::size_t>(end - bytes.begin()) + 1;
}

}  // namespace

std::vector<std::uint8_t> records_between(const ReplayState& from, const ReplayState& to, bool shown) {
    Bytes out;
    append_screen_changes(out, from.cells, to.cells, false);
    // Both cursors are compared, since the shown one can differ while the interpreter's is the
    // same.
    if (from.cursor_column != to.cursor_column || from.cursor_row != to.cursor_row ||
        from.shown_column != to.shown_column || from.shown_row != to.shown_row) {
        // The interpreter's position is 1-based and loses 1 on the way into the record; the shown
        // one is 0-based already and goes in as it is.
        const bool own = !shown || shows_own_cursor(to);
        out.push_back(op::cursor);
        out.push_back(own ? cursor_byte(to.cursor_column) : to.shown_column);
        out.push_back(own ? cursor_byte(to.cursor_row) : to.shown_row);
    }
    auto marker = [&](std::uint8_t sub_code) {
        out.push_back(op::command);
        out.push_back(sub_code);
    };
    if (from.ignore_delays != to.ignore_delays) marker(to.ignore_delays ? sub::ignore_delays : sub::use_delays);
    if (from.single_keys != to.single_keys) marker(to.single_keys ? sub::single_key : sub::automatic_key);
    return out;
}

EditResult cut_stops(std::span<const std::uint8_t> tutorial, int first, int last) {
    EditResult result;
    // These numbers are not yet checked. The states are read further down, after the range test,
    // and the second one only when a stop follows the cut.
    const int wanted[] = {first, last + 1};
    const StopReplay before = replay_stops(tutorial, wanted);
    const int total = static_cast<int>(before.stops.size());
    if (total == 0) {
        result.error = "the tutorial has no stops to cut";
        return result;
    }
    if (first < 1 || last < first || last > total) {
        result.error = "no stop " + std::to_string(first < 1 || first > total ? first : last) +
                       ": the tutorial has stops 1 to " + std::to_string(total);
        return result;
    }
    // With stops 3 to 4 cut out of 6, kept_before is 2, the copying resumes at index 4 (stop 5),
    // and the expected digests are those of stops 1, 2, 5 and 6.
    const auto kept_before = static_cast<std::size_t>(first - 1);
    // A stop's start lies before the delays leading up to its key, so those delays go with it.
    append(result.bytes, tutorial.first(before.stops[kept_before].start));
    std::vector<std::uint64_t> expected = digests(before, 0, kept_before);
    // Holds when the cut runs through the last stop: the result then ends on the screen at the
    // first stop cut. Otherwise the original's end replaces it below.
    std::uint64_t end = seen_digest(before.wanted[0]);
    if (last < total) {
        const std::size_t resume = before.stops[static_cast<std::size_t>(last)].start;
        // The records from `resume` on build on the state at stop last + 1, so that state has to
        // be restored before they are appended.
        append(result.bytes, records_between(before.wanted[0], before.wanted[1]));
        append(result.bytes, tutorial.subspan(resume));
        const std::vector<std::uint64_t> after = digests(before, static_cast<std::size_t>(last), before.stops.size());
        expected.insert(expected.end(), after.begin(), after.end());
        end = before.last_digest;
    }
    check(result, expected, end);
    return result;
}

EditResult retime(std::span<const std::uint8_t> tutorial, double speed, std::optional<int> longest) {
    struct Run {
        std::size_t start;
        std::size_t length;
    };
    std::vector<Run> runs;
    RecordWalker().walk(tutorial, [&](const Record& record) {
        if (tutorial[record.offset] != op::delay) return;
        // A delay record is one byte, so a run ends at start + length, and a delay at exactly that
        // offset extends it.
        if (!runs.empty() && runs.back().start + runs.back().length == record.offset) {
            ++runs.back().length;
        } else {
            runs.push_back({record.offset, 1});
        }
    });
    auto retimed = [&](std::size_t length) {
        // A run of 10 at speed 4 gives 2.5, rounded to 3, and a `longest` of 2 makes it 2. A run
        // of 3 at speed 10 rounds to 0 and is raised to 1. A `longest` below 1 counts as 1.
        double ticks = std::max(1.0, std::round(static_cast<double>(length) / speed));
        if (longest) ticks = std::min(ticks, static_cast<double>(std::max(1, *longest)));
        return ticks;
    };
    // Summed as a double and tested before anything is reserved or converted: a tiny speed can ask
    // for more delays than an integer holds.
    double size = static_cast<double>(tutorial.size());
    for (const Run& run : runs) size += retimed(run.length) - static_cast<double>(run.length);
    EditResult result;
    if (size > static_cast<double>(largest_tutorial)) {
        result.error = "the result would be 2 GiB or more; nothing written";
        return result;
    }
    result.bytes.reserve(static_cast<std::size_t>(size));
    // The first input byte not yet copied. What lies between runs is copied unchanged, and the
    // tail after the loop; without runs that tail is the whole tutorial.
    std::size_t at = 0;
    for (const Run& run : runs) {
        append(result.bytes, tutorial.subspan(at, run.start - at));
        result.bytes.insert(result.bytes.end(), static_cast<std::size_t>(retimed(run.length)), op::delay);
        at = run.start + run.length;
    }
    append(result.bytes, tutorial.subspan(at));
    const StopReplay before = replay_stops(tutorial);
    // Retiming takes out no stop, so all the original's digests are expected, in their order.
    check(result, digests(before, 0, before.stops.size()), before.last_digest);
    return result;
}

namespace {

// Whether the part writes cursor characters before it reads a cursor record: then it
// needs the interpreter's cursor of a fresh start, else the cursor a fresh start shows.
bool writes_at_fresh_cursor(std::span<const std::uint8_t> part) {
    int first = 0;  // the first record of either kind
    RecordWalker().walk(part, [&](const Record& record) {
        const std::uint8_t b = part[record.offset];
        // The walk goes on to the end of the part, so the test for 0 keeps the first find from
        // being overwritten.
        if (first == 0 && (b == op::cursor || b == state::cursor_column)) first = op::cursor;
        if (first == 0 && (b == op::cursor_character || b == state::cursor_character)) first = op::cursor_character;
    });
    return first == op::cursor_character;
}

}  // namespace

EditResult join(const std::vector<std::span<const std::uint8_t>>& parts) {
    EditResult result;
    std::vector<std::uint64_t> expected;
    std::uint64_t end = 0;
    ReplayState previous_end;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::span<const std::uint8_t> part = parts[i];
        // Done before the replay, so that the offsets it reports fit the shortened part.
        if (i > 0) part = part.subspan(password_record_length(part));
        StopReplay replay = replay_stops(part);
        // A part that another follows ends at its last whole record, without the delays
        // the player would pass over at its end.
        while (i + 1 < parts.size() && replay.end_delays != part.size()) {
            part = part.first(replay.end_delays);
            // Replayed again so that the stops, the last state and end_delays describe the bytes
            // that will be appended.
            replay = replay_stops(part);
        }
        // The part was recorded from a fresh start, so the screen, cursor and modes its
        // predecessor left are turned back into those first.
        if (i > 0) append(result.bytes, records_between(previous_end, replay.first, !writes_at_fresh_cursor(part)));
        if (result.bytes.size() + part.size() > largest_tutorial) {
            result.error = "the result would be 2 GiB or more; nothing written";
            return result;
        }
        append(result.bytes, part);
        const std::vector<std::uint64_t> stops = digests(replay, 0, replay.stops.size());
        expected.insert(expected.end(), stops.begin(), stops.end());
        previous_end = replay.last;
        end = replay.last_digest;
    }
    check(result, expected, end);
    return result;
}

std::optional<std::string> stored_password(std::span<const std::uint8_t> tutorial, bool& too_long) {
    too_long = false;
    const std::size_t length = password_record_length(tutorial);
    // No record gives nullopt, while a record with nothing before its closing 0 gives an empty
    // password.
    if (length == 0) return std::nullopt;
    std::string password;
    // The closing 0 is looked for in the masked bytes, before the mask is taken off.
    for (std::size_t i = 2; i < length && tutorial[i] != 0; ++i) {
        password += static_cast<char>(tutorial[i] ^ password_mask);
    }
    too_long = password.size() > static_cast<std::size_t>(max_password_length);
    return password;
}

}  // namespace vk::record
