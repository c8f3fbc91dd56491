// The tutorial byte stream: record opcodes, command sub-codes and the password mask.
// A tutorial is a plain sequence of records; 16-bit operands are stored high byte first
// and one-byte counts of 0 stand for 256.
#pragma once

#include <cstdint>

#include "pc/screen_geometry.h"

namespace vk {

namespace op {
inline constexpr std::uint8_t delay = 0x00;             // one timer tick of stillness
inline constexpr std::uint8_t text_run = 0x01;          // offset(2) n data...
inline constexpr std::uint8_t cursor = 0x02;            // x y (0-based)
inline constexpr std::uint8_t horizontal_run = 0x03;    // offset(2) n byte
inline constexpr std::uint8_t vertical_run = 0x04;      // offset(2) n byte
inline constexpr std::uint8_t rectangle = 0x05;         // offset(2) w h byte
inline constexpr std::uint8_t block_move = 0x06;        // dest(2) source(2) count(2)
inline constexpr std::uint8_t command = 0x09;           // sub-code ...
inline constexpr std::uint8_t cursor_character = 0x0A;  // character
inline constexpr std::uint8_t data_block = 0x0C;        // n data...
inline constexpr std::uint8_t keystroke = 0x0F;         // scan character
}  // namespace op

// Sub-codes of command records (opcode 09).
namespace sub {
inline constexpr std::uint8_t password = 0xFA;     // masked characters..., 00
inline constexpr std::uint8_t use_delays = 0xFB;
inline constexpr std::uint8_t ignore_delays = 0xFC;
inline constexpr std::uint8_t commentary = 0xFD;   // text..., 00, width, height, column, row
inline constexpr std::uint8_t single_key = 0xFE;
inline constexpr std::uint8_t automatic_key = 0xFF;
}  // namespace sub

// Every stored password character is the typed one XOR this mask. It lies outside the
// printable range 20h..7Eh, so no typed character is ever stored as the terminating 00.
// The companion player uses the same value.
inline constexpr std::uint8_t password_mask = 0xAA;
inline constexpr int max_password_length = 59;

// A one-byte count as it stands in a record: 1 to 255, and 0 for 256.
constexpr std::uint16_t count_of(std::uint8_t n) { return n == 0 ? 256 : n; }

inline constexpr int max_commentary_text = 3995;

// A horizontal, vertical or rectangle record is replayed only when it ends within these
// (its last byte's offset + its step); 4001 lets an attribute run end at offset 3999.
inline constexpr std::uint32_t horizontal_run_limit = 4001;
inline constexpr std::uint32_t vertical_run_limit = 4159;  // 3999 + 160
inline constexpr std::uint32_t rectangle_limit = 4161;     // 3999 + 160 + 2

}  // namespace vk
