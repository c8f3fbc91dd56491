// A terminal emulation (libvterm) of the program being recorded: its output becomes the
// PC's 80 x 25 text screen, and its questions to the terminal are answered.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "record/frame.h"

struct VTerm;
struct VTermScreen;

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

class Emulation {
  public:
    using Answer = std::function<void(std::string_view)>;
    // A terminal of this size (at most 80 x 25; a smaller one sits at the top left of the
    // PC's screen). `answer` gets what the terminal sends back to the program.
    Emulation(int rows, int columns, Answer answer);
    ~Emulation();
    Emulation(const Emulation&) = delete;
    Emulation& operator=(const Emulation&) = delete;

    void write(std::string_view program_output);
    // The terminal's new size (at most 80 x 25).
    void resize(int height, int width);
    // The screen as the PC shows it: code page 437 glyphs and VGA attributes, the cursor.
    Frame frame() const;
    InputModes input_modes();

  private:
    friend struct EmulationCallbacks;
    std::string probe(const std::function<void()>& send);

    VTerm* vt_;
    VTermScreen* screen_;
    Answer answer_;
    int rows_, columns_;
    bool cursor_visible_ = true;
    int mouse_ = 0;
    bool probing_ = false;
    std::string probed_;
};

}  // namespace vk::record
