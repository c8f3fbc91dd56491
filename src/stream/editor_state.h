// The one record of the edit run, shared by the copy loop, the stream interpreter and the
// local commands. It lives for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/dos_file.h"
#include "stream/record_kinds.h"

namespace vk {

inline constexpr std::size_t commentary_buffer_size = 4000;

// key_mode: which key marker is in force, plus a one-shot request to end the current wait.
inline constexpr std::uint8_t automatic_keys = 0;
inline constexpr std::uint8_t single_keys = 1;
inline constexpr std::uint8_t end_wait_pending = 2;

struct EditorState {
    // Files of the run.
    std::string tutorial_name;
    std::string work_name;
    std::string backup_name;
    std::unique_ptr<pc::DosFile> tutorial_in;
    std::unique_ptr<pc::DosFile> work_out;

    // Where the current record began in each file.
    std::int32_t in_record_start = 0;
    std::int32_t out_record_start = 0;

    // Replay flags and counters.
    InterpreterState interpreter_state = state::record_start;
    std::uint8_t fast_forward = 0;
    std::int16_t key_count = 0;
    std::int16_t skip_target = 0;
    std::uint8_t ignore_delays = 0;
    std::uint8_t key_mode = single_keys;
    std::uint8_t delays_cut_before_key = 0;
    // Set by "Save changes": fast-forward runs to the end of the file whatever key_count
    // reaches (it is 16 bits and would meet skip_target 32767 on a long tutorial).
    std::uint8_t fast_forward_to_end = 0;

    // Operands of the record being interpreted; each keeps its value until a record sets it.
    std::uint16_t screen_offset = 0;
    std::uint16_t source_offset = 0;
    std::uint16_t run_count = 0;
    std::uint16_t rect_height = 0;
    std::uint8_t cursor_column = 0;
    std::uint8_t cursor_row = 0;
    std::uint8_t key_scan = 0;

    // The commentary record being read: text, its 00, then width, height, column, row.
    std::array<std::uint8_t, commentary_buffer_size> commentary_buffer{};
    std::uint16_t commentary_write_pos = 0;
    std::uint8_t commentary_tail_count = 0;

    // Closes the tutorial input, if it is open.
    void close_input() {
        if (tutorial_in) tutorial_in->close();
        tutorial_in.reset();
    }

    // Whether single-key mode is in force, whatever end_wait_pending says.
    bool single_key_mode() const { return (key_mode & single_keys) != 0; }

    // The modes as a run starts, for a replay that starts again at the beginning.
    void start_modes() {
        ignore_delays = 0;
        key_mode = single_keys;
        delays_cut_before_key = 0;
    }
};
extern EditorState editor;

// Puts the replay's globals, and those of the floors below it that a replay uses (video,
// console, keyboard, timing, configuration), back to their state at program start, with
// the plain role in force. A role's own globals are its own to reset.
void reset_replay_globals();

// A replay inside a program that goes on afterwards (the exporter, the stops read for a
// check or a cut): the globals reset as it begins and again when it is over, however it ends.
struct FreshReplay {
    FreshReplay() { reset_replay_globals(); }
    ~FreshReplay() { reset_replay_globals(); }
    FreshReplay(const FreshReplay&) = delete;
    FreshReplay& operator=(const FreshReplay&) = delete;
};

}  // namespace vk
