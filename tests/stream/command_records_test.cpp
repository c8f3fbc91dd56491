/*
 * Feeds records that begin with the byte 09 into the stream interpreter and checks what becomes of
 * the screen, the editor's fields and the work file. The fixture paints a patterned screen and
 * opens the work file; a test then queues its keys, feeds its stream and compares the screens that
 * the watch host saw at the waits for a key. Keys have to be queued before the feed, because a
 * wait with no key left ends the run. Reading the work file back closes it, so that check belongs
 * after the last feed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "support/watch_host.h"
#include "pc/dos_file.h"
#include "pc/program_exit.h"
#include "pc/timing.h"
#include "stream/editor_state.h"
#include "screen/video.h"
#include "stream/command_records.h"
#include "stream/interpreter.h"
#include "support/files.h"
#include "support/test_pc.h"

namespace vk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t box_colour = 0x70;

// Builds one whole box record: 09 FD, the text, a 00 that ends it, then width, height, column and
// row in one byte each. commentary("Hi", 6, 3, 1, 1) gives 09 FD 48 69 00 06 03 01 01. The text
// must not contain a 00 itself, and the four numbers must fit 0 to 255. Tests rely on column and
// row being the last two bytes when they patch the expected record.
Bytes commentary(const std::string& text, int width, int height, int column, int row) {
    Bytes b{0x09, 0xFD};
    b.insert(b.end(), text.begin(), text.end());
    for (int v : {0, width, height, column, row}) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// The left side is taken by value and extended, so the caller's vector stays as it was and the
// same sum can be fed first and compared later.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CommandRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.box_colour = box_colour;
        config.hotkey_mask = 0x0C;  // Ctrl and Alt, never held here
        // Taken before anything is fed: a box or question must give back exactly these characters
        // and attributes when it closes.
        before_ = fill_screen_with_pattern(t);
        editor.work_out = pc::DosFile::open(dir / "work.$$$", pc::DosFile::Access::write,
                                            pc::DosFile::Kind::binary);
        // A fatal failure in SetUp keeps the test body from running, so no test feeds bytes
        // without an open work file.
        ASSERT_TRUE(editor.work_out);
    }

    // Feeds the bytes as the copy loop does; a question or wait that the script does not
    // answer ends the run, which fails the test.
    void feed(const Bytes& bytes) {
        try {
            for (std::uint8_t b : bytes) feed_byte(b);
        } catch (const pc::ProgramExit& e) {
            // FAIL leaves only this function; the test body goes on with its own checks after it.
            FAIL() << "the editor waited for a key the test did not give (exit " << e.code << ")";
        }
    }

    // Closes the work file (it ends at its write position) and gives its bytes.
    Bytes work_file() {
        // The position can only be asked for while the file is open. Box tests compare it with the
        // record's length, to show that writing a new place back into the record leaves the
        // position at the record's end.
        written_to_ = editor.work_out->tell();
        editor.work_out->close();
        // From here on there is no work file, so this method can be called once per test.
        editor.work_out.reset();
        std::string s = read_file(dir / "work.$$$");
        return Bytes(s.begin(), s.end());
    }

    void expect_screen_as_before() { EXPECT_EQ(t.video_bytes(), before_); }

    // Declared before the watch host, which is built on it; members are constructed in the order
    // they are declared.
    TestPc t;
    WatchHost watch{t};
    TempDir dir;
    std::vector<std::uint8_t> before_;
    // Stays -1 until work_file() has run, so it has to be compared after that call.
    std::int32_t written_to_ = -1;
};

// ---- markers ----------------------------------------------------------------------------

struct MarkerCase {
    // Ends up in the test's name through the generator at the foot of the suite, so it must be
    // unique and free of spaces.
    const char* name;
    bool fast_forward;
    std::uint8_t ignore_delays;  // modes in force before the stream
    // 1 while single keys are in force, 0 while keys are automatic.
    std::uint8_t key_mode;
    Bytes stream;
    std::vector<std::string> answers;    // one key each
    // One entry for each wait, not for each marker: a key that is no answer brings the same
    // question again, so x, Enter, Y on one marker lists it three times.
    std::vector<std::string> questions;  // asked, in order
    Bytes work;                          // the work file afterwards
    std::uint8_t ignore_after;
    std::uint8_t key_mode_after;
};

// The parameter base first: the fixture holds a whole PC, too far for the sanitizer's vptr check.
class Markers : public ::testing::WithParamInterface<MarkerCase>, public CommandRecordTest {};

// A marker naming the mode already in force is dropped without a question. One that changes the
// mode is asked about, or simply kept in fast-forward. With ignore_delays 0, the bytes 09 FC and
// the key n leave 09 FC in the work file and the mode at 1; with y the bytes are gone and the mode
// stays 0.
TEST_P(Markers, RepeatsAreDroppedAndOthersAskedAbout) {
    const MarkerCase& c = GetParam();
    editor.fast_forward = c.fast_forward;
    editor.ignore_delays = c.ignore_delays;
    editor.key_mode = c.key_mode;
    for (const std::string& k : c.answers) t.key(k);
    feed(c.stream);

    std::vector<std::string> asked;
    // Each sight is the screen at one wait for a key, and the question stands in row 3 of it.
    for (const Sight& s : watch.sights) asked.push_back(s.row(3));
    std::vector<std::string> expected;
    for (const std::string& q : c.questions) {
        // Rebuilds the full 80 columns: frame, blank, 77 columns for question and padding, frame.
        // The 32 characters of remove_use leave 45 blanks. A question longer than 77 would make
        // the unsigned subtraction wrap.
        expected.push_back("║ " + q + std::string(77 - q.size(), ' ') + "║");
    }
    EXPECT_EQ(asked, expected);
    // No key may be left over, which would mean that fewer questions were asked than the case
    // lists.
    EXPECT_EQ(t.steps_left(), 0u);
    EXPECT_EQ(editor.ignore_delays, c.ignore_after);
    EXPECT_EQ(editor.key_mode, c.key_mode_after);
    EXPECT_EQ(editor.interpreter_state, 0);
    // Marker questions do not add to the key count, although commentary boxes do.
    EXPECT_EQ(editor.key_count, 0);
    EXPECT_EQ(work_file(), c.work);
    expect_screen_as_before();
}

// The blank at the end belongs to the question: the cursor column is worked out from the string's
// length.
const char* const remove_ignore = "Remove ignore delay marker? (y/n): ";
const char* const remove_use = "Remove use delay marker? (y/n): ";
const char* const remove_single = "Remove single key marker? (y/n): ";
const char* const remove_automatic = "Remove automatic key marker? (y/n): ";

// At the start of a run the single key marker and the use of delays are in force.
INSTANTIATE_TEST_SUITE_P(
    Cases, Markers,
    ::testing::Values(
        MarkerCase{"UseDelayAtStartDropped", false, 0, 1, {0x09, 0xFB}, {}, {}, {}, 0, 1},
        MarkerCase{"SingleKeyAtStartDropped", false, 0, 1, {0x09, 0xFE}, {}, {}, {}, 0, 1},
        MarkerCase{"RepeatsDroppedInFastForwardToo", true, 0, 1, {0x09, 0xFB, 0x09, 0xFE}, {}, {}, {}, 0, 1},
        MarkerCase{"IgnoreDelayKeptOnN", false, 0, 1, {0x09, 0xFC}, {"n"}, {remove_ignore}, {0x09, 0xFC}, 1, 1},
        MarkerCase{"IgnoreDelayRemovedOnY", false, 0, 1, {0x09, 0xFC}, {"y"}, {remove_ignore}, {}, 0, 1},
        MarkerCase{"IgnoreDelayKeptOnEsc", false, 0, 1, {0x09, 0xFC}, {"Esc"}, {remove_ignore}, {0x09, 0xFC}, 1, 1},
        MarkerCase{"OtherKeysDoNotAnswer", false, 0, 1, {0x09, 0xFC}, {"x", "Enter", "Y"}, {remove_ignore, remove_ignore, remove_ignore}, {}, 0, 1},
        MarkerCase{"SecondIgnoreDroppedOnceFirstStayed", false, 0, 1, {0x09, 0xFC, 0x09, 0xFC}, {"n"}, {remove_ignore}, {0x09, 0xFC}, 1, 1},
        MarkerCase{"SecondIgnoreAskedWhenFirstRemoved", false, 0, 1, {0x09, 0xFC, 0x09, 0xFC}, {"y", "n"}, {remove_ignore, remove_ignore}, {0x09, 0xFC}, 1, 1},
        MarkerCase{"BothIgnoreRemoved", false, 0, 1, {0x09, 0xFC, 0x09, 0xFC}, {"y", "y"}, {remove_ignore, remove_ignore}, {}, 0, 1},
        MarkerCase{"SecondIgnoreDroppedInFastForward", true, 0, 1, {0x09, 0xFC, 0x09, 0xFC}, {}, {}, {0x09, 0xFC}, 1, 1},
        MarkerCase{"AutomaticRemovedOnY", false, 0, 1, {0x09, 0xFF}, {"y"}, {remove_automatic}, {}, 0, 1},
        MarkerCase{"AutomaticKeptOnN", false, 0, 1, {0x09, 0xFF}, {"N"}, {remove_automatic}, {0x09, 0xFF}, 0, 0},
        MarkerCase{"AutomaticKeptOnEsc", false, 0, 1, {0x09, 0xFF}, {"Esc"}, {remove_automatic}, {0x09, 0xFF}, 0, 0},
        MarkerCase{"AutomaticKeptInFastForward", true, 0, 1, {0x09, 0xFF}, {}, {}, {0x09, 0xFF}, 0, 0},
        MarkerCase{"AutomaticRepeatDropped", false, 0, 0, {0x09, 0xFF}, {}, {}, {}, 0, 0},
        MarkerCase{"SingleKeyAfterAutomaticAsked", false, 0, 0, {0x09, 0xFE}, {"n"}, {remove_single}, {0x09, 0xFE}, 0, 1},
        MarkerCase{"UseDelayAfterIgnoreAsked", false, 1, 1, {0x09, 0xFB}, {"n"}, {remove_use}, {0x09, 0xFB}, 0, 1},
        MarkerCase{"IgnoreRepeatDropped", false, 1, 1, {0x09, 0xFC}, {}, {}, {}, 1, 1},
        MarkerCase{"EachChangeAskedInTurn", false, 0, 1,
                   {0x09, 0xFC, 0x09, 0xFB, 0x09, 0xFF, 0x09, 0xFE}, {"n", "n", "n", "n"},
                   {remove_ignore, remove_use, remove_automatic, remove_single},
                   {0x09, 0xFC, 0x09, 0xFB, 0x09, 0xFF, 0x09, 0xFE}, 0, 1},
        // A dropped record is overwritten by the next one.
        MarkerCase{"NextRecordTakesTheDroppedPlace", false, 0, 1,
                   {0x09, 0xFB, 0x01, 0x00, 0x00, 0x01, 0x61}, {}, {}, {0x01, 0x00, 0x00, 0x01, 0x61}, 0, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CommandRecordTest, QuestionBoxHasTheCursorBehindTheQuestion) {
    t.key("n");
    feed({0x09, 0xFC});
    // The question begins in column 3, behind the frame and a blank, so the cursor belongs in
    // column length + 3: 35 characters put it at 38,3.
    EXPECT_EQ(watch.last().cursor, std::to_string(std::strlen(remove_ignore) + 3) + ",3");
    expect_screen_as_before();
}

// ---- password records and other sub-codes -----------------------------------------------

TEST_F(CommandRecordTest, PasswordRecordOfAnyLengthPassesThroughUnchanged) {
    Bytes stream{0x09, 0xFA};
    // The values run from 80 to FE and start again, so no 00 ends the record early, while the
    // sub-codes of markers and commentaries do turn up among them. With 300 bytes the record is
    // also longer than a one-byte counter could follow.
    for (int i = 0; i < 300; ++i) stream.push_back(static_cast<std::uint8_t>(0x80 + i % 0x7F));
    stream.push_back(0x00);
    // The byte after its 00 starts a new record.
    Bytes text{0x01, 0x00, 0x00, 0x01, 0x41};
    feed(stream + text);
    EXPECT_EQ(editor.interpreter_state, 0);
    // Both modes still have their starting values although FB, FC and FE went by inside the
    // password.
    EXPECT_EQ(editor.key_mode, 1);
    EXPECT_EQ(editor.ignore_delays, 0);
    // Shows that the text record was carried out and not just copied as more password bytes.
    EXPECT_EQ(t.character(1, 1), 'A');
    EXPECT_EQ(work_file(), stream + text);
}

// The stream holds a complete 09 FF inside the password. No key is queued, so treating it as a
// marker would ask a question and end the run.
TEST_F(CommandRecordTest, PasswordBytesAreNotMarkersOrCommentaries) {
    Bytes stream{0x09, 0xFA, 0xFC, 0xFD, 0x09, 0xFF, 0x00};
    feed(stream);
    EXPECT_EQ(editor.interpreter_state, 0);
    EXPECT_EQ(work_file(), stream);
}

// Splits into 09 F0, a text record, 09 00 and 09 F9. Were a byte after 09 F0 taken as part of that
// record, the A would not reach the first cell.
TEST_F(CommandRecordTest, UnknownSubCodeIsCopiedAndTheNextByteStartsARecord) {
    Bytes stream{0x09, 0xF0, 0x01, 0x00, 0x00, 0x01, 0x41, 0x09, 0x00, 0x09, 0xF9};
    feed(stream);
    EXPECT_EQ(t.character(1, 1), 'A');
    EXPECT_EQ(editor.interpreter_state, 0);
    EXPECT_EQ(work_file(), stream);
}

// ---- commentary boxes -------------------------------------------------------------------

TEST_F(CommandRecordTest, CommentaryBoxIsDrawnAtItsCellsAndLeavesNoTrace) {
    t.key("Esc");
    Bytes record = commentary("Hi", 6, 3, 1, 1);
    feed(record);

    const Sight& s = watch.last();
    // Collects the raw screen bytes of a stretch of one row, so that the frame can be compared
    // with its character codes.
    auto text = [&](int row, int from, int to) {
        std::string out;
        for (int c = from; c <= to; ++c) out += static_cast<char>(s.character(c, row));
        return out;
    };
    EXPECT_EQ(text(1, 1, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
    // Width and height include the frame, and the text begins two columns right of and one row
    // below the corner: a box at 1,1 has its H at column 3, row 2.
    EXPECT_EQ(text(2, 1, 6), "\xBA Hi \xBA");
    EXPECT_EQ(text(3, 1, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 6; ++c) EXPECT_EQ(s.attribute(c, r), box_colour) << c << "," << r;
        // Column 7 is the first one beside the box. Each cell is a character byte followed by its
        // attribute byte, hence the + 1 on the next check.
        EXPECT_EQ(s.character(7, r), before_[Sight::cell(7, r)]);
        EXPECT_EQ(s.attribute(7, r), before_[Sight::cell(7, r) + 1]);
    }
    EXPECT_EQ(s.row(4), t.row(4));
    EXPECT_EQ(s.row(25).substr(s.row(25).size() - 5), "<Esc>");

    EXPECT_EQ(editor.key_count, 1);
    EXPECT_EQ(editor.interpreter_state, 0);
    // The buffer holds the record without its 09 FD. memcmp with a length is needed because the 00
    // after the text would end a string comparison.
    EXPECT_EQ(std::memcmp(editor.commentary_buffer.data(), "Hi\0\x06\x03\x01\x01", 7), 0);
    expect_screen_as_before();
    EXPECT_EQ(work_file(), record);  // Esc on a box that was not moved writes the same bytes
    EXPECT_EQ(written_to_, static_cast<std::int32_t>(record.size()));
}

// The box at 10,4 puts its text at column 12, row 5. The line feed goes back to column 12 one row
// down, while the carriage return and the tab each fill a cell of their own, at columns 14 and 15,
// which pushes the e to 16.
TEST_F(CommandRecordTest, LineFeedStartsANewTextRowAndOtherControlsAreDrawn) {
    t.key("Space");
    feed(commentary("ab\ncd\r\te", 12, 5, 10, 4));
    const Sight& s = watch.last();
    EXPECT_EQ(s.character(12, 5), 'a');
    EXPECT_EQ(s.character(13, 5), 'b');
    EXPECT_EQ(s.character(12, 6), 'c');
    EXPECT_EQ(s.character(13, 6), 'd');
    EXPECT_EQ(s.character(14, 6), '\r');
    EXPECT_EQ(s.character(15, 6), '\t');
    EXPECT_EQ(s.character(16, 6), 'e');
    EXPECT_EQ(s.attribute(16, 6), box_colour);
    expect_screen_as_before();
}

TEST_F(CommandRecordTest, TextIsNotClippedToTheBox) {
    t.key("Esc");
    feed(commentary("longer than the box", 6, 3, 1, 1));
    const Sight& s = watch.last();
    // The text starts in column 3, so column 6 holds its fourth character, on the cell where the
    // right frame would be.
    EXPECT_EQ(s.character(6, 2), 'g');  // over the right frame
    EXPECT_EQ(s.character(21, 2), 'x');
    // Outside the box the characters keep the screen's attribute.
    EXPECT_EQ(s.attribute(21, 2), before_[Sight::cell(21, 2) + 1]);
    expect_screen_as_before();
}

struct MoveCase {
    const char* name;
    int width, height, column, row;
    std::vector<std::string> keys;  // the last one closes the box
    int column_after, row_after;
};

class Moves : public ::testing::WithParamInterface<MoveCase>, public CommandRecordTest {};

// An arrow moves the box by one cell unless that would take it past an edge. Width 10 at column 70
// ends at 79, so the first Right is taken; at 71 it ends at 80 and the second is refused. The new
// place must show up on the screen, in the buffer and in the work file.
TEST_P(Moves, ArrowsMoveTheBoxWithinTheScreenAndItsPlaceIsWrittenBack) {
    const MoveCase& c = GetParam();
    for (const std::string& k : c.keys) t.key(k);
    Bytes record = commentary("text", c.width, c.height, c.column, c.row);
    feed(record);

    // Each key redraws the box; just before the closing key it stands at its last place.
    ASSERT_EQ(watch.sights.size(), c.keys.size());
    EXPECT_EQ(watch.last().character(c.column_after, c.row_after), 0xC9);
    if (c.row_after + c.height - 1 < 25) {  // else the key name stands over the corner
        EXPECT_EQ(watch.last().character(c.column_after + c.width - 1, c.row_after + c.height - 1), 0xBC);
    }

    Bytes expected = record;
    // Only the column and row bytes may differ from the record that was fed.
    expected[expected.size() - 2] = static_cast<std::uint8_t>(c.column_after);
    expected[expected.size() - 1] = static_cast<std::uint8_t>(c.row_after);
    // The four characters of the text and the 00 fill places 0 to 4, width and height 5 and 6,
    // which leaves 7 for the column and 8 for the row.
    EXPECT_EQ(editor.commentary_buffer[7], c.column_after);
    EXPECT_EQ(editor.commentary_buffer[8], c.row_after);
    expect_screen_as_before();
    EXPECT_EQ(work_file(), expected);
    EXPECT_EQ(written_to_, static_cast<std::int32_t>(record.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Moves,
    ::testing::Values(
        MoveCase{"RightRightSpace", 10, 3, 5, 5, {"Right", "Right", "Space"}, 7, 5},
        MoveCase{"RightRefusedAtColumn80", 10, 3, 71, 5, {"Right", "Esc"}, 71, 5},
        MoveCase{"RightUpToColumn80", 10, 3, 70, 5, {"Right", "Right", "Esc"}, 71, 5},
        MoveCase{"DownRefusedAtRow25", 10, 3, 5, 23, {"Down", "Esc"}, 5, 23},
        MoveCase{"DownOntoTheStatusLine", 10, 3, 5, 22, {"Down", "Esc"}, 5, 23},
        MoveCase{"UpRefusedAtRow1", 10, 3, 5, 1, {"Up", "Esc"}, 5, 1},
        MoveCase{"LeftRefusedAtColumn1", 10, 3, 1, 5, {"Left", "Esc"}, 1, 5},
        MoveCase{"UpAndLeft", 10, 3, 5, 5, {"Up", "Up", "Left", "Esc"}, 4, 3},
        MoveCase{"BackAndForth", 10, 3, 5, 5, {"Down", "Right", "Up", "Left", "Esc"}, 5, 5},
        MoveCase{"FullScreenCannotMove", 80, 25, 1, 1, {"Right", "Down", "Left", "Up", "Space"}, 1, 1},
        // Ctrl-[ gives the character 1Bh and closes the box as Esc does.
        MoveCase{"AnyKeyWithEscCharacterCloses", 10, 3, 5, 5, {"Right", "1A1B"}, 6, 5}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CommandRecordTest, RefusedMoveRedrawsTheBoxInTheSamePlace) {
    t.key("Right");
    t.key("Right");
    t.key("Esc");
    feed(commentary("edge", 10, 3, 71, 10));
    ASSERT_EQ(watch.sights.size(), 3u);
    EXPECT_EQ(watch.sights[0].video, watch.sights[1].video);
    EXPECT_EQ(watch.sights[1].video, watch.sights[2].video);
    expect_screen_as_before();
}

// The moved column is written back into a record already copied. If the write position did not
// return to the end afterwards, the text record would land on top of the box record.
TEST_F(CommandRecordTest, NextRecordIsWrittenRightAfterAMovedBox) {
    t.key("Left");
    t.key("Esc");
    Bytes record = commentary("x", 5, 3, 9, 9);
    Bytes text{0x01, 0x00, 0x00, 0x01, 0x41};
    feed(record + text);
    Bytes expected = record + text;
    expected[record.size() - 2] = 8;
    EXPECT_EQ(work_file(), expected);
}

TEST_F(CommandRecordTest, OtherKeysBeepAndLeaveTheBoxUp) {
    config.beep_frequency = 880;
    t.key("a");
    t.key("Enter");
    t.key("F1");
    t.key("Esc");
    feed(commentary("Hi", 6, 3, 1, 1));
    ASSERT_EQ(watch.sights.size(), 4u);
    // The timer divides by a whole number, here 1193181 / 880 = 1355, so the expected pitch is
    // worked back from that divisor and not taken as 880 directly.
    unsigned beep = pc::pit_clock_hz / (1193181u / 880);
    // Starts at 1 because each sight is compared with the one before it; three wrong keys give
    // three such pairs.
    for (std::size_t i = 1; i < watch.sights.size(); ++i) {
        EXPECT_EQ(watch.sights[i].video, watch.sights[0].video);
        // A beep between each wrong key and the next look for a key, and silence after it.
        EXPECT_GT(watch.sights[i].speaker_events, watch.sights[i - 1].speaker_events);
        EXPECT_EQ(watch.sights[i].speaker_hz, 0u);
    }
    for (unsigned hz : t.host.speaker) EXPECT_TRUE(hz == 0 || hz == beep) << hz;
    expect_screen_as_before();
}

// No key is queued, so a wait would fail the test. The box still counts as one key, 41 to 42, and
// its bytes still reach the buffer.
TEST_F(CommandRecordTest, FastForwardCountsTheCommentaryAndShowsNothing) {
    editor.fast_forward = 1;
    editor.key_count = 41;
    Bytes record = commentary("Hi", 6, 3, 1, 1);
    feed(record);
    EXPECT_EQ(editor.key_count, 42);
    EXPECT_TRUE(watch.sights.empty());
    EXPECT_EQ(std::memcmp(editor.commentary_buffer.data(), "Hi\0\x06\x03\x01\x01", 7), 0);
    expect_screen_as_before();
    EXPECT_EQ(work_file(), record);
}

TEST_F(CommandRecordTest, PendingEndOfWaitClosesTheBoxWithoutTakingTheKey) {
    // A marker command given during an earlier wait left end_wait_pending set.
    editor.key_mode = single_keys + end_wait_pending;
    // Queued as a probe: if the box read it, the column would become 2 and the keyboard buffer
    // would be empty.
    t.key("Right");
    Bytes record = commentary("Hi", 6, 3, 1, 1);
    feed(record);
    // The pending flag is used up by this one box, and the mode beneath it is kept.
    EXPECT_EQ(editor.key_mode, single_keys);
    EXPECT_FALSE(t.pc.keyboard_buffer_empty());
    EXPECT_EQ(editor.commentary_buffer[5], 1);  // not moved
    expect_screen_as_before();
    EXPECT_EQ(work_file(), record);
}

TEST_F(CommandRecordTest, NewCommentaryStartsAtTheBufferStart) {
    t.key("Esc");
    t.key("Esc");
    feed(commentary("a much longer first text", 30, 3, 1, 1) + commentary("Hi", 6, 3, 2, 2));
    // Seven bytes from the start must be those of the second record; the rest of the longer first
    // text may still lie behind them.
    EXPECT_EQ(std::memcmp(editor.commentary_buffer.data(), "Hi\0\x06\x03\x02\x02", 7), 0);
    EXPECT_EQ(editor.key_count, 2);
    EXPECT_EQ(watch.last().character(4, 3), 'H');
}

// ---- what never happens: writes outside the screen or the buffer ------------------------

class OffScreen : public CommandRecordTest {
protected:
    void SetUp() override {
        // The base class paints the screen and opens the work file; the marks are laid around the
        // screen after that.
        CommandRecordTest::SetUp();
        // Marks on both sides of the 4000 screen bytes.
        std::uint32_t screen = t.pc.display_buffer().linear();
        // With i from 1 to 256 the marks cover the offsets -256 to -1 and 4000 to 4255, directly
        // against the first and last screen bytes.
        for (std::uint32_t i = 1; i <= 256; ++i) {
            t.pc.memory().poke(screen - i, 0x5A);
            t.pc.memory().poke(screen + 3999 + i, 0xA5);
        }
    }
    // ASSERT stops at the first changed mark, so a long stray write gives one message with its
    // distance from the screen.
    void expect_marks_intact() {
        std::uint32_t screen = t.pc.display_buffer().linear();
        for (std::uint32_t i = 1; i <= 256; ++i) {
            ASSERT_EQ(t.pc.memory().peek(screen - i), 0x5A) << i;
            ASSERT_EQ(t.pc.memory().peek(screen + 3999 + i), 0xA5) << i;
        }
    }
};

// The box would cover columns 75 to 84 and rows 22 to 26. Its text starts at column 77, row 23, so
// four characters fit in front of the edge, and the line feeds carry zz down to row 27, where it
// must vanish.
TEST_F(OffScreen, BoxReachingPastTheCornerIsDrawnOnlyOnTheScreen) {
    t.key("Esc");
    feed(commentary("0123456789ABCDEF\nxy\n\n\nzz", 10, 5, 75, 22));
    const Sight& s = watch.last();
    EXPECT_EQ(s.character(75, 22), 0xC9);
    for (int c = 76; c <= 80; ++c) EXPECT_EQ(s.character(c, 22), 0xCD);
    for (int r = 23; r <= 25; ++r) EXPECT_EQ(s.character(75, r), 0xBA);
    std::string text;
    for (int c = 77; c <= 80; ++c) text += static_cast<char>(s.character(c, 23));
    EXPECT_EQ(text, "0123");
    EXPECT_EQ(s.character(77, 24), 'x');
    EXPECT_EQ(s.character(78, 24), 'y');
    // Nothing runs on into the next row.
    EXPECT_EQ(s.character(1, 24), before_[Sight::cell(1, 24)]);
    // Rows follow one another in memory, so a character written to column 81 would appear in
    // column 1 of the row below.
    EXPECT_EQ(s.character(1, 25), before_[Sight::cell(1, 25)]);
    for (int r = 22; r <= 25; ++r) EXPECT_EQ(s.attribute(74, r), before_[Sight::cell(74, r) + 1]);
    expect_marks_intact();
    expect_screen_as_before();
}

TEST_F(OffScreen, BoxBeforeColumnAndRowOneIsDrawnOnlyOnTheScreen) {
    t.key("Esc");
    feed(commentary("a\nd", 5, 3, 0, 0));
    const Sight& s = watch.last();
    // Box over columns 0-4, rows 0-2: frame on column 4 and row 2, text from column 2, row 1.
    EXPECT_EQ(s.character(4, 1), 0xBA);
    EXPECT_EQ(s.character(1, 2), 0xCD);
    EXPECT_EQ(s.character(4, 2), 0xBC);
    EXPECT_EQ(s.character(3, 2), 0xCD);
    EXPECT_EQ(s.character(2, 1), 'a');
    // The second text row falls on the bottom frame, where the text replaces the frame character.
    EXPECT_EQ(s.character(2, 2), 'd');
    EXPECT_EQ(s.attribute(1, 1), box_colour);
    EXPECT_EQ(s.attribute(5, 1), before_[Sight::cell(5, 1) + 1]);
    expect_marks_intact();
    expect_screen_as_before();
}

TEST_F(OffScreen, BoxWhollyOffTheScreenDrawsNothingButTheKeyName) {
    t.key("Right");
    t.key("Left");
    t.key("Esc");
    Bytes record = commentary(std::string(200, 'q'), 255, 255, 255, 255);
    feed(record);
    const Sight& s = watch.sights[0];
    // Stops at row 24, since row 25 carries the key name even when no part of the box is visible.
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(s.row(r), t.row(r));
    EXPECT_EQ(s.row(25).substr(s.row(25).size() - 5), "<Esc>");
    expect_marks_intact();
    expect_screen_as_before();
    // Right is refused, Left allowed.
    Bytes expected = record;
    // Right is refused because the box already reaches past column 80; Left needs only a column
    // above 1, so 255 becomes 254.
    expected[expected.size() - 2] = 254;
    EXPECT_EQ(work_file(), expected);
}

// The buffer takes 4000 bytes: 3995 of text, the 00 and the four numbers. Longer text is cut there
// but still goes to the work file in full, so the record keeps its 5000 characters and only its
// row changes, from 3 to 4.
TEST_F(OffScreen, LongCommentaryKeepsItsFirst3995BytesAndIsCopiedWhole) {
    std::string text(5000, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    t.key("Down");
    t.key("Esc");
    Bytes record = commentary(text, 20, 4, 3, 3);
    feed(record);

    EXPECT_EQ(std::memcmp(editor.commentary_buffer.data(), text.data(), 3995), 0);
    EXPECT_EQ(editor.commentary_buffer[3995], 0);
    EXPECT_EQ(editor.commentary_buffer[3996], 20);
    EXPECT_EQ(editor.commentary_buffer[3997], 4);
    EXPECT_EQ(editor.commentary_buffer[3998], 3);
    EXPECT_EQ(editor.commentary_buffer[3999], 4);
    EXPECT_EQ(editor.commentary_write_pos, 4000);
    EXPECT_EQ(editor.key_count, 1);
    // Shown from what was kept: one long line from column 5 to the screen's edge.
    EXPECT_EQ(watch.sights[0].character(5, 4), 'a');
    // Column 80 is 75 cells after the first character in column 5, and 75 % 26 = 23 gives an x.
    EXPECT_EQ(watch.sights[0].character(80, 4), static_cast<std::uint8_t>('a' + 75 % 26));
    expect_marks_intact();
    expect_screen_as_before();
    Bytes expected = record;
    expected[expected.size() - 1] = 4;
    EXPECT_EQ(work_file(), expected);
}

// The text record behind the long commentary shows that the interpreter still finds the record's
// true end after the buffer has filled up.
TEST_F(OffScreen, LongCommentaryInFastForwardIsCopiedWhole) {
    editor.fast_forward = 1;
    Bytes record = commentary(std::string(10000, 'z'), 20, 4, 3, 3) + Bytes{0x01, 0x00, 0x00, 0x01, 0x41};
    feed(record);
    EXPECT_EQ(editor.commentary_buffer[3995], 0);
    EXPECT_EQ(editor.commentary_buffer[3999], 3);
    EXPECT_EQ(t.character(1, 1), 'A');
    EXPECT_EQ(work_file(), record);
}

}  // namespace
}  // namespace vk::test
