// A tutorial read for typing its keys again: each stop's key and screen, and the author's
// records in front of it, from the head of the file to the end.
#include "record/tutorial_stops.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "vktut/text_form.h"

namespace vk::test {
namespace {

// The text after << is evaluated just when the expectation fails, so errors[0] is read when there
// is at least one error.
std::vector<std::uint8_t> built(const std::string& text) {
    auto result = vktut::build_tutorial(text);
    EXPECT_TRUE(result.errors.empty()) << result.errors[0].message;
    return result.bytes;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Rows count from 1 and a cell takes two bytes, the character first, so row 2 starts at byte 160.
// Trailing blanks are dropped; on an all-blank row find_last_not_of gives npos, npos + 1 wraps to
// 0, and the result is an empty string.
std::string row_of(const record::Frame& f, int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(f.cells[static_cast<std::size_t>(((row - 1) * 80 + c) * 2)]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

class TutorialStops : public ::testing::Test {
  protected:
    // Every call rewrites the same t.tut, so a result belongs to the latest text. Leaving the
    // password out passes nullopt, meaning none was given, which is not the same as giving an
    // empty one.
    record::TutorialStops read(const std::string& text, std::optional<std::string> password = {}) {
        write_file(dir / "t.tut", as_text(built(text)));
        return record::read_tutorial_stops(dir / "t.tut", password);
    }
    TempDir dir;
};

TEST_F(TutorialStops, KeysScreensAndTheAuthorsRecordsInFrontOfEachStop) {
    auto t = read("password \"pw\"\n"
                  "marker ignore-delays\n"
                  "rect 1,1 80x25 \" \"\n"
                  "text 1,1 \"name?\"\n"
                  "cursor 1,7\n"
                  "key h\n"
                  "char \"h\"\n"
                  "marker auto-keys\n"
                  "commentary 10x3 at 5,5 \"Look\"\n"
                  "key Enter\n"
                  "cursor 26,1\n"
                  "text 2,1 \"got h\"\n"
                  "commentary 10x3 at 6,5 \"Done\"\n",
                  "pw");
    ASSERT_EQ(t.error, "");
    // The password and the marker stand before the first screen record and belong to the head,
    // which is why the first stop's own "before" is empty further down.
    EXPECT_EQ(t.head, built("password \"pw\"\nmarker ignore-delays\n"));
    // The four stops are key h, the box "Look", key Enter and the box "Done". Both keys count as
    // key stops, but Enter comes after auto-keys, so the learner's stops are h and the two boxes.
    ASSERT_EQ(t.stops.size(), 4u);
    EXPECT_EQ(t.key_stops, 2);
    EXPECT_EQ(t.learner_stops, 3) << "the key after the automatic-key marker is no learner's stop";
    EXPECT_EQ(t.stops[2].automatic, true);
    // An automatic key takes no number of its own: the stops are numbered 1, 2, 2, 3.
    EXPECT_EQ(t.stops[2].number, 2) << "the stop before it";
    EXPECT_EQ(t.stops[3].number, 3);

    EXPECT_FALSE(t.stops[0].commentary);
    // A key word holds the scan code in its high byte and the character in its low byte: 23 is the
    // H key, 68 is 'h'.
    EXPECT_EQ(t.stops[0].key, 0x2368);
    EXPECT_EQ(row_of(t.stops[0].screen, 1), "name?");
    // The text form counts from 1 and the frame from 0, so "cursor 1,7" is column 6 here, and
    // "cursor 26,1" is row 25 at the end.
    EXPECT_EQ(t.stops[0].screen.cursor_column, 6);
    EXPECT_TRUE(t.stops[0].before.empty());

    EXPECT_TRUE(t.stops[1].commentary);
    // The marker is an author's record and is kept with the box behind it. The char "h" in front
    // of them is screen output, so it appears in the screen and not in these bytes.
    EXPECT_EQ(t.stops[1].before, built("marker auto-keys\ncommentary 10x3 at 5,5 \"Look\"\n"));
    EXPECT_EQ(row_of(t.stops[1].screen, 1), "name? h") << "the box is not part of the screen";

    EXPECT_EQ(t.stops[2].key, 0x1C0D);
    EXPECT_TRUE(t.stops[2].before.empty());
    EXPECT_TRUE(t.stops[3].commentary) << "a commentary after the last key is a stop too";
    EXPECT_EQ(t.stops[3].before, built("commentary 10x3 at 6,5 \"Done\"\n"));
    EXPECT_TRUE(t.after.empty());
    EXPECT_EQ(row_of(t.end, 2), "got h");
    EXPECT_FALSE(t.end.cursor_visible) << "a cursor below the screen is a hidden one";
    EXPECT_EQ(t.end.cursor_row, 25);
}

TEST_F(TutorialStops, ALockedTutorialNeedsItsPassword) {
    const std::string text = "password \"pw\"\nkey a\n";
    // The first two calls differ in whether a password was given at all, and each has its own
    // message. All the calls before the last use the same path, so the expected texts can be built
    // from it.
    EXPECT_EQ(read(text).error, dir / "t.tut" + " is locked by a password: give it with --password-file FILE or --password - (standard input)");
    EXPECT_EQ(read(text, "nope").error, "wrong password for " + dir / "t.tut");
    EXPECT_EQ(read(text, "pw").error, "");
    EXPECT_EQ(read("password \"\"\nkey a\n").error, "") << "an empty password locks nothing";
    EXPECT_EQ(record::read_tutorial_stops(dir / "missing.tut", {}).error, "cannot read " + dir / "missing.tut");
}

}  // namespace
}  // namespace vk::test
