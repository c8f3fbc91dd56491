/*
 * Copies the cells out of the PC's display buffer and the cursor out of the BIOS data area, column
 * byte first, then row byte.
 */
#include "export/text_screen.h"

#include "pc/bios_data.h"
#include "pc/pc.h"

namespace vk::vktut {

TextScreen capture_screen(const pc::Pc& pc) {
    TextScreen screen;
    const pc::Memory& m = pc.memory();
    m.read(pc.display_buffer().linear(), screen.cells.data(), screen.cells.size());
    screen.cursor_column = m.peek(pc::bda::at(pc::bda::cursor_pos));
    screen.cursor_row = m.peek(pc::bda::at(pc::bda::cursor_pos + 1));
    return screen;
}

}  // namespace vk::vktut
