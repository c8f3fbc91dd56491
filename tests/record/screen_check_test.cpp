// A program's screen against a tutorial's: regions left out, and the difference as rows.
#include "record/screen_check.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vk::test {
namespace {

using record::Frame;
using record::ScreenCheck;
using record::ScreenRegion;

// Row and column count from 1 here, as in the text of a region, while the frame's cells count from
// 0. The cursor stays as the blank frame has it.
Frame screen_with(int row, int column, const char* text, std::uint8_t attribute = 0x07) {
    Frame f = record::blank_frame();
    for (std::size_t i = 0; i < std::strlen(text); ++i) {
        const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2) + i * 2;
        f.cells[at] = static_cast<std::uint8_t>(text[i]);
        f.cells[at + 1] = attribute;
    }
    return f;
}

TEST(ScreenCheck, RegionsAsGiven) {
    struct Case {
        const char* text;
        bool valid;
        ScreenRegion region;
    };
    // The text is row, column, width x height, from 1; the region holds row and column from 0. Fit
    // is judged by the last cell: 70 + 11 - 1 = 80 is the last column, but from 71 the same width
    // reaches 81.
    const Case cases[] = {
        {"1,70,11x1", true, {0, 69, 11, 1}}, {"25,1,80x1", true, {24, 0, 80, 1}},
        {"1,1,80x25", true, {0, 0, 80, 25}}, {"2,3,4X5", true, {1, 2, 4, 5}},
        {"1,71,11x1", false, {}},            {"25,1,1x2", false, {}},
        {"0,1,1x1", false, {}},              {"1,1,0x1", false, {}},
        {"1,1", false, {}},                  {"1,1,2x2,", false, {}},
        {"a,1,1x1", false, {}},              {"", false, {}},
    };
    for (const auto& c : cases) {
        auto got = record::region_from(c.text);
        ASSERT_EQ(got.has_value(), c.valid) << c.text;
        if (!got) continue;
        EXPECT_EQ(got->row, c.region.row) << c.text;
        EXPECT_EQ(got->column, c.region.column) << c.text;
        EXPECT_EQ(got->width, c.region.width) << c.text;
        EXPECT_EQ(got->height, c.region.height) << c.text;
    }
}

TEST(ScreenCheck, AnIgnoredRegionIsLeftOutAndNothingElse) {
    const Frame want = screen_with(1, 70, "12:00:01");
    const Frame got = screen_with(1, 70, "12:00:07");
    EXPECT_FALSE(ScreenCheck({}).same(want, got));
    // The clock's eight characters fill columns 69-76 counted from 0. A width of 7 ends at 75 and
    // leaves the changed digit in the comparison.
    EXPECT_TRUE(ScreenCheck({{0, 69, 8, 1}}).same(want, got));
    EXPECT_FALSE(ScreenCheck({{0, 69, 7, 1}}).same(want, got)) << "the last digit stands outside";
    Frame coloured = screen_with(1, 70, "12:00:07", 0x1F);
    EXPECT_TRUE(ScreenCheck({{0, 69, 8, 1}}).same(want, coloured)) << "colours in the region too";
}

TEST(ScreenCheck, CursorsCompareButHiddenOnesAnywhere) {
    Frame a = record::blank_frame(), b = a;
    b.cursor_column = 5;
    EXPECT_FALSE(ScreenCheck({}).same(a, b));
    // The positions still differ, 0 against 5, but no longer count once both cursors are hidden.
    a.cursor_visible = b.cursor_visible = false;
    EXPECT_TRUE(ScreenCheck({}).same(a, b));
    EXPECT_EQ(ScreenCheck({}).difference(a, b), "");
}

TEST(ScreenCheck, TheDifferenceAsRowsOldAndNew) {
    Frame want = screen_with(3, 1, "got hi");
    Frame got = screen_with(3, 1, "GOT hi");
    // Each literal is split after its attribute because a hex escape takes in every hex digit that
    // follows: "\x04e" would be read as the one value 0x4E. The six bytes are three cells, without
    // the closing zero.
    std::memcpy(&want.cells[0], "r\x04" "e\x04" "d\x04", 6);
    std::memcpy(&got.cells[0], "r\x02" "e\x02" "d\x02", 6);
    got.cursor_column = 6;
    got.cursor_row = 2;
    // Row 1 has the same characters in both, so its text comes once, followed by the colours; row
    // 3 differs in its characters and shows both versions. Positions are printed from 1, so cursor
    // column 6, row 2 becomes column 7, row 3.
    EXPECT_EQ(ScreenCheck({}).difference(want, got),
              "  row 1: red\n"
              "  row 1 colours, columns 1-3: old 04 (red on black), new 02 (green on black)\n"
              "  row 3 old: got hi\n"
              "  row 3 new: GOT hi\n"
              "  cursor old: column 1, row 1; new: column 7, row 3\n");
}

}  // namespace
}  // namespace vk::test
