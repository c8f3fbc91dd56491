// The local commands the author gives by holding the hotkey while the editor waits: the
// dispatcher, the help screen and the four marker commands.
#pragma once

#include <cstdint>

#include "input/key_code.h"
#include "screen/console.h"
#include "stream/role.h"
#include "stream/waits.h"

namespace vk {

// Where the writing commands of one stop put what they insert. Every command writes in
// front of the step that waits; a second command at the same stop goes behind what the
// first one wrote, and a commentary just written (shown though its record is not in the
// tutorial) is fixed where it stands before anything goes behind it.
struct StopEdits {
    // A command at this stop set the tutorial input back to the current record.
    bool set_back = false;
    std::int16_t set_back_key_count = 0;
    std::int32_t set_back_in_start = 0;
    std::int32_t record_end = 0;      // where the input stood, just behind the current record
    std::int32_t insert_at = 0;       // where the next insertion goes in the work file
    // A commentary just written by C or E, until the copy loop moves on from it.
    bool fresh = false;
    std::int16_t fresh_key_count = 0;
    std::int32_t fresh_in_start = 0;
    std::int32_t fresh_out_start = 0;
};

struct LocalCommandState {
    ConsoleCursor help_saved_cursor;
    bool help_screen_up = false;
    std::uint8_t exit_choice = 0;
    StopEdits stop;
};
extern LocalCommandState local_commands;

// 0: the wait goes on; 1: it ends now.
std::uint8_t run_local_command(WaitPoint wait_point);
void show_help_screen();
void restore_help_screen();
struct Marker;
std::uint8_t insert_marker(const Marker& marker, WaitPoint wait_point);


// The order rule, shared by the markers and the commentary commands.
//
// True while the box of a commentary just written waits.
bool at_fresh_commentary(WaitPoint wait_point);
// Sets both files to where an insertion at the current stop goes: the work file to
// out_record_start, the tutorial input to in_record_start. A commentary just written is
// first fixed at its place, and the insertion goes behind it.
void begin_insertion(WaitPoint wait_point);
// After an insertion written straight to the work file: the current record now starts
// behind it.
void end_insertion();
// After a commentary record fed at the current stop, its row byte still to come.
void note_fresh_commentary();
// True when a command at this stop has set the tutorial input back to the current record.
bool files_set_back();
// The number in the file of the stop waited at (or of the last stop passed, at a delay),
// each stop counted once: a stop set back by an insertion counts again only when it is
// read again, but it is the current stop meanwhile.
std::int16_t current_stop_count(WaitPoint wait_point);
// Forgets everything about the current stop (the files are replaced).
void forget_stop();

}  // namespace vk
