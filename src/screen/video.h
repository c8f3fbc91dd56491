// Text-mode video memory and the few operations through which all drawing goes. Columns
// and rows count from 1; a cell is a character byte then an attribute byte; a run of cells
// goes on past the end of a row into the next.
#pragma once

#include <cstdint>

#include "pc/far_ptr.h"
#include "pc/screen_geometry.h"

namespace vk {


struct VideoState {
    pc::FarPtr screen_base{0xB800, 0};
    std::uint8_t monochrome_display = 0;
};
extern VideoState video;

// From the BIOS video mode: mode 7 is the monochrome adapter at B000:0000.
void select_screen_for_mode(std::uint8_t mode);

pc::FarPtr cell_address(std::uint8_t column, std::uint8_t row);

void put_cells(std::uint8_t column, std::uint8_t row, std::uint16_t count, pc::FarPtr cells);
void get_cells(std::uint8_t column, std::uint8_t row, std::uint16_t count, pc::FarPtr cells);
void swap_cells(std::uint8_t column, std::uint8_t row, std::uint16_t count, pc::FarPtr cells);
void move_screen_block(std::uint8_t source_column, std::uint8_t source_row, std::uint16_t count,
                       std::uint8_t dest_column, std::uint8_t dest_row);
void put_char_keep_attribute(std::uint8_t column, std::uint8_t row, std::uint8_t character);
void set_cursor(std::uint8_t column, std::uint8_t row);

void copy_bytes_forward(pc::FarPtr dest, pc::FarPtr source, std::uint16_t count);
void copy_bytes_backward(pc::FarPtr dest, pc::FarPtr source, std::uint16_t count);
void swap_bytes(pc::FarPtr first, pc::FarPtr second, std::uint16_t count);

}  // namespace vk
