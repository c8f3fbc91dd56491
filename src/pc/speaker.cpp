#include "pc/speaker.h"

#include "pc/timing.h"

namespace vk::pc {

namespace {
constexpr std::uint16_t channel2_port = 0x42;
constexpr std::uint16_t timer_mode_port = 0x43;
constexpr std::uint16_t system_port = 0x61;
constexpr std::uint8_t channel_bits = 0xC0;  // mode byte bits 6-7: which channel
constexpr std::uint8_t channel2 = 0x80;
}  // namespace

unsigned Speaker::frequency() const {
    if (!sounding()) return 0;
    std::uint32_t count = count_ == 0 ? 65536 : count_;  // a count of 0 means 65536
    return static_cast<unsigned>(pit_clock_hz / count);
}

bool Speaker::write_port(std::uint16_t port, std::uint8_t value) {
    unsigned before = frequency();
    switch (port) {
        case system_port:
            port61_ = value;
            break;
        case timer_mode_port:
            // A mode word for channel 2 stops its output until a new count arrives.
            if ((value & channel_bits) == channel2) {
                mode_ = value;
                count_loaded_ = false;
                high_byte_next_ = false;
            }
            break;
        case channel2_port:
            // Mode B6h loads the count low byte first, then high byte.
            if (!high_byte_next_) {
                low_byte_ = value;
                high_byte_next_ = true;
            } else {
                count_ = low_byte_ | std::uint32_t{value} << 8;
                count_loaded_ = true;
                high_byte_next_ = false;
            }
            break;
        default:
            break;
    }
    return frequency() != before;
}

std::uint8_t Speaker::read_port(std::uint16_t port) const {
    return port == system_port ? port61_ : 0xFF;
}

}  // namespace vk::pc
