// Timer channel 2 and port 61h: the speaker sounds while both port bits are set and a
// count is loaded, at the timer clock divided by the count.
#include "pc/speaker.h"

#include <gtest/gtest.h>

#include "pc/timing.h"

namespace vk::pc {
namespace {

void load(Speaker& s, std::uint16_t divisor) {
    s.write_port(0x42, static_cast<std::uint8_t>(divisor));
    s.write_port(0x42, static_cast<std::uint8_t>(divisor >> 8));
}

TEST(Speaker, SoundsAtTheClockOverTheDivisor) {
    struct Case {
        std::uint16_t divisor;
        unsigned hz;
    };
    const Case cases[] = {
        {1193, 1000}, {1491, 800}, {2, 596591}, {62799, 19}, {0, 18} /* 0 counts as 65536 */,
    };
    for (const auto& c : cases) {
        Speaker s;
        s.write_port(0x43, 0xB6);
        load(s, c.divisor);
        EXPECT_FALSE(s.sounding());
        s.write_port(0x61, 0x03);
        EXPECT_TRUE(s.sounding());
        EXPECT_EQ(s.frequency(), c.hz) << c.divisor;
        EXPECT_EQ(s.frequency(),
                  static_cast<unsigned>(pit_clock_hz / (c.divisor ? c.divisor : 65536)));
    }
}

TEST(Speaker, ReportsStartPitchChangeAndStop) {
    Speaker s;
    EXPECT_FALSE(s.write_port(0x61, 0x03));  // gate open, but no count yet
    EXPECT_FALSE(s.write_port(0x43, 0xB6));
    EXPECT_FALSE(s.write_port(0x42, 0xA9));  // low byte alone changes nothing
    EXPECT_TRUE(s.write_port(0x42, 0x04));   // 04A9h = 1193: starts at 1000 Hz
    EXPECT_EQ(s.frequency(), 1000u);
    EXPECT_FALSE(s.write_port(0x42, 0x52));
    EXPECT_TRUE(s.write_port(0x42, 0x09));  // 0952h = 2386: 500 Hz, no gap
    EXPECT_EQ(s.frequency(), 500u);
    EXPECT_EQ(s.read_port(0x61), 0x03);
    EXPECT_TRUE(s.write_port(0x61, 0x00));
    EXPECT_EQ(s.frequency(), 0u);
    EXPECT_FALSE(s.write_port(0x61, 0x00));
}

TEST(Speaker, OneBitOfPort61AloneIsSilent) {
    Speaker s;
    s.write_port(0x43, 0xB6);
    load(s, 1193);
    s.write_port(0x61, 0x01);
    EXPECT_FALSE(s.sounding());
    s.write_port(0x61, 0x02);
    EXPECT_FALSE(s.sounding());
}

TEST(Speaker, AModeWordForAnotherChannelLeavesChannelTwoAlone) {
    Speaker s;
    s.write_port(0x43, 0xB6);
    load(s, 1193);
    s.write_port(0x61, 0x03);
    EXPECT_FALSE(s.write_port(0x43, 0x36));  // channel 0
    EXPECT_EQ(s.frequency(), 1000u);
    EXPECT_TRUE(s.write_port(0x43, 0xB6));  // channel 2 again: stops until a count comes
    EXPECT_FALSE(s.sounding());
}

}  // namespace
}  // namespace vk::pc
