// The Linux console's shift state (TIOCLINUX subcode 6) as the PC's shift bits.
#include <gtest/gtest.h>

#include "host/terminal/terminal_host.h"

namespace vk::host {
namespace {

struct ConsoleCase {
    const char* name;
    std::uint8_t kg;        // KG_ bits: SHIFT 0, ALTGR 1, CTRL 2, ALT 3, SHIFTL 4, SHIFTR 5, CTRLL 6
    std::uint16_t bits;     // 0017h bits | 0018h bits << 8
};

class ConsoleShift : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleShift, GivesThePcShiftBits) {
    EXPECT_EQ(shift_bits_from_console(GetParam().kg), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(
    States, ConsoleShift,
    ::testing::Values(
        ConsoleCase{"Nothing", 0x00, 0x0000},
        // With the default keymap either Shift key reports as plain SHIFT.
        ConsoleCase{"PlainShiftCountsAsBoth", 0x01, 0x0003},
        ConsoleCase{"LeftShift", 0x11, 0x0002},
        ConsoleCase{"RightShift", 0x21, 0x0001},
        ConsoleCase{"Ctrl", 0x04, 0x0004},
        ConsoleCase{"LeftCtrl", 0x44, 0x0104},
        ConsoleCase{"Alt", 0x08, 0x0208},
        ConsoleCase{"AltGrIsAlt", 0x02, 0x0008},
        ConsoleCase{"CtrlAltTheShippedHotkey", 0x0C, 0x020C}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vk::host
