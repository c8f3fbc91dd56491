// A terminal emulation of the program being recorded: its output becomes the PC's 80 x 25
// text screen, and its questions to the terminal are answered. libvterm's state layer reads
// the escape sequences; the screen is a grid of our own, whose rows are rotated, not copied,
// when the terminal scrolls, and which knows the rows that changed since the last look.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <vterm.h>

#include "record/frame.h"

namespace vk::record {

// The terminal type the emulation serves, for the program's TERM.
inline constexpr const char* terminal_type = "xterm-256color";

// How the program wants keys and the mouse sent: the terminal in front of the recorder is
// put into the same modes, so that its bytes can go to the program unchanged.
struct InputModes {
    bool cursor_keys_application = false;  // ESC O A, not ESC [ A
    bool keypad_application = false;
    bool bracketed_paste = false;
    int mouse = 0;           // 0 none, 1 clicks, 2 drags, 3 all motion
    bool mouse_sgr = false;  // reports as CSI < ... M
    friend bool operator==(const InputModes&, const InputModes&) = default;
};

// One cell of the terminal's screen as the PC will show it.
struct GridCell {
    // The first character: 0 for an erased cell, wide_rest for the right half of a wide one.
    char32_t character = 0;
    std::uint8_t glyph = ' ';  // its code page 437 byte
    // The pen's attribute, and the same with reverse video the other way (for DECSCNM).
    std::array<std::uint8_t, 2> attribute{0x07, 0x70};
    bool protected_cell = false;  // DECSCA: kept by a selective erase
};
inline constexpr char32_t wide_rest = 0xFFFFFFFFu;

class Emulation {
  public:
    using Answer = std::function<void(std::string_view)>;
    // A terminal of this size (at most 80 x 25; a smaller one sits at the top left of the
    // PC's screen). `answer` gets what the terminal sends back to the program.
    Emulation(int rows, int columns, Answer answer);
    ~Emulation();
    Emulation(const Emulation&) = delete;
    Emulation& operator=(const Emulation&) = delete;

    // Any amount of output; it reaches libvterm in pieces of a bounded size.
    void write(std::string_view program_output);
    // The terminal's new size (at most 80 x 25).
    void resize(int height, int width);
    // The screen as the PC shows it: code page 437 glyphs and VGA attributes, the cursor.
    Frame frame() const;
    // Brings a frame that this emulation made before up to date, reading only the rows that
    // changed since; false when nothing (cells or cursor) can have changed.
    bool refresh(Frame& f);
    InputModes input_modes();

  private:
    friend struct EmulationCallbacks;
    using Row = std::array<GridCell, columns>;

    std::string probe(const std::function<void()>& send);
    GridCell& cell(int row, int column) { return screens_[active_][order_[active_][row]][column]; }
    const GridCell& cell(int row, int column) const {
        return screens_[active_][order_[active_][row]][column];
    }
    void write_row(Frame& f, int row) const;
    void erase(VTermRect rect, bool selective);
    void scroll(VTermRect rect, int downward, int rightward);
    void resized(int height, int width, VTermPos& delta);
    void pen_changed();
    void touch(int first_row, int end_row);

    // Where the output stands in an escape sequence, to keep one libvterm 0.1 hangs on (a
    // repeat of the last character while there is none) from reaching it.
    struct SequenceScan {
        enum class In : std::uint8_t { text, escape, csi } in = In::text;
        bool leader = false, intermediate = false;
    };
    void write_piece(std::string_view piece);

    VTerm* vt_;
    VTermState* state_;
    SequenceScan scan_;
    int last_glyph_width_ = 0;  // of the last character put on the screen
    Answer answer_;
    int rows_, columns_;
    // The primary screen and the alternate one: rows, and the order they stand in on the
    // screen (a scroll turns the order, the rows stay where they are).
    std::array<std::array<Row, record::rows>, 2> screens_{};
    std::array<std::array<std::uint8_t, record::rows>, 2> order_{};
    int active_ = 0;
    bool reverse_video_ = false;  // DECSCNM
    // The pen as libvterm set it, and the attribute bytes it gives the cells it writes.
    VTermColor fg_{}, bg_{};
    bool bold_ = false, blink_ = false, reverse_ = false;
    std::array<std::uint8_t, 2> pen_attribute_{0x07, 0x70};
    // Rows written since the last refresh.
    std::array<bool, record::rows> touched_{};
    bool cursor_visible_ = true;
    int mouse_ = 0;
    bool probing_ = false;
    std::string probed_;
};

}  // namespace vk::record
