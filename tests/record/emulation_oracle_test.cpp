// The emulation's own screen grid against libvterm's screen layer, which it replaced: the
// same program output gives the same frames, for the corpus and for random output.
#include <gtest/gtest.h>

#include <vterm.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "record/cast_reader.h"
#include "record/emulation.h"
#include "record/glyphs.h"
#include "support/files.h"

namespace vk::test {
namespace {

using record::Frame;

// libvterm's screen layer read as the PC's screen, as the recorder once read it.
class ScreenOracle {
  public:
    ScreenOracle(int rows, int columns) : rows_(rows), columns_(columns) {
        vt_ = vterm_new(rows, columns);
        screen_ = vterm_obtain_screen(vt_);
        vterm_set_utf8(vt_, 1);
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~ScreenOracle() { vterm_free(vt_); }
    void write(std::string_view s) { vterm_input_write(vt_, s.data(), s.size()); }
    void resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        vterm_set_size(vt_, rows, columns);
    }
    Frame frame() const {
        Frame f = record::blank_frame();
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                char32_t c = cell.chars[0];
                std::uint8_t glyph = c == 0 || c == 0xFFFFFFFFu ? ' '
                                     : cell.width > 1           ? '?'
                                                                : record::cp437_for(c);
                record::CellLook look;
                look.fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : colour(cell.fg);
                look.bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : colour(cell.bg);
                look.bold = cell.attrs.bold;
                look.blink = cell.attrs.blink;
                look.reverse = cell.attrs.reverse;
                auto at = static_cast<std::size_t>((row * 80 + column) * 2);
                f.cells[at] = glyph;
                f.cells[at + 1] = record::attribute_for(look);
            }
        }
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        f.cursor_row = pos.row;
        f.cursor_column = std::min(pos.col, columns_ - 1);
        f.cursor_visible = visible_;
        return f;
    }

  private:
    int colour(VTermColor c) const {
        if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) return record::vga_colour_for_ansi(c.indexed.idx);
        vterm_screen_convert_color_to_rgb(screen_, &c);
        return record::nearest_vga_colour({c.rgb.red, c.rgb.green, c.rgb.blue});
    }
    static int termprop(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<ScreenOracle*>(user)->visible_ = value->boolean;
        return 1;
    }
    static constexpr VTermScreenCallbacks callbacks_ = {nullptr, nullptr, nullptr, &termprop,
                                                        nullptr, nullptr, nullptr, nullptr};
    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, columns_;
    bool visible_ = true;
};

std::string row_text(const Frame& f, int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) {
        char g = static_cast<char>(f.cells[static_cast<std::size_t>((row * 80 + c) * 2)]);
        s += g >= 0x20 && g < 0x7F ? g : '.';
    }
    return s;
}

// Where two frames differ, for the failure message.
std::string difference(const Frame& want, const Frame& got) {
    for (std::size_t i = 0; i < want.cells.size(); ++i) {
        if (want.cells[i] == got.cells[i]) continue;
        int row = static_cast<int>(i / 160);
        return "cell " + std::to_string(i / 2 % 80 + 1) + "," + std::to_string(row + 1) +
               (i % 2 ? " attribute " : " glyph ") + std::to_string(want.cells[i]) + " vs " +
               std::to_string(got.cells[i]) + "\n  " + row_text(want, row) + "\n  " + row_text(got, row);
    }
    return "cursor " + std::to_string(want.cursor_column) + "," + std::to_string(want.cursor_row) +
           (want.cursor_visible ? "" : " hidden") + " vs " + std::to_string(got.cursor_column) + "," +
           std::to_string(got.cursor_row) + (got.cursor_visible ? "" : " hidden");
}

// Both emulations fed alike; the frame compared after every piece, and the kept frame that
// refresh() brings up to date compared too.
class Pair {
  public:
    Pair(int rows, int columns) : oracle_(rows, columns), ours_(rows, columns, nullptr) {
        kept_ = ours_.frame();
    }
    ::testing::AssertionResult write(std::string_view s) {
        oracle_.write(s);
        ours_.write(s);
        return compare();
    }
    ::testing::AssertionResult resize(int rows, int columns) {
        oracle_.resize(rows, columns);
        ours_.resize(rows, columns);
        return compare();
    }

  private:
    ::testing::AssertionResult compare() {
        Frame want = oracle_.frame(), got = ours_.frame();
        if (!(want == got)) return ::testing::AssertionFailure() << difference(want, got);
        ours_.refresh(kept_);
        if (!(want == kept_)) return ::testing::AssertionFailure() << "refreshed: " << difference(want, kept_);
        return ::testing::AssertionSuccess();
    }
    ScreenOracle oracle_;
    record::Emulation ours_;
    Frame kept_;
};

TEST(EmulationGrid, CorpusFramesMatchTheScreenLayer) {
    for (const auto& entry : std::filesystem::directory_iterator(source_path("tests/record/corpus"))) {
        if (entry.path().extension() != ".cast") continue;
        vktut::CastResult cast = vktut::read_cast(read_file(entry.path().string()));
        ASSERT_EQ(cast.error, "");
        Pair pair(cast.cast.rows, cast.cast.columns);
        int n = 0;
        for (const auto& e : cast.cast.events) {
            ++n;
            if (e.code == 'o') {
                ASSERT_TRUE(pair.write(e.data)) << entry.path().filename() << " event " << n;
            } else if (e.code == 'r') {
                int columns = 0, rows = 0;
                ASSERT_EQ(std::sscanf(e.data.c_str(), "%dx%d", &columns, &rows), 2);
                ASSERT_TRUE(pair.resize(rows, columns)) << entry.path().filename() << " event " << n;
            }
        }
    }
}

// Pieces of escape sequences, text and controls drawn at random: scroll regions, margins,
// insertions, erasing, wide characters at the edges, the alternate screen, at several
// sizes. (Resizes in the middle are left to the corpus: libvterm's screen layer, the
// oracle here, crashes on some of them.)
TEST(EmulationGrid, RandomOutputMatchesTheScreenLayer) {
    const char* const pieces[] = {
        "\x1B[", "\x1B", "\r", "\n", "\t", "\b", ";", "m", "H", "J", "K", "L", "M", "P", "@", "X",
        "S", "T", "r", "h", "l", "?", "1", "2", "3", "5", "7", "9", "4", "0", "6", "25", "\x1B[?69l", "s", "\x1B[2;30s", "\x1B[?6h", "\x1B[?6l", "\x1B[?5h", "\x1B[?5l", "\x1BM",
        "\x1B" "D", "\x1B" "E", "\x1B#6", "\x1B#8", "\x1B[1\"q", "\x1B[0\"q", "\x1B[?2J", "\x1B[?1K",
        "\x1B[?1049h", "\x1B[?1049l", "\x1B[?47h", "\x1B[?47l", "\x1B" "c",
        "\xC3\xA9", "\xE2\x94\x80", "\xE4\xB8\xAD", "\xCC\x81", "\xF0\x9F\x98\x80", "x", "y", " ",
        "\x1B[38;5;", "\x1B[48;2;10;20;30m", "\x1B[7m", "\x1B[1;5m", "\x1B[0m", "\x1B[27m",
        "\x1B[4h", "\x1B[4l", "\x1B[20h", "\x1B(0", "\x1B(B", "lqk", "\x0E", "\x0F", "\x1B[3g",
        "\x1BH", "\x1B[Z", "\x1B[12d", "\x1B[70G", "\x1B[20;75H", "\x1B[25;80H",
    };
    std::mt19937 random(24);
    for (int round = 0; round < 300; ++round) {
        const int sizes[][2] = {{25, 80}, {24, 80}, {10, 40}, {2, 2}, {5, 3}, {25, 79}};
        const auto& size = sizes[round % 6];
        Pair pair(size[0], size[1]);
        for (int step = 0; step < 200; ++step) {
            std::string s;
            for (int i = static_cast<int>(random() % 12); i >= 0; --i) {
                s += pieces[random() % std::size(pieces)];
            }
            ASSERT_TRUE(pair.write(s)) << "round " << round << " step " << step << ": " << s;
        }
    }
}

// libvterm 0.1 loops for ever on a repeat (CSI n b) with no character before it; the
// emulation leaves such a repeat out, and repeats a character as before.
TEST(EmulationGrid, ARepeatWithNothingToRepeatIsLeftOut) {
    Pair repeat(25, 80);
    EXPECT_TRUE(repeat.write("ab\x1B[5b|\x1B[2;1Hx\x1B[b"));
    // The last two crash libvterm's screen layer: a wide character in the last column
    // without automatic wrapping, and a scroll inside margins wider than the screen.
    // A control, DEL or a high byte inside an escape leaves it going, so the [ after it
    // starts a CSI all the same.
    const char* const hostile[] = {"\x1B[5b", "\xCC\x81\x1B[3b", "x\x1B" "c\x1B[3b", "\x1B%[b",
                                   "\x1B\n[b", "\x1B\xA1[b", "\x1B\x7F[5b", "\x1B(\r[b",
                                   "\x1B[?7l\x1B[1;80H\xE4\xB8\xAD\x1B[H",
                                   "\x1B[?69h\x1B[2;70s\x1B[8;4t\x1B[20;1H\x1B" "D\n\n\x1B[H"};
    for (const char* output : hostile) {
        record::Emulation e(25, 80, nullptr);
        e.write(output);  // returns
        e.resize(9, 25);
        e.write("\x1B[?1K\x1B[H");
        e.write("ok");
        Frame f = e.frame();
        EXPECT_EQ(f.cells[0], 'o') << output;
        EXPECT_EQ(f.cells[2], 'k') << output;
    }
}

}  // namespace
}  // namespace vk::test
