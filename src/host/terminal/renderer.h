// The PC's text screen -> the bytes that show it on a terminal. Remembers what the terminal
// shows, so that a frame writes only the cells that changed, and nothing when none did.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/screen_geometry.h"

namespace vk::host {

enum class ColourDepth : std::uint8_t { ansi16, truecolour };

// COLORTERM=truecolor or 24bit promises 24-bit colour; anything else gets the 16 colours.
// GNU screen (STY set, or TERM screen* outside tmux) and the terminal types that name no
// such colours get the 16 colours whatever COLORTERM says: screen drops every colour of a
// 24-bit SGR.
ColourDepth colour_depth_from(const char* colorterm);
ColourDepth colour_depth_from(const char* colorterm, const char* term, const char* sty,
                              const char* tmux);

// How glyphs are written: UTF-8 where the locale's character set is UTF-8, else one ASCII
// character that stands in for each (+ - | for lines, # for blocks and shades).
enum class Glyphs : std::uint8_t { utf8, ascii };

// The ASCII stand-in of a code page 437 character.
char cp437_ascii(std::uint8_t ch);

struct RenderOptions {
    ColourDepth depth = ColourDepth::ansi16;
    Glyphs glyphs = Glyphs::utf8;
    bool monochrome = false;  // NO_COLOR: every mode drawn with the monochrome attributes
    // The bytes go into a cast: JSON strings, where each ESC costs six bytes (unchanged
    // cells between changed ones are written again where that is shorter than moving over
    // them); with 16 colours, played on a terminal whose own colours the cast's theme
    // makes the PC's light grey on black (those are written as the terminal's own), and
    // a reset used where it is shorter.
    bool cast = false;
};

inline constexpr std::size_t screen_bytes = static_cast<std::size_t>(vk::screen_bytes);

struct ScreenFrame {
    const std::uint8_t* cells = nullptr;  // 4000 bytes: character, attribute, row by row
    int cursor_column = 0;                // 0-based; a cursor off the 80 x 25 screen is hidden
    int cursor_row = 0;
    std::uint8_t video_mode = 3;  // 7: monochrome attributes
};

class Renderer {
  public:
    explicit Renderer(ColourDepth depth) : depth_(depth) {}
    explicit Renderer(RenderOptions options)
        : depth_(options.depth), glyphs_(options.glyphs), monochrome_(options.monochrome),
          cast_(options.cast) {}

    // The terminal's size; a change draws everything anew at the next frame.
    void set_terminal_size(int columns, int rows);
    // The terminal's contents are unknown (it was handed to another program): draw all.
    void redraw() { whole_ = true; }

    // A line of plain text for the row below the screen, shown when the terminal has more
    // than 25 rows.
    void set_below_screen(std::string_view text);

    // The bytes that bring the terminal from what it shows to this frame; empty when
    // nothing changed. The first frame and the one after redraw() draw the whole screen.
    std::string frame(const ScreenFrame& screen);

    // A line of the host's own shown at the left of the bottom row, over the PC's screen,
    // until it is set empty; the PC's cells come back then.
    void set_hint(std::string_view text);

    // The few lines shown instead of the screen while the terminal is too small.
    static constexpr std::string_view small_notice = "Please make the terminal 80 x 25 or larger";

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
    std::string pen_change(const Pen& from, const Pen& to) const;
    void put_pen(std::string& out, const Pen& pen);
    void put_colour(std::string& out, int colour, bool background) const;
    void move_to(std::string& out, int column, int row);
    void put_glyph(std::string& out, std::uint8_t ch, bool invisible) const;
    bool rewrite_gap(std::string& out, const std::uint8_t* cells, bool monochrome, int column, int row);
    std::string notice();

    ColourDepth depth_;
    Glyphs glyphs_ = Glyphs::utf8;
    bool monochrome_ = false;
    bool cast_ = false;
    std::string hint_;
    int term_columns_ = screen_columns, term_rows_ = screen_rows;
    bool whole_ = true;
    bool notice_shown_ = false;
    std::array<std::uint8_t, screen_bytes> shown_{};
    std::uint8_t shown_mode_ = 0;
    Pen pen_;
    int at_column_ = -1, at_row_ = -1;  // where the terminal's cursor is; -1 unknown
    bool cursor_visible_ = false;
    std::string below_screen_;
    bool below_screen_changed_ = false;
};

}  // namespace vk::host
