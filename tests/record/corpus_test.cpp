// The recorder's output for recorded sessions stays what it was: each cast of the corpus
// (real programs recorded by record_sessions.py, edge cases and random bytes by
// make_generated.py) imported through the emulation and record writer gives the tutorial
// kept beside it, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "record/cast_import.h"
#include "support/files.h"

namespace vk::test {
namespace {

TEST(RecorderCorpus, EachCastGivesTheTutorialKeptBesideIt) {
    const std::filesystem::path folder = source_path("tests/record/corpus");
    int casts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".cast") continue;
        ++casts;
        std::filesystem::path expected_path = entry.path();
        expected_path.replace_extension(".tut");
        const std::string expected = read_file(expected_path.string());
        ASSERT_FALSE(expected.empty()) << expected_path;
        vktut::ImportResult r = vktut::import_cast(read_file(entry.path().string()), 2.0);
        ASSERT_EQ(r.error, "") << entry.path();
        const std::string got(r.bytes.begin(), r.bytes.end());
        if (got == expected) continue;
        std::size_t at = 0;
        while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
        ADD_FAILURE() << entry.path().filename() << ": " << got.size() << " bytes, kept "
                      << expected.size() << "; first difference at byte " << at;
    }
    EXPECT_GE(casts, 10);
}

}  // namespace
}  // namespace vk::test
