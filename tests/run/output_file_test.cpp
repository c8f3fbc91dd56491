// A finished file reaches its name whole or not at all, keeping what it replaces safe.
#include "run/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// Dot files are listed as well, which the tests need in order to see the temporary file. Sorting
// makes the lists comparable, as the iterator's order is unspecified.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// stat follows a symbolic link, so the mode is that of the file at its end. The mask drops the
// file type bits; if stat fails, the zeroed structure gives mode 0 besides the reported failure.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// Pieces smaller than, as large as and larger than the buffer, in one file.
TEST(OutputFile, StreamedPiecesReachTheNameOnlyAtTheCommit) {
    TempDir dir;
    std::string error, expected;
    auto file = OutputFile::create(dir / "out.cast", false, error);
    ASSERT_TRUE(file) << error;
    char fill = 'a';
    // The first two pieces add up to 65536 bytes exactly, the third leaves one byte waiting when a
    // piece of 65536 arrives, and 200000 is more than three times that. Each piece has its own
    // letter, so a lost, doubled or swapped piece changes the content.
    for (std::size_t size : {1u, 65535u, 1u, 65536u, 200000u, 7u}) {
        const std::string piece(size, fill++);
        ASSERT_TRUE(file->write(piece));
        expected += piece;
    }
    EXPECT_FALSE(file_exists(dir / "out.cast")) << "the name waits for the whole file";
    ASSERT_EQ(names_in(dir.path()).size(), 1u);
    // rfind with position 0 tries no other place, so this asks whether the name starts with the
    // prefix.
    EXPECT_EQ(names_in(dir.path())[0].rfind(".out.cast.", 0), 0u) << "a hidden file beside it";
    ASSERT_TRUE(file->commit(error)) << error;
    EXPECT_EQ(read_file(dir / "out.cast"), expected);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.cast"});
}

TEST(OutputFile, AReplacedFileKeepsItsModeANewOneTakesTheUmask) {
    TempDir dir;
    write_file(dir / "plain", "old");
    ::chmod((dir / "plain").c_str(), 0640);
    write_file(dir / "pointed", "old");
    ::chmod((dir / "pointed").c_str(), 0604);
    fs::create_symlink(dir / "pointed", dir / "link");
    // The umask can't be read without setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case {
        const char* name;
        mode_t mode;
    };
    // The two old modes differ from each other, so a mode taken from the wrong file is noticed.
    // "new" has no file to take a mode from: with a umask of 022 it gets 0666 & ~022 = 0644.
    for (const Case& c : {Case{"plain", 0640}, Case{"link", 0604}, Case{"new", 0666 & ~mask}}) {
        std::string error;
        ASSERT_TRUE(write_whole_file(dir / c.name, "new", true, error)) << c.name << ": " << error;
        EXPECT_EQ(read_file(dir / c.name), "new") << c.name;
        EXPECT_EQ(mode_of(dir / c.name), c.mode) << c.name;
    }
    EXPECT_FALSE(fs::is_symlink(dir / "link")) << "the name holds the new file itself";
    EXPECT_EQ(read_file(dir / "pointed"), "old") << "the file it pointed to is left alone";
}

TEST(OutputFile, AFileInTheWayIsKeptUnlessItMayBeReplaced) {
    TempDir dir;
    write_file(dir / "a", "mine");
    struct Case {
        ForceSays says;
        const char* message;
    };
    // The last argument picks the wording alone; the file is refused either way.
    for (const Case& c : {Case{ForceSays::overwrites, " exists (--force overwrites it)"},
                          Case{ForceSays::replaces, " exists (--force replaces it)"}}) {
        std::string error;
        EXPECT_FALSE(OutputFile::create(dir / "a", false, error, c.says));
        EXPECT_EQ(error, dir / "a" + c.message);
    }
    // One that appears while the new file is being written is kept as well.
    std::string error;
    auto file = OutputFile::create(dir / "b", false, error);
    ASSERT_TRUE(file) << error;
    ASSERT_TRUE(file->write("new"));
    // create() found the name free, so the check made there is not enough: commit() has to look
    // again.
    write_file(dir / "b", "theirs");
    EXPECT_FALSE(file->commit(error));
    EXPECT_EQ(error, dir / "b" + " exists (--force overwrites it)");
    EXPECT_EQ(read_file(dir / "a"), "mine");
    EXPECT_EQ(read_file(dir / "b"), "theirs");
    // The file object is still alive here, so the failed commit itself must have removed the
    // temporary file, not the destructor.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a", "b"})) << "no temporary file left";
}

// A file size limit stands in for a full disk: the write fails with EFBIG.
TEST(OutputFile, AFailedWriteIsReportedAndLeavesTheOldFile) {
    TempDir dir;
    write_file(dir / "a", "old");
    const std::string big(200000, 'x');
    struct Case {
        std::size_t size;  // under the buffer (failing at the commit) and over it
    };
    for (const Case& c : {Case{1000}, Case{big.size()}}) {
        struct rlimit old_limit {};
        ::getrlimit(RLIMIT_FSIZE, &old_limit);
        struct rlimit limit = old_limit;
        // Lowering just the soft limit lets the process raise it again afterwards without
        // privileges.
        limit.rlim_cur = 100;
        // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
        // returns an error that the code can report.
        const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        std::string error;
        // The limit and the handler are put back before the results are checked, so the checks and
        // their output don't run under the 100-byte limit.
        const bool written = write_whole_file(dir / "a", std::string_view(big).substr(0, c.size), true, error);
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        ::signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(written) << c.size;
        EXPECT_EQ(error, "cannot write " + dir / "a" + ": File too large") << c.size;
        EXPECT_EQ(read_file(dir / "a"), "old") << c.size;
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a"}) << c.size;
    }
}

}  // namespace
}  // namespace vk::test
