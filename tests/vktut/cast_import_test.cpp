// asciicast recordings read and made into tutorials: both versions, their faults, the size
// limit, keys in front of what they cause, and pauses cut at the idle limit.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/files.h"
#include "record/cast_import.h"
#include "record/cast_reader.h"
#include "stream/record_walk.h"

namespace vk::vktut {
namespace {

// The two texts tell one session in each version's terms. Version 2 stamps events with the time
// since the start, while version 3 gives the gap since the event before, so 0.5 + 0.75 = 1.25 and
// another 0.75 makes 2.0. The blank line and the # line yield no event.
TEST(CastReader, VersionTwoAndThreeGiveTheSameEvents) {
    const std::string v2 =
        "{\"version\": 2, \"width\": 60, \"height\": 20, \"env\": {\"TERM\": \"xterm\"}}\n"
        "[0.5, \"o\", \"caf\\u00e9 \\ud83d\\ude00\\r\\n\"]\n"
        "[1.25, \"i\", \"a\"]\n"
        "\n"
        "[2.0, \"m\", \"chapter\"]\n";
    const std::string v3 =
        "{\"version\": 3, \"term\": {\"cols\": 60, \"rows\": 20, \"type\": \"xterm\"}}\n"
        "# a comment\n"
        "[0.5, \"o\", \"caf\\u00e9 \\ud83d\\ude00\\r\\n\"]\n"
        "[0.75, \"i\", \"a\"]\n"
        "[0.75, \"m\", \"chapter\"]\n"
        "[0.1, \"x\", 0]\n";
    for (const std::string* text : {&v2, &v3}) {
        CastResult r = read_cast(*text);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.cast.columns, 60);
        EXPECT_EQ(r.cast.rows, 20);
        // At least three, not exactly: the version 3 text has a fourth event, the exit status. An
        // ASSERT, because the indexing below would run past a shorter vector.
        ASSERT_GE(r.cast.events.size(), 3u);
        // The JSON escapes come out as UTF-8, and the surrogate pair d83d de00 becomes one
        // four-byte character, not two of three bytes.
        EXPECT_EQ(r.cast.events[0].data, "caf\xC3\xA9 \xF0\x9F\x98\x80\r\n");
        EXPECT_EQ(r.cast.events[1].code, 'i');
        EXPECT_DOUBLE_EQ(r.cast.events[1].time, 1.25);
        EXPECT_DOUBLE_EQ(r.cast.events[2].time, 2.0);
    }
    // The exit status is written as a bare number in the recording, yet it arrives as text like
    // the data of other events.
    EXPECT_EQ(read_cast(v3).cast.events.back().data, "0") << "the exit status";
}

TEST(CastReader, FaultsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 0: empty: no asciicast header"},
        {"{\"version\": 1, \"width\": 80, \"height\": 25}\n",
         "line 1: not an asciicast header of version 2 or 3"},
        {"{\"version\": 2}\n", "line 1: the header gives no terminal size"},
        {"{\"version\": 3, \"width\": 80, \"height\": 25}\n",
         "line 1: the header gives no terminal size"},
        {"{\"version\": 2, \"width\": 80, \"height\": 25}\n[1, \"o\", \"x\"\n", "line 2: not JSON"},
        {"{\"version\": 2, \"width\": 80, \"height\": 25}\n[1, \"o\"]\n",
         "line 2: an event is [time, code, data]"},
        {"{\"version\": 2, \"width\": 80, \"height\": 25}\n\n[-1, \"o\", \"x\"]\n",
         "line 3: an event is [time, code, data]"},
        {"{\"version\": 2, \"width\": 80, \"height\": 25}\n[1, \"o\", \"\\q\"]\n",
         "line 2: not JSON"},
        {"{\"version\": 2, \"width\": 80, \"height\": 25}\n[1, \"o\", \"x\"] 5\n",
         "line 2: not JSON"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_cast(c.text).error, c.error) << c.text;
}

// A version 2 header with its newline, so that events can be appended directly and their times are
// counted from the start.
std::string header(int columns, int rows) {
    return "{\"version\": 2, \"width\": " + std::to_string(columns) +
           ", \"height\": " + std::to_string(rows) + "}\n";
}

TEST(CastImport, ATerminalLargerThanThePcsScreenIsRefused) {
    EXPECT_EQ(import_cast(header(81, 25), 2).error,
              "the recording's terminal is 81 x 25; a tutorial's screen is 80 x 25 at most "
              "(record it at that size: with vkrec, or with asciinema rec --cols 80 --rows 25)");
    EXPECT_NE(import_cast(header(80, 26), 2).error, "");
    // A header that fits is not enough: an "r" event carries a new size as columns x rows, and the
    // one that is too large is named in the error. Resizing to something smaller, as below, is
    // accepted.
    EXPECT_EQ(import_cast(header(80, 25) + "[1, \"r\", \"100x30\"]\n", 2).error,
              "the recording's terminal is 100 x 30; a tutorial's screen is 80 x 25 at most "
              "(record it at that size: with vkrec, or with asciinema rec --cols 80 --rows 25)");
    EXPECT_EQ(import_cast(header(80, 25) + "[1, \"r\", \"70x20\"]\n", 2).error, "");
}

// Each record's offset points into bytes at its opcode, so the two vectors belong together and
// bytes must not change after the split.
struct Stream {
    std::vector<std::uint8_t> bytes;
    std::vector<Record> records;
    int count(std::uint8_t opcode) const {
        return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const Record& r) {
            return bytes[r.offset] == opcode;
        }));
    }
    // Gives an index into records, not a byte offset, and counts from itself in: pass the last hit
    // plus one to move on. No match gives records.size(), which must be checked before it is used
    // as an index.
    std::size_t first(std::uint8_t opcode, std::size_t from = 0) const {
        for (std::size_t i = from; i < records.size(); ++i) {
            if (bytes[records[i].offset] == opcode) return i;
        }
        return records.size();
    }
};

Stream imported(const std::string& cast, double idle = 2) {
    ImportResult r = import_cast(cast, idle);
    EXPECT_EQ(r.error, "");
    Stream s{r.bytes, {}};
    // Split from the stream's own copy of the bytes, the one the offsets are later used on.
    s.records = split_records(s.bytes);
    return s;
}

TEST(CastImport, KeysComeInFrontOfTheirEchoAndKeysWithoutAPcWordAreLeftOut) {
    Stream s = imported(header(80, 25) +
                        "[0.1, \"o\", \"$ \"]\n"
                        "[1.0, \"i\", \"x\"]\n"
                        "[1.01, \"o\", \"x\"]\n"
                        "[1.5, \"i\", \"\\u001b[<0;3;4M\"]\n"  // a mouse report
                        "[2.0, \"i\", \"\\u001b\"]\n"          // Esc alone
                        "[2.5, \"i\", \"\\u001b[A\"]\n");
    // Four inputs, three key records: the mouse report has no PC key word.
    ASSERT_EQ(s.count(0x0F), 3);
    std::size_t key = s.first(0x0F);
    // A key record is the opcode, then the scan code, then the character: 0x2D and 0x78 for x.
    EXPECT_EQ(
        std::vector<std::uint8_t>(s.bytes.begin() + static_cast<long>(s.records[key].offset),
                                  s.bytes.begin() + static_cast<long>(s.records[key].offset) + 3),
        (std::vector<std::uint8_t>{0x0F, 0x2D, 0x78}));
    // Searching from the key passes over the "$ " prompt, which was written before it.
    std::size_t echo = s.first(0x0A, key);
    ASSERT_LT(echo, s.records.size());
    EXPECT_EQ(s.bytes[s.records[echo].offset + 1], 'x') << "the echo after the key";
    EXPECT_GT(s.first(0x0F, key + 1), echo);
    std::size_t esc = s.first(0x0F, key + 1);
    EXPECT_EQ(s.bytes[s.records[esc].offset + 2], 0x1B);
    std::size_t up = s.first(0x0F, esc + 1);
    // Up is checked by its scan code, since an arrow key has no character of its own.
    EXPECT_EQ(s.bytes[s.records[up].offset + 1], 0x48);
    EXPECT_EQ(import_cast(header(80, 25) + "[1.5, \"i\", \"\\u001b[<0;3;4M\"]\n", 2).unmapped_keys,
              1);
}

TEST(CastImport, PausesLastAsLongAsTheRecordingsUpToTheIdleLimit) {
    // 1 s of output, then 10 s of nothing, then more output.
    const std::string cast =
        header(80, 25) + "[0, \"o\", \"a\"]\n[1.0, \"o\", \"b\"]\n[11.0, \"o\", \"c\"]\n";
    // Pauses are records of opcode 0x00, about 18 to the second. The first gap of 1 s is under the
    // limit of 2 s and gives 18; the gap of 10 s is cut to 2 s and gives 36.
    EXPECT_EQ(imported(cast).count(0x00), 18 + 36);
    // Both gaps exceed half a second, so each is cut to 9 records.
    EXPECT_EQ(imported(cast, 0.5).count(0x00), 9 + 9);
    // A recording of days is as quick to import as its idle limit allows.
    EXPECT_EQ(
        imported(header(80, 25) + "[0, \"o\", \"a\"]\n[864000.0, \"o\", \"b\"]\n").count(0x00), 36);
}

TEST(CastImport, TheSameSessionInBothVersionsGivesTheSameTutorial) {
    const std::string v2 = header(60, 20) +
                           "[0.2, \"o\", \"\\u001b[1;31mhello\\u001b[0m\\r\\n> \"]\n"
                           "[0.9, \"i\", \"q\"]\n[0.95, \"o\", \"q\"]\n";
    const std::string v3 =
        "{\"version\": 3, \"term\": {\"cols\": 60, \"rows\": 20}}\n"
        "[0.2, \"o\", \"\\u001b[1;31mhello\\u001b[0m\\r\\n> \"]\n"
        "[0.7, \"i\", \"q\"]\n[0.05, \"o\", \"q\"]\n";
    // Version 3 times are sums, and 0.2 + 0.7 need not equal 0.9 to the last bit, so byte equality
    // also requires that such a difference does not move a pause.
    EXPECT_EQ(import_cast(v2, 2).bytes, import_cast(v3, 2).bytes);
}

TEST(CastImport, TheCommand) {
    vk::test::TempDir dir;
    vk::test::write_file(dir / "s.cast", header(80, 25) + "[0.1, \"o\", \"hi\"]\n");
    vk::test::RunResult r =
        vk::test::run_program({vk::test::bin_path("vktut"), "import", dir / "s.cast"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(vk::test::file_exists(dir / "s.tut")) << "the recording's name with .tut";
    // Relies on the s.tut left by the first run. In the message below, / binds tighter than +, so
    // the path is built before the texts are joined to it.
    r = vk::test::run_program({vk::test::bin_path("vktut"), "import", dir / "s.cast"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "vktut: " + dir / "s.tut" + " exists (--force overwrites it)\n");
    r = vk::test::run_program({vk::test::bin_path("vktut"), "import", "--force", "--idle-limit",
                               "0.5", "-o", dir / "other.tut", dir / "s.cast"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(vk::test::file_exists(dir / "other.tut"));
    r = vk::test::run_program(
        {vk::test::bin_path("vktut"), "import", "--idle-limit", "0", dir / "s.cast"});
    // A bad option value exits with 2, where a refused file gives 1. s.tut still exists here and
    // --force is absent, so the limit is what gets reported.
    EXPECT_EQ(r.exit_code, 2);
    vk::test::write_file(dir / "bad.cast", "{}\n");
    r = vk::test::run_program({vk::test::bin_path("vktut"), "import", dir / "bad.cast"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "vktut: " + dir / "bad.cast" +
                         ": line 1: not an asciicast header of version 2 or 3\n");
    // A failed import leaves no output file behind.
    EXPECT_FALSE(vk::test::file_exists(dir / "bad.tut"));
}

}  // namespace
}  // namespace vk::vktut
