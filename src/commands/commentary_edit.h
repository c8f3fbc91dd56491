// Writing a commentary with an outside text editor, and taking a shown one out.
#pragma once

#include <cstdint>
#include <string>

#include "commands/local_commands.h"
#include "pc/dos_file.h"

namespace vk {

inline constexpr int editor_name_capacity = 80;  // 75 characters as typed, and the NUL

struct CommentaryEditState {
    std::uint8_t ask_editor_names = 1;
    char editor_program[editor_name_capacity] = "";
    char editor_file_name[editor_name_capacity] = "";
};
extern CommentaryEditState commentary_edit;

inline constexpr const char* exchange_file_name = "VKEDIT.TMP";
inline constexpr const char* default_editor_program = "DTE";

// Limits of a commentary made from the exchange file.
inline constexpr int commentary_max_lines = 23;
inline constexpr int commentary_max_line_length = 76;

std::uint8_t edit_commentary(WaitPoint wait_point);
std::uint8_t delete_commentary(WaitPoint wait_point);
// The commentary record's bytes behind its 09 FD, all but the row, from the exchange
// file's text (at most 23 lines of 76 characters). False when a read of it failed.
bool read_commentary_file(pc::DosFile& exchange_file, std::string& record);
// Feeds them; the row byte is put in front of the tutorial input, where the copy loop
// reads it, so that the box waits as a tutorial's would.
void feed_commentary(const std::string& record);

}  // namespace vk
