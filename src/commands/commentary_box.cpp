/*
 * Shows a commentary box and lets the arrow keys move it. Each pass of the loop draws the box from
 * its tail bytes, waits for a key and removes it, so a move only changes a tail byte and the next
 * pass shows it. Esc or Space ends the loop and stores the place in the work file.
 */
#include "commands/commentary_box.h"

#include "pc/dos_file.h"
#include "screen/video.h"
#include "stream/command_records.h"
#include "stream/editor_state.h"

namespace vk {

namespace {

constexpr int tail_width = Commentary::tail_width;
constexpr int tail_height = Commentary::tail_height;
constexpr int tail_column = Commentary::tail_column;
constexpr int tail_row = Commentary::tail_row;
constexpr int tail_size = Commentary::tail_size;

// The editor's box closes on Esc, Space and the arrow keys, which move it.
bool closes_box(KeyCode k) {
    return key_char(k) == 0x1B || key_char(k) == 0x20 || k == keys::up || k == keys::down ||
           k == keys::left || k == keys::right;
}

}  // namespace

KeyCode show_commentary_box(std::uint8_t column, std::uint8_t row, std::uint8_t width,
                            std::uint8_t height, const std::uint8_t* text) {
    std::uint8_t tail[tail_size] = {width, height, column, row};
    draw_commentary_box(Commentary{text, tail});
    KeyCode result = wait_for_box_key(closes_box);
    remove_commentary_box();
    return result;
}

void commentary_display_loop(Commentary box) {
    std::uint8_t* tail = box.tail;
    for (;;) {
        KeyCode k = show_commentary_box(tail[tail_column], tail[tail_row], tail[tail_width],
                                        tail[tail_height], box.text);
        int column = tail[tail_column];
        int row = tail[tail_row];
        // A local command ended the wait and may have repositioned the work file, so nothing is
        // written here.
        if (k == 0) return;
        if (k == keys::up) {
            if (row > 1) --tail[tail_row];
        } else if (k == keys::down) {
            // A box of height 5 moves down from row 20 (20 + 5 = 25) but not from 21, where it
            // fills rows 21 to 25.
            if (row + tail[tail_height] <= screen_rows) ++tail[tail_row];
        } else if (k == keys::left) {
            if (column > 1) --tail[tail_column];
        } else if (k == keys::right) {
            if (column + tail[tail_width] <= screen_columns) ++tail[tail_column];
        } else {
            pc::DosFile& out = *editor.work_out;
            // Column and row end the record just copied; rewriting both leaves the position at its
            // end again.
            out.seek(out.tell() - 2);
            out.put(tail[tail_column]);
            out.put(tail[tail_row]);
            return;
        }
    }
}

}  // namespace vk
