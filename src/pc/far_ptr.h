// Real-mode addresses: a segment and a 16-bit offset, 16 bytes to a segment step.
#pragma once

#include <cstdint>

namespace vk::pc {

inline constexpr std::uint32_t memory_size = 0x100000;  // 1 MiB, as a real-mode PC addresses it

struct FarPtr {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;

    // Linear address; wraps at 1 MiB as the 8086 does (no A20 gate here).
    constexpr std::uint32_t linear() const {
        return ((std::uint32_t{segment} << 4) + offset) & (memory_size - 1);
    }
    // The offset moves within its segment and wraps at 64 KiB, as 16-bit offset arithmetic does.
    constexpr FarPtr operator+(std::uint32_t delta) const {
        return {segment, static_cast<std::uint16_t>(offset + delta)};
    }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

}  // namespace vk::pc
