// A short seeded run of the command-record fuzz entry: streams rich in command records.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/records_fuzz_entry.h"

namespace vk::test {
namespace {

TEST(RecordsFuzz, SeededStreamsWithCommandRecords) {
    std::mt19937 random(7);
    for (int run = 0; run < 2000; ++run) {
        std::vector<std::uint8_t> data(1 + random() % 3000);
        for (auto& b : data) {
            // Mostly command-record bytes, so that markers, passwords and boxes come often.
            static constexpr std::uint8_t common[] = {0x09, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0x00, 0x0A};
            b = random() % 2 ? common[random() % std::size(common)] : static_cast<std::uint8_t>(random());
        }
        std::string fault = fuzz_records(data.data(), data.size());
        ASSERT_EQ(fault, "") << "run " << run;
    }
}

}  // namespace
}  // namespace vk::test
