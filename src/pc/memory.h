// The PC's 1 MiB of memory. Video memory, the BIOS data area and the interrupt vector table
// are ordinary ranges of it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "pc/far_ptr.h"

namespace vk::pc {

class Memory {
public:
    // A PC's memory is 0 at power-on. Fresh pages from the system already are; they are
    // only touched (and counted) where the PC uses them.
    Memory();

    std::uint8_t peek(std::uint32_t linear) const { return bytes_[linear & mask]; }
    void poke(std::uint32_t linear, std::uint8_t value) { bytes_[linear & mask] = value; }
    std::uint8_t peek(FarPtr p) const { return peek(p.linear()); }
    void poke(FarPtr p, std::uint8_t value) { poke(p.linear(), value); }

    // Words are little-endian, as the 8086 stores them.
    std::uint16_t peek_word(FarPtr p) const {
        return static_cast<std::uint16_t>(peek(p) | peek(p + 1) << 8);
    }
    void poke_word(FarPtr p, std::uint16_t value) {
        poke(p, static_cast<std::uint8_t>(value));
        poke(p + 1, static_cast<std::uint8_t>(value >> 8));
    }
    std::uint32_t peek_dword(FarPtr p) const {
        return peek_word(p) | std::uint32_t{peek_word(p + 2)} << 16;
    }
    void poke_dword(FarPtr p, std::uint32_t value) {
        poke_word(p, static_cast<std::uint16_t>(value));
        poke_word(p + 2, static_cast<std::uint16_t>(value >> 16));
    }

    // Block copies between PC memory and the host; a block must not cross the 1 MiB end.
    void read(std::uint32_t linear, void* out, std::size_t count) const {
        std::memcpy(out, &bytes_[linear & mask], clamp(linear, count));
    }
    void write(std::uint32_t linear, const void* in, std::size_t count) {
        std::memcpy(&bytes_[linear & mask], in, clamp(linear, count));
    }
    // A direct view for a host that shows memory; not to be kept across editor code.
    const std::uint8_t* view(std::uint32_t linear) const { return &bytes_[linear & mask]; }
    std::uint8_t* data(std::uint32_t linear) { return &bytes_[linear & mask]; }

private:
    static constexpr std::uint32_t mask = memory_size - 1;
    static std::size_t clamp(std::uint32_t linear, std::size_t count) {
        std::size_t room = memory_size - (linear & mask);
        return count < room ? count : room;
    }
    struct Unmap {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t[], Unmap> bytes_;
};

}  // namespace vk::pc
