// The register set of an int86-style service call.
#pragma once

#include <cstdint>

namespace vk::pc {

// Services take this by reference, so results go back to the caller in the same fields that
// carried the arguments.
struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
    bool zero_flag = false;
    bool carry_flag = false;

    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
    std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
    std::uint8_t dl() const { return static_cast<std::uint8_t>(dx); }
    // Only the high half changes: with ax at 0x1234, set_ah(0x56) leaves 0x5634, so al keeps its
    // 0x34.
    void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | v << 8); }
    void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
};

}  // namespace vk::pc
