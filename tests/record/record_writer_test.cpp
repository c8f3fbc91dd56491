// The record writer: which records it chooses for typical changes, and that every stream it
// writes replays through the interpreter to exactly the screens it was given.
#include <gtest/gtest.h>

#include <random>

#include "record/record_writer.h"
#include "record/screen_changes.h"
#include "support/replay_fixture.h"

namespace vk::test {
namespace {

using record::Cells;
using record::Frame;
using record::RecordWriter;

// Each cell is two bytes, character then attribute, so the cell at row 1, column 2 starts at byte
// (80 + 2) * 2 = 164. Nothing is clipped: text that passes column 79 runs on into the next row,
// and the caller keeps it from passing the last cell.
void put_text(Frame& f, int column, int row, std::string_view text, std::uint8_t attribute = 0x07) {
    for (char c : text) {
        std::size_t at = static_cast<std::size_t>((row * 80 + column++) * 2);
        f.cells[at] = static_cast<std::uint8_t>(c);
        f.cells[at + 1] = attribute;
    }
}

// A screen full of distinct lines, as a listing or a log shows.
Frame listing(int first_line) {
    Frame f = record::blank_frame();
    for (int row = 0; row < 25; ++row) {
        put_text(f, 0, row,
                 "line " + std::to_string(first_line + row) + " of a listing, wide enough");
    }
    return f;
}

// The records for going from `from` to `to`.
Bytes changes(const Frame& from, const Frame& to) {
    // The writer records each frame against the one before it, so `from` goes in first and the
    // size is taken in between; without that cut the result would also hold the full painting of
    // the first screen.
    RecordWriter w(36);
    w.finish(from);
    std::size_t before = w.bytes().size();
    w.finish(to);
    return Bytes(w.bytes().begin() + static_cast<long>(before), w.bytes().end());
}

TEST(RecordWriter, AnUnchangedFrameWritesNothing) {
    Frame f = listing(1);
    EXPECT_TRUE(changes(f, f).empty());
}

TEST(RecordWriter, AScrollIsOneBlockMoveAndTheNewLine) {
    Frame before = listing(1), after = listing(2);
    Bytes b = changes(before, after);
    // Rows 2-25 onto rows 1-24, then row 25's new text.
    Bytes move = {0x06, 0x00, 0x00, 0x00, 0xA0, 0x0F, 0x00};
    ASSERT_GE(b.size(), move.size());
    // Offsets and lengths stand high byte first: to 0x0000, from 0x00A0 (160, the start of row 2),
    // 0x0F00 bytes (24 rows of 160).
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 7), move);
    EXPECT_LT(b.size(), 7u + 4 + 80) << "only the last row is written after the move";
}

TEST(RecordWriter, AScrollDownIsABlockMoveToo) {
    Bytes b = changes(listing(2), listing(1));
    Bytes move = {0x06, 0x00, 0xA0, 0x00, 0x00, 0x0F, 0x00};
    ASSERT_GE(b.size(), move.size());
    // The same two offsets change places here: rows 1-24 go to byte 160, one row further down.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 7), move);
}

// The tail from "notes.txt" on is 53 characters, so a stream under 20 bytes can't have written it
// again. The cursor moves from column 5 to 8 with it, as it would at a prompt.
TEST(RecordWriter, TextInsertedInALineMovesTheRestAlongIt) {
    Frame before = record::blank_frame();
    put_text(before, 0, 5, "$ cp notes.txt the-longer-name-of-the-copy-of-my-notes.txt");
    before.cursor_column = 5;
    before.cursor_row = 5;
    Frame after = record::blank_frame();
    put_text(after, 0, 5, "$ cp -v notes.txt the-longer-name-of-the-copy-of-my-notes.txt");
    after.cursor_column = 8;
    after.cursor_row = 5;
    Bytes b = changes(before, after);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], 0x06) << "the rest of the line moved three cells right";
    EXPECT_LT(b.size(), 20u) << ::testing::PrintToString(b);
}

TEST(RecordWriter, AClearedScreenIsARectangle) {
    Frame cleared = record::blank_frame();
    // Both cursors stand at the same place, so that no cursor record is added to the six bytes
    // counted below.
    cleared.cursor_column = 0;
    cleared.cursor_row = 0;
    Frame before = listing(1);
    before.cursor_column = 0;
    before.cursor_row = 0;
    Bytes b = changes(before, cleared);
    // The text rows hold no attribute change, so one rectangle of blanks is all.
    EXPECT_EQ(b.size(), 6u) << ::testing::PrintToString(b);
    EXPECT_EQ(b[0], 0x05);
    EXPECT_EQ(b.back(), ' ');
}

// The record writes at the cursor and steps it on by one. It fits here because the new character
// is where the cursor was, its attribute is unchanged and the cursor ends one cell right, so no
// cursor record follows.
TEST(RecordWriter, TypedEchoIsACursorCharacterRecord) {
    Frame before = record::blank_frame();
    put_text(before, 0, 3, "name? ");
    before.cursor_column = 6;
    before.cursor_row = 3;
    Frame after = before;
    put_text(after, 6, 3, "x");
    after.cursor_column = 7;
    EXPECT_EQ(changes(before, after), (Bytes{0x0A, 'x'}));
}

TEST(RecordWriter, AHiddenCursorGoesBelowTheScreen) {
    Frame before = record::blank_frame();
    Frame after = before;
    after.cursor_visible = false;
    // Rows count from 0 in the record, so 0x19 (25) is one past the last row, 24.
    EXPECT_EQ(changes(before, after), (Bytes{0x02, 0x00, 0x19}));
}

TEST(RecordWriter, TheFirstFramePaintsEveryCell) {
    RecordWriter w(36);
    w.finish(record::blank_frame());
    // Blanks in light grey: a rectangle per plane and the cursor.
    EXPECT_EQ(w.bytes(), (Bytes{0x05, 0x00, 0x00, 0x50, 0x19, 0x20, 0x05, 0x00, 0x01, 0x50, 0x19,
                                0x07, 0x02, 0x00, 0x00}));
}

TEST(RecordWriter, KeysComeBeforeWhatTheyCauseAndPausesStopAtTheIdleLimit) {
    RecordWriter w(3);
    Frame f = record::blank_frame();
    w.tick(f);  // the first frame, then a tick
    std::size_t first = w.bytes().size();
    // The tick above already used one of the three allowed, so of these ten only two add a byte
    // each and the other eight are dropped.
    for (int i = 0; i < 10; ++i) w.tick(f);
    EXPECT_EQ(w.bytes().size(), first + 2) << "three still ticks in all";
    EXPECT_EQ(w.delays(), 3);
    Frame typed = f;
    put_text(typed, 5, 5, "a");
    // The key comes with the screen as it was before the key took effect; the changed screen
    // follows with the next tick. Its code is written high byte first, 0x1E then 0x61.
    w.key(0x1E61, f);
    w.tick(typed);
    Bytes tail(w.bytes().begin() + static_cast<long>(first + 2), w.bytes().end());
    ASSERT_GE(tail.size(), 4u);
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 3), (Bytes{0x0F, 0x1E, 0x61}));
    EXPECT_EQ(tail.back(), 0x00) << "a tick after a change is a delay again";
}

TEST(RecordWriter, TicksForSeconds) {
    EXPECT_EQ(record::ticks_for_seconds(2.0), 36);
    EXPECT_EQ(record::ticks_for_seconds(1.0), 18);
    // A pause far shorter than a tick still counts as one, not zero.
    EXPECT_EQ(record::ticks_for_seconds(0.001), 1);
}

// Frames changed in the ways programs change them, replayed through the interpreter.
struct Change {
    const char* name;
    void (*apply)(Frame&, std::mt19937&);
};

// Gives 0 to below - 1; `below` must be above zero.
int pick(std::mt19937& rng, int below) {
    return static_cast<int>(rng() % static_cast<unsigned>(below));
}

const Change changes_table[] = {
    {"scattered cells",
     [](Frame& f, std::mt19937& rng) {
         for (int i = 0, n = 1 + pick(rng, 40); i < n; ++i) {
             // Picks one of the 4000 bytes, so a hit changes either a character or an attribute,
             // not both.
             std::size_t at = static_cast<std::size_t>(pick(rng, 2000) * 2 + pick(rng, 2));
             f.cells[at] = static_cast<std::uint8_t>(pick(rng, 256));
         }
     }},
    {"a line of text",
     [](Frame& f, std::mt19937& rng) {
         put_text(f, pick(rng, 40), pick(rng, 25), "Some words typed at a prompt",
                  static_cast<std::uint8_t>(pick(rng, 256)));
     }},
    {"scroll up",
     [](Frame& f, std::mt19937& rng) {
         int k = 1 + pick(rng, 5);
         // Copying forwards is right for this overlap, as the target lies before the source. The
         // last k rows keep their old cells until the loop below writes over their start.
         std::copy(f.cells.begin() + k * 160, f.cells.end(), f.cells.begin());
         for (int r = 25 - k; r < 25; ++r) put_text(f, 0, r, std::to_string(rng()) + " new", 0x1E);
     }},
    {"scroll a region down",
     [](Frame& f, std::mt19937& rng) {
         int top = 1 + pick(rng, 5), bottom = 20 + pick(rng, 4);
         // Rows top to bottom - 2 move down one, `bottom` itself being outside the region: with 1
         // and 20, rows 1-18 land on 2-19. The copy runs backwards because a forward one would
         // overwrite rows before reading them.
         std::copy_backward(f.cells.begin() + top * 160, f.cells.begin() + (bottom - 1) * 160,
                            f.cells.begin() + bottom * 160);
         put_text(f, 0, top, "inserted line " + std::to_string(rng()), 0x70);
     }},
    {"clear",
     [](Frame& f, std::mt19937& rng) {
         Frame b = record::blank_frame();
         // Only the cells are taken, so the cursor stays where earlier steps left it.
         f.cells = b.cells;
         if (pick(rng, 2)) {
             for (std::size_t i = 1; i < f.cells.size(); i += 2) f.cells[i] = 0x1F;
         }
     }},
    {"a box",
     [](Frame& f, std::mt19937& rng) {
         // The largest values keep the box on the screen: 59 + 20 = 79 columns and 14 + 10 = 24
         // rows.
         int c = pick(rng, 60), r = pick(rng, 15), w = 2 + pick(rng, 19), h = 2 + pick(rng, 9);
         auto a = static_cast<std::uint8_t>(pick(rng, 128));
         for (int y = r; y < r + h; ++y) {
             for (int x = c; x < c + w; ++x) {
                 std::size_t at = static_cast<std::size_t>((y * 80 + x) * 2);
                 f.cells[at] = (y == r || y == r + h - 1)   ? 0xCD
                               : (x == c || x == c + w - 1) ? 0xBA
                                                            : ' ';
                 f.cells[at + 1] = a;
             }
         }
     }},
    {"cursor moves, hides, shows",
     [](Frame& f, std::mt19937& rng) {
         f.cursor_column = pick(rng, 80);
         f.cursor_row = pick(rng, 25);
         f.cursor_visible = pick(rng, 4) != 0;
     }},
    {"echo at the cursor",
     [](Frame& f, std::mt19937& rng) {
         int n = 1 + pick(rng, 5);
         // Keeps the cursor at column 79 or less after the echo: from 75, four characters end at
         // 79, while from 76 they start again at column 0 of the same row.
         if (f.cursor_column + n >= 80) f.cursor_column = 0;
         for (int i = 0; i < n; ++i) {
             f.cells[static_cast<std::size_t>((f.cursor_row * 80 + f.cursor_column) * 2)] =
                 static_cast<std::uint8_t>('a' + pick(rng, 26));
             ++f.cursor_column;
         }
     }},
};

class WriterReplay : public ReplayTest {};

// One writer and one interpreter serve all 400 steps and each change builds on the last frame, so
// a wrong cell left by one step would show at once. The fixed seed starts the generator the same
// way each run.
TEST_F(WriterReplay, EveryFrameReplaysExactly) {
    std::mt19937 rng(14);
    RecordWriter w(36);
    Frame f = listing(100);
    std::size_t fed = 0;
    for (int step = 0; step < 400; ++step) {
        const Change& c = changes_table[pick(rng, static_cast<int>(std::size(changes_table)))];
        c.apply(f, rng);
        w.finish(f);
        // Only the bytes added since the last step are fed, as the interpreter already holds the
        // effect of the earlier ones; the first time this is the whole painting.
        Bytes out(w.bytes().begin() + static_cast<long>(fed), w.bytes().end());
        feed(out);
        fed = w.bytes().size();
        Screen want(f.cells.begin(), f.cells.end());
        ASSERT_EQ(screen_bytes(), want)
            << "step " << step << " (" << c.name << ")" << screen_difference(screen_bytes(), want);
        // The interpreter's cursor reads column then row, counted from 1, so a hidden one at
        // column 0, row 25 reads "1,26".
        std::string cursor = f.cursor_visible ? std::to_string(f.cursor_column + 1) + "," +
                                                    std::to_string(f.cursor_row + 1)
                                              : "1,26";
        ASSERT_EQ(tpc.cursor(), cursor) << "step " << step << " (" << c.name << ")";
    }
}

}  // namespace
}  // namespace vk::test
