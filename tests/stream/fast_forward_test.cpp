// Fast-forward a span at a time against the byte-by-byte reference: random tutorials (runs
// of delay records across the input buffer's edges and cut before keys, markers,
// commentaries, passwords, records cut by the buffer's end, continuation bytes) through the
// copy loop both ways must leave the same screen, cursor, counters, operands and work file.
#include <gtest/gtest.h>

#include <random>

#include "support/fast_forward_entry.h"
#include "support/replay_fixture.h"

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

TEST(FastForwardInSpans, RandomTutorialsComeOutAsByteByByte) {
    const FastForwardSetup setups[] = {
        {"to_the_end", -1, false, false},
        {"ending_at_a_stop", 40, false, false},
        {"int10_hooked", -1, false, true},
        {"screen_at_a_segment_end", 30, true, false},
        {"playing_delays_before_keys", -1, false, false, true},
        {"playing_and_ending_at_a_stop", 25, false, false, true},
    };
    TempDir dir;
    for (unsigned round = 0; round < 60; ++round) {
        Bytes tutorial = StreamMaker(round).make(round % 5 == 0 ? 300000 : 20000);
        const FastForwardSetup& setup = setups[round % std::size(setups)];
        std::string fault = compare_feeds(as_string(tutorial), setup, dir.path());
        ASSERT_EQ(fault, "") << "round " << round << ", " << setup.name;
    }
}

}  // namespace
}  // namespace vk::test
