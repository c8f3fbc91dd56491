// feed_byte: every record kind replayed into the screen as its bytes arrive, the bounds
// of each kind, record-start bytes of 10h and more, and the work file that gets every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "support/replay_fixture.h"
#include "screen/console.h"

namespace vk::test {
namespace {

// One input fed from a fresh start, with the screen, state and work file it must leave. The input
// itself is what the work file must hold, so a case lists only the other two. A state_after of 0
// means the input ends on a record boundary. A text run with count 5 but two data bytes stays in
// 13h, the state that takes data bytes, and a skipped block with no end stays in FEh.
struct ReplayCase {
    const char* name;
    Bytes input;
    std::function<void(Screen&)> change;  // what the record does to the patterned screen
    InterpreterState state_after = 0;
};

void PrintTo(const ReplayCase& c, std::ostream* os) {
    *os << c.name;
}

void nothing(Screen&) {}
// Each pair is a byte offset into the screen and a value: even offsets are characters, odd ones
// attributes, 160 bytes to a row. The list is copied into a vector because the lambda runs long
// after the initializer list's own storage is gone.
std::function<void(Screen&)> put(std::initializer_list<std::pair<int, int>> writes) {
    std::vector<std::pair<int, int>> w(writes);
    return [w](Screen& s) {
        for (auto [offset, value] : w)
            s[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value);
    };
}
// Step 2 goes along a row and step 160 down a column, so fill(0, 160, 25, v) ends at offset 3840,
// the start of the last row. The skipped cases fit a test on the end of the run: at 3998 one
// character gives 3998 + 2 = 4000, within 4001, and is drawn, while two give 4002 and nothing is
// drawn, not even the first. A column of 26 gives 4160, over 4159.
std::function<void(Screen&)> fill(int from, int step, int count, int value) {
    return [=](Screen& s) {
        for (int i = 0; i < count; ++i)
            s[static_cast<std::size_t>(from + i * step)] = static_cast<std::uint8_t>(value);
    };
}
// Reads its source from the expected screen itself, so it must run while that still holds the
// pattern. memmove gives the result of a copy through a spare buffer; the overlapping cases, such
// as 6 bytes from 0 to 2, would smear their first bytes if the interpreter copied in the wrong
// direction.
std::function<void(Screen&)> move(int dest, int source, int count) {
    return [=](Screen& s) {
        std::memmove(&s[static_cast<std::size_t>(dest)], &s[static_cast<std::size_t>(source)],
                     static_cast<std::size_t>(count));
    };
}
// Applies a first and b second, so b wins where the two overlap.
std::function<void(Screen&)> both(std::function<void(Screen&)> a, std::function<void(Screen&)> b) {
    return [=](Screen& s) {
        a(s);
        b(s);
    };
}

// clang-format off
const ReplayCase replay_cases[] = {
    // text runs: each data byte tested on its own
    {"text_run",                 {0x01, 0x00, 0x00, 0x03, 'A', 'B', 'C'},            put({{0, 'A'}, {2, 'B'}, {4, 'C'}})},
    {"text_run_of_attributes",   {0x01, 0x00, 0x01, 0x01, 0x1F},                     put({{1, 0x1F}})},
    {"text_run_cut_at_end",      {0x01, 0x0F, 0x9E, 0x03, 'A', 'B', 'C'},            put({{3998, 'A'}})},
    {"text_run_crossing_end",    {0x01, 0x0F, 0x9C, 0x04, 'A', 'B', 'C', 'D'},       put({{3996, 'A'}, {3998, 'B'}})},
    {"text_run_far_outside",     {0x01, 0xFF, 0xFF, 0x02, 'A', 'B'},                 nothing},
    {"text_run_incomplete",      {0x01, 0x00, 0x00, 0x05, 'A', 'B'},                 put({{0, 'A'}, {2, 'B'}}), 0x13},
    // horizontal runs: one bound test, limit 4001
    {"horizontal_256",           {0x03, 0x00, 0xA0, 0x00, 0x2D},                     fill(160, 2, 256, 0x2D)},
    {"horizontal_last_char",     {0x03, 0x0F, 0x9E, 0x01, 'A'},                      put({{3998, 'A'}})},
    {"horizontal_two_too_many",  {0x03, 0x0F, 0x9E, 0x02, 'A'},                      nothing},
    {"horizontal_last_attr",     {0x03, 0x0F, 0x9F, 0x01, 0x07},                     put({{3999, 0x07}})},
    {"horizontal_past_end",      {0x03, 0x0F, 0xA0, 0x01, 'A'},                      nothing},
    // vertical runs: limit 4159
    {"vertical_column_1",        {0x04, 0x00, 0x00, 0x19, 0x2A},                     fill(0, 160, 25, 0x2A)},
    {"vertical_26_rows",         {0x04, 0x00, 0x00, 0x1A, 0x2A},                     nothing},
    {"vertical_last_attr",       {0x04, 0x0F, 0x9F, 0x01, 0x70},                     put({{3999, 0x70}})},
    {"vertical_past_end",        {0x04, 0x0F, 0xA0, 0x01, 'A'},                      nothing},
    // rectangles: limit 4161, rows continue past column 80
    {"rect_whole_screen",        {0x05, 0x00, 0x00, 0x50, 0x19, 0x20},               fill(0, 2, 2000, 0x20)},
    {"rect_width_256",           {0x05, 0x00, 0x00, 0x00, 0x19, 0x20},               nothing},
    {"rect_wraps_into_next_row", {0x05, 0x00, 0x9C, 0x04, 0x02, '#'},
        both(fill(156, 2, 4, '#'), fill(316, 2, 4, '#'))},
    {"rect_at_the_limit",        {0x05, 0x0F, 0x9D, 0x02, 0x01, 0x4E},               put({{3997, 0x4E}, {3999, 0x4E}})},
    {"rect_past_the_limit",      {0x05, 0x0F, 0x9F, 0x02, 0x01, 0x4E},               nothing},
    // block moves: the run lying higher is tested, the direction keeps overlaps right
    {"move_rows_up",             {0x06, 0x00, 0x00, 0x00, 0xA0, 0x0F, 0x00},         move(0, 160, 3840)},
    {"move_rows_down",           {0x06, 0x00, 0xA0, 0x00, 0x00, 0x0F, 0x00},         move(160, 0, 3840)},
    {"move_source_past_end",     {0x06, 0x00, 0x00, 0x00, 0xA0, 0x0F, 0x01},         nothing},
    {"move_dest_past_end",       {0x06, 0x00, 0xA1, 0x00, 0x00, 0x0F, 0x00},         nothing},
    {"move_overlap_leftwards",   {0x06, 0x00, 0x00, 0x00, 0x02, 0x00, 0x06},         move(0, 2, 6)},
    {"move_overlap_rightwards",  {0x06, 0x00, 0x02, 0x00, 0x00, 0x00, 0x06},         move(2, 0, 6)},
    {"move_onto_itself",         {0x06, 0x01, 0x00, 0x01, 0x00, 0x00, 0x50},         nothing},
    {"move_to_last_byte",        {0x06, 0x0F, 0x9F, 0x00, 0x00, 0x00, 0x01},         move(3999, 0, 1)},
    {"move_nothing",             {0x06, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00},         nothing},
    // cursor and cursor characters
    {"cursor_char",              {0x02, 0x00, 0x18, 0x0A, 'X'},                      put({{3840, 'X'}})},
    {"cursor_char_wraps_row",    {0x02, 0x4F, 0x17, 0x0A, 'A', 0x0A, 'B'},          put({{3838, 'A'}, {3840, 'B'}})},
    {"cursor_char_last_cell",    {0x02, 0x4F, 0x18, 0x0A, 'A', 0x0A, 'B'},          put({{3998, 'A'}})},
    {"cursor_char_no_cursor",    {0x0A, 'A'},                                        nothing},
    {"cursor_char_row_26",       {0x02, 0x00, 0x19, 0x0A, 'A'},                      nothing},
    {"cursor_column_wraps",      {0x02, 0xFF, 0x00, 0x0A, 'A', 0x0A, 'B'},          put({{0, 'B'}})},
    // records without a screen effect, and record-start bytes of 10h and more
    {"filler_0E",                {0x0E, 0x05, 0x01, 0x00, 0x00, 0x01, 'A'},          put({{0, 'A'}})},
    {"filler_07",                {0x07, 0x01, 0x01, 0x00, 0x00, 0x01, 'A'},          put({{0, 'A'}})},
    {"data_block",               {0x0C, 0x02, 0x01, 0x41, 0x01, 0x00, 0x00, 0x01, 'Z'}, put({{0, 'Z'}})},
    {"command_without_effect",   {0x09, 0x41, 0x01, 0x00, 0x00, 0x01, 'A'},          put({{0, 'A'}})},
    {"command_as_90",            {0x90, 0x41, 0x01, 0x00, 0x00, 0x01, 'A'},          put({{0, 'A'}})},
    {"keystroke_passes_by",      {0x0F, 0x1E, 0x61, 0x01, 0x00, 0x00, 0x01, 'A'},    put({{0, 'A'}})},
    {"keystroke_as_F0",          {0xF0, 0x1E, 0x61, 0x01, 0x00, 0x00, 0x01, 'A'},    put({{0, 'A'}})},
    {"text_run_as_10",           {0x10, 0x00, 0x00, 0x01, 'A'},                      put({{0, 'A'}})},
    {"filler_start_E0",          {0xE0, 0x01, 0x01, 0x00, 0x00, 0x01, 'B'},          put({{0, 'B'}})},
    {"filler_start_FD",          {0xFD, 0x01, 0x01, 0x00, 0x00, 0x01, 'B'},          put({{0, 'B'}})},
    {"skipped_block_FE",         {0xFE, 0x01, 0x02, 0xFE, 0x03, 0xFF, 0x01, 0x00, 0x00, 0x01, 'A'}, put({{0, 'A'}})},
    {"skipped_block_shortest",   {0xFE, 0xFE, 0xFF, 0x01, 0x00, 0x00, 0x01, 'A'},    put({{0, 'A'}})},
    {"skipped_block_FF",         {0xFF, 0x01, 0x41, 0xFF, 0x01, 0x00, 0x00, 0x01, 'A'}, put({{0, 'A'}})},
    {"skipped_block_unended",    {0xFE, 0x01, 0x00, 0x00, 0x01, 'A'},                nothing, 0xFE},
    // continuing a record with the operands that earlier records left
    {"run_then_33_is_too_long",  {0x03, 0x00, 0x00, 0x02, 'A', 0x33, 'B'},          fill(0, 2, 2, 'A')},
    {"text_then_13_goes_on",     {0x01, 0x00, 0x00, 0x02, 'A', 'B', 0x13, 'C'},     put({{0, 'A'}, {2, 'B'}, {4, 'C'}}), 0x13},
    {"run_then_31_new_low_byte", {0x03, 0x00, 0x10, 0x01, 'A', 0x31, 0x20, 0x01, 'B'}, put({{0x10, 'A'}, {0x32, 'B'}})},
    {"cursor_then_21_new_row",   {0x02, 0x04, 0x00, 0x21, 0x02, 0x0A, 'C'},         put({{2 * 160 + 8, 'C'}})},
};
// clang-format on

class Replay : public ::testing::WithParamInterface<ReplayCase>, public ReplayTest {
  protected:
    Replay() { editor.fast_forward = 1; }  // keystroke records pass without a wait
};

// The same pattern goes into the expected copy and onto the screen before the feed, so a byte
// written where the case names none shows up as a difference, which a blank screen could hide. The
// case's change is applied to the copy alone. The work file is compared with the whole input,
// which also holds for records that are skipped or draw nothing: bounds decide what is drawn, not
// what is copied.
TEST_P(Replay, ScreenStateAndWorkFile) {
    const ReplayCase& c = GetParam();
    Screen want = pattern_screen();
    paint(want);
    feed(c.input);
    c.change(want);
    Screen got = screen_bytes();
    EXPECT_TRUE(got == want) << screen_difference(got, want);
    EXPECT_EQ(editor.interpreter_state, c.state_after);
    EXPECT_EQ(work_file(), as_string(c.input));
}

INSTANTIATE_TEST_SUITE_P(Records, Replay, ::testing::ValuesIn(replay_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class Operands : public ReplayTest {};

// What each record leaves in the operand fields, which a following record-start byte of
// 10h or more goes on with.
TEST_F(Operands, LeftByEachRecord) {
    // The three operand fields as they stand after the record, each starting from 0.
    struct Case {
        const char* name;
        Bytes input;
        std::uint16_t screen_offset, run_count, rect_height;
    };
    // Text runs and drawn lines move the offset on: 10h plus two characters is 14h, and two rows
    // down from 0 is 320. Text runs count down to 0, but the drawn runs step once past it, to
    // 65535; a rectangle does so with its height and keeps offset and width. A horizontal run that
    // fails its bound test keeps its count of 3. A text run off the screen still counts its bytes,
    // with the offset left alone. A data block of 256 ends with 256 still in the count.
    const Case cases[] = {
        {"text_run", {0x01, 0x00, 0x10, 0x02, 'A', 'B'}, 0x14, 0, 0},
        {"text_run_outside", {0x01, 0x0F, 0xA0, 0x02, 'A', 'B'}, 0x0FA0, 0, 0},
        {"horizontal", {0x03, 0x00, 0x10, 0x03, 'A'}, 0x16, 65535, 0},
        {"horizontal_skipped", {0x03, 0x0F, 0xA0, 0x03, 'A'}, 0x0FA0, 3, 0},
        {"vertical", {0x04, 0x00, 0x00, 0x02, 'A'}, 320, 65535, 0},
        {"rectangle", {0x05, 0x00, 0x10, 0x03, 0x02, 'A'}, 0x10, 3, 65535},
        {"block_move", {0x06, 0x00, 0x10, 0x00, 0x20, 0x01, 0x02}, 0x10, 0x0102, 0},
        {"data_block", {0x0C, 0x03, 1, 2, 3}, 0, 0, 0},
        {"data_block_of_256", {0x0C, 0x00}, 0, 256, 0},
    };
    for (const auto& c : cases) {
        // Cleared for each case, since a value left by the case before could pass for this one's
        // result. The state is cleared too, so that the first byte is read as a record start.
        editor.screen_offset = editor.run_count = editor.rect_height = 0;
        editor.interpreter_state = 0;
        feed(c.input);
        EXPECT_EQ(editor.screen_offset, c.screen_offset) << c.name;
        EXPECT_EQ(editor.run_count, c.run_count) << c.name;
        EXPECT_EQ(editor.rect_height, c.rect_height) << c.name;
    }
}

// A count byte of 0 stands for 256 data bytes. The closing text run proves that the block ends at
// exactly the right byte: ending early or late would shift the records after it, and Z would not
// be the only change on the screen. The work file must hold 2 + 256 + 5 = 263 bytes.
TEST_F(Operands, ADataBlockOf256TakesAllItsBytes) {
    Bytes input{0x0C, 0x00};
    input.insert(input.end(), 256, 0x01);  // would be text-run starts if read as records
    input.insert(input.end(), {0x01, 0x00, 0x00, 0x01, 'Z'});
    Screen want = pattern_screen();
    paint(want);
    feed(input);
    want[0] = 'Z';
    EXPECT_TRUE(screen_bytes() == want) << screen_difference(screen_bytes(), want);
    EXPECT_EQ(work_file().size(), input.size());
}

// The first run ends with its count at 0. 13h goes straight back to taking data bytes without
// reading a new count, so B takes the 16-bit count from 0 to 65535. The run is then far from its
// end, and the state stays 13h.
TEST_F(Operands, ATextRunContinuedBy13TakesAnother65535Bytes) {
    feed({0x01, 0x00, 0x00, 0x01, 'A', 0x13, 'B'});
    EXPECT_EQ(editor.run_count, 65535);
    EXPECT_EQ(editor.interpreter_state, 0x13);
}

// The record's operands count from 0, while both cursors checked here count from 1: 27h is 39, so
// column 40, and 0Bh is 11, so row 12. A cursor character is drawn at the cursor and then moves it
// one column on.
TEST_F(Operands, CursorRecordsPlaceTheHardwareAndConsoleCursor) {
    feed({0x02, 0x27, 0x0B});  // column 40, row 12
    EXPECT_EQ(tpc.cursor(), "40,12");
    EXPECT_EQ(console.console_cursor.column, 40);
    EXPECT_EQ(console.console_cursor.row, 12);
    feed({0x0A, 'x'});
    EXPECT_EQ(tpc.cursor(), "41,12");
    EXPECT_EQ(tpc.character(40, 12), 'x');

    // 18h is row 25, the last one; the character goes into column 1 and leaves the cursor in
    // column 2 of the same row.
    feed({0x02, 0x00, 0x18, 0x0A, 'X'});
    EXPECT_EQ(tpc.cursor(), "2,25");
}

// With no cursor record the row stays 0, which is no row of the screen, so the character is drawn
// nowhere. The column still steps from 0 to 1, and a later cursor character would go on from
// there.
TEST_F(Operands, ACursorCharacterBeforeAnyCursorRecordOnlyMovesTheColumn) {
    Screen want = pattern_screen();
    paint(want);
    feed({0x0A, 'A'});
    EXPECT_EQ(editor.cursor_column, 1);
    EXPECT_EQ(editor.cursor_row, 0);
    EXPECT_TRUE(screen_bytes() == want);
}

// out_record_start is the work file offset of the record's first byte, and it runs on from feed to
// feed: five bytes of text run put the next start at 5, and two of filler put the one after at 7.
// Bytes inside a skipped block start no record, whatever their value.
TEST_F(Operands, TheRecordStartInTheWorkFileIsNotedForEveryRecord) {
    feed({0x01, 0x00, 0x00, 0x01, 'A'});
    EXPECT_EQ(editor.out_record_start, 0);
    feed({0x07, 0x00});
    EXPECT_EQ(editor.out_record_start, 5);
    feed({0xFE, 0x01});
    EXPECT_EQ(editor.out_record_start, 7);
    feed({0xFE, 0xFF, 0x02});
    EXPECT_EQ(editor.out_record_start, 11);  // the skipped block ended at 10; 02 starts a record
}

// With the multitasker's shadow buffer elsewhere, records draw there and nowhere else.
class ShadowReplay : public ReplayTest {
  protected:
    // The offset of 10h is not zero, so drawing that used only the segment of the screen base
    // would miss the cells checked below.
    ShadowReplay() : ReplayTest(pc::PcOptions{.shadow_buffer = {0x9000, 0x0010}}) {}
};

// Checks the first and last character cells, 0 and 0F9Eh = 3998, through a text run and a
// horizontal run. The ordinary buffer at B800h must stay at 0. The base is asserted first because
// the addresses below mean nothing if it lies elsewhere.
TEST_F(ShadowReplay, RecordsDrawIntoTheShadowBuffer) {
    ASSERT_EQ(video.screen_base, (pc::FarPtr{0x9000, 0x0010}));
    feed({0x01, 0x00, 0x00, 0x01, 'A', 0x03, 0x0F, 0x9E, 0x01, 'Z'});
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0x9000, 0x0010}), 'A');
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0x9000, 0x0010 + 3998}), 'Z');
    EXPECT_EQ(tpc.pc.memory().peek(pc::FarPtr{0xB800, 0x0000}), 0);
    EXPECT_EQ(tpc.row(1), "A");  // the host shows the shadow buffer
}

}  // namespace
}  // namespace vk::test
