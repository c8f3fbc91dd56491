// A short seeded run of the export fuzz target inside the ordinary tests: random tutorials
// made of whole records (with a password now and then), and random bytes, in every format.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/export_fuzz_entry.h"

namespace vk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One record of a kind the exporter draws, waits at or passes, with random operands.
void add_record(Bytes& out, std::mt19937& random) {
    auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    auto offset_high = [&] { return static_cast<std::uint8_t>(random() % 16); };  // mostly on the screen
    switch (random() % 12) {
        case 0: out.insert(out.end(), 1 + random() % 20, 0x00); break;  // delays
        case 1: {
            const auto n = static_cast<std::uint8_t>(1 + random() % 40);
            out.insert(out.end(), {0x01, offset_high(), byte(), n});
            for (int i = 0; i < n; ++i) out.push_back(byte());
            break;
        }
        case 2: out.insert(out.end(), {0x02, static_cast<std::uint8_t>(random() % 80), static_cast<std::uint8_t>(random() % 25)}); break;
        case 3: out.insert(out.end(), {0x03, offset_high(), byte(), byte(), byte()}); break;
        case 4: out.insert(out.end(), {0x05, offset_high(), byte(), byte(), byte(), byte()}); break;
        case 5: out.insert(out.end(), {0x06, offset_high(), byte(), offset_high(), byte(), offset_high(), byte()}); break;
        case 6: out.insert(out.end(), {0x0A, byte()}); break;
        case 7: out.insert(out.end(), {0x0F, byte(), byte()}); break;  // a key
        case 8: {  // a marker
            static constexpr std::uint8_t markers[] = {0xFB, 0xFC, 0xFE, 0xFF};
            out.insert(out.end(), {0x09, markers[random() % 4]});
            break;
        }
        case 9: {  // a commentary box, of any size and place
            out.insert(out.end(), {0x09, 0xFD});
            for (auto i = static_cast<int>(random() % 60); i > 0; --i) out.push_back(static_cast<std::uint8_t>(random() % 8 ? 'a' + random() % 26 : '\n'));
            out.insert(out.end(), {0x00, byte(), byte(), byte(), byte()});
            break;
        }
        case 10: out.insert(out.end(), {0x04, offset_high(), byte(), byte(), byte()}); break;
        default: out.push_back(byte()); break;  // anything at all
    }
}

TEST(ExportFuzzReplay, RandomTutorialsExportInEveryFormatOrFailCleanly) {
    std::mt19937 random(20261226);
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE(run);
        Bytes data{static_cast<std::uint8_t>(run)};  // the format, and a picture's stop
        if (run % 5 == 4) {
            data.resize(1 + random() % 1500);
            for (std::size_t i = 1; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(random());
        } else {
            if (run % 7 == 0) data.insert(data.end(), {0x09, 0xFA, 'p' ^ password_mask, 'w' ^ password_mask, 0x00});
            for (auto n = static_cast<int>(random() % 80); n > 0; --n) add_record(data, random);
        }
        vk::fuzz::export_bytes(data.data(), data.size());
    }
}

}  // namespace
}  // namespace vk::test
