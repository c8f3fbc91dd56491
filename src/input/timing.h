// Ticks of the BIOS timer, the PC speaker, and the multitasker.
#pragma once

#include <cstdint>

namespace vk {

struct TimingState {
    std::uint8_t multitasker_present = 0;
};
extern TimingState timing;

std::uint16_t current_tick();       // low word of the BIOS tick count
void beep();
void speaker_tone(std::uint16_t frequency);
void speaker_off();
void yield_to_multitasker();
// The same, saying that nothing but a key matters until the tick count's low word reaches
// `tick`: the host may sleep until then.
void yield_until_tick(std::uint16_t tick);
void detect_multitasker();

}  // namespace vk
