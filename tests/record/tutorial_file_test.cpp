// A finished recording reaches its name whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "record/tutorial_file.h"
#include "support/files.h"

namespace vk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sorts because directory_iterator promises no order, and the callers compare whole lists. Hidden
// names are listed too, so a leftover temporary file would show up; "." and ".." are skipped, so
// an empty directory gives an empty vector.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TutorialFile, WritesAndKeepsAnExistingFileUnlessForced) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(record::write_tutorial(dir / "a.tut", Bytes{0x0F, 0x1E, 0x61}, false, error)) << error;
    EXPECT_EQ(read_file(dir / "a.tut"), bytes({0x0F, 0x1E, 0x61}));

    // The refusal is checked from both sides: the message names the path and the option, and the
    // three bytes of the first write are still there. The forced write that follows must leave one
    // byte, not one byte over the old three.
    EXPECT_FALSE(record::write_tutorial(dir / "a.tut", Bytes{0x00}, false, error));
    EXPECT_EQ(error, dir / "a.tut" + " exists (--force overwrites it)");
    EXPECT_EQ(read_file(dir / "a.tut"), bytes({0x0F, 0x1E, 0x61}));

    ASSERT_TRUE(record::write_tutorial(dir / "a.tut", Bytes{0x00}, true, error)) << error;
    EXPECT_EQ(read_file(dir / "a.tut"), bytes({0x00}));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.tut"}) << "nothing left beside it";
}

TEST(TutorialFile, AFailedWriteLeavesNothing) {
    TempDir dir;
    std::string error;
    // The directory "missing" is not created, so there is nowhere to put the file. The error has
    // to name the path, and the parent directory must stay empty, which also rules out creating
    // "missing" on the way.
    EXPECT_FALSE(record::write_tutorial(dir / "missing/a.tut", Bytes{0x00}, false, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_TRUE(names_in(dir.path()).empty());
}

}  // namespace
}  // namespace vk::test
