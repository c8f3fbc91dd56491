// The planner's records for one screen made into another are exactly what the plain planner
// (planner_reference.cpp, which walks every choice) writes: seeded random screens of the
// kinds programs draw, changed the ways programs change them.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "planner_reference.h"
#include "record/screen_changes.h"

namespace vk::test {
namespace {

using record::Cells;
using record::columns;
using record::rows;

class Screens {
  public:
    explicit Screens(unsigned seed) : rng_(seed) {}

    int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }

    // Words in a few colours, a line's tail blank: what a shell or a listing shows.
    void text_row(Cells& c, int row) {
        static const char* const words[] = {"dir", "alpha", "beta", "gamma", "delta", "$", "ls", "-l"};
        static const std::uint8_t colours[] = {0x07, 0x07, 0x07, 0x09, 0x0A, 0x1F, 0x70};
        int column = 0;
        const int end = below(columns + 1);
        while (column < end) {
            const std::string word = words[below(8)];
            const std::uint8_t colour = colours[below(7)];
            for (char ch : word + " ") {
                if (column >= columns) break;
                put(c, row, column++, static_cast<std::uint8_t>(ch), colour);
            }
        }
        for (; column < columns; ++column) put(c, row, column, ' ', 0x07);
    }

    Cells screen() {
        Cells c{};
        switch (below(5)) {
            case 0:  // blank
                fill(c, 0, 0, columns, rows, ' ', 0x07);
                break;
            case 1:  // noise
                for (auto& b : c) b = byte();
                break;
            case 2:  // a few bytes only: long runs and stray matches
                for (auto& b : c) b = static_cast<std::uint8_t>("  ab\x07\x07"[below(6)]);
                break;
            default:
                for (int r = 0; r < rows; ++r) text_row(c, r);
                break;
        }
        if (below(3) == 0) box(c);
        return c;
    }

    // One of the changes programs make, applied to `c`.
    void change(Cells& c) {
        switch (below(9)) {
            case 0: {  // a scroll of some rows by a few, new rows of text coming in
                const int top = below(rows - 1), bottom = top + 2 + below(rows - top - 1);
                const int by = 1 + below(std::min(4, bottom - top - 1));
                const bool up = below(2) == 0;
                Cells old = c;
                for (int r = top; r < bottom; ++r) {
                    const int source = up ? r + by : r - by;
                    if (source < top || source >= bottom) {
                        text_row(c, r);
                    } else {
                        std::copy_n(old.begin() + source * row_bytes(), row_bytes(),
                                    c.begin() + r * row_bytes());
                    }
                }
                break;
            }
            case 1: {  // characters inserted or deleted in one row
                const int row = below(rows), at = below(columns), by = 1 + below(12);
                Cells old = c;
                for (int column = at; column < columns; ++column) {
                    const int source = below(2) ? column - by : column + by;
                    const int from = source >= at && source < columns ? source : column;
                    c[index(row, column)] = old[index(row, from)];
                    c[index(row, column) + 1] = old[index(row, from) + 1];
                }
                break;
            }
            case 2:  // a few cells anywhere
                for (int n = 1 + below(6); n > 0; --n) {
                    c[static_cast<std::size_t>(below(record::cells * 2))] = byte();
                }
                break;
            case 3:  // one row rewritten
                text_row(c, below(rows));
                break;
            case 4:  // a uniform area: a cleared window, a menu's bar
                fill(c, below(columns), below(rows), 1 + below(40), 1 + below(12),
                     below(2) ? ' ' : byte(), byte());
                break;
            case 5: {  // attributes of part of a row: a highlight moved
                const int row = below(rows), at = below(columns);
                const std::uint8_t colour = byte();
                for (int column = at; column < std::min(columns, at + 1 + below(40)); ++column) {
                    c[index(row, column) + 1] = colour;
                }
                break;
            }
            case 6:  // a box drawn over what was there
                box(c);
                break;
            case 7:  // everything new
                c = screen();
                break;
            default:  // two changes at once
                change(c);
                change(c);
                break;
        }
    }

    // Characters typed at a cursor: up to 4 cells the caller writes itself.
    std::vector<bool> echo(Cells& c) {
        std::vector<bool> skip(record::cells, false);
        const int row = below(rows), at = below(columns - 4);
        for (int i = 0, n = 1 + below(4); i < n; ++i) {
            c[index(row, at + i)] = static_cast<std::uint8_t>('a' + below(26));
            skip[static_cast<std::size_t>(row * columns + at + i)] = true;
        }
        return skip;
    }

  private:
    static int row_bytes() { return 2 * columns; }
    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>(2 * (row * columns + column));
    }
    static void put(Cells& c, int row, int column, std::uint8_t ch, std::uint8_t colour) {
        c[index(row, column)] = ch;
        c[index(row, column) + 1] = colour;
    }
    static void fill(Cells& c, int column, int row, int width, int height, std::uint8_t ch,
                     std::uint8_t colour) {
        for (int r = row; r < std::min(rows, row + height); ++r) {
            for (int col = column; col < std::min(columns, column + width); ++col) put(c, r, col, ch, colour);
        }
    }
    void box(Cells& c) {
        const int column = below(columns - 2), row = below(rows - 2);
        const int width = 2 + below(columns - column - 1), height = 2 + below(rows - row - 1);
        const std::uint8_t colour = byte();
        fill(c, column, row, width, height, ' ', colour);
        for (int col = column; col < column + width; ++col) {
            put(c, row, col, 0xCD, colour);
            put(c, row + height - 1, col, 0xCD, colour);
        }
        for (int r = row; r < row + height; ++r) {
            put(c, r, column, 0xBA, colour);
            put(c, r, column + width - 1, 0xBA, colour);
        }
    }

    std::mt19937 rng_;
};

std::string hex_difference(const std::vector<std::uint8_t>& got,
                           const std::vector<std::uint8_t>& want) {
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return std::to_string(got.size()) + " bytes against " + std::to_string(want.size()) +
           ", first difference at " + std::to_string(at);
}

// Each kind of change in pieces of its own seed, so that the pieces run side by side.
struct Kind {
    const char* name;
    unsigned seed;
    int cases;
    bool whole, echo, session;  // session: each screen changes the one before
};

const Kind kinds[] = {
    {"changes1", 1, 500, false, false, false},   {"changes2", 2, 500, false, false, false},
    {"changes3", 3, 500, false, false, false},   {"changes4", 4, 500, false, false, false},
    {"changes5", 5, 500, false, false, false},   {"typed_echo", 6, 500, false, true, false},
    {"a_session", 7, 1000, false, false, true}, {"first_screens", 8, 150, true, false, false},
};

class ScreenChanges : public ::testing::TestWithParam<Kind> {};

TEST_P(ScreenChanges, RandomChangesPlanAsThePlainPlannerDoes) {
    const Kind& kind = GetParam();
    Screens screens(20261226 + kind.seed);
    int failures = 0;
    Cells last = screens.screen();
    for (int n = 0; n < kind.cases && failures < 5; ++n) {
        const Cells from = kind.session ? last : screens.screen();
        Cells to = from;
        screens.change(to);
        std::vector<bool> skip;
        if (kind.echo) skip = screens.echo(to);
        const std::vector<bool>* mask = kind.echo ? &skip : nullptr;
        std::vector<std::uint8_t> got, want;
        record::append_screen_changes(got, from, to, kind.whole, mask);
        reference_screen_changes(want, from, to, kind.whole, mask);
        last = to;
        if (got != want) {
            ++failures;
            ADD_FAILURE() << kind.name << " case " << n << ": " << hex_difference(got, want);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScreenChanges, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::test
