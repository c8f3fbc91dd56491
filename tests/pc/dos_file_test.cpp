// DOS files on the real filesystem: binary and text mode, the pushed-back byte, positions,
// the end of a written file at its write position, and DOS names (backslashes, case).
#include "pc/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/files.h"

namespace vk::pc {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

std::string read_all(DosFile& f) {
    std::string s;
    for (int c; (c = f.get()) >= 0;) s += static_cast<char>(c);
    return s;
}

std::unique_ptr<DosFile> open_read(const std::string& name,
                                   DosFile::Kind kind = DosFile::Kind::binary) {
    return DosFile::open(name, DosFile::Access::read, kind);
}
std::unique_ptr<DosFile> open_write(const std::string& name,
                                    DosFile::Kind kind = DosFile::Kind::binary) {
    return DosFile::open(name, DosFile::Access::write, kind);
}

class DosFiles : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(DosFiles, BinaryModeKeepsEveryByte) {
    std::string content(
        "a\r\nb\x1A"
        "c\0"
        "d",
        8);
    write_file(dir / "f.bin", content);
    auto f = open_read(dir / "f.bin");
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(*f), content);
    EXPECT_EQ(f->get(), -1);
    EXPECT_EQ(f->tell(), 8);
}

TEST_F(DosFiles, TextModeReadDropsCarriageReturnsAndEndsAtCtrlZ) {
    write_file(dir / "f.txt",
               "one\r\ntwo\r\r\n\x1A"
               "after");
    auto f = open_read(dir / "f.txt", DosFile::Kind::text);
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(*f), "one\ntwo\n");
    EXPECT_EQ(f->get(), -1);  // and stays at the end
}

TEST_F(DosFiles, TextModeWriteGivesCrLfForLf) {
    auto f = open_write(dir / "f.txt", DosFile::Kind::text);
    ASSERT_TRUE(f);
    for (char c : std::string("a\nb\n")) f->put(static_cast<std::uint8_t>(c));
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(dir / "f.txt"), "a\r\nb\r\n");
}

TEST_F(DosFiles, OnePushedBackByteComesFirstAndCountsInThePosition) {
    write_file(dir / "f", "xyz");
    auto f = open_read(dir / "f");
    EXPECT_EQ(f->get(), 'x');
    EXPECT_EQ(f->tell(), 1);
    f->unget('x');
    EXPECT_EQ(f->tell(), 0);
    EXPECT_EQ(f->get(), 'x');
    EXPECT_EQ(f->get(), 'y');
    f->unget('Q');  // any byte may go back
    EXPECT_EQ(f->get(), 'Q');
    EXPECT_EQ(f->get(), 'z');
    EXPECT_EQ(f->get(), -1);
}

TEST_F(DosFiles, SeekToAnyPositionAndNotBeforeTheStart) {
    std::string content(200000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    write_file(dir / "big", content);
    auto f = open_read(dir / "big");
    for (std::int32_t pos : {150000, 3, 65535, 65536, 199999, 0}) {
        ASSERT_TRUE(f->seek(pos));
        EXPECT_EQ(f->tell(), pos);
        EXPECT_EQ(f->get(), static_cast<std::uint8_t>(content[static_cast<std::size_t>(pos)]))
            << pos;
    }
    EXPECT_FALSE(f->seek(-1));
    ASSERT_TRUE(f->seek(200000));
    EXPECT_EQ(f->get(), -1);
}

// Bulk reads give what get() gives byte by byte, across the buffer's edges, after a
// pushed-back byte and a seek, and in text mode.
TEST_F(DosFiles, BulkReadsGiveWhatGetGives) {
    std::string content(200000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13 % 251);
    content[70000] = '\r';
    content[150000] = '\x1A';
    write_file(dir / "big", content);
    struct Case {
        const char* name;
        DosFile::Kind kind;
        std::size_t first_gets;  // bytes taken by get() before the reads
        bool push_back;          // one of them put back
        std::int32_t seek_to;    // -1: no seek
        std::size_t chunk;
    };
    const Case cases[] = {
        {"whole_file", DosFile::Kind::binary, 0, false, -1, 300000},
        {"in_chunks", DosFile::Kind::binary, 0, false, -1, 1000},
        {"after_gets", DosFile::Kind::binary, 65530, false, -1, 100},
        {"after_unget", DosFile::Kind::binary, 10, true, -1, 65536},
        {"after_seek", DosFile::Kind::binary, 0, false, 131000, 7000},
        {"text_mode", DosFile::Kind::text, 3, true, -1, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto by_byte = open_read(dir / "big", c.kind);
        auto bulk = open_read(dir / "big", c.kind);
        for (DosFile* f : {by_byte.get(), bulk.get()}) {
            int last = 0;
            for (std::size_t i = 0; i < c.first_gets; ++i) last = f->get();
            if (c.push_back) f->unget(static_cast<std::uint8_t>(last));
            if (c.seek_to >= 0) f->seek(c.seek_to);
        }
        std::string want = read_all(*by_byte);
        std::string got;
        std::vector<std::uint8_t> block(c.chunk);
        for (std::size_t n; (n = bulk->read(block.data(), block.size())) > 0;) got.append(block.begin(), block.begin() + static_cast<long>(n));
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
        EXPECT_EQ(bulk->tell(), by_byte->tell());
    }
}

TEST_F(DosFiles, AWrittenFileEndsAtItsWritePositionWhenClosed) {
    struct Case {
        std::size_t written;
        std::int32_t back_to;
        std::size_t expected_length;
    };
    // Within the buffer, and back across a buffer that has already gone to disk.
    const Case cases[] = {{10, 4, 5}, {100000, 10, 11}, {70000, 65536, 65537}, {5, 5, 6}};
    for (const auto& c : cases) {
        auto f = open_write(dir / "w");
        for (std::size_t i = 0; i < c.written; ++i) f->put(static_cast<std::uint8_t>('a' + i % 26));
        EXPECT_EQ(f->tell(), static_cast<std::int32_t>(c.written));
        ASSERT_TRUE(f->seek(c.back_to));
        f->put('X');
        EXPECT_TRUE(f->close());
        std::string got = read_file(dir / "w");
        ASSERT_EQ(got.size(), c.expected_length) << c.written << " back to " << c.back_to;
        EXPECT_EQ(got.back(), 'X');
        EXPECT_EQ(got[0], 'a');
    }
}

TEST_F(DosFiles, SeekingBackAndForthWithinWhatWasWrittenKeepsIt) {
    auto f = open_write(dir / "w");
    for (char c : std::string("abcdefghij")) f->put(static_cast<std::uint8_t>(c));
    ASSERT_TRUE(f->seek(2));
    f->put('X');
    ASSERT_TRUE(f->seek(8));  // still inside what was written before the step back
    f->put('Y');
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(dir / "w"), "abXdefghY");
}

TEST_F(DosFiles, APushedBackByteAtABufferBoundary) {
    std::string content(65536 + 10, 'x');
    content[65535] = 'L';
    content[65536] = 'F';
    write_file(dir / "f", content);
    auto f = open_read(dir / "f");
    ASSERT_TRUE(f->seek(65535));
    EXPECT_EQ(f->get(), 'L');
    EXPECT_EQ(f->get(), 'F');  // from the next buffer
    f->unget('F');
    EXPECT_EQ(f->tell(), 65536);
    EXPECT_EQ(f->get(), 'F');
    EXPECT_EQ(f->get(), 'x');
    EXPECT_EQ(f->tell(), 65538);
}

TEST_F(DosFiles, BufferedBytesAreWhatGetWouldReturn) {
    std::string content(70000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
    write_file(dir / "f", content);
    auto f = open_read(dir / "f");
    const std::uint8_t* p = nullptr;
    EXPECT_EQ(f->buffered(p), 0u);  // nothing read yet
    EXPECT_EQ(f->get(), 0);
    std::size_t n = f->buffered(p);
    ASSERT_EQ(n, 65535u);
    EXPECT_EQ(p[0], 1);
    f->skip(9);
    EXPECT_EQ(f->tell(), 10);
    EXPECT_EQ(f->get(), 10);
    f->unget(10);
    EXPECT_EQ(f->buffered(p), 0u);  // a pushed-back byte comes first
    EXPECT_EQ(f->get(), 10);
    EXPECT_GT(f->buffered(p), 0u);
}

TEST_F(DosFiles, BulkWritesAcrossBuffersKeepEveryByte) {
    std::string content(200001, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13);
    auto f = open_write(dir / "w");
    f->put(static_cast<std::uint8_t>(content[0]));
    f->write(reinterpret_cast<const std::uint8_t*>(content.data()) + 1, 100000);
    f->write(reinterpret_cast<const std::uint8_t*>(content.data()) + 100001, 100000);
    EXPECT_EQ(f->tell(), 200001);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(dir / "w"), content);
}

TEST_F(DosFiles, OpeningForWritingCutsAnExistingFile) {
    write_file(dir / "w", "old contents");
    auto f = open_write(dir / "w");
    f->put('n');
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(dir / "w"), "n");
}

// Positions are signed 32 bits: a write that would carry the file past them fails like a
// full disk and is seen at the close; nothing wraps round to the start. (A sparse file:
// no disk space is used.)
TEST_F(DosFiles, AWritePast2GiBFailsAndMakesTheCloseFail) {
    struct Case {
        std::int32_t start;
        int bytes;
        bool fits;
    };
    const Case cases[] = {
        {DosFile::largest_position - 100, 100, true},  // the file ends where positions end
        {DosFile::largest_position - 100, 101, false},
        {DosFile::largest_position, 1, false},
    };
    for (const Case& c : cases) {
        auto f = open_write(dir / "big");
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->seek(c.start));
        for (int i = 0; i < c.bytes; ++i) f->put('x');
        EXPECT_EQ(f->close(), c.fits) << c.start << " + " << c.bytes;
        // Either whole, or nothing written at all: no byte wrapped round to the start.
        struct stat st;
        ASSERT_EQ(::stat((dir / "big").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, c.fits ? c.start + c.bytes : 0);
    }
}

// Long spans go to the file without the buffer; past 2 GiB they fail as bytes put one by
// one do, and what was buffered before them stays in its place.
TEST_F(DosFiles, ASpanWritePast2GiBFailsAsPutBytesDo) {
    struct Case {
        std::int32_t start;
        int buffered;  // put one by one first
        int span;      // then written in one call
        bool fits;
    };
    const Case cases[] = {
        {DosFile::largest_position - 50000, 0, 50000, true},
        {DosFile::largest_position - 50000, 0, 50001, false},
        {DosFile::largest_position - 50000, 10, 49990, true},
        {DosFile::largest_position - 50000, 10, 49991, false},
        {DosFile::largest_position, 0, 40000, false},
    };
    for (const Case& c : cases) {
        auto f = open_write(dir / "big");
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->seek(c.start));
        for (int i = 0; i < c.buffered; ++i) f->put('b');
        std::vector<std::uint8_t> span(static_cast<std::size_t>(c.span), 's');
        f->write(span.data(), span.size());
        if (c.fits) {
            EXPECT_EQ(f->tell(), static_cast<std::int64_t>(c.start) + c.buffered + c.span);
        }
        EXPECT_EQ(f->close(), c.fits) << c.start << " + " << c.buffered << " + " << c.span;
        if (c.fits) {
            auto back = open_read(dir / "big");
            ASSERT_TRUE(back->seek(c.start + c.buffered - 1));
            EXPECT_EQ(back->get(), c.buffered ? 'b' : 0);
            EXPECT_EQ(back->get(), 's');
        }
    }
}

// Spans and single bytes written in turn, with steps back between them, give the file that
// puts alone give.
TEST_F(DosFiles, SpanWritesAndPutsMixWithStepsBack) {
    std::string want;
    auto f = open_write(dir / "f");
    std::vector<std::uint8_t> span(70000);
    for (int round = 0; round < 6; ++round) {
        for (std::size_t i = 0; i < span.size(); ++i) span[i] = static_cast<std::uint8_t>(i * 7 + round);
        std::size_t n = round % 2 ? 100 : span.size();
        f->write(span.data(), n);
        want.append(span.begin(), span.begin() + static_cast<long>(n));
        f->put('p');
        want += 'p';
        // Back over the last three bytes, as a dropped marker steps the work file back.
        f->seek(f->tell() - 3);
        want.resize(want.size() - 3);
    }
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(read_file(dir / "f") == want);
}

// Only regular files are read (after following links): a FIFO would block the open or the
// read, a device would never end.
TEST_F(DosFiles, OnlyRegularFilesAreRead) {
    write_file(dir / "file", "F");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
    EXPECT_FALSE(open_read(dir / "fifo"));
    EXPECT_FALSE(open_read(dir / "zero"));
    EXPECT_FALSE(open_read("/dev/null"));
    auto f = open_read(dir / "link");
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(*f), "F");
}

// A written file is made afresh at its name: a link planted there is replaced, never
// followed, and its target keeps what it had; a FIFO or a device there is left alone and
// the open fails.
TEST_F(DosFiles, AWrittenFileIsNeverWrittenThroughALink) {
    write_file(dir / "target", "precious");
    ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "out").c_str()), 0);
    ASSERT_EQ(::link((dir / "target").c_str(), (dir / "hard").c_str()), 0);
    for (const char* name : {"out", "hard"}) {
        auto f = open_write(dir / name);
        ASSERT_TRUE(f) << name;
        f->put('n');
        EXPECT_TRUE(f->close());
        struct stat st;
        ASSERT_EQ(::lstat((dir / name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(read_file(dir / name), "n");
    }
    EXPECT_EQ(read_file(dir / "target"), "precious");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    EXPECT_FALSE(open_write(dir / "fifo"));
    EXPECT_FALSE(open_write("/dev/null"));
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(DosFiles, MissingFilesAndFoldersDoNotOpen) {
    EXPECT_FALSE(open_read(dir / "missing"));
    EXPECT_FALSE(open_write(dir / "no-such-folder/f"));
    EXPECT_FALSE(open_read(dir.path()));  // a folder is not a file
}

TEST_F(DosFiles, RenameFailsWhenTheTargetExists) {
    write_file(dir / "a", "A");
    write_file(dir / "b", "B");
    EXPECT_FALSE(dos_rename(dir / "a", dir / "b"));
    EXPECT_EQ(read_file(dir / "a"), "A");
    EXPECT_EQ(read_file(dir / "b"), "B");
    EXPECT_TRUE(dos_rename(dir / "a", dir / "c"));
    EXPECT_FALSE(test::file_exists(dir / "a"));
    EXPECT_EQ(read_file(dir / "c"), "A");
    EXPECT_FALSE(dos_rename(dir / "a", dir / "d"));  // the source is gone
}

TEST_F(DosFiles, DeletingAMissingFileFailsAndChangesNothing) {
    write_file(dir / "keep", "K");
    EXPECT_FALSE(dos_delete(dir / "missing"));
    EXPECT_EQ(read_file(dir / "keep"), "K");
    EXPECT_TRUE(dos_delete(dir / "keep"));
    EXPECT_FALSE(test::file_exists(dir / "keep"));
}

TEST_F(DosFiles, BackslashesSeparateAndCaseDoesNotMatter) {
    ::mkdir((dir / "Lessons").c_str(), 0755);
    write_file(dir / "Lessons/Intro.TUT", "tutorial");
    struct Case {
        std::string dos_name;
    };
    const Case cases[] = {
        {dir.path() + "\\Lessons\\Intro.TUT"},
        {dir.path() + "\\LESSONS\\INTRO.TUT"},
        {dir.path() + "/lessons/intro.tut"},
        {"C:" + dir.path() + "\\lessons\\Intro.tut"},  // a drive letter names no place here
    };
    for (const auto& c : cases) {
        auto f = open_read(c.dos_name);
        ASSERT_TRUE(f) << c.dos_name;
        EXPECT_EQ(read_all(*f), "tutorial");
        EXPECT_TRUE(dos_file_exists(c.dos_name));
        EXPECT_EQ(host_path(c.dos_name), dir / "Lessons/Intro.TUT");
    }
}

TEST_F(DosFiles, ANewFileGoesIntoTheExistingFolderWhateverItsCase) {
    ::mkdir((dir / "Lessons").c_str(), 0755);
    auto f = open_write(dir.path() + "\\LESSONS\\intro.$$$");
    ASSERT_TRUE(f);
    f->put('1');
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(dir / "Lessons/intro.$$$"), "1");
    // Rename and delete resolve names the same way.
    EXPECT_TRUE(
        dos_rename(dir.path() + "\\lessons\\INTRO.$$$", dir.path() + "\\LESSONS\\intro.tut"));
    EXPECT_EQ(read_file(dir / "Lessons/intro.tut"), "1");
    EXPECT_TRUE(dos_delete(dir.path() + "\\LESSONS\\INTRO.TUT"));
    EXPECT_FALSE(test::file_exists(dir / "Lessons/intro.tut"));
}

}  // namespace
}  // namespace vk::pc
