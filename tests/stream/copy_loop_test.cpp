// The copy loop: runs of delay records cut before a keystroke record (and before a cursor
// character after such a cut) and at the end of the tutorial, and the end of fast-forward.
#include <gtest/gtest.h>

#include "pc/program_exit.h"
#include "support/replay_fixture.h"
#include "commands/edit_run.h"
#include "commands/editor_role.h"

namespace vk::test {
namespace {

struct CutCase {
    const char* name;
    Bytes tutorial;
    Bytes work;         // what reaches the work file
    int delays_waited;  // delay records in the work file
    int keys;           // keystroke records in the work file
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// A run of delay records longer than the input's 64 KiB buffer, between two parts.
Bytes long_run(Bytes before, Bytes after) {
    before.insert(before.end(), 70000, 0x00);
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// clang-format off
const CutCase cut_cases[] = {
    {"run_before_key",          {0x00, 0x00, 0x00, 0x0F, 0x1E, 0x61},                   {0x0F, 0x1E, 0x61}, 0, 1},
    {"run_before_char_after_cut", {0x00, 0x0F, 0x1E, 0x61, 0x00, 0x00, 0x0A, 0x61},     {0x0F, 0x1E, 0x61, 0x0A, 0x61}, 0, 1},
    {"char_without_earlier_cut", {0x0F, 0x1E, 0x61, 0x00, 0x00, 0x0A, 0x61},            {0x0F, 0x1E, 0x61, 0x00, 0x00, 0x0A, 0x61}, 2, 1},
    {"runs_before_other_records", {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x41},           {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x41}, 2, 0},
    {"cut_forgotten_after_other_record",
        {0x00, 0x0F, 0x1E, 0x61, 0x00, 0x07, 0x00, 0x00, 0x0A, 0x61},
        {0x0F, 0x1E, 0x61, 0x00, 0x07, 0x00, 0x00, 0x0A, 0x61}, 2, 1},
    {"run_at_end",              {0x01, 0x00, 0x00, 0x01, 0x41, 0x00, 0x00, 0x00},       {0x01, 0x00, 0x00, 0x01, 0x41}, 0, 0},
    {"only_delays",             {0x00, 0x00, 0x00, 0x00},                               {}, 0, 0},
    {"empty",                   {},                                                     {}, 0, 0},
    {"zeros_inside_records",    {0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x0F, 0x1E, 0x61}, {0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x0F, 0x1E, 0x61}, 0, 1},
    {"zeros_inside_data_block", {0x0C, 0x03, 0x00, 0x00, 0x0F, 0x00, 0x0F, 0x1E, 0x61}, {0x0C, 0x03, 0x00, 0x00, 0x0F, 0x0F, 0x1E, 0x61}, 0, 1},
    {"record_cut_short",        {0x00, 0x01, 0x00, 0x00, 0x05, 0x41},                   {0x00, 0x01, 0x00, 0x00, 0x05, 0x41}, 1, 0},
    {"key_as_F0_is_no_key",     {0x00, 0x00, 0xF0, 0x1E, 0x61},                         {0x00, 0x00, 0xF0, 0x1E, 0x61}, 2, 1},
    {"long_run_before_key",     long_run({0x07, 0x07}, {0x0F, 0x1E, 0x61}),             {0x07, 0x07, 0x0F, 0x1E, 0x61}, 0, 1},
    {"long_run_before_text",    long_run({}, {0x01, 0x00, 0x00, 0x01, 0x41}),           long_run({}, {0x01, 0x00, 0x00, 0x01, 0x41}), 70000, 0},
    {"long_run_before_char_after_cut",
        long_run({0x00, 0x0F, 0x1E, 0x61}, {0x0A, 0x61}),                               {0x0F, 0x1E, 0x61, 0x0A, 0x61}, 0, 1},
    {"long_run_at_end",         long_run({0x07, 0x07}, {}),                             {0x07, 0x07}, 0, 0},
};
// clang-format on

struct LoopSetup {
    const char* name;
    bool fast_forward;
    bool multitasker;
};

class CopyLoop : public ::testing::TestWithParam<std::tuple<CutCase, LoopSetup>> {};

// The same stream with fast-forward on (nothing waits) and off (every delay that reaches
// the work file waits one tick, every keystroke waits for a key), with and without the
// multitasker.
TEST_P(CopyLoop, CutsDelayRuns) {
    const auto& [c, setup] = GetParam();
    struct Run : ReplayTest {
        explicit Run(bool multitasker) : ReplayTest(pc::PcOptions{.multitasker = multitasker}) {}
        void TestBody() override {}
    } run(setup.multitasker);
    write_file(run.dir / "lesson.tut", as_string(c.tutorial));
    editor.tutorial_in = pc::DosFile::open(run.dir / "lesson.tut", pc::DosFile::Access::read,
                                           pc::DosFile::Kind::binary);
    if (setup.fast_forward) {
        editor.fast_forward = 1;
        editor.skip_target = 32767;
    }
    for (int i = 0; i < (setup.fast_forward ? 0 : c.keys); ++i) run.tpc.key("Space");

    copy_loop();

    EXPECT_EQ(run.work_file(), as_string(c.work));
    EXPECT_EQ(run.tpc.pc.tick_count(),
              setup.fast_forward ? 0u : static_cast<unsigned>(c.delays_waited));
    EXPECT_EQ(run.tpc.steps_left(), 0u);
    EXPECT_EQ(editor.key_count, c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CopyLoop,
    ::testing::Combine(::testing::ValuesIn(cut_cases),
                       ::testing::Values(LoopSetup{"fast_forward", true, true},
                                         LoopSetup{"waiting", false, true},
                                         LoopSetup{"waiting_plain_dos", false, false})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

class FastForward : public ReplayTest {
  protected:
    void load(const Bytes& tutorial) {
        write_file(dir / "lesson.tut", as_string(tutorial));
        editor.tutorial_in = pc::DosFile::open(dir / "lesson.tut", pc::DosFile::Access::read,
                                               pc::DosFile::Kind::binary);
    }
};

// Fast-forward ends at the first record start after the target count other than a delay
// record; the keystroke after it is waited for again.
TEST_F(FastForward, EndsAtTheFirstNonDelayRecordAfterTheTarget) {
    load({0x0F, 0x1E, 0x61,                                 // key 1
          0x0F, 0x30, 0x62,                                 // key 2: the target
          0x00,                                             // delay: fast-forward goes on
          0x01, 0x00, 0x00, 0x01, 'A',                      // here it ends
          0x00,                                             // waited for
          0x01, 0x00, 0x02, 0x01, 'B', 0x0F, 0x2E, 0x63});  // waited for: c
    editor.fast_forward = 1;
    editor.skip_target = 2;
    tpc.key("c");
    copy_loop();
    EXPECT_EQ(editor.fast_forward, 0);
    EXPECT_EQ(editor.key_count, 3);
    EXPECT_EQ(tpc.pc.tick_count(), 1u);  // only the second delay waited
    EXPECT_EQ(tpc.steps_left(), 0u);     // the last keystroke took the c
}

TEST_F(FastForward, TheKeystrokeAfterTheTargetWaits) {
    load({0x0F, 0x1E, 0x61, 0x0F, 0x30, 0x62, 0x0F, 0x2E, 0x63});
    editor.fast_forward = 1;
    editor.skip_target = 2;
    // Nothing to press: the third keystroke waits, and the script has run out.
    try {
        copy_loop();
        ADD_FAILURE() << "the third keystroke did not wait";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_EQ(editor.key_count, 3);
    EXPECT_EQ(editor.fast_forward, 0);
}

TEST_F(FastForward, ATargetOfZeroEndsAtTheFirstRecord) {
    load({0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 'A'});
    editor.fast_forward = 1;
    editor.skip_target = 0;
    copy_loop();
    EXPECT_EQ(editor.fast_forward, 0);
    EXPECT_EQ(tpc.pc.tick_count(), 0u);  // the delays came before the first other record
}

// "Save changes" runs to the end, whatever the 16-bit key count meets on the way.
TEST_F(FastForward, ToTheEndPassesMoreThan32767Keystrokes) {
    Bytes tutorial;
    for (int i = 0; i < 33000; ++i) tutorial.insert(tutorial.end(), {0x0F, 0x1E, 0x61});
    load(tutorial);
    editor.fast_forward = 1;
    editor.skip_target = 32767;
    editor.fast_forward_to_end = 1;
    copy_loop();
    EXPECT_EQ(editor.fast_forward, 1);
    EXPECT_EQ(work_file().size(), tutorial.size());
}

TEST_F(FastForward, InRecordStartIsTheFirstDelayOfACutRun) {
    load({0x01, 0x00, 0x00, 0x01, 'A', 0x00, 0x00, 0x0F, 0x1E, 0x61});
    struct Spy : host::Host {
        void key_wait(pc::Pc&) override {
            in_start = editor.in_record_start;
            out_start = editor.out_record_start;
            throw pc::ProgramExit{9};
        }
        std::int32_t in_start = -1, out_start = -1;
    } spy;
    tpc.pc.set_host(&spy);
    EXPECT_THROW(copy_loop(), pc::ProgramExit);
    EXPECT_EQ(spy.in_start, 5);   // the first 00 of the run in the tutorial
    EXPECT_EQ(spy.out_start, 5);  // the 0F in the work file
    tpc.pc.set_host(&tpc.host);
}

// A local command at the keystroke behind a cut run sets both files back to the record
// starts, the first delay of the run in the tutorial; reading on cuts the same run again.
TEST_F(FastForward, ARunSetBackIntoIsCutAgain) {
    for (std::size_t run : {std::size_t{3}, std::size_t{70000}}) {
        SCOPED_TRACE(run);
        reset_editor_globals();
        editor.work_out = pc::DosFile::open(work_path, pc::DosFile::Access::write, pc::DosFile::Kind::binary);
        load([&] {
            Bytes b{0x07, 0x07};
            b.insert(b.end(), run, 0x00);
            b.insert(b.end(), {0x0F, 0x1E, 0x61, 0x01, 0x00, 0x00, 0x01, 'A'});
            return b;
        }());
        struct SetBack : host::Host {
            void key_wait(pc::Pc& pc) override {
                if (waits++ == 0) {
                    editor.tutorial_in->seek(editor.in_record_start);
                    editor.work_out->seek(editor.out_record_start);
                }
                pc.keyboard_event({pc::KeyboardEvent::Kind::key, 0x3920});
            }
            int waits = 0;
        } host;
        tpc.pc.set_host(&host);
        copy_loop();
        tpc.pc.set_host(&tpc.host);
        EXPECT_EQ(host.waits, 2);
        EXPECT_EQ(editor.key_count, 2);
        EXPECT_EQ(work_file(), as_string({0x07, 0x07, 0x0F, 0x1E, 0x61, 0x01, 0x00, 0x00, 0x01, 'A'}));
    }
}

}  // namespace
}  // namespace vk::test
