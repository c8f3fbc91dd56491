// Fast-forward a span at a time against the byte-by-byte reference: random tutorials (runs
// of delay records across the input buffer's edges and cut before keys, markers,
// commentaries, passwords, records cut by the buffer's end, continuation bytes) through the
// copy loop both ways must leave the same screen, cursor, counters, operands and work file.
#include <gtest/gtest.h>

#include <random>

#include "pc/program_exit.h"
#include "replay_fixture.h"
#include "stream/copy_loop.h"
#include "screen/console.h"
#include "stream/format.h"

namespace vk::test {
namespace {

// A tutorial as a recorded session might hold it, with the author's additions and damage.
class StreamMaker {
public:
    explicit StreamMaker(unsigned seed) : rng_(seed) {}

    Bytes make(std::size_t size) {
        Bytes b;
        while (b.size() < size) record(b);
        if (roll(2) == 0) b.insert(b.end(), {0x00, 0x00, 0x0F, 0x1E, 0x61});  // ends in a cut run
        if (roll(4) == 0) b.resize(b.size() - static_cast<std::size_t>(roll(4)));  // cut inside a record
        return b;
    }

private:
    int roll(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    std::uint8_t any() { return static_cast<std::uint8_t>(roll(256)); }
    // Offsets mostly on the screen, some near its end and past it.
    void offset(Bytes& b) {
        int o = roll(8) == 0 ? 3900 + roll(200) : roll(4000);
        b.push_back(static_cast<std::uint8_t>(o >> 8));
        b.push_back(static_cast<std::uint8_t>(o));
    }
    void delays(Bytes& b) {
        int n = roll(40) == 0 ? 60000 + roll(20000) : 1 + roll(5);
        b.insert(b.end(), static_cast<std::size_t>(n), 0x00);
    }

    // A learner typing: each key with its echo, pauses between them, some cut.
    void typing(Bytes& b) {
        for (int k = 1 + roll(6); k > 0; --k) {
            auto c = static_cast<std::uint8_t>('a' + roll(26));
            if (roll(2)) delays(b);
            b.insert(b.end(), {0x0F, 0x1E, c});
            if (roll(2)) delays(b);
            b.insert(b.end(), {0x0A, c});
        }
    }

    void record(Bytes& b) {
        switch (roll(23)) {
            case 22: typing(b); break;
            case 0: case 1: case 2: delays(b); break;
            case 3: case 4: b.insert(b.end(), {0x0F, static_cast<std::uint8_t>(0x10 + roll(40)), static_cast<std::uint8_t>('a' + roll(26))}); break;
            case 5: case 6: b.insert(b.end(), {0x0A, static_cast<std::uint8_t>('a' + roll(26))}); break;
            case 7: {
                int n = roll(6) == 0 ? 0 : 1 + roll(120);  // 0 stands for 256
                b.push_back(0x01);
                offset(b);
                b.push_back(static_cast<std::uint8_t>(n));
                for (int i = n == 0 ? 256 : n; i > 0; --i) b.push_back(any());
                break;
            }
            case 8: b.insert(b.end(), {0x02, static_cast<std::uint8_t>(roll(90)), static_cast<std::uint8_t>(roll(28))}); break;
            case 9: case 10: {
                b.push_back(static_cast<std::uint8_t>(roll(2) ? 0x03 : 0x04));
                offset(b);
                b.insert(b.end(), {static_cast<std::uint8_t>(roll(4) ? roll(90) : any()), any()});
                break;
            }
            case 11:
                b.push_back(0x05);
                offset(b);
                b.insert(b.end(), {static_cast<std::uint8_t>(roll(3) ? 80 : roll(90)), static_cast<std::uint8_t>(roll(26)), any()});
                break;
            case 12:
                b.push_back(0x06);
                offset(b);
                offset(b);
                b.insert(b.end(), {static_cast<std::uint8_t>(roll(16)), any()});
                break;
            case 13: b.insert(b.end(), {static_cast<std::uint8_t>(0x07 + roll(2) * (roll(2) ? 4 : 6)), any()}); break;
            case 14: {
                int n = roll(5) == 0 ? 0 : 1 + roll(255);
                b.insert(b.end(), {0x0C, static_cast<std::uint8_t>(n)});
                for (int i = n == 0 ? 256 : n; i > 0; --i) b.push_back(roll(3) ? any() : 0x00);
                break;
            }
            case 15: case 16: b.insert(b.end(), {0x09, static_cast<std::uint8_t>(0xFB + roll(5))}); break;  // markers (FD is a box)
            case 17:
                b.insert(b.end(), {0x09, 0xFD, 'N', 'o', 't', 'e', 0x00, 8, 3, static_cast<std::uint8_t>(1 + roll(70)), static_cast<std::uint8_t>(1 + roll(22))});
                break;
            case 18: b.insert(b.end(), {0x09, 0xFA, 0xC1, 0xC2, 0x00}); break;
            case 19: b.push_back(static_cast<std::uint8_t>(0x10 + roll(0xF0))); break;  // a continuation or filler byte
            case 20: b.insert(b.end(), {0x09, any()}); break;
            default: b.insert(b.end(), {0x0E, any()}); break;
        }
    }

    std::mt19937 rng_;
};

// Answers whatever the editor waits for once fast-forward has ended: a key from a fixed
// cycle (Space passes a keystroke, Esc closes a box, n and y answer a marker's question),
// and a tick whenever it idles.
class AnsweringHost : public host::Host {
public:
    void key_wait(pc::Pc& pc) override {
        static constexpr std::uint16_t keys[] = {0x3920, 0x011B, 0x316E, 0x1579};
        pc.keyboard_event({pc::KeyboardEvent::Kind::key, keys[turn_++ % std::size(keys)]});
    }
    void idle(pc::Pc& pc) override { pc.timer_tick(); }

private:
    std::size_t turn_ = 0;
};

struct RunSetup {
    const char* name;
    std::int16_t skip_target;   // -1: to the end of the file
    bool shadow_at_segment_end; // the screen not in one piece of host memory
    bool hooked_int10;          // every cursor move is seen
};

struct Outcome {
    Screen screen;  // the 4000 bytes and 256 on either side
    std::string work;
    std::vector<std::uint16_t> cursor_moves;  // through a hooked INT 10h
    std::string fields;
};

constexpr pc::FarPtr int10_hook{0x1000, 0x0300};

Outcome replay(const Bytes& tutorial, const RunSetup& setup, Feed feed) {
    struct Run : ReplayTest {
        explicit Run(pc::PcOptions o) : ReplayTest(o) {}
        void TestBody() override {}
    } run(setup.shadow_at_segment_end ? pc::PcOptions{.shadow_buffer = {0x9000, 0xF800}} : pc::PcOptions{});
    AnsweringHost host;
    run.tpc.pc.set_host(&host);
    run.paint(pattern_screen());
    Outcome o;
    if (setup.hooked_int10) {
        pc::FarPtr bios = run.tpc.pc.vector(0x10);
        run.tpc.pc.register_handler(int10_hook, [&o, bios](pc::Regs& r) {
            if (r.ah() == 0x02) o.cursor_moves.push_back(r.dx);
            pc::machine().call(bios, r);
        });
        run.tpc.pc.set_vector(0x10, int10_hook);
    }
    write_file(run.dir / "lesson.tut", as_string(tutorial));
    editor.tutorial_in = pc::DosFile::open(run.dir / "lesson.tut", pc::DosFile::Access::read, pc::DosFile::Kind::binary);
    editor.fast_forward = 1;
    editor.skip_target = setup.skip_target < 0 ? 32767 : setup.skip_target;
    editor.fast_forward_to_end = setup.skip_target < 0 ? 1 : 0;

    copy_loop(feed);

    const EditorState& e = editor;
    std::ostringstream f;
    f << "state " << int{e.interpreter_state} << " in " << e.in_record_start << " out " << e.out_record_start
      << " ff " << int{e.fast_forward} << " keys " << e.key_count << " ignore " << int{e.ignore_delays}
      << " mode " << int{e.key_mode} << " cut " << int{e.delays_cut_before_key} << " offset " << e.screen_offset
      << " source " << e.source_offset << " count " << e.run_count << " height " << e.rect_height << " column "
      << int{e.cursor_column} << " row " << int{e.cursor_row} << " scan " << int{e.key_scan} << " console "
      << int{console.console_cursor.column} << "," << int{console.console_cursor.row} << " bios cursor "
      << run.tpc.pc.memory().peek_word(pc::bda::at(pc::bda::cursor_pos)) << " ticks " << run.tpc.pc.tick_count()
      << " input at " << e.tutorial_in->tell();
    o.fields = f.str();
    o.screen.resize(4000 + 512);
    run.tpc.pc.memory().read(video.screen_base.linear() - 256, o.screen.data(), o.screen.size());
    o.work = run.work_file();
    run.tpc.pc.set_host(&run.tpc.host);
    return o;
}

TEST(FastForwardInSpans, RandomTutorialsComeOutAsByteByByte) {
    const RunSetup setups[] = {
        {"to_the_end", -1, false, false},
        {"ending_at_a_stop", 40, false, false},
        {"int10_hooked", -1, false, true},
        {"screen_at_a_segment_end", 30, true, false},
    };
    for (unsigned round = 0; round < 48; ++round) {
        Bytes tutorial = StreamMaker(round).make(round % 4 == 0 ? 300000 : 20000);
        const RunSetup& setup = setups[round % std::size(setups)];
        SCOPED_TRACE("round " + std::to_string(round) + ", " + setup.name);
        Outcome reference = replay(tutorial, setup, Feed::byte_by_byte);
        Outcome spans = replay(tutorial, setup, Feed::in_spans);
        EXPECT_EQ(spans.fields, reference.fields);
        EXPECT_TRUE(spans.screen == reference.screen) << screen_difference(spans.screen, reference.screen);
        EXPECT_EQ(spans.work.size(), reference.work.size());
        EXPECT_TRUE(spans.work == reference.work) << "the work files differ";
        EXPECT_EQ(spans.cursor_moves, reference.cursor_moves);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace vk::test
