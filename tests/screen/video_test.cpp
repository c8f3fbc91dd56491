// Cell operations on the text screen: runs that go on past the end of a row, the direction
// of a move, characters written with the attribute kept, and the cursor.
#include "screen/video.h"

#include <gtest/gtest.h>

#include <cstring>

#include "pc/program_memory.h"
#include "screen/console.h"
#include "support/test_pc.h"

namespace vk {
namespace {

class Video : public ::testing::Test {
  protected:
    Video() {
        // Even offsets hold characters, A to Z over and over; odd offsets hold the row number as
        // attribute. Cell 1,1 is thus A with attribute 1, and a cell that strays to another row is
        // known by its attribute.
        for (std::uint32_t i = 0; i < 4000; ++i)
            poke_screen(i, static_cast<std::uint8_t>(i % 2 ? 1 + i / 160 : 'A' + (i / 2) % 26));
        before = screen();
    }
    void poke_screen(std::uint32_t offset, std::uint8_t b) {
        tpc.pc.memory().poke(video.screen_base.linear() + offset, b);
    }
    std::vector<std::uint8_t> screen() const {
        std::vector<std::uint8_t> s(4000);
        tpc.pc.memory().read(video.screen_base.linear(), s.data(), s.size());
        return s;
    }
    void set_memory(pc::FarPtr at, std::initializer_list<std::uint8_t> bytes) {
        std::uint16_t i = 0;
        // The far pointer addition wraps at the end of the segment, which the segment test below
        // relies on.
        for (auto b : bytes) tpc.pc.memory().poke(at + i++, b);
    }

    test::TestPc tpc;
    std::vector<std::uint8_t> before;
};

TEST_F(Video, PutCellsAtTheLastCellWritesTheLastTwoBytes) {
    set_memory(mem::scratch_cells, {'Z', 0x4F});
    put_cells(80, 25, 1, mem::scratch_cells);
    auto want = before;
    // Row 25, column 80 is at 24 * 160 + 79 * 2 = 3998. Comparing the whole screen also catches a
    // stray write elsewhere on it.
    want[3998] = 'Z';
    want[3999] = 0x4F;
    EXPECT_EQ(screen(), want);
}

TEST_F(Video, ARunGoesOnIntoTheNextRow) {
    set_memory(mem::scratch_cells, {'1', 0x11, '2', 0x22, '3', 0x33});
    put_cells(79, 3, 3, mem::scratch_cells);
    EXPECT_EQ(tpc.character(79, 3), '1');
    EXPECT_EQ(tpc.character(80, 3), '2');
    EXPECT_EQ(tpc.character(1, 4), '3');
    EXPECT_EQ(tpc.attribute(1, 4), 0x33);
}

TEST_F(Video, AWholeScreenSavedAndPutBackIsTheSame) {
    get_cells(1, 1, 2000, mem::screen_save_area);
    // Without this wipe a put_cells that did nothing would pass.
    for (std::uint32_t i = 0; i < 4000; ++i) poke_screen(i, 0);
    put_cells(1, 1, 2000, mem::screen_save_area);
    EXPECT_EQ(screen(), before);
}

// A loop that counts down before it tests would take a 16-bit zero as 65536, so zero is tried on
// each of these routines.
TEST_F(Video, CountsOfZeroChangeNothing) {
    set_memory(mem::scratch_cells, {'Z', 0x4F});
    put_cells(1, 1, 0, mem::scratch_cells);
    get_cells(1, 1, 0, mem::scratch_cells);
    copy_bytes_forward(video.screen_base, mem::scratch_cells, 0);
    copy_bytes_backward(video.screen_base, mem::scratch_cells, 0);
    move_screen_block(1, 2, 0, 1, 1);
    EXPECT_EQ(screen(), before);
    // A single cell fetched by get_cells would have replaced the Z with the A of cell 1,1.
    EXPECT_EQ(tpc.pc.memory().peek(mem::scratch_cells), 'Z');
}

struct MoveCase {
    const char* name;
    std::uint8_t from_column, from_row;
    std::uint16_t count;
    std::uint8_t to_column, to_row;
};

TEST_F(Video, MovesComeOutAsIfTheSourceWereCopiedWhole) {
    const MoveCase cases[] = {
        {"rows_up", 1, 2, 1920, 1, 1},  // leaves row 25 as it was
        {"rows_down", 1, 1, 1920, 1, 2},      {"one_cell_left", 2, 5, 10, 1, 5},
        {"one_cell_right", 1, 5, 10, 2, 5},   {"onto_itself", 7, 7, 100, 7, 7},
        {"up_and_right", 1, 10, 200, 30, 9},   // earlier row, later column: forward
        {"down_and_left", 30, 9, 200, 1, 10},  // later row, earlier column: backward
    };
    for (const auto& c : cases) {
        // The previous case has moved cells, so the pattern is put back first.
        for (std::uint32_t i = 0; i < 4000; ++i) poke_screen(i, before[i]);
        move_screen_block(c.from_column, c.from_row, c.count, c.to_column, c.to_row);
        auto want = before;
        std::size_t from = (c.from_row - 1u) * 160u + (c.from_column - 1u) * 2u;
        std::size_t to = (c.to_row - 1u) * 160u + (c.to_column - 1u) * 2u;
        // memmove gives the result of a copy through a buffer, whatever the overlap. The safe
        // direction depends on the offsets, not on row or column alone: up_and_right goes from
        // 1440 to 1338, so it must copy from the low end.
        std::memmove(&want[to], &before[from], 2u * c.count);
        EXPECT_EQ(screen(), want) << c.name;
    }
}

TEST_F(Video, RawCopiesGoInTheirDirection) {
    // Overlapping runs show which end each routine starts from.
    std::vector<std::uint8_t> row(before.begin(), before.begin() + 10);
    // From the low end, bytes 0 and 1 are copied to 2 and 3, then read again from there, so offset
    // 6 receives byte 0. An overlap-proof copy would put byte 4 there.
    copy_bytes_forward(video.screen_base + 2, video.screen_base, 6);  // smears the first two bytes
    EXPECT_EQ(tpc.pc.memory().peek(video.screen_base + 6), row[0]);
    for (std::uint32_t i = 0; i < 10; ++i) poke_screen(i, row[i]);
    // From the high end, bytes 6 and 7 reach offsets 4 and 5 first and are passed on down to 0.
    copy_bytes_backward(video.screen_base, video.screen_base + 2, 6);  // smears the last two
    EXPECT_EQ(tpc.pc.memory().peek(video.screen_base + 0), row[6]);
}

TEST_F(Video, RawCopiesWrapInsideTheirSegment) {
    set_memory(pc::FarPtr{0x3000, 0xFFFE}, {1, 2, 3, 4});  // 3 and 4 land at offsets 0 and 1
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0x3000, 0x0000}), 3);
    copy_bytes_forward(pc::FarPtr{0x4000, 0xFFFF}, pc::FarPtr{0x3000, 0xFFFE}, 4);
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0x4000, 0xFFFF}), 1);
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0x4000, 0x0000}), 2);
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0x4000, 0x0002}), 4);
    // This must come before the backward copy, which itself writes to 5000:0000. A forward copy
    // that ran on past 4000:FFFF would have left its second byte here.
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0x5000, 0x0000}), 0);  // nothing past the segment
    copy_bytes_backward(pc::FarPtr{0x5000, 0xFFFF}, pc::FarPtr{0x3000, 0xFFFE}, 4);
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0x5000, 0x0002}), 4);
}

TEST_F(Video, SwapExchangesScreenAndMemory) {
    set_memory(mem::scratch_cells, {'x', 0x70, 'y', 0x70});
    swap_cells(1, 1, 2, mem::scratch_cells);
    EXPECT_EQ(tpc.character(1, 1), 'x');
    EXPECT_EQ(tpc.character(2, 1), 'y');
    EXPECT_EQ(tpc.pc.memory().peek(mem::scratch_cells), before[0]);
    EXPECT_EQ(tpc.pc.memory().peek(mem::scratch_cells + 3), before[3]);
    // A second swap undoes the first, which shows that both cells were saved whole.
    swap_cells(1, 1, 2, mem::scratch_cells);
    EXPECT_EQ(screen(), before);
}

TEST_F(Video, AFrameKeepsTheAttributeOfTheAreaItIsDrawnOn) {
    for (std::uint8_t column = 10; column <= 14; ++column) put_char_keep_attribute(column, 3, 0xCD);
    for (std::uint8_t column = 10; column <= 14; ++column) {
        EXPECT_EQ(tpc.character(column, 3), 0xCD);
        // Row 3 carries attribute 3 in the pattern, so writing only the character leaves 3.
        EXPECT_EQ(tpc.attribute(column, 3), 3);
    }
    // Column 15 is the first one behind the run: 2 * 320 / 2 + 2 * 14 = 348 is its offset.
    EXPECT_EQ(tpc.character(15, 3), before[2 * 14 + 320]);
}

TEST_F(Video, SetCursorRecordsTheConsoleCursorAndMovesTheHardwareOne) {
    set_cursor(40, 12);
    EXPECT_EQ(tpc.cursor(), "40,12");
    EXPECT_EQ(console.console_cursor.column, 40);
    EXPECT_EQ(console.console_cursor.row, 12);
}

TEST(ScreenForMode, MonochromeAtB000AndColourAtB800) {
    struct Case {
        std::uint8_t mode;
        pc::FarPtr base;
        std::uint8_t mono;
    };
    // The selection is stored in the shared video state. The last case is a colour mode, so the
    // test leaves the base at B800.
    for (Case c : {Case{7, {0xB000, 0}, 1}, Case{3, {0xB800, 0}, 0}, Case{2, {0xB800, 0}, 0}}) {
        select_screen_for_mode(c.mode);
        EXPECT_EQ(video.screen_base, c.base);
        EXPECT_EQ(video.monochrome_display, c.mono);
    }
}

}  // namespace
}  // namespace vk
