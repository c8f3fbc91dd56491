/*
 * Holds the text form to its promise in both directions: build_tutorial must turn each line into
 * exact record bytes, and dump_text must turn bytes into text that builds back into the same
 * bytes. Tables of cases fix the byte layouts, the error messages and their line numbers. The
 * round-trip tests then pass hand-made, random and systematically listed streams through
 * expect_round_trip, which dumps, builds and compares. StreamDump is held to the output of
 * dump_text, so a dump fed in pieces is covered by the same promise. The random streams use fixed
 * seeds, so a failing one comes up again at the next run.
 */
#include "vktut/text_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "stream/format.h"

namespace vk::vktut {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Errors are added as non-fatal failures and the bytes are returned all the same, so the caller's
// comparison still runs and shows how far the build got.
Bytes build_ok(const std::string& text) {
    const BuildResult result = build_tutorial(text);
    for (const TextProblem& e : result.errors) ADD_FAILURE() << e.line << ": " << e.message;
    return result.bytes;
}

// The ASSERT lines leave only this function, not the test that called it. A caller that wants to
// stop at the first failure has to ask HasFatalFailure itself.
void expect_round_trip(const Bytes& bytes) {
    const std::string text = dump_text(bytes);
    const BuildResult result = build_tutorial(text);
    // The streamed values are evaluated only when the assertion fails, so errors[0] is not touched
    // while the vector is empty. The same holds for warnings[0] below.
    ASSERT_TRUE(result.errors.empty())
        << result.errors[0].line << ": " << result.errors[0].message << "\n"
        << text;
    // A dump has to build without warnings as well: a warning would mean that one of its lines
    // starts inside a record that an earlier line left open.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings[0].message << "\n" << text;
    ASSERT_EQ(result.bytes, bytes) << text;
}

struct WriteCase {
    const char* text;
    Bytes bytes;
};

TEST(BuildTutorial, WritesEachRecordForm) {
    // A position is stored as a big-endian offset of two bytes per cell, plus 1 for the colour:
    // color 25,80 is (24*80+79)*2+1 = 3999 = 0F 9F. A count of 256 is stored as 00. A move stores
    // its target before its source, and a cursor stores the column before the row, both counted
    // from 0, while a commentary keeps them counted from 1. The case that begins "000010:" shows
    // that the offset and hex column of a dump are skipped when it is built.
    const WriteCase cases[] = {
        {"delay", {0x00}},
        {"delay 3", {0, 0, 0}},
        {"text 1,1 \"ABC\"", {0x01, 0x00, 0x00, 0x03, 'A', 'B', 'C'}},
        {"color 1,1 1F", {0x01, 0x00, 0x01, 0x01, 0x1F}},
        {"color 25,80 07*2", {0x01, 0x0F, 0x9F, 0x02, 0x07, 0x07}},
        {"text @3998 \"A\"", {0x01, 0x0F, 0x9E, 0x01, 'A'}},
        {"text 1,1 \"╔═\\x00\\\"\" 41", {0x01, 0, 0, 5, 0xC9, 0xCD, 0x00, '"', 0x41}},
        {"hline 2,1 256 \"-\"", {0x03, 0x00, 0xA0, 0x00, 0x2D}},
        {"hcolor 1,1 80 70", {0x03, 0x00, 0x01, 0x50, 0x70}},
        {"vline 1,1 25 2A", {0x04, 0x00, 0x00, 0x19, 0x2A}},
        {"vcolor 1,2 3 1F", {0x04, 0x00, 0x03, 0x03, 0x1F}},
        {"rect 1,1 80x25 \" \"", {0x05, 0x00, 0x00, 0x50, 0x19, 0x20}},
        {"rectcolor 1,1 256x1 07", {0x05, 0x00, 0x01, 0x00, 0x01, 0x07}},
        {"move 3840 from 2,1 to 1,1", {0x06, 0x00, 0x00, 0x00, 0xA0, 0x0F, 0x00}},
        {"move 3 from @1 to @3999", {0x06, 0x0F, 0x9F, 0x00, 0x01, 0x00, 0x03}},
        {"cursor 25,1", {0x02, 0x00, 0x18}},
        {"cursor 256,256", {0x02, 0xFF, 0xFF}},
        {"char \"X\"", {0x0A, 'X'}},
        {"data 01 02 \"ab\"", {0x0C, 0x04, 0x01, 0x02, 'a', 'b'}},
        {"filler 07 41", {0x07, 0x41}},
        {"filler E0 00", {0xE0, 0x00}},
        {"command 41", {0x09, 0x41}},
        {"marker use-delays", {0x09, 0xFB}},
        {"marker ignore-delays", {0x09, 0xFC}},
        {"marker single-key", {0x09, 0xFE}},
        {"marker auto-keys", {0x09, 0xFF}},
        {"password \"\"", {0x09, 0xFA, 0x00}},
        {"password \"ab\"", {0x09, 0xFA, 'a' ^ password_mask, 'b' ^ password_mask, 0x00}},
        {"commentary 6x3 at 5,10 \"Hi\"", {0x09, 0xFD, 'H', 'i', 0x00, 6, 3, 10, 5}},
        {"commentary 6x4 at 1,1 \"a\\nb\"", {0x09, 0xFD, 'a', 0x0A, 'b', 0x00, 6, 4, 1, 1}},
        {"key a", {0x0F, 0x1E, 0x61}},
        {"key F1", {0x0F, 0x3B, 0x00}},
        {"key Alt -", {0x0F, 0x82, 0x00}},
        {"key \"#\"", {0x0F, 0x04, 0x23}},
        {"key 48E0", {0x0F, 0x48, 0xE0}},
        {"type \"Hi\" delay 1",
         {0x0F, 0x23, 'H', 0x0A, 'H', 0x00, 0x0F, 0x17, 'i', 0x0A, 'i', 0x00}},
        {"hex FE 01 FE FF*2  # a comment", {0xFE, 0x01, 0xFE, 0xFF, 0xFF}},
        {"000010: 01 00 00 .. text 1,1 \"A\"", {0x01, 0x00, 0x00, 0x01, 'A'}},
        {"  # only a comment\n\n", {}},
    };
    for (const WriteCase& c : cases) {
        // Puts the text of the case into each failure message; without it a failed comparison
        // would show only bytes.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(build_ok(c.text), c.bytes);
    }
}

// The line counts from 1 and includes blank lines. message_part needs to be only a piece of the
// message, so the words around it may change without breaking the test.
struct ErrorCase {
    const char* text;
    int line;
    const char* message_part;
};

TEST(BuildTutorial, NamesTheLineAndTheFault) {
    // Several cases sit just past a limit that WritesEachRecordForm accepts, such as count 257
    // after 256. An odd offset is an attribute byte, so text refuses @1, and an even one is a
    // character byte, so color refuses @2. The password byte AA is refused because masking turns
    // it into 00, the byte that ends a password record.
    const ErrorCase cases[] = {
        {"key a\nkey F13\n", 2, "'F13' is no key name"},
        {"\n\nfrobnicate 1\n", 3, "'frobnicate' is not a record"},
        {"text 1,81 \"A\"", 1, "column 81 is outside 1 to 80"},
        {"text 0,1 \"A\"", 1, "row 0 is outside"},
        {"text 1,1 \"A", 1, "no closing quote"},
        {"text 1,1 \"\"", 1, "1 to 256 bytes, not 0"},
        {"text @1 \"A\"", 1, "attribute byte"},
        {"color @2 07", 1, "character byte"},
        {"hline 1,1 257 \"-\"", 1, "count 257 is outside 1 to 256"},
        {"rect 1,1 80 \" \"", 1, "size must be written AxB"},
        {"delay x", 1, "delay count must be a number"},
        {"data 1G", 1, "'1G' is not a byte"},
        {"text 1,1 \"\\q\"", 1, "unknown escape"},
        {"text 1,1 \"€\"", 1, "U+20AC is no code page 437 character"},
        {"marker sometimes", 1, "is no marker"},
        {"command FB", 1, "forms of their own"},
        {"filler 01 00", 1, "does not start a filler record"},
        {"password \"\\xAA\"", 1, "stored as 00"},
        {"commentary 6x3 5,10 \"Hi\"", 1, "write it as: commentary"},
        {"move 10 from 1,1", 1, "write it as: move"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const BuildResult result = build_tutorial(c.text);
        // Exactly one error is wanted, so a fault must not bring a second message with it. ASSERT
        // also guards the reads of errors[0] that follow.
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].line, c.line);
        EXPECT_NE(result.errors[0].message.find(c.message_part), std::string::npos)
            << result.errors[0].message;
    }
}

TEST(BuildTutorial, ReportsEveryBadLine) {
    const BuildResult result = build_tutorial("key Foo\ndelay\ntext 1,1\n");
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.errors[0].line, 1);
    EXPECT_EQ(result.errors[1].line, 3);
}

TEST(BuildTutorial, WarnsWhenALineStartsInsideARecordLeftOpen) {
    const BuildResult result = build_tutorial("hex 01 00 00 02 41\nkey a\ndelay\n");
    ASSERT_TRUE(result.errors.empty());
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].line, 2);
}

TEST(DumpText, DescribesRecordsInTheTextForm) {
    // The offsets expected below follow from the record lengths: 7, then 3 more is 0A, 3 more is
    // 0D, 5 more is 12. The three 00 bytes become a single delay line. Offset 00 A1 is 161, the
    // colour byte of row 2, column 1, so the run is shown as hcolor and not as hline. The password
    // 'x' appears only in its masked form, D2.
    const Bytes bytes{0x01, 0x00, 0x00, 0x03, 'A',  'B',  'C',
                      0x0F, 0x3B, 0x00, 0x00, 0x00, 0x00, 0x03,
                      0x00, 0xA1, 0x50, 0x1F, 0x09, 0xFA, 'x' ^ password_mask,
                      0x00, 0x0F, 0x48, 0xE0, 0xFE, 0x01, 0xFE,
                      0xFF};
    const std::string text = dump_text(bytes);
    for (const char* line : {
             "000000: 01 00 00 03 41 42 43  text 1,1 \"ABC\"\n",
             "000007: 0F 3B 00              key F1\n",
             "00000A: 00 00 00              delay 3\n",
             "00000D: 03 00 A1 50 1F        hcolor 2,1 80 1F\n",
             "000012: 09 FA D2 00           password-masked D2\n",
             "000016: 0F 48 E0              key 48E0  # shows <Alt-224>\n",
             "000019: FE 01 FE FF           hex FE 01 FE FF  # skipped block\n",
         }) {
        // Each expected string ends in a line feed, so nothing may follow it on its line, but the
        // order of the lines is not checked here.
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    }
}

TEST(DumpText, ExplainsContinuationsAndCutRecords) {
    // The first run writes one byte at 1,1, so the record that continues it is described as going
    // on at 1,2.
    const std::string text = dump_text(Bytes{0x01, 0x00, 0x00, 0x01, 'A', 0x13, 'B', 0x01, 0x00});
    EXPECT_NE(text.find("continues a text run at 1,2, 65536 data bytes to go, cut short"),
              std::string::npos)
        << text;
    // The run announces five bytes and two follow. Such a record is shown as hex, with the
    // explanation behind "#", so that building it returns the same bytes and does not refuse the
    // line.
    const std::string cut = dump_text(Bytes{0x01, 0x00, 0x00, 0x05, 'A', 'B'});
    EXPECT_NE(cut.find("hex 01 00 00 05 41 42  # incomplete text run"), std::string::npos) << cut;
}

TEST(RoundTrip, HandMadeTrickyStreams) {
    // Each stream aims at a spot where text and bytes could part: the empty stream, records that
    // end too early, and keys whose characters mean something in the text form, such as 23 '#', 22
    // '"', 5C '\' and 20, the space. The last one is a run of delays followed by a lone start
    // byte.
    const Bytes cases[] = {
        {},
        {0x01, 0x00, 0x00, 0x05, 0x41, 0x42},                  // cut short
        {0x09, 0xFD, 'a', 0x0A, '"', '\\', 0x00, 1, 2, 3, 4},  // quotes in a commentary
        {0x09, 0xFD, 'a'},
        {0x09, 0xFA, 0x55},
        {0x09, 0xFA, 0x01, 0xFF, 0x00},  // clear text outside ASCII
        {0x0F, 0x00, 0x00, 0x0F, 0x03, 0x00, 0x0F, 0x0F, 0x00, 0x0F, 0x1C, 0x0A, 0x0F, 0x24, 0x0A},
        {0x0F, 0x04, 0x23, 0x0F, 0x28, 0x22, 0x0F, 0x2B, 0x5C, 0x0F, 0x39, 0x20},
        {0x0F, 0x82, 0x00, 0x0F, 0x0E, 0x7F, 0x0F, 0x00, 0xE0, 0x0F, 0x3B},
        {0x13, 0x41, 0x14, 0x00, 0x22, 0x01, 0xE0, 0x05, 0x92, 0x00, 0x93, 0x00},
        {0x10, 0x00, 0x00, 0x01, 0x41, 0x90, 0xFB, 0xF0, 0x1E, 0x61, 0xA0, 0x41, 0xC0, 0x01, 0x00},
        {0xFE, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE},
        {0x03, 0x0F, 0x9E, 0x01, 0x41, 0x33, 0x41, 0x43, 0x42, 0x54, 0x20, 0x65, 0x00},
        {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00},
        {0x01, 0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00},
        {0x02, 0xFF, 0x00, 0x0A, 0x00, 0x0A, 0xFF, 0x0A, 0x0A},
        {0x0C, 0x05, 'H', 'e', 'l', 'l', 'o', 0x0C, 0x03, 0x00, 0xFF, 0x80},
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
    };
    for (const Bytes& bytes : cases) expect_round_trip(bytes);
}

// Byte streams of every kind: uniform bytes, and streams biased to record starts so that
// continuations, long runs and skipped blocks all come up.
TEST(RoundTrip, SeededRandomStreams) {
    std::mt19937 random(20240611);
    for (int n = 0; n < 3000; ++n) {
        SCOPED_TRACE(n);
        // One stream in ten may reach 1999 bytes, the others 199. Size 0 can come up too.
        const std::size_t size = random() % (n % 10 == 0 ? 2000 : 200);
        Bytes bytes(size);
        for (auto& b : bytes) {
            const auto pick = static_cast<unsigned>(random());
            // Even n takes each byte from bits 8 to 15 of the random number. Odd n does so for
            // about three bytes in four and draws the fourth from values below 16.
            b = static_cast<std::uint8_t>(n % 2 == 0 || pick % 4 != 0 ? pick >> 8 : pick % 16);
        }
        expect_round_trip(bytes);
        // The ASSERT inside expect_round_trip has ended only that call. Leaving here keeps one
        // fault from being reported for up to 3000 streams.
        if (HasFatalFailure()) return;
    }
}

// A stream given in pieces dumps as the whole stream does, wherever the pieces end (inside
// a record, inside a run of delays, inside a record too long to show in its form).
TEST(StreamDump, PiecesGiveTheSameTextAsTheWhole) {
    std::mt19937 random(20251223);
    for (int n = 0; n < 300; ++n) {
        SCOPED_TRACE(n);
        Bytes bytes(random() % 3000);
        for (auto& b : bytes) {
            const auto pick = static_cast<unsigned>(random());
            // About a third of the bytes are 00, which makes runs of delays common enough for the
            // pieces to end inside them.
            b = static_cast<std::uint8_t>(pick % 3 == 0 ? 0 : pick % 4 == 0 ? pick % 16 : pick >> 8);
        }
        if (n % 10 == 0) {  // a skipped block longer than a record is shown in its own form
            // The block is 70000 to 70999 bytes long. It goes into the middle of the stream,
            // wherever that falls, so it may also land inside another record.
            Bytes block(70000 + random() % 1000, static_cast<std::uint8_t>(random() % 3));
            block.front() = 0xFF;
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), block.begin(), block.end());
        }
        std::string pieces;
        // Text arrives through the callback bit by bit and is appended in the order of the calls.
        // The string is declared before the dump because the callback refers to it.
        StreamDump dump([&](std::string_view text) { pieces += text; });
        for (std::size_t at = 0; at < bytes.size();) {
            // Odd n feeds 1 to 7 bytes at a time, which splits nearly everything; even n feeds up
            // to 5000. The added 1 keeps a piece from being empty, so the loop ends.
            const std::size_t size = std::min<std::size_t>(bytes.size() - at, 1 + random() % (n % 2 ? 7 : 5000));
            dump.feed(std::span(bytes).subspan(at, size));
            at += size;
        }
        // Must come before the comparison: when the bytes run out, the last record or run of
        // delays may still be open.
        dump.finish();
        ASSERT_EQ(pieces, dump_text(bytes));
        if (n % 10 == 0) expect_round_trip(bytes);
    }
}

TEST(RoundTrip, EveryRecordStartByteWithAFewOperands) {
    for (int start = 0; start < 256; ++start) {
        // A tail of 0 leaves the start byte alone, and longer tails cut records at each length up
        // to 11 operands. The operands are 1, 38, 75 and so on, wrapping at 256: the eighth is
        // 260, stored as 4.
        for (int tail = 0; tail < 12; ++tail) {
            Bytes bytes{static_cast<std::uint8_t>(start)};
            for (int i = 0; i < tail; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37 + 1));
            SCOPED_TRACE(testing::Message() << start << " + " << tail);
            expect_round_trip(bytes);
        }
    }
}

}  // namespace
}  // namespace vk::vktut
