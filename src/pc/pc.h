// The PC the editor runs on: memory, BIOS data area, interrupt vectors with their handlers,
// BIOS and DOS services, and the speaker ports. One PC exists at a time; the editor's code
// reaches it through the free functions at the end of this file, as a DOS program reaches
// its machine through int86, inp and outp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <vector>
#include <utility>

#include "pc/host.h"
#include "pc/bios_data.h"
#include "pc/far_ptr.h"
#include "pc/memory.h"
#include "pc/regs.h"
#include "pc/speaker.h"

namespace vk::pc {

using InterruptHandler = std::function<void(Regs&)>;

// What the keyboard controller hands INT 9: a key word for the buffer, a new state of the
// four shift keys, or Ctrl-Break.
struct KeyboardEvent {
    enum class Kind : std::uint8_t { key, shift_keys, ctrl_break };
    Kind kind = Kind::key;
    std::uint16_t value = 0;  // key word, or shift bits 0-3 (0017h) | left Ctrl/Alt (0018h) << 8
};

// A buffer word as the standard keyboard service (INT 16h AH=00h/01h) hands it out: grey-key
// words translated (character E0h becomes 00h, scan E0h becomes 1Ch or 35h); nothing for a
// word that only the extended service returns (scan above 84h, or character F0h with a
// scan code), such as F11, F12 and Ctrl-Tab.
std::optional<std::uint16_t> standard_key_word(std::uint16_t word);

struct PcOptions {
    std::uint8_t video_mode = 3;        // 7 gives a monochrome adapter at B000:0000
    bool multitasker = true;            // answer the multitasker installation check
    FarPtr shadow_buffer{0, 0};         // {0,0}: the multitasker's buffer is video memory itself
    std::uint32_t start_tick = 0;       // tick count at power-on
};

class Pc {
public:
    explicit Pc(PcOptions options = {});
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    const PcOptions& options() const { return options_; }

    void set_host(host::Host* host) { host_ = host ? host : &null_host_; }
    host::Host& host() { return *host_; }

    // Interrupts. A handler is registered at a far address; a vector holds a far address;
    // delivering interrupt n calls whatever handler vector n points at.
    void register_handler(FarPtr where, InterruptHandler handler);
    FarPtr vector(std::uint8_t n) const;
    void set_vector(std::uint8_t n, FarPtr where);
    void call(FarPtr where, Regs& regs);      // a far call or jump to a registered handler
    void interrupt(std::uint8_t n, Regs& regs);
    void interrupt(std::uint8_t n);
    // True while vector n still points at the BIOS's own service for it.
    bool bios_serves(std::uint8_t n) const;

    // Hardware, driven by a host.
    void keyboard_event(KeyboardEvent event);  // latches the event and raises INT 9
    void timer_tick();                         // raises INT 8
    bool keyboard_buffer_full() const;
    bool keyboard_buffer_empty() const;

    // Ports 42h, 43h and 61h. A change of what the speaker does is reported to the host at
    // once, except that switching the gate on over a count left from an earlier tone is
    // reported only at the next service point: a tone is started as gate on, mode, divisor,
    // and it is heard as that tone, not as a blip at the old pitch first.
    std::uint8_t in_port(std::uint16_t port);
    void out_port(std::uint16_t port, std::uint8_t value);
    const Speaker& speaker() const { return speaker_; }
    // Tells the host now, if what is heard has changed since it was last told.
    void report_speaker() {
        if (speaker_pending_) tell_host_about_speaker();
    }

    // Reads of the BIOS data area on the editor's behalf: a host service point.
    std::uint8_t bios_byte(std::uint16_t offset);
    std::uint16_t bios_word(std::uint16_t offset);
    void set_bios_word(std::uint16_t offset, std::uint16_t value);

    // Where the display comes from: video memory, or the multitasker's shadow buffer.
    FarPtr video_memory() const;
    FarPtr display_buffer() const;
    std::uint32_t tick_count() const { return memory_.peek_dword(bda::at(bda::tick_count)); }
    unsigned stack_switch_depth() const { return stack_switch_depth_; }

    // A waiting loop about to give up its time slice names the tick it waits for (the low
    // word of the count), so that a host may sleep until then or a key; the host takes the
    // request when it idles.
    void wake_at_tick(std::uint16_t low_word) { wake_tick_ = low_word; }
    std::optional<std::uint16_t> take_wake_tick() { return std::exchange(wake_tick_, std::nullopt); }

private:
    struct BiosService {
        std::uint8_t vector;
        std::uint16_t rom_offset;
        void (Pc::*serve)(Regs&);
    };
    static const BiosService bios_services[6];
    static const BiosService* bios_service(std::uint8_t vector);
    void install_bios();
    void bios_timer(Regs&);
    void bios_keyboard(Regs&);
    void bios_video(Regs&);
    void bios_system(Regs&);
    void bios_key_service(Regs&);
    void dos_service(Regs&);
    bool next_key(std::uint16_t& word, bool remove);
    void store_key(std::uint16_t word);
    // The keyboard ring's slot after `slot`, wrapping from its end to its start.
    std::uint16_t ring_next(std::uint16_t slot) const;
    void tell_host_about_speaker();

    PcOptions options_;
    Memory memory_;
    Speaker speaker_;
    host::Host null_host_;
    host::Host* host_ = &null_host_;
    struct Registered {
        std::uint32_t linear;
        // Shared, so that a handler replaced while it runs lives until it returns.
        std::shared_ptr<const InterruptHandler> handler;
    };
    std::vector<Registered> handlers_;
    KeyboardEvent latch_{};
    unsigned stack_switch_depth_ = 0;
    unsigned speaker_reported_ = 0;  // Hz last told to the host, 0 for silent
    bool speaker_pending_ = false;   // ports written since the host was last told
    std::optional<std::uint16_t> wake_tick_;
};

namespace detail {
extern Pc* current_pc;
}

// The PC the editor runs on (the one most recently constructed and not yet destroyed).
inline Pc& machine() { return *detail::current_pc; }

// DOS-C-style access for the editor's code.
void int86(std::uint8_t n, Regs& regs);
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);

}  // namespace vk::pc
