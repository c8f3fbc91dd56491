// Timer channel 2 and port 61h, as far as the PC speaker needs them. The speaker sounds
// while the gate (bit 0) and data (bit 1) of port 61h are both set and channel 2 holds a
// count; its pitch is the timer clock divided by that count.
#pragma once

#include <cstdint>

namespace vk::pc {

class Speaker {
public:
    // Returns true when what is heard changed (started, stopped, or changed pitch).
    bool write_port(std::uint16_t port, std::uint8_t value);
    std::uint8_t read_port(std::uint16_t port) const;

    bool sounding() const { return (port61_ & 0x03) == 0x03 && count_loaded_; }
    unsigned frequency() const;  // Hz while sounding, else 0

private:
    std::uint8_t port61_ = 0;
    std::uint8_t mode_ = 0;
    bool count_loaded_ = false;
    bool high_byte_next_ = false;
    std::uint8_t low_byte_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace vk::pc
