#include "stream/record_walk.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/record_walk_entry.h"

namespace vk {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::size_t> lengths(const Bytes& bytes) {
    std::vector<std::size_t> out;
    for (const Record& r : split_records(bytes)) out.push_back(r.length);
    return out;
}

struct SplitCase {
    const char* what;
    Bytes bytes;
    std::vector<std::size_t> lengths;
    bool last_complete;
};

TEST(SplitRecords, EndsRecordsWhereTheInterpreterDoes) {
    // clang-format off
    const SplitCase cases[] = {
        {"delays", {0x00, 0x00}, {1, 1}, true},
        {"text run", {0x01, 0x00, 0x00, 0x03, 'A', 'B', 'C', 0x00}, {7, 1}, true},
        {"text run of 256", [] { Bytes b{0x01, 0, 0, 0}; b.resize(260, 'x'); return b; }(),
         {260}, true},
        {"data block of 256", [] { Bytes b{0x0C, 0}; b.resize(258, 0); return b; }(), {258}, true},
        {"cursor, char", {0x02, 0x00, 0x18, 0x0A, 'X'}, {3, 2}, true},
        {"runs and rectangle", {0x03, 0, 0xA0, 0, 0x2D, 0x04, 0, 0, 0x19, 0x2A, 0x05, 0, 0, 0x50,
                                0x19, 0x20}, {5, 5, 6}, true},
        {"block move", {0x06, 0, 0, 0, 0xA0, 0x0F, 0}, {7}, true},
        {"filler 0E takes one byte", {0x0E, 0x05, 0x01, 0, 0, 1, 'A'}, {2, 5}, true},
        {"commentary", {0x09, 0xFD, 'H', 'i', 0, 6, 3, 10, 5, 0x09, 0x41}, {9, 2}, true},
        {"password", {0x09, 0xFA, 0xD9, 0xCF, 0x00, 0x09, 0xFB}, {5, 2}, true},
        {"keystrokes", {0x0F, 0x3B, 0x00, 0x0F, 0x1E, 0x61}, {3, 3}, true},
        {"skipped blocks", {0xFE, 1, 2, 0xFE, 3, 0xFF, 0xFE, 0xFE, 0xFF, 0xFF, 0xFF}, {6, 3, 2},
         true},
        {"10 reads as 01", {0x10, 0, 0, 1, 'A', 0x00}, {5, 1}, true},
        {"filler states", {0x14, 0x00, 0xE0, 0x01, 0x70, 0x02}, {2, 2, 2}, true},
        {"cut short", {0x01, 0x00, 0x00, 0x05, 'A', 'B'}, {6}, false},
        {"open skipped block", {0xFF, 1, 2}, {3}, false},
        {"commentary tail cut", {0x09, 0xFD, 0, 1, 2}, {5}, false},
    };
    // clang-format on
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lengths(c.bytes), c.lengths);
        EXPECT_EQ(split_records(c.bytes).back().complete, c.last_complete);
    }
}

// A record-start byte 13 goes on with the run_count that earlier records left.
TEST(SplitRecords, TextRunContinuationUsesTheCountLeftBefore) {
    // After a complete text run run_count is 0, so 13 takes 65536 data bytes.
    Bytes bytes{0x01, 0, 0, 1, 'A', 0x13};
    bytes.resize(bytes.size() + 65536, 'x');
    bytes.push_back(0x00);
    EXPECT_EQ(lengths(bytes), (std::vector<std::size_t>{5, 65537, 1}));

    // A horizontal run that fits leaves 65535; one that does not leaves its count.
    Bytes fits{0x03, 0, 0, 2, 'A', 0x13};
    fits.resize(fits.size() + 65535, 'x');
    EXPECT_EQ(lengths(fits), (std::vector<std::size_t>{5, 65536}));
    const Bytes too_far{0x03, 0x0F, 0x9E, 2, 'A', 0x13, 'x', 'y', 0x00};
    EXPECT_EQ(lengths(too_far), (std::vector<std::size_t>{5, 3, 1}));
}

TEST(SplitRecords, DataBlockContinuationAndBlockMoveCount) {
    // The block move leaves its byte count 0003 in run_count; C1 then takes 3 bytes.
    const Bytes bytes{0x06, 0, 0, 0, 2, 0x00, 0x03, 0xC1, 1, 2, 3, 0x00};
    EXPECT_EQ(lengths(bytes), (std::vector<std::size_t>{7, 4, 1}));
    // 12 sets the count without an offset; 11 ORs into the offset that stood before.
    const Bytes partial{0x12, 0x02, 'a', 'b', 0x11, 0x00, 0x01, 'c', 0x00};
    EXPECT_EQ(lengths(partial), (std::vector<std::size_t>{4, 4, 1}));
}

TEST(SplitRecords, CommentaryTailStartedDirectlyEndsAfterOneByte) {
    // After a full commentary the tail counter stands at 4; 92 adds one and is past it.
    const Bytes bytes{0x09, 0xFD, 0, 1, 2, 3, 4, 0x92, 7, 0x00};
    EXPECT_EQ(lengths(bytes), (std::vector<std::size_t>{7, 2, 1}));
}

TEST(IsFillerStart, KnowsTheTwoByteRecordsThatDoNothing) {
    for (int b : {0x07, 0x08, 0x0B, 0x0D, 0x0E, 0x14, 0x22, 0x70, 0x80, 0xB0, 0xD0, 0xE0, 0xFD}) {
        EXPECT_TRUE(is_filler_start(static_cast<std::uint8_t>(b))) << b;
    }
    for (int b : {0x00, 0x01, 0x02, 0x09, 0x0A, 0x0C, 0x0F, 0x10, 0x13, 0x21, 0x90, 0xC1, 0xF1,
                  0xFE, 0xFF}) {
        EXPECT_FALSE(is_filler_start(static_cast<std::uint8_t>(b))) << b;
    }
}

// Where the walker and feed_byte could part: records entered by bytes of 10h and more,
// runs at the screen's end, command records of every kind.
TEST(SplitRecords, ReadsAsFeedByteDoesOnSeededRandomStreams) {
    static const std::uint8_t interesting[] = {0x00, 0x01, 0x03, 0x04, 0x06, 0x09, 0x0C, 0x0F, 0x0F, 0x9E,
                                               0x92, 0x91, 0xFA, 0xFD, 0xFE, 0xFF, 0x13, 0x33, 0x43, 0x54,
                                               0x65, 0xC1, 0x10, 0x50, 0x12, 0x32};
    std::mt19937 rng(20261226);
    std::uniform_int_distribution<int> length(0, 800), pick(0, 2), any(0, 255);
    std::uniform_int_distribution<std::size_t> which(0, sizeof interesting - 1);
    for (int i = 0; i < 600; ++i) {
        Bytes s(static_cast<std::size_t>(length(rng)));
        for (auto& b : s) b = static_cast<std::uint8_t>(pick(rng) == 0 ? any(rng) : interesting[which(rng)]);
        ASSERT_EQ(test::compare_walk_with_feed(s.data(), s.size()), "") << "stream " << i;
    }
}

// Pieces of a stream walk as the whole does.
TEST(RecordWalker, WalksAStreamInPiecesAsAWhole) {
    const Bytes bytes{0x01, 0x00, 0x00, 0x03, 'A', 'B', 'C', 0x09, 0xFD, 'H', 0, 6, 3, 10, 5, 0x0F, 0x1E, 0x61, 0x01, 0};
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        RecordWalker walker;
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        auto keep = [&](const Record& r) { pieces.emplace_back(r.offset, r.length); };
        walker.walk(std::span(bytes).first(cut), keep);
        walker.walk(std::span(bytes).subspan(cut), keep);
        walker.finish(keep);
        std::vector<std::pair<std::size_t, std::size_t>> whole;
        for (const Record& r : split_records(bytes)) whole.emplace_back(r.offset, r.length);
        EXPECT_EQ(pieces, whole) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace vk
