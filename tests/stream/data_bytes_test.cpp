// feed_data_bytes: the data bytes of text runs and data blocks fed in one pass come out as
// feed_byte gives them one by one: the same screen, work file and interpreter fields.
#include <gtest/gtest.h>

#include <random>

#include "support/replay_fixture.h"

namespace vk::test {
namespace {

// Everything in which the two ways of feeding have to agree. The interpreter's fields are included
// because a wrong count or offset might not show on the screen until a later record.
struct Outcome {
    Screen screen;
    std::string work;
    InterpreterState state;
    std::uint16_t screen_offset, run_count;
};

// Feeds the stream byte by byte, or in passes of up to `chunk` bytes wherever the
// interpreter takes data bytes.
Outcome feed_stream(const Bytes& stream, std::size_t chunk, pc::PcOptions options = {}) {
    // ReplayTest is a test fixture with a pure virtual TestBody; the empty override makes it an
    // ordinary object, so each call can work on a setup of its own.
    struct Run : ReplayTest {
        explicit Run(pc::PcOptions o) : ReplayTest(o) {}
        void TestBody() override {}
    } run(options);
    // Keeps the feed from waiting for keys or delays.
    editor.fast_forward = 1;
    run.paint(pattern_screen());
    for (std::size_t i = 0; i < stream.size();) {
        // A chunk of 0 never calls feed_data_bytes and so gives the byte by byte reference.
        // Otherwise the length offered is cut to what is left of the stream.
        std::size_t n = chunk ? feed_data_bytes(&stream[i], std::min(chunk, stream.size() - i)) : 0;
        // Zero means that the interpreter is not inside data bytes. Feeding one byte singly then
        // gets past record headers and makes sure that the loop moves on.
        if (n == 0) {
            feed_byte(stream[i]);
            n = 1;
        }
        i += n;
    }
    Outcome o{run.screen_bytes(), "", editor.interpreter_state, editor.screen_offset,
              editor.run_count};
    o.work = run.work_file();
    return o;
}

void expect_same(const Outcome& a, const Outcome& b, const std::string& what) {
    EXPECT_TRUE(a.screen == b.screen) << what << screen_difference(a.screen, b.screen);
    EXPECT_EQ(a.work, b.work) << what;
    EXPECT_EQ(a.state, b.state) << what;
    EXPECT_EQ(a.screen_offset, b.screen_offset) << what;
    EXPECT_EQ(a.run_count, b.run_count) << what;
}

TEST(FeedDataBytes, TakesNothingOutsideTextRunsAndDataBlocks) {
    TestPc tpc;
    const std::uint8_t b[3] = {1, 2, 3};
    EXPECT_EQ(feed_data_bytes(b, 3), 0u);
    editor.interpreter_state = 0x33;
    EXPECT_EQ(feed_data_bytes(b, 3), 0u);
}

TEST(FeedDataBytes, StopsWhereTheRecordEnds) {
    struct Case {
        const char* name;
        Bytes stream;
    };
    const Case cases[] = {
        {"text_run", {0x01, 0x00, 0x10, 0x03, 'a', 'b', 'c', 0x01, 0x00, 0x00, 0x01, 'Z'}},
        {"text_run_past_the_end", {0x01, 0x0F, 0x9A, 0x06, 1, 2, 3, 4, 5, 6, 0x0A, 'q'}},
        {"text_run_outside", {0x01, 0x10, 0x00, 0x02, 1, 2, 0x01, 0x00, 0x00, 0x01, 'Z'}},
        {"data_block", {0x0C, 0x02, 0x01, 0x01, 0x01, 0x00, 0x00, 0x01, 'Z'}},
        {"data_block_of_256",
         [] {
             Bytes b{0x0C, 0x00};
             // A count byte of 00 stands for 256 data bytes. They have the value 01, which also
             // starts a text record, so a pass that miscounts would soon put the following bytes
             // out of step.
             b.insert(b.end(), 256, 0x01);
             b.insert(b.end(), {0x01, 0x00, 0x00, 0x01, 'Z'});
             return b;
         }()},
        {"continued_by_13", {0x01, 0x00, 0x00, 0x01, 'A', 0x13, 'B', 'C', 'D'}},
        {"continued_by_C1", {0x0C, 0x01, 0x00, 0xC1, 0x01, 0x02, 0x03}},
    };
    for (const auto& c : cases) {
        Outcome one_by_one = feed_stream(c.stream, 0);
        // 1000 is more than the longest stream here, so such a pass is offered the whole rest of
        // the stream and must stop by itself at the record's end.
        for (std::size_t chunk : {1u, 2u, 7u, 1000u}) {
            expect_same(feed_stream(c.stream, chunk), one_by_one,
                        std::string(c.name) + " in passes of " + std::to_string(chunk));
        }
    }
}

TEST(FeedDataBytes, RandomStreamsComeOutTheSame) {
    // The fixed seed gives the same streams on every run, so a failing round can be repeated.
    // Kinds 4 and 5 both reach the default branch, which adds runs of 1 to 400 bytes.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> any(0, 255), kind(0, 5), length(1, 400);
    for (int round = 0; round < 150; ++round) {
        Bytes s;
        while (s.size() < 3000) {
            switch (kind(rng)) {
                case 0:
                    // The first offset byte stays below 16, so offsets run up to 4095 and some
                    // text runs start or end beyond the 4000 screen bytes.
                    s.insert(s.end(), {0x01, static_cast<std::uint8_t>(any(rng) % 16),
                                       static_cast<std::uint8_t>(any(rng)),
                                       static_cast<std::uint8_t>(any(rng))});
                    break;
                case 1:
                    s.insert(s.end(), {0x0C, static_cast<std::uint8_t>(any(rng))});
                    break;
                case 2:
                    s.push_back(0x13);
                    break;
                case 3:
                    s.push_back(0xC1);
                    break;
                default:
                    for (int i = length(rng); i > 0; --i)
                        s.push_back(
                            static_cast<std::uint8_t>(any(rng) % 0x08 == 1 ? 0x07 : any(rng)));
            }
        }
        // Goes over the whole stream, headers and counts included; a length of 09 turns into 07,
        // which is still a valid length.
        for (std::uint8_t& b : s) {
            if (b == 0x09 || (b >= 0x90 && b <= 0x93) || b == 0x0F || b == 0xF0)
                b = 0x07;  // no command records or keys
        }
        Outcome one_by_one = feed_stream(s, 0);
        // Pass sizes go from 1 to 64 and start again, so record ends fall at many different points
        // within a pass.
        expect_same(feed_stream(s, 1 + static_cast<std::size_t>(round % 64)), one_by_one,
                    "round " + std::to_string(round));
        // Stops after the first round that differs, whose number is in the message.
        if (HasFailure()) return;
    }
}

TEST(FeedDataBytes, ScreenNearTheTopOfItsSegment) {
    // Offset 0F90 is 3984, so the 16 characters fill the screen's last 16 bytes. Added to F800
    // this passes FFFF, the highest offset in a segment, and both ways of feeding must treat that
    // alike.
    Bytes s{0x01, 0x0F, 0x90, 0x10};
    for (int i = 0; i < 16; ++i) s.push_back(static_cast<std::uint8_t>('a' + i));
    pc::PcOptions shadow{.shadow_buffer = {0x9000, 0xF800}};
    expect_same(feed_stream(s, 100, shadow), feed_stream(s, 0, shadow),
                "shadow buffer at 9000:F800");
}

}  // namespace
}  // namespace vk::test
