// The built vktut on files a careless or hostile world hands it: FIFOs and devices, files
// of gigabytes, tutorials that are already there, locked tutorials.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

class VktutFiles : public ::testing::Test {
protected:
    // vktut under a time limit, so that a read that hangs fails the test (exit code 137).
    RunResult vktut(std::vector<std::string> args, const RunOptions& options = {}) {
        args.insert(args.begin(), {"/usr/bin/timeout", "-s", "KILL", "60", bin_path("vktut")});
        return run_program(args, options);
    }
    // vktut itself, for its own peak memory.
    RunResult measured(std::vector<std::string> args) {
        args.insert(args.begin(), bin_path("vktut"));
        return run_program(args);
    }

    // A file of `size` bytes that holds `tail` at its end and nothing (zeros, unwritten)
    // before it.
    void sparse_file(const std::string& path, std::uintmax_t size, const std::string& tail = "") {
        write_file(path, "");
        fs::resize_file(path, size - tail.size());
        std::ofstream(path, std::ios::binary | std::ios::app) << tail;
    }

    mode_t mode_of(const std::string& path) {
        struct stat st{};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    TempDir dir;
};

TEST_F(VktutFiles, ReadsOnlyRegularFiles) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.tut");
    fs::create_directory(dir / "folder.tut");
    for (const char* name : {"fifo", "zero.tut", "folder.tut"}) {
        const std::string in = dir / name;
        const std::vector<std::vector<std::string>> commands = {
            {"dump", in},
            {"build", in, "-o", dir / "out.tut"},
            {"import", in, "-o", dir / "out.tut"},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + name);
            const RunResult r = vktut(args);
            EXPECT_EQ(r.exit_code, 1) << r.err;
            EXPECT_NE(r.err.find("cannot read " + in), std::string::npos) << r.err;
            EXPECT_FALSE(file_exists(dir / "out.tut"));
        }
    }
    // A tutorial reached through a link to a regular file is read as usual.
    build_tutorial("key a\n", dir / "real.tut");
    fs::create_symlink(dir / "real.tut", dir / "link.tut");
    EXPECT_EQ(vktut({"dump", dir / "link.tut"}).exit_code, 0);
}

// The dump is read and written piece by piece: a 2 GiB file (of delays, sparse on disk) and
// a skipped block of half a gigabyte take no more memory than a small file.
TEST_F(VktutFiles, DumpKeepsMemoryFlatWhateverTheSize) {
    constexpr std::uintmax_t two_gib = std::uintmax_t{1} << 31;
    sparse_file(dir / "huge.tut", two_gib + 6, bytes({0x01, 0x00, 0x00, 0x02, 'H', 'i'}));
    const RunResult huge = measured({"dump", dir / "huge.tut"});
    ASSERT_EQ(huge.exit_code, 0) << huge.err;
    EXPECT_NE(huge.out.find("000000: 00 00 00 00 00 00 ..  delay 16777216\n"), std::string::npos);
    EXPECT_NE(huge.out.find("7F000000: 00 00 00 00 00 00 ..  delay 16777216\n"), std::string::npos)
        << "runs longer than a delay line takes are cut into lines";
    EXPECT_NE(huge.out.find("80000000: 01 00 00 02 48 69     text 1,1 \"Hi\"\n"), std::string::npos);
    EXPECT_TRUE(huge.out.ends_with("# 2147483654 bytes, 2147483649 records\n")) << huge.out.substr(huge.out.size() - 200);

    // FE, then zeros up to FE FF: one record of 256 MiB, shown as hex while it is read.
    constexpr std::uintmax_t block = std::uintmax_t{1} << 28;
    sparse_file(dir / "block.tut", block, bytes({0xFE, 0xFF}));
    {
        std::fstream f(dir / "block.tut", std::ios::binary | std::ios::in | std::ios::out);
        f.put(static_cast<char>(0xFE));
    }
    const RunResult skipped = measured({"dump", dir / "block.tut"});
    ASSERT_EQ(skipped.exit_code, 0) << skipped.err;
    EXPECT_NE(skipped.out.find("000000: FE 00 00 00 00 00 ..  hex FE 00*16777216 00*16777216 "),
              std::string::npos)
        << skipped.out.substr(0, 300);
    EXPECT_NE(skipped.out.find(" 00*16777213 FE FF  # skipped block, 268435456 bytes\n"), std::string::npos)
        << skipped.out.substr(skipped.out.size() - 300);

    // The child's rusage also counts the pages of this test program at the fork, so the
    // dump of a small file is the measure; holding either file would take 256 MiB more.
    build_tutorial("key a\n", dir / "small.tut");
    const RunResult small = measured({"dump", dir / "small.tut"});
    ASSERT_GT(small.peak_memory_kib, 0);
    for (const RunResult* r : {&huge, &skipped}) {
        EXPECT_LT(r->peak_memory_kib, small.peak_memory_kib + 32 * 1024)
            << "KiB at its peak, against " << small.peak_memory_kib << " for a small file";
    }
}

TEST_F(VktutFiles, BuildKeepsAnExistingTutorialUnlessForced) {
    write_file(dir / "lesson.vkt", "key a\n");
    write_file(dir / "lesson.tut", "edited by hand");
    const RunResult kept = vktut({"build", dir / "lesson.vkt"});
    EXPECT_EQ(kept.exit_code, 1);
    EXPECT_NE(kept.err.find(dir / "lesson.tut" + " exists (--force overwrites it)"), std::string::npos) << kept.err;
    EXPECT_EQ(read_file(dir / "lesson.tut"), "edited by hand");

    ASSERT_EQ(vktut({"build", "--force", dir / "lesson.vkt"}).exit_code, 0);
    EXPECT_EQ(read_file(dir / "lesson.tut"), bytes({0x0F, 0x1E, 0x61}));
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename();
        EXPECT_TRUE(name == "lesson.vkt" || name == "lesson.tut") << name << " left beside it";
    }
}

// build --force, import --force and export put the new file in place of the old with the
// old one's mode, owner and group.
TEST_F(VktutFiles, AReplacedFileKeepsItsModeOwnerAndGroup) {
    write_file(dir / "lesson.vkt", "text 1,1 \"Hi\"\nkey a\n");
    write_file(dir / "rec.cast", "{\"version\": 2, \"width\": 80, \"height\": 25}\n[0.5, \"o\", \"hello\"]\n");
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string target;
    };
    const Case cases[] = {
        {"build", {"build", "--force", dir / "lesson.vkt", "-o", dir / "out.tut"}, dir / "out.tut"},
        {"import", {"import", "--force", dir / "rec.cast", "-o", dir / "out.tut"}, dir / "out.tut"},
        {"export", {"export", "--force", dir / "out.tut", "-o", dir / "out.cast"}, dir / "out.cast"},
    };
    for (const Case& c : cases) {
        for (mode_t mode : {0600, 0640, 0604}) {
            SCOPED_TRACE(std::string(c.what) + " over mode " + std::to_string(mode));
            if (!file_exists(dir / "out.tut")) build_tutorial("key a\n", dir / "out.tut");
            write_file(c.target, "old");
            ASSERT_EQ(::chmod(c.target.c_str(), mode), 0);
            if (root) {
                ASSERT_EQ(::chown(c.target.c_str(), 4321, 8765), 0);
            }
            const RunResult r = vktut(c.args);
            ASSERT_EQ(r.exit_code, 0) << r.err;
            EXPECT_NE(read_file(c.target), "old");
            EXPECT_EQ(mode_of(c.target), mode);
            struct stat st{};
            ::stat(c.target.c_str(), &st);
            if (root) {
                EXPECT_EQ(st.st_uid, 4321u);
                EXPECT_EQ(st.st_gid, 8765u);
            }
            if (c.target == dir / "out.cast") continue;
            ASSERT_EQ(::chmod(c.target.c_str(), 0644), 0);  // the next case starts afresh
            if (root) {
                ASSERT_EQ(::chown(c.target.c_str(), 0, 0), 0);
            }
        }
    }
    // A new file gets the usual mode (the umask of the test run).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(vktut({"build", dir / "lesson.vkt", "-o", dir / "new.tut"}).exit_code, 0);
    EXPECT_EQ(mode_of(dir / "new.tut"), 0666 & ~mask);
}

TEST_F(VktutFiles, BuildRefusesATutorialOf2GiBBeforeMakingIt) {
    std::string line = "hex";
    for (int i = 0; i < 128; ++i) line += " 00*16777216";  // 2 GiB exactly
    write_file(dir / "big.vkt", "key a\n" + line + "\nkey b\n");
    const RunResult r = measured({"build", dir / "big.vkt"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("big.vkt:2: the tutorial would reach 2 GiB here"), std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(dir / "big.tut"));
    EXPECT_LT(r.peak_memory_kib, 256 * 1024) << "KiB: refused before the bytes were made";
}

// A locked tutorial dumps without its password: the stored bytes, which build back to
// the same file, which opens with the password as before.
TEST_F(VktutFiles, ADumpOfALockedTutorialHoldsTheStoredBytesOnly) {
    build_tutorial("password \"s3cret\"\ntext 1,1 \"inside\"\nkey a\n", dir / "locked.tut");
    const RunResult dump = vktut({"dump", dir / "locked.tut"});
    ASSERT_EQ(dump.exit_code, 0);
    EXPECT_NE(dump.out.find("password-masked D9 99 C9 D8 CF DE\n"), std::string::npos) << dump.out;
    EXPECT_EQ(dump.out.find("s3cret"), std::string::npos) << dump.out;
    write_file(dir / "shared.vkt", dump.out);
    ASSERT_EQ(vktut({"build", dir / "shared.vkt"}).exit_code, 0);
    EXPECT_EQ(read_file(dir / "shared.tut"), read_file(dir / "locked.tut"));
    const RunResult opened = vktut({"export", "--password", "s3cret", "-o", "-", dir / "shared.tut"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;

    write_file(dir / "zero.vkt", "password-masked D9 00 99\n");
    const RunResult zero = vktut({"build", dir / "zero.vkt"});
    EXPECT_EQ(zero.exit_code, 2);
    EXPECT_NE(zero.err.find("zero.vkt:1: a stored password byte cannot be 00"), std::string::npos) << zero.err;
}

TEST_F(VktutFiles, ThePasswordFromAFileOrStandardInput) {
    build_tutorial("password \"s3cret\"\ntext 1,1 \"inside\"\nkey a\n", dir / "locked.tut");
    const std::string tutorial = dir / "locked.tut";
    write_file(dir / "pw", "s3cret\nnot this line\n");
    write_file(dir / "pw-crlf", "s3cret\r\n");
    write_file(dir / "wrong", "guess\n");
    ASSERT_EQ(::mkfifo((dir / "pw-fifo").c_str(), 0600), 0);
    std::thread writer([&] { write_file(dir / "pw-fifo", "s3cret\n"); });  // as <(...) would
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int exit_code;
        std::string says;
    };
    const Case cases[] = {
        {{"--password-file", dir / "pw"}, "", 0, ""},
        {{"--password-file", dir / "pw-crlf"}, "", 0, ""},
        {{"--password-file", dir / "pw-fifo"}, "", 0, ""},
        {{"--password", "-"}, "s3cret\n", 0, ""},
        {{"--password", "-"}, "s3cret", 0, ""},
        {{"--password-file", dir / "wrong"}, "", 1, "wrong password"},
        {{"--password-file", dir / "missing"}, "", 1, "cannot read " + dir / "missing"},
        {{"--password-file", "/dev/zero"}, "", 1, "longer than 4096 bytes"},
        {{"--password-file", dir / "pw", "--password", "s3cret"}, "", 2, "--password or --password-file, not both"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export", "-o", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(tutorial);
        SCOPED_TRACE(args[3] + " " + args[4]);
        RunOptions options;
        options.input = c.input;
        const RunResult r = vktut(args, options);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.exit_code == 0) {
            EXPECT_NE(r.out.find("inside"), std::string::npos);
        }
    }
    // Should vktut not have opened the FIFO, the writer still gets a reader and ends.
    const int unblock = ::open((dir / "pw-fifo").c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(unblock);
    // The other commands that open a locked tutorial read it the same way.
    const RunResult retimed =
        vktut({"retime", tutorial, "--speed", "2", "-o", dir / "fast.tut", "--password-file", dir / "pw"});
    EXPECT_EQ(retimed.exit_code, 0) << retimed.err;
    const RunResult help = vktut({"--help"});
    EXPECT_NE(help.out.find("--password-file"), std::string::npos);
    EXPECT_NE(help.out.find("other users"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace vk::test
