// The pictures of the exporter's replay, in process: PNG pixels in the VGA's font and
// colours, SVG text row by row, the GIF's frames and delays.
#include "export/pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/cast.h"
#include "export/gif_animation.h"
#include "export/pauses.h"
#include "export/png_file.h"
#include "export/stop_screens.h"
#include "export/vga_font.h"
#include "pc/cp437.h"
#include "support/files.h"
#include "support/pictures.h"
#include "vktut/text_form.h"

namespace vk::vktut {
namespace {

// Cells of known looks: a blue-on-black... row 1 yellow on blue with XML's own characters,
// row 2 line-drawing characters (C4h, CDh in C0h-DFh; B3h below them), a full block, a
// blinking bright red and a smiley, and the cursor at row 3, column 5.
constexpr const char* known_cells = R"(rect 1,1 80x25 " "
rectcolor 1,1 80x25 07
text 1,1 "A&<b>"
color 1,1 1E*5
text 2,1 "─│═█☺"
color 2,1 4F 4F 2A 9C 70
cursor 3,5
)";

class Pictures : public ::testing::Test {
protected:
    std::string tutorial(const std::string& text) {
        const BuildResult built = build_tutorial(text);
        EXPECT_TRUE(built.errors.empty()) << text;
        test::write_file(dir / "t.tut", std::string(built.bytes.begin(), built.bytes.end()));
        return dir / "t.tut";
    }

    ExportResult exported(const std::string& text, ExportFormat format, int scale = 1, const StopPauses& pauses = {}) {
        ExportRequest request;
        request.tutorial = tutorial(text);
        request.format = format;
        request.scale = scale;
        request.pauses = pauses;
        ExportResult result = export_tutorial(request);
        EXPECT_EQ(result.error, "");
        return result;
    }

    TextScreen end_screen(const std::string& text) {
        StopScreens screens(0);
        EXPECT_EQ(replay_for_export(tutorial(text), std::nullopt, std::nullopt, screens), "");
        return screens.end_screen();
    }

    test::TempDir dir;
};

struct Cell {
    int column, row;  // 0-based
    std::uint8_t ch, fg, bg;
};
// clang-format off
const Cell cells[] = {
    {0, 0, 'A',  14, 1},
    {1, 0, '&',  14, 1},
    {0, 1, 0xC4, 15, 4},  // ─: its ninth column continues the line
    {1, 1, 0xB3, 15, 4},  // │: its ninth column stays blank
    {2, 1, 0xCD, 10, 2},
    {3, 1, 0xDB, 12, 1},  // blinking (9Ch): its steady colour
    {4, 1, 0x01,  0, 7},
    {9, 9, ' ',   7, 0},
};
// clang-format on

// What the VGA draws at pixel (x, y) of a cell with this glyph.
bool lit(const std::array<std::uint8_t, 16>& glyph, std::uint8_t ch, int x, int y) {
    if (x < 8) return glyph[static_cast<std::size_t>(y)] >> (7 - x) & 1;
    return ch >= 0xC0 && ch <= 0xDF && (glyph[static_cast<std::size_t>(y)] & 1);
}

TEST_F(Pictures, APngCellHasTheVgaColoursOfItsAttributeAndTheFontsGlyph) {
    const auto font = test::read_console_font(test::vga_console_font);
    for (int scale : {1, 2}) {
        const test::DecodedPicture png = test::read_png(exported(known_cells, ExportFormat::png, scale).output);
        ASSERT_EQ(png.error, "");
        ASSERT_EQ(png.image.width, 720 * scale);
        ASSERT_EQ(png.image.height, 400 * scale);
        ASSERT_EQ(png.palette.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(png.palette[i].r, pc::vga_palette[i].r) << i;
            EXPECT_EQ(png.palette[i].g, pc::vga_palette[i].g) << i;
            EXPECT_EQ(png.palette[i].b, pc::vga_palette[i].b) << i;
        }
        for (const Cell& c : cells) {
            // The console font itself where it is installed, else the table made from it.
            const auto& glyph = font ? (*font)[c.ch] : vga_glyph(c.ch);
            int wrong = 0;
            for (int y = 0; y < 16 * scale; ++y) {
                for (int x = 0; x < 9 * scale; ++x) {
                    const std::uint8_t want = lit(glyph, c.ch, x / scale, y / scale) ? c.fg : c.bg;
                    wrong += png.image.at(c.column * 9 * scale + x, c.row * 16 * scale + y) != want;
                }
            }
            EXPECT_EQ(wrong, 0) << "cell " << c.column << "," << c.row << " at scale " << scale;
        }
        // The cursor: an underline on lines 13 and 14 in the cell's foreground.
        for (int y : {12, 13, 14, 15}) {
            for (int x = 0; x < 9; ++x) {
                const std::uint8_t want = y == 13 || y == 14 ? 7 : 0;
                EXPECT_EQ(png.image.at((4 * 9 + x) * scale, (2 * 16 + y) * scale), want) << x << "," << y;
            }
        }
    }
    if (!font) GTEST_SKIP() << "glyphs compared with the built-in table only: " << test::vga_console_font
                            << " is missing (Debian's console-data)";
}

TEST_F(Pictures, TheBuiltInGlyphsAreTheConsoleFontsForEveryByte) {
    const auto font = test::read_console_font(test::vga_console_font);
    if (!font) GTEST_SKIP() << test::vga_console_font << " is missing (Debian's console-data)";
    for (int ch = 0; ch < 256; ++ch) {
        EXPECT_EQ((*font)[ch], vga_glyph(static_cast<std::uint8_t>(ch))) << "byte " << ch;
    }
}

// The SVG's text elements put back in their cells, as python3's XML parser reads them.
std::string svg_rows(const std::string& svg_path) {
    const std::string script = R"(import sys, xml.etree.ElementTree as ET
sys.stdout.reconfigure(encoding="utf-8")
rows = [[" "] * 80 for _ in range(25)]
for t in ET.parse(sys.argv[1]).getroot().iter("{http://www.w3.org/2000/svg}text"):
    x, y, text = int(t.get("x")) // 9, int(t.get("y")) // 16, t.text or ""
    assert int(t.get("textLength", 9)) == 9 * len(text), t.attrib
    for i, ch in enumerate(text):
        if ch != " ": rows[y][x + i] = ch
print("\n".join("".join(r).rstrip() for r in rows))
)";
    test::RunResult r = test::run_program({"/usr/bin/python3", "-c", script, svg_path});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
}

// The screen's rows as a viewer reads them: a glyph drawn in its own background shows nothing.
std::string visible_rows(const TextScreen& screen) {
    std::string text;
    for (int row = 0; row < text_rows; ++row) {
        std::string line;
        std::size_t kept = 0;
        for (int column = 0; column < text_columns; ++column) {
            const std::uint8_t ch = screen.character(column, row), a = screen.attribute(column, row);
            const bool blank = ch == 0 || ch == ' ' || ch == 0xFF || foreground_of(a) == background_of(a);
            pc::append_utf8(line, blank ? U' ' : pc::cp437_to_unicode(ch));
            if (!blank) kept = line.size();
        }
        line.resize(kept);
        text += line + "\n";
    }
    return text;
}

TEST_F(Pictures, AnSvgIsXmlWithTheScreensTextRowByRow) {
    if (test::run_program({"/usr/bin/python3", "-c", "import xml.etree.ElementTree"}).exit_code != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const std::vector<std::string> tutorials = {
        known_cells,
        std::string(known_cells) + "commentary 30x4 at 10,20 \"A box & <its> text\\nread aloud\"\n",
        "text 5,3 \"mixed \"\ncolor 5,3 0A*3 0C*3\ntext 5,9 \"colours\"\ncolor 5,9 0B 0B 0B 0E 0E 0E 0E\n"
        "text 6,1 \"hidden\"\ncolor 6,1 11*6\n",
    };
    for (const std::string& t : tutorials) {
        const std::string svg = exported(t, ExportFormat::svg).output;
        test::write_file(dir / "t.svg", svg);
        EXPECT_EQ(svg_rows(dir / "t.svg"), visible_rows(end_screen(t))) << t;
        EXPECT_LT(svg.size(), 40'000u);
    }
    const std::string svg = exported(known_cells, ExportFormat::svg).output;
    EXPECT_NE(svg.find("class=\"f14\" textLength=\"45\" lengthAdjust=\"spacingAndGlyphs\">A&amp;&lt;b&gt;</text>"),
              std::string::npos)
        << "one element for the run of one colour:\n" << svg;
    EXPECT_NE(svg.find("<rect x=\"36\" y=\"45\" width=\"9\" height=\"2\" fill=\"#aaaaaa\"/>"), std::string::npos)
        << "the cursor's underline";
}

// The GIF's delays: a tutorial of two key stops, a commentary and recorded delays.
constexpr const char* animated = R"(text 1,1 "one"
delay 4
key a
text 1,5 "two"
delay 3
commentary 20x3 at 5,5 "Hello there"
delay 2
text 2,1 "three"
delay 6
key Enter
text 3,1 "end"
delay
)";

TEST_F(Pictures, TheGifPlaysTheCastWithAPauseAtEachStopAndEndsOnTheEndScreen) {
    const test::DecodedGif gif = test::read_gif(exported(animated, ExportFormat::gif).output);
    ASSERT_EQ(gif.error, "");
    ASSERT_GE(gif.frames.size(), 6u);
    EXPECT_TRUE(gif.loops);
    ASSERT_EQ(gif.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gif.palette[i].b, pc::vga_palette[i].b) << i;

    // Its length is the cast's, whose pauses at the stops it takes, as shipped or as set.
    for (const StopPauses& pauses : {StopPauses{}, StopPauses{5, 20, 40}, StopPauses{0, 0, 0}}) {
        const test::DecodedGif paused = test::read_gif(exported(animated, ExportFormat::gif, 1, pauses).output);
        ReplayResult cast = replay_for_cast(tutorial(animated), std::nullopt, std::nullopt, pauses);
        ASSERT_EQ(cast.error, "");
        const std::int64_t length = (tick_microseconds(cast.events.back().tick) + 5000) / 10000;
        std::int64_t played = 0;
        for (std::size_t i = 0; i + 1 < paused.delays.size(); ++i) played += paused.delays[i];
        EXPECT_EQ(played, length) << "a key stop of " << pauses.key_ticks << " ticks";
        EXPECT_EQ(paused.delays.back(), (tick_microseconds(end_pause_ticks) + 5000) / 10000) << "the end stands still";
    }

    // The last frame is the end screen, with "The end" under it.
    const TextScreen end = end_screen(animated);
    EXPECT_EQ(gif.frames.back(), draw_screen_with_caption(end, "The end", caption_attribute));
    // A frame only where the picture changes; each key's name at its stop, as the page says it.
    for (std::size_t i = 1; i < gif.frames.size(); ++i) EXPECT_NE(gif.frames[i], gif.frames[i - 1]) << i;
    const auto caption_of = [](const IndexedImage& frame) {
        return std::vector<std::uint8_t>(frame.pixels.end() - 720 * 16, frame.pixels.end());
    };
    for (const char* caption : {"Press <a>", "Press a key to go on", "Press <Enter>"}) {
        const auto want = caption_of(draw_screen_with_caption(end, caption, caption_attribute));
        int shown = 0;
        for (const IndexedImage& frame : gif.frames) shown += caption_of(frame) == want;
        EXPECT_EQ(shown, 1) << caption;
    }
}

}  // namespace
}  // namespace vk::vktut
