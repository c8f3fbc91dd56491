// The PC's text screen -> the bytes that show it on a terminal. Remembers what the terminal
// shows, so that a frame writes only the cells that changed, and nothing when none did.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk::host {

enum class ColourDepth : std::uint8_t { ansi16, truecolour };

// COLORTERM=truecolor or 24bit promises 24-bit colour; anything else gets the 16 colours.
ColourDepth colour_depth_from(const char* colorterm);

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr std::size_t screen_bytes = screen_columns * screen_rows * 2;

struct ScreenFrame {
    const std::uint8_t* cells = nullptr;  // 4000 bytes: character, attribute, row by row
    int cursor_column = 0;                // 0-based; a cursor off the 80 x 25 screen is hidden
    int cursor_row = 0;
    std::uint8_t video_mode = 3;  // 7: monochrome attributes
};

class Renderer {
  public:
    explicit Renderer(ColourDepth depth) : depth_(depth) {}

    // The terminal's size; a change draws everything anew at the next frame.
    void set_terminal_size(int columns, int rows);
    // The terminal's contents are unknown (it was handed to another program): draw all.
    void redraw() { whole_ = true; }

    // The bytes that bring the terminal from what it shows to this frame; empty when
    // nothing changed. The first frame and the one after redraw() draw the whole screen.
    std::string frame(const ScreenFrame& screen);

    // The few lines shown instead of the screen while the terminal is too small.
    static constexpr std::string_view small_notice = "vkedit needs a terminal of 80 x 25 or more";

  private:
    struct Pen {
        std::int8_t fg = -1;  // colour 0-15, -1 the terminal's default
        std::int8_t bg = -1;
        bool blink = false, bold = false, underline = false, reverse = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };
    struct Look {
        Pen pen;
        bool invisible = false;
    };
    Look look_of(std::uint8_t attribute, bool monochrome) const;
    void put_pen(std::string& out, const Pen& pen);
    void put_colour(std::string& out, int colour, bool background) const;
    void move_to(std::string& out, int column, int row);
    std::string notice();

    ColourDepth depth_;
    int term_columns_ = screen_columns, term_rows_ = screen_rows;
    bool whole_ = true;
    bool notice_shown_ = false;
    std::array<std::uint8_t, screen_bytes> shown_{};
    std::uint8_t shown_mode_ = 0;
    Pen pen_;
    int at_column_ = -1, at_row_ = -1;  // where the terminal's cursor is; -1 unknown
    bool cursor_visible_ = false;
};

}  // namespace vk::host
