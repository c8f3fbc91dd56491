// The BIOS data area at segment 0040h: the fields this PC keeps, with their offsets.
#pragma once

#include <cstdint>

#include "pc/far_ptr.h"

namespace vk::pc::bda {

inline constexpr std::uint16_t segment = 0x0040;

// offset                                    width  meaning
inline constexpr std::uint16_t shift_state = 0x17;   // byte   bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 4-7 locks/insert
inline constexpr std::uint16_t shift_state2 = 0x18;  // byte   bit 0 left Ctrl down, 1 left Alt down
inline constexpr std::uint16_t kbd_head = 0x1A;      // word   offset of the next key word to read
inline constexpr std::uint16_t kbd_tail = 0x1C;      // word   offset where the next key word is stored
inline constexpr std::uint16_t kbd_buffer = 0x1E;    // 16 words, the default keyboard ring
inline constexpr std::uint16_t video_mode = 0x49;    // byte   current BIOS video mode
inline constexpr std::uint16_t video_columns = 0x4A; // word   columns on screen
inline constexpr std::uint16_t cursor_pos = 0x50;    // 8 words, column then row per page
inline constexpr std::uint16_t tick_count = 0x6C;    // dword  timer ticks since midnight
inline constexpr std::uint16_t midnight = 0x70;      // byte   set when the count passed midnight
inline constexpr std::uint16_t kbd_start = 0x80;     // word   offset of the first ring slot
inline constexpr std::uint16_t kbd_end = 0x82;       // word   offset just past the last slot

inline constexpr std::uint16_t kbd_buffer_end = kbd_buffer + 32;

// Shift-state bits (byte at 0017h).
inline constexpr std::uint8_t right_shift = 0x01;
inline constexpr std::uint8_t left_shift = 0x02;
inline constexpr std::uint8_t ctrl = 0x04;
inline constexpr std::uint8_t alt = 0x08;
// Bits of the byte at 0018h.
inline constexpr std::uint8_t left_ctrl_down = 0x01;
inline constexpr std::uint8_t left_alt_down = 0x02;

// The tick count goes back to 0 when it reaches one day of ticks.
inline constexpr std::uint32_t ticks_per_day = 0x1800B0;

constexpr FarPtr at(std::uint16_t offset) { return {segment, offset}; }

}  // namespace vk::pc::bda
