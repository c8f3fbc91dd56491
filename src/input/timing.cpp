/*
 * Sounds the speaker and gives up processor time while the program waits on the BIOS tick count. A
 * beep starts a tone, yields until enough ticks have passed, then silences it. The yields do
 * nothing until detect_multitasker() has found a multitasker and set the shared flag.
 */
#include "input/timing.h"

#include "config/configuration.h"
#include "pc/bios_data.h"
#include "pc/pc.h"
#include "screen/video.h"

namespace vk {

TimingState timing;

namespace {
constexpr std::uint16_t channel2_port = 0x42;
constexpr std::uint16_t timer_mode_port = 0x43;
constexpr std::uint16_t system_port = 0x61;
constexpr std::uint8_t speaker_bits = 0x03;        // timer 2 gate and speaker data
constexpr std::uint8_t square_wave_mode = 0xB6;    // channel 2, low then high byte, mode 3
constexpr std::uint32_t timer_clock = 1193181;     // what the divisor is reckoned against
}  // namespace

std::uint16_t current_tick() { return pc::machine().bios_word(pc::bda::tick_count); }

void speaker_tone(std::uint16_t frequency) {
    // 1193181 / 18 is 66287, too large for 16 bits, while 19 gives 62799; the test also keeps zero
    // out of the division.
    if (frequency <= 18) return;  // the divisor would not fit 16 bits
    auto divisor = static_cast<std::uint16_t>(timer_clock / frequency);
    std::uint8_t port = pc::inp(system_port);
    if ((port & speaker_bits) == 0) {
        pc::outp(system_port, static_cast<std::uint8_t>(port | speaker_bits));
        pc::outp(timer_mode_port, square_wave_mode);
    }
    // Low byte first, as the mode byte asks: 1000 Hz gives 1193, sent as A9h, then 04h.
    pc::outp(channel2_port, static_cast<std::uint8_t>(divisor));
    pc::outp(channel2_port, static_cast<std::uint8_t>(divisor >> 8));
}

void speaker_off() {
    pc::outp(system_port, static_cast<std::uint8_t>(pc::inp(system_port) & ~speaker_bits));
}

void beep() {
    speaker_tone(config.beep_frequency);
    std::uint16_t start = current_tick();
    // The unsigned 16-bit difference survives a wrap: from FFFEh to 0003h is 5 ticks.
    while (static_cast<std::uint16_t>(current_tick() - start) < config.beep_duration) {
        yield_to_multitasker();
    }
    speaker_off();
}

void yield_to_multitasker() {
    if (timing.multitasker_present != 1) return;
    for (std::uint16_t call : {std::uint16_t{0x101A}, std::uint16_t{0x1000}, std::uint16_t{0x1025}}) {
        pc::Regs r;
        r.ax = call;
        pc::int86(0x15, r);
    }
}

void yield_until_tick(std::uint16_t tick) {
    pc::machine().wake_at_tick(tick);
    yield_to_multitasker();
}

void detect_multitasker() {
    pc::Regs r;
    r.ax = 0x2B01;
    r.cx = 0x4445;  // 'DE'
    r.dx = 0x5351;  // 'SQ'
    pc::int86(0x21, r);
    // DOS refuses these letters as a date with FFh; another answer means a multitasker took the
    // call.
    if (r.al() == 0xFF) return;
    timing.multitasker_present = 1;
    pc::Regs v;
    v.set_ah(0xFE);
    // screen_base must be set by now: it goes in as ES:DI, and what comes back replaces it.
    v.es = video.screen_base.segment;
    v.di = video.screen_base.offset;
    pc::int86(0x10, v);
    video.screen_base = {v.es, v.di};
}

}  // namespace vk
