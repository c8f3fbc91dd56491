#include "pc/pc.h"

#include <array>
#include <cassert>
#include <stdexcept>

namespace vk::pc {

Pc* detail::current_pc = nullptr;

namespace {

// Where this PC's BIOS keeps its handlers (the ROM segment).
constexpr std::uint16_t rom_segment = 0xF000;
constexpr FarPtr rom(std::uint16_t offset) { return {rom_segment, offset}; }

constexpr FarPtr colour_video{0xB800, 0};
constexpr FarPtr mono_video{0xB000, 0};

std::uint8_t high(std::uint16_t w) { return static_cast<std::uint8_t>(w >> 8); }
std::uint8_t low(std::uint16_t w) { return static_cast<std::uint8_t>(w); }

}  // namespace

void int86(std::uint8_t n, Regs& regs) { machine().interrupt(n, regs); }
std::uint8_t inp(std::uint16_t port) { return machine().in_port(port); }
void outp(std::uint16_t port, std::uint8_t value) { machine().out_port(port, value); }

Pc::Pc(PcOptions options) : options_(options) {
    assert(!detail::current_pc && "only one PC at a time");
    detail::current_pc = this;
    install_bios();
}

Pc::~Pc() { detail::current_pc = nullptr; }

void Pc::register_handler(FarPtr where, InterruptHandler handler) {
    auto shared = std::make_shared<const InterruptHandler>(std::move(handler));
    for (auto& r : handlers_) {
        if (r.linear == where.linear()) {
            r.handler = std::move(shared);
            return;
        }
    }
    handlers_.push_back({where.linear(), std::move(shared)});
}

FarPtr Pc::vector(std::uint8_t n) const {
    const std::uint8_t* slot = memory_.view(std::uint32_t{n} * 4);  // offset, then segment
    return {static_cast<std::uint16_t>(slot[2] | slot[3] << 8), static_cast<std::uint16_t>(slot[0] | slot[1] << 8)};
}

void Pc::set_vector(std::uint8_t n, FarPtr where) {
    FarPtr slot{0, static_cast<std::uint16_t>(n * 4)};
    memory_.poke_word(slot, where.offset);
    memory_.poke_word(slot + 2, where.segment);
}

void Pc::call(FarPtr where, Regs& regs) {
    for (const auto& r : handlers_) {
        if (r.linear == where.linear()) {
            std::shared_ptr<const InterruptHandler> running = r.handler;
            (*running)(regs);
            return;
        }
    }
    throw std::logic_error("PC: a call to an address that holds no code");
}

bool Pc::bios_serves(std::uint8_t n) const {
    const BiosService* service = bios_service(n);
    return service && vector(n) == rom(service->rom_offset);
}

void Pc::interrupt(std::uint8_t n, Regs& regs) {
    report_speaker();
    // A vector that still points at the BIOS's own service is served straight away.
    if (bios_serves(n)) {
        (this->*bios_service(n)->serve)(regs);
        return;
    }
    call(vector(n), regs);
}

void Pc::interrupt(std::uint8_t n) {
    Regs regs;
    interrupt(n, regs);
}

// ---- BIOS --------------------------------------------------------------------------------

// The BIOS's services and where in its ROM they stand.
// vector  ROM offset  service
const Pc::BiosService Pc::bios_services[] = {
    {0x08, 0xFEA5, &Pc::bios_timer},
    {0x09, 0xE987, &Pc::bios_keyboard},
    {0x10, 0xF065, &Pc::bios_video},
    {0x15, 0xF859, &Pc::bios_system},
    {0x16, 0xE82E, &Pc::bios_key_service},
    {0x21, 0x1460, &Pc::dos_service},
};

const Pc::BiosService* Pc::bios_service(std::uint8_t vector) {
    // Which entry serves each vector, found once.
    static const std::array<const BiosService*, 256> by_vector = [] {
        std::array<const BiosService*, 256> table{};
        for (const BiosService& service : bios_services) table[service.vector] = &service;
        return table;
    }();
    return by_vector[vector];
}

void Pc::install_bios() {
    for (const BiosService& service : bios_services) {
        register_handler(rom(service.rom_offset), [this, serve = service.serve](Regs& r) { (this->*serve)(r); });
        set_vector(service.vector, rom(service.rom_offset));
    }

    memory_.poke_word(bda::at(bda::kbd_start), bda::kbd_buffer);
    memory_.poke_word(bda::at(bda::kbd_end), bda::kbd_buffer_end);
    memory_.poke_word(bda::at(bda::kbd_head), bda::kbd_buffer);
    memory_.poke_word(bda::at(bda::kbd_tail), bda::kbd_buffer);
    memory_.poke(bda::at(bda::video_mode), options_.video_mode);
    memory_.poke_word(bda::at(bda::video_columns), 80);
    memory_.poke_dword(bda::at(bda::tick_count), options_.start_tick % bda::ticks_per_day);
}

// INT 8: one timer tick. The count wraps to 0 at midnight and notes that it did.
void Pc::bios_timer(Regs&) {
    std::uint32_t ticks = tick_count() + 1;
    if (ticks >= bda::ticks_per_day) {
        ticks = 0;
        memory_.poke(bda::at(bda::midnight), 1);
    }
    memory_.poke_dword(bda::at(bda::tick_count), ticks);
}

// INT 9: takes what the keyboard controller latched into the buffer or the shift state.
void Pc::bios_keyboard(Regs&) {
    switch (latch_.kind) {
        case KeyboardEvent::Kind::key:
            store_key(latch_.value);
            break;
        case KeyboardEvent::Kind::shift_keys: {
            auto locks = static_cast<std::uint8_t>(memory_.peek(bda::at(bda::shift_state)) & 0xF0);
            memory_.poke(bda::at(bda::shift_state), static_cast<std::uint8_t>(locks | (low(latch_.value) & 0x0F)));
            auto state2 = static_cast<std::uint8_t>(memory_.peek(bda::at(bda::shift_state2)) & 0xFC);
            memory_.poke(bda::at(bda::shift_state2), static_cast<std::uint8_t>(state2 | (high(latch_.value) & 0x03)));
            break;
        }
        case KeyboardEvent::Kind::ctrl_break:
            // The BIOS empties the buffer and stores the word 0000h.
            memory_.poke_word(bda::at(bda::kbd_head), memory_.peek_word(bda::at(bda::kbd_tail)));
            store_key(0x0000);
            break;
    }
}

std::uint16_t Pc::ring_next(std::uint16_t slot) const {
    auto next = static_cast<std::uint16_t>(slot + 2);
    return next == memory_.peek_word(bda::at(bda::kbd_end)) ? memory_.peek_word(bda::at(bda::kbd_start)) : next;
}

void Pc::store_key(std::uint16_t word) {
    std::uint16_t tail = memory_.peek_word(bda::at(bda::kbd_tail));
    std::uint16_t next = ring_next(tail);
    if (next == memory_.peek_word(bda::at(bda::kbd_head))) return;  // full: the key is lost
    memory_.poke_word(bda::at(tail), word);
    memory_.poke_word(bda::at(bda::kbd_tail), next);
}

bool Pc::keyboard_buffer_full() const {
    return ring_next(memory_.peek_word(bda::at(bda::kbd_tail))) == memory_.peek_word(bda::at(bda::kbd_head));
}

bool Pc::keyboard_buffer_empty() const {
    return memory_.peek_word(bda::at(bda::kbd_head)) == memory_.peek_word(bda::at(bda::kbd_tail));
}

void Pc::keyboard_event(KeyboardEvent event) {
    latch_ = event;
    interrupt(9);
}

void Pc::timer_tick() { interrupt(8); }

// INT 10h: video mode, cursor position, and the multitasker's shadow buffer.
void Pc::bios_video(Regs& r) {
    switch (r.ah()) {
        case 0x0F:  // get video mode: AL mode, AH columns, BH page
            r.set_al(memory_.peek(bda::at(bda::video_mode)));
            r.set_ah(80);
            r.bx = static_cast<std::uint16_t>(r.bx & 0x00FF);
            break;
        case 0x02: {  // set cursor: BH page, DH row, DL column (0-based)
            auto slot = static_cast<std::uint16_t>(bda::cursor_pos + 2 * (r.bh() & 7));
            memory_.poke(bda::at(slot), r.dl());
            memory_.poke(bda::at(static_cast<std::uint16_t>(slot + 1)), r.dh());
            break;
        }
        case 0xFE:  // get shadow buffer: ES:DI in, ES:DI out
            if (options_.multitasker) {
                FarPtr shadow = display_buffer();
                r.es = shadow.segment;
                r.di = shadow.offset;
            }
            break;
        default:
            break;
    }
}

FarPtr Pc::video_memory() const {
    return memory_.peek(bda::at(bda::video_mode)) == 7 ? mono_video : colour_video;
}

FarPtr Pc::display_buffer() const {
    if (options_.multitasker && options_.shadow_buffer != FarPtr{0, 0}) return options_.shadow_buffer;
    return video_memory();
}

// INT 15h: the multitasker's time-slice release and its stack switches.
void Pc::bios_system(Regs& r) {
    if (!options_.multitasker) return;
    switch (r.ax) {
        case 0x101A: ++stack_switch_depth_; break;
        case 0x1025: if (stack_switch_depth_) --stack_switch_depth_; break;
        case 0x1000: host_->idle(*this); break;
        default: break;
    }
}

std::optional<std::uint16_t> standard_key_word(std::uint16_t word) {
    std::uint8_t scan = high(word), ch = low(word);
    // Scan E0h marks the grey Enter and / keys, which are translated below, not dropped.
    if ((scan > 0x84 && scan != 0xE0) || (ch == 0xF0 && scan != 0)) return std::nullopt;
    if (scan == 0xE0) {
        scan = ch == 0x2F ? 0x35 : 0x1C;  // grey / and grey Enter
    } else if (ch == 0xE0 && scan != 0) {
        ch = 0;  // grey cursor keys
    }
    return static_cast<std::uint16_t>(scan << 8 | ch);
}

// The word at the head as the standard service hands it out. Words that only the extended
// service returns are dropped on the way; grey-key words are translated.
bool Pc::next_key(std::uint16_t& word, bool remove) {
    for (;;) {
        std::uint16_t head = memory_.peek_word(bda::at(bda::kbd_head));
        if (head == memory_.peek_word(bda::at(bda::kbd_tail))) return false;
        auto standard = standard_key_word(memory_.peek_word(bda::at(head)));
        if (!standard || remove) {
            memory_.poke_word(bda::at(bda::kbd_head), ring_next(head));
        }
        if (!standard) continue;
        word = *standard;
        return true;
    }
}

// INT 16h AH=00h (read, waiting) and AH=01h (status, zero flag set when none).
void Pc::bios_key_service(Regs& r) {
    std::uint16_t word = 0;
    switch (r.ah()) {
        case 0x00:
            while (!next_key(word, true)) {
                host_->key_wait(*this);
                if (keyboard_buffer_empty()) host_->idle(*this);
            }
            r.ax = word;
            break;
        case 0x01:
            if (!next_key(word, false)) {
                host_->key_wait(*this);
                if (!next_key(word, false)) {
                    r.zero_flag = true;
                    break;
                }
            }
            r.zero_flag = false;
            r.ax = word;
            break;
        default:
            break;
    }
}

// INT 21h: the few DOS calls the editor makes through registers.
void Pc::dos_service(Regs& r) {
    switch (r.ah()) {
        case 0x25:
            set_vector(r.al(), {r.ds, r.dx});
            break;
        case 0x35: {
            FarPtr v = vector(r.al());
            r.es = v.segment;
            r.bx = v.offset;
            break;
        }
        case 0x2B:
            // AX=2B01h is DOS Set Date with an impossible date (AL=FFh) unless a multitasker
            // answers the installation check.
            if (r.al() == 0x01 && r.cx == 0x4445 && r.dx == 0x5351 && options_.multitasker) {
                r.ax = 0x020A;  // version 2.10
            } else {
                r.set_al(0xFF);
            }
            break;
        default:
            break;
    }
}

// ---- ports and the BIOS data area ---------------------------------------------------------

std::uint8_t Pc::in_port(std::uint16_t port) {
    report_speaker();
    return speaker_.read_port(port);
}

void Pc::out_port(std::uint16_t port, std::uint8_t value) {
    speaker_.write_port(port, value);
    speaker_pending_ = true;
    bool gate_opened_over_old_count = port == 0x61 && speaker_reported_ == 0 && speaker_.sounding();
    if (!gate_opened_over_old_count) report_speaker();
}

void Pc::tell_host_about_speaker() {
    speaker_pending_ = false;
    unsigned hz = speaker_.frequency();
    if (hz == speaker_reported_) return;
    speaker_reported_ = hz;
    host_->speaker_changed(*this, hz);
}

std::uint8_t Pc::bios_byte(std::uint16_t offset) {
    report_speaker();
    host_->bios_data_read(*this, offset);
    return memory_.peek(bda::at(offset));
}

std::uint16_t Pc::bios_word(std::uint16_t offset) {
    report_speaker();
    host_->bios_data_read(*this, offset);
    if (offset == bda::kbd_head && keyboard_buffer_empty()) {
        host_->key_wait(*this);
    }
    return memory_.peek_word(bda::at(offset));
}

void Pc::set_bios_word(std::uint16_t offset, std::uint16_t value) {
    memory_.poke_word(bda::at(offset), value);
}

}  // namespace vk::pc
