// The role a program gives the interpreter. One screen replay serves the editor, the
// player and the exporter; what a delay, a key, a commentary and a marker do, and what
// the hotkey opens, is the role's. The replay itself (screen records, bounds, operands,
// fast-forward, the stop count) stays the same for every role.
#pragma once

#include <cstdint>

#include "input/key_code.h"

namespace vk {

// Where a wait was when the hotkey was seen.
enum class WaitPoint : std::uint8_t { box_wait = 0, delay_wait = 1, key_wait = 2 };

// A commentary record just read, as it stands in the commentary buffer: the text up to
// its 00 and the four tail bytes behind it. A role may move the box by changing column
// and row in the tail.
struct Commentary {
    // The tail bytes behind the text's 00, in stored order.
    static constexpr int tail_width = 0;
    static constexpr int tail_height = 1;
    static constexpr int tail_column = 2;
    static constexpr int tail_row = 3;
    static constexpr int tail_size = 4;

    const std::uint8_t* text;
    std::uint8_t* tail;  // width, height, column, row

    std::uint8_t width() const { return tail[tail_width]; }
    std::uint8_t height() const { return tail[tail_height]; }
    std::uint8_t column() const { return tail[tail_column]; }
    std::uint8_t row() const { return tail[tail_row]; }
};

class Role {
public:
    virtual ~Role() = default;

    // A delay record, outside fast-forward and while delays are in use.
    virtual void delay() {}
    // A keystroke record, outside fast-forward; key_count already counts it.
    virtual void key_stop(KeyCode /*key*/) {}
    // A commentary record, outside fast-forward; key_count already counts it.
    virtual void commentary(Commentary /*box*/) {}
    // A marker that would change the mode in force, outside fast-forward. True: it stays
    // and the mode changes; false: it is taken out of the work file and the mode stays.
    virtual bool marker_stays(std::uint8_t /*sub_code*/, const char* /*question*/) { return true; }
    // The hotkey is held during a wait of the shared waiting loops. 0: the wait goes on;
    // 1: it ends now (the role has set end_wait_pending, which the key and box waits take).
    virtual std::uint8_t hotkey(WaitPoint) { return 0; }
    // A run of delay records stands directly before a keystroke record: true when it is
    // to be played, false when the copy loop cuts it (the editor's rule).
    virtual bool plays_delays_before_key() { return false; }
};

// The role in force; a plain Role (nothing waits, nothing is asked) until one is set.
Role& role();
void set_role(Role& r);
void set_plain_role();

}  // namespace vk
