/*
 * Reads the screen straight from the PC's display memory, where a cell is two bytes, the character
 * and then its attribute, and a row of 80 cells takes 160 bytes.
 */
#include "host/screen_text.h"

#include "pc/bios_data.h"
#include "pc/cp437.h"
#include "pc/pc.h"

namespace vk::host {

// Rows count from 1, so row 3 starts 320 bytes into the buffer.
std::string screen_row_text(const pc::Pc& pc, int row) {
    std::uint32_t base = pc.display_buffer().linear() + static_cast<std::uint32_t>((row - 1) * 160);
    std::string line;
    // Length in bytes, not columns, up to the last glyph that is no blank, since a glyph may take
    // several bytes in UTF-8.
    std::size_t kept = 0;
    for (int column = 0; column < 80; ++column) {
        char32_t glyph = pc::cp437_to_unicode(pc.memory().peek(base + 2u * static_cast<std::uint32_t>(column)));
        pc::append_utf8(line, glyph);
        if (glyph != U' ') kept = line.size();
    }
    line.resize(kept);
    return line;
}

// A blank row still adds its '\n', so line numbers match screen rows.
std::string screen_text(const pc::Pc& pc) {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += screen_row_text(pc, row) + "\n";
    return text;
}

std::string screen_attributes_text(const pc::Pc& pc) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const std::uint32_t base = pc.display_buffer().linear();
    std::string text;
    for (std::uint32_t cell = 0; cell < 2000; ++cell) {
        // The odd byte of the cell; 1Fh comes out as "1F".
        const std::uint8_t a = pc.memory().peek(base + 2 * cell + 1);
        text += hex[a >> 4];
        text += hex[a & 0x0F];
        if (cell % 80 == 79) text += '\n';
    }
    return text;
}

std::string cursor_text(const pc::Pc& pc) {
    const pc::Memory& m = pc.memory();
    // The column is in the first byte and the row in the second, both from 0; bytes 4 and 9 give
    // "5,10".
    return std::to_string(m.peek(pc::bda::at(pc::bda::cursor_pos)) + 1) + "," +
           std::to_string(m.peek(pc::bda::at(pc::bda::cursor_pos + 1)) + 1);
}

}  // namespace vk::host
