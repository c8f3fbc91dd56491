#include "record/record_writer.h"

#include <cmath>

#include "record/screen_changes.h"

namespace vk::record {

namespace {

// Typed echo: up to this many characters written at the cursor as it moves right are
// cheaper as cursor character records (2 bytes each) than a text run and a cursor record.
constexpr int longest_echo = 4;

// The replay's cursor position for a hidden cursor: row 26, off the screen.
constexpr int hidden_row = rows;

}  // namespace

int ticks_for_seconds(double seconds) {
    double ticks = std::round(seconds / tick_seconds);
    if (ticks < 1) return 1;
    if (ticks > 1e9) return 1'000'000'000;
    return static_cast<int>(ticks);
}

void RecordWriter::tick(const Frame& now) {
    write_changes(now);
    if (still_ticks_ >= idle_limit_) return;
    out_.push_back(op::delay);
    ++still_ticks_;
    ++delays_;
}

void RecordWriter::key(std::uint16_t word, const Frame& now) {
    write_changes(now);
    out_.push_back(op::keystroke);
    out_.push_back(static_cast<std::uint8_t>(word >> 8));
    out_.push_back(static_cast<std::uint8_t>(word & 0xFF));
    still_ticks_ = 0;
    ++keys_;
}

void RecordWriter::command(const std::vector<std::uint8_t>& records, const Frame& now) {
    if (records.empty()) return;
    if (started_) write_changes(now);
    out_.insert(out_.end(), records.begin(), records.end());
}

void RecordWriter::finish(const Frame& now) {
    write_changes(now);
}

void RecordWriter::write_changes(const Frame& now) {
    const bool whole = !started_;
    if (!whole && now == shown_) return;
    const std::size_t before = out_.size();

    // Characters typed at the cursor as it moved right along its row.
    int echo = 0;
    if (!whole && shown_.cursor_visible && now.cursor_visible &&
        now.cursor_row == shown_.cursor_row) {
        echo = now.cursor_column - shown_.cursor_column;
        if (echo < 1 || echo > longest_echo) echo = 0;
    }
    const int echo_start = shown_.cursor_row * columns + shown_.cursor_column;
    bool echoed = false;
    for (int i = 0; i < echo; ++i) {
        echoed = echoed || now.cells[(echo_start + i) * 2] != shown_.cells[(echo_start + i) * 2];
    }
    if (!echoed) echo = 0;  // the cursor only moved
    std::vector<bool> skip;
    if (echo) {
        skip.assign(cells, false);
        for (int i = 0; i < echo; ++i) skip[echo_start + i] = true;
    }
    append_screen_changes(out_, shown_.cells, now.cells, whole, echo ? &skip : nullptr);

    if (echo) {
        for (int i = 0; i < echo; ++i) {
            out_.push_back(op::cursor_character);
            out_.push_back(now.cells[(echo_start + i) * 2]);
        }
    } else if (whole || now.cursor_visible != shown_.cursor_visible ||
               (now.cursor_visible && (now.cursor_column != shown_.cursor_column ||
                                       now.cursor_row != shown_.cursor_row))) {
        out_.push_back(op::cursor);
        out_.push_back(static_cast<std::uint8_t>(now.cursor_visible ? now.cursor_column : 0));
        out_.push_back(static_cast<std::uint8_t>(now.cursor_visible ? now.cursor_row : hidden_row));
    }
    shown_ = now;
    started_ = true;
    if (out_.size() != before) still_ticks_ = 0;
}

}  // namespace vk::record
