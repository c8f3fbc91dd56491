// Where the editor keeps its code entry points and screen-sized buffers in PC memory. The
// cell and byte routines take far addresses, so the same routines serve screen memory,
// the multitasker's shadow buffer and these areas.
#pragma once

#include "pc/far_ptr.h"

namespace vk::mem {

inline constexpr std::uint16_t code_segment = 0x1000;
inline constexpr std::uint16_t data_segment = 0x2000;

// far address                                                       size   holds
inline constexpr pc::FarPtr keyboard_hook{code_segment, 0x0100};      //  -    INT 9 hook
inline constexpr pc::FarPtr timer_hook{code_segment, 0x0200};         //  -    INT 8 hook
inline constexpr pc::FarPtr screen_save_area{data_segment, 0x0000};   // 4000  dialogs, help, children
inline constexpr pc::FarPtr commentary_save_area{data_segment, 0x1000};  // 4000  screen under a box
inline constexpr pc::FarPtr blank_line{data_segment, 0x2000};         //  160  one row of blanks
inline constexpr pc::FarPtr status_cells_save{data_segment, 0x2100};  //   40  row 25, columns 61-80
inline constexpr pc::FarPtr scratch_cells{data_segment, 0x2200};      //  160  one-cell writes and the like
inline constexpr pc::FarPtr play_start_screen{data_segment, 0x3000};  // 4000  the player's screen where the replay begins

}  // namespace vk::mem
