// Random streams of command records, with the questions and boxes answered at random: the
// work file must come out as the rules say, and nothing may be written outside the screen
// or the commentary buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "pc/dos_file.h"
#include "pc/program_exit.h"
#include "stream/editor_state.h"
#include "stream/interpreter.h"
#include "support/files.h"
#include "support/test_pc.h"

namespace vk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The stream to feed, the keys to give, and what the work file must then hold, worked out
// from the rules for markers and boxes alone.
struct Plan {
    Bytes stream;
    std::vector<std::string> keys;
    Bytes work;
    // The modes the editor must end in. They follow the markers that reach the work file, not
    // those in the stream.
    std::uint8_t ignore_delays = 0;
    std::uint8_t key_mode = 1;
};

// Writes the stream and the expected work file side by side, keeping its own copy of the two
// modes, since whether a marker is asked about depends on those before it.
class Planner {
public:
    Planner(unsigned seed, bool fast_forward) : random_(seed), fast_forward_(fast_forward) {}

    // Adds whole records only, which is why the test can expect the interpreter back in state 0 at
    // the end.
    Plan make(int records) {
        for (int i = 0; i < records; ++i) {
            switch (pick(5)) {
                case 0: case 1: marker(); break;
                case 2: password(); break;
                case 3: commentary(); break;
                default: other(); break;
            }
        }
        plan_.ignore_delays = ignore_;
        plan_.key_mode = key_mode_;
        return plan_;
    }

private:
    // Both bounds are included, so the result is 0 to n - 1 and n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // A low of 1 keeps zeros out of texts, where a zero would end the text early.
    std::uint8_t any_byte(int low = 0) {
        return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(low, 255)(random_));
    }
    void both(const Bytes& b) {
        plan_.stream.insert(plan_.stream.end(), b.begin(), b.end());
        plan_.work.insert(plan_.work.end(), b.begin(), b.end());
    }

    void marker() {
        static constexpr std::uint8_t codes[] = {0xFB, 0xFC, 0xFE, 0xFF};
        std::uint8_t code = codes[pick(4)];
        bool delays = code == 0xFB || code == 0xFC;
        std::uint8_t value = code == 0xFC || code == 0xFE ? 1 : 0;
        // A reference, so the lines below compare and set whichever mode this marker belongs to.
        std::uint8_t& mode = delays ? ignore_ : key_mode_;
        plan_.stream.insert(plan_.stream.end(), {0x09, code});
        // Key mode starts at 1, so an FE as the first key marker is dropped without a question,
        // while an FF there is asked about.
        if ((mode != 0) == (value != 0)) return;  // repeats the mode: dropped
        if (!fast_forward_) {
            static const char* const answers[] = {"y", "n", "Esc", "Y", "N"};
            std::string answer = answers[pick(5)];
            plan_.keys.push_back(answer);
            // The mode stays as it was, so a later marker is compared with what the work file
            // says. After a removed FF, an FE is still a repeat.
            if (answer == "y" || answer == "Y") return;  // removed
        }
        plan_.work.insert(plan_.work.end(), {0x09, code});
        mode = value;
    }

    void password() {
        Bytes b{0x09, 0xFA};
        for (int n = pick(120); n > 0; --n) b.push_back(any_byte(1));
        b.push_back(0);
        both(b);
    }

    // Codes 0 to F9h only: FAh and up are the password, the markers and the box, which have rules
    // of their own.
    void other() { both({0x09, static_cast<std::uint8_t>(pick(0xFA))}); }

    void commentary() {
        // From empty to far longer than a screenful. At any length the work file must get the
        // whole text, while the test holds commentary_write_pos within commentary_buffer_size.
        static constexpr int lengths[] = {0, 1, 40, 3994, 3995, 3996, 4100, 7000};
        Bytes b{0x09, 0xFD};
        int length = pick(2) ? pick(200) : lengths[pick(8)];
        for (int n = 0; n < length; ++n) b.push_back(pick(8) == 0 ? 0x0A : any_byte(1));
        // Boxes mostly on the screen, some anywhere.
        bool anywhere = pick(4) == 0;
        int width = anywhere ? any_byte() : 2 + pick(40);
        int height = anywhere ? any_byte() : 2 + pick(10);
        // A box of width 40 gets a column from 1 to 41, so its right edge is at most 41 + 39 = 80.
        // Rows work the same way against 25.
        int column = anywhere ? any_byte() : 1 + pick(81 - std::min(width, 80));
        int row = anywhere ? any_byte() : 1 + pick(26 - std::min(height, 25));
        for (int v : {0, width, height, column, row}) b.push_back(static_cast<std::uint8_t>(v));
        // Copied before the moves below, because the stream keeps the box's first place and only
        // the work file gets the new one.
        plan_.stream.insert(plan_.stream.end(), b.begin(), b.end());
        if (!fast_forward_) {
            // Follows the box as the editor should move it. A key at the edge is still given but
            // moves nothing: with height 10, row 15 can go down to 16 and no further. The sums are
            // plain ints, so a box placed anywhere, say column 200 and width 100, gives 300 and
            // does not wrap.
            for (int moves = pick(6); moves > 0; --moves) {
                switch (pick(4)) {
                    case 0: plan_.keys.push_back("Up"); if (row > 1) --row; break;
                    case 1: plan_.keys.push_back("Down"); if (row + height <= 25) ++row; break;
                    case 2: plan_.keys.push_back("Left"); if (column > 1) --column; break;
                    default: plan_.keys.push_back("Right"); if (column + width <= 80) ++column; break;
                }
            }
            if (pick(3) == 0) plan_.keys.push_back("x");  // beeps, closes nothing
            plan_.keys.push_back(pick(2) ? "Esc" : "Space");
            // The record ends in column and row, so these two bytes alone change; the size and
            // text come out as they went in.
            b[b.size() - 2] = static_cast<std::uint8_t>(column);
            b[b.size() - 1] = static_cast<std::uint8_t>(row);
        }
        plan_.work.insert(plan_.work.end(), b.begin(), b.end());
    }

    std::mt19937 random_;
    bool fast_forward_;
    Plan plan_;
    // These must match the modes the editor starts with, or the first marker would be judged
    // wrongly.
    std::uint8_t ignore_ = 0;
    std::uint8_t key_mode_ = 1;
};

class RandomStreams : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomStreams, WorkFileIsWhatTheRulesSayAndNothingIsWrittenOutside) {
    for (bool fast_forward : {false, true}) {
        SCOPED_TRACE(fast_forward ? "fast-forward" : "stepping");
        TestPc t;
        TempDir dir;
        config.hotkey_mask = 0x0C;
        Plan plan = Planner(GetParam(), fast_forward).make(40);
        // All answers are queued before the first byte is fed, so one question too many or too few
        // shifts every answer after it.
        for (const std::string& k : plan.keys) t.key(k);

        std::uint32_t screen = t.pc.display_buffer().linear();
        // Marks 4096 bytes on each side of the 4000-byte screen. With i at 1 the upper mark falls
        // on offset 4000, the first byte past the end.
        for (std::uint32_t i = 1; i <= 4096; ++i) {
            t.pc.memory().poke(screen - i, 0x5A);
            t.pc.memory().poke(screen + 3999 + i, 0xA5);
        }
        // Boxes may cover the screen while open, but each must put back what lay under it when it
        // closes.
        std::vector<std::uint8_t> before = t.video_bytes();

        editor.fast_forward = fast_forward;
        editor.work_out = pc::DosFile::open(dir / "work.$$$", pc::DosFile::Access::write,
                                            pc::DosFile::Kind::binary);
        ASSERT_TRUE(editor.work_out);
        try {
            for (std::uint8_t b : plan.stream) {
                feed_byte(b);
                // Checked after every byte, so an overrun stops the test at the byte that caused
                // it.
                ASSERT_LE(editor.commentary_write_pos, commentary_buffer_size);
            }
        } catch (const pc::ProgramExit&) {
            FAIL() << "the editor asked more than the rules say";
        }
        // Keys left over mean that a question or box never came up.
        EXPECT_EQ(t.steps_left(), 0u) << "the editor asked less than the rules say";
        EXPECT_EQ(editor.interpreter_state, 0);
        EXPECT_EQ(editor.ignore_delays, plan.ignore_delays);
        EXPECT_EQ(editor.key_mode, plan.key_mode);
        EXPECT_EQ(t.video_bytes(), before);
        for (std::uint32_t i = 1; i <= 4096; ++i) {
            ASSERT_EQ(t.pc.memory().peek(screen - i), 0x5A) << i;
            ASSERT_EQ(t.pc.memory().peek(screen + 3999 + i), 0xA5) << i;
        }
        editor.work_out->close();
        editor.work_out.reset();
        std::string written = read_file(dir / "work.$$$");
        EXPECT_EQ(Bytes(written.begin(), written.end()), plan.work);
    }
}

// The upper end is not included: seeds 1 to 40, each played both stepping and in fast-forward.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomStreams, ::testing::Range(1u, 41u));

}  // namespace
}  // namespace vk::test
