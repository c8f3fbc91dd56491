// Writing a commentary with an outside text editor, and taking a shown one out.
#pragma once

#include <cstdint>

#include "commands/local_commands.h"
#include "pc/dos_file.h"

namespace vk {

struct CommentaryEditState {
    std::uint8_t ask_editor_names = 1;
    char editor_program[80] = "";
    char editor_file_name[80] = "";
};
extern CommentaryEditState commentary_edit;

inline constexpr const char* exchange_file_name = "VKEDIT.TMP";

std::uint8_t edit_commentary(WaitPoint wait_point);
std::uint8_t delete_commentary(WaitPoint wait_point);
void feed_commentary_file(pc::DosFile& exchange_file);

}  // namespace vk
