// The built editor, driven by a script: a commentary box that the author moves is saved at
// its new place, and the next run and the tutorial tool both find it there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/script_snaps.h"
#include "support/scripted_edit.h"

namespace vk::test {
namespace {

// The glyph in a column (1-based) of a row printed as UTF-8.
std::string glyph_at(const std::string& row, int column) {
    int c = 0;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t length = 1;
        while (i + length < row.size() && (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        if (++c == column) return row.substr(i, length);
        i += length;
    }
    return " ";  // trailing blanks are not printed
}

class CommentaryPlace : public ScriptedEdit {};

TEST_F(CommentaryPlace, MovedBoxIsSavedAtItsNewPlace) {
    build_tutorial(
        "text 1,1 \"Hi\"\n"
        "commentary 20x4 at 5,10 \"Move me\\nplease\"\n"
        "key a\n",
        dir / "lesson.tut");
    ASSERT_NE(dump().find("commentary 20x4 at 5,10 \"Move me\\nplease\""), std::string::npos);

    // No new password; the box two columns right and one row down; then the recorded key.
    RunResult first = edit("key n\nkey Right\nkey Right\nkey Down\nkey Esc\nkey a\n");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    std::string listing = dump();
    EXPECT_NE(listing.find("commentary 20x4 at 6,12 \"Move me\\nplease\""), std::string::npos)
        << listing;

    // The next run shows it there, and Esc leaves it where it is.
    RunResult second = edit("key n\nsnap\nkey Esc\nkey a\n");
    ASSERT_EQ(second.exit_code, 0) << second.err;
    std::vector<Snap> screens = step_snaps(second.out);
    ASSERT_EQ(screens.size(), 1u) << second.out;
    const auto& box = screens[0];
    EXPECT_EQ(glyph_at(box.row(6), 12), "╔") << box.row(6);
    EXPECT_EQ(glyph_at(box.row(6), 31), "╗") << box.row(6);
    EXPECT_EQ(glyph_at(box.row(9), 12), "╚") << box.row(9);
    EXPECT_EQ(glyph_at(box.row(7), 14), "M") << box.row(7);
    EXPECT_EQ(glyph_at(box.row(8), 14), "p") << box.row(8);
    EXPECT_EQ(glyph_at(box.row(5), 12), " ") << box.row(5);  // where it stood before
    const std::string status = box.row(25);
    EXPECT_EQ(status.substr(status.size() - 5), "<Esc>");
    EXPECT_EQ(dump(), listing);
}

TEST_F(CommentaryPlace, BoxLeftWhereItWasKeepsTheTutorialAsItWas) {
    build_tutorial("commentary 10x3 at 1,1 \"x\"\nkey b\n", dir / "lesson.tut");
    std::string before = read_file(dir / "lesson.tut");
    RunResult run = edit("key n\nkey Up\nkey Left\nkey Space\nkey b\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_file(dir / "lesson.tut"), before);
    EXPECT_EQ(read_file(dir / "lesson.bak"), before);
}

}  // namespace
}  // namespace vk::test
