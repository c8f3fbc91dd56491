/*
 * Takes keys from BIOS INT 16h or straight from the BIOS key buffer, as config.use_bios_keyboard
 * says, and hooks the keyboard and timer interrupts. install_hooks() keeps the old vectors in the
 * shared `keyboard` state, the hooks pass each interrupt on to them, and remove_hooks() puts them
 * back.
 */
#include "input/keyboard.h"

#include "config/configuration.h"
#include "pc/bios_data.h"
#include "pc/pc.h"
#include "pc/program_memory.h"

namespace vk {

KeyboardState keyboard;

namespace {

constexpr std::uint8_t keyboard_vector = 0x09;
constexpr std::uint8_t timer_vector = 0x08;

pc::Regs key_service(std::uint8_t function) {
    pc::Regs r;
    r.set_ah(function);
    pc::int86(0x16, r);
    return r;
}

pc::FarPtr get_vector(std::uint8_t n) {
    pc::Regs r;
    r.set_ah(0x35);
    r.set_al(n);
    pc::int86(0x21, r);
    return {r.es, r.bx};
}

void set_vector(std::uint8_t n, pc::FarPtr where) {
    pc::Regs r;
    r.set_ah(0x25);
    r.set_al(n);
    r.ds = where.segment;
    r.dx = where.offset;
    pc::int86(0x21, r);
}

// The keyboard hook jumps straight on to the handler it found, so the BIOS stores the key
// and the shift state as usual.
void keyboard_hook(pc::Regs& r) { pc::machine().call(keyboard.saved_keyboard_vector, r); }

// The timer hook calls the handler it found as an interrupt handler is called, then returns
// from the interrupt.
void timer_hook(pc::Regs& r) {
    pc::machine().call(keyboard.saved_timer_vector, r);
}

}  // namespace

std::uint16_t bios_key_available() { return key_service(0x01).zero_flag ? 0 : 1; }

std::uint16_t key_ready() {
    if (config.use_bios_keyboard) return bios_key_available();
    pc::Pc& pc = pc::machine();
    std::uint16_t head = pc.bios_word(pc::bda::kbd_head);
    return head != pc.bios_word(pc::bda::kbd_tail) ? 1 : 0;
}

KeyCode read_key() {
    if (config.use_bios_keyboard) return key_service(0x00).ax;
    pc::Pc& pc = pc::machine();
    std::uint16_t head = pc.bios_word(pc::bda::kbd_head);
    while (head == pc.bios_word(pc::bda::kbd_tail)) head = pc.bios_word(pc::bda::kbd_head);
    KeyCode key = pc.memory().peek_word(pc::bda::at(head));
    // The buffer is a ring of two-byte keys. With the usual bounds of 001Eh and 003Eh, a head of
    // 003Ch steps to 003Eh, which is the end, and so goes back to 001Eh.
    auto next = static_cast<std::uint16_t>(head + 2);
    pc.set_bios_word(pc::bda::kbd_head, next);
    if (next == pc.bios_word(pc::bda::kbd_end)) pc.set_bios_word(pc::bda::kbd_head, pc.bios_word(pc::bda::kbd_start));
    return key;
}

// Asks the BIOS whatever the configuration says. Keys without a character are taken and dropped:
// F1 (3B00h) is passed over, while Enter (1C0Dh) returns 0Dh without its scan code.
std::uint16_t wait_key() {
    for (;;) {
        auto character = static_cast<std::uint8_t>(key_service(0x00).ax);
        if (character != 0) return character;
    }
}

bool hotkey_held() {
    std::uint8_t state = pc::machine().bios_byte(pc::bda::shift_state);
    // All bits of the mask must be set together; a mask of 0 counts as held at all times.
    return (state & config.hotkey_mask) == config.hotkey_mask;
}

void install_hooks() {
    pc::Pc& pc = pc::machine();
    pc.register_handler(mem::keyboard_hook, keyboard_hook);
    pc.register_handler(mem::timer_hook, timer_hook);
    // Each old vector is read before it is replaced, since the hook calls the saved one.
    keyboard.saved_keyboard_vector = get_vector(keyboard_vector);
    set_vector(keyboard_vector, mem::keyboard_hook);
    keyboard.saved_timer_vector = get_vector(timer_vector);
    set_vector(timer_vector, mem::timer_hook);
    keyboard.hooks_installed = true;
}

void remove_hooks() {
    if (keyboard.hooks_installed) {
        set_vector(keyboard_vector, keyboard.saved_keyboard_vector);
        set_vector(timer_vector, keyboard.saved_timer_vector);
        keyboard.hooks_installed = false;
    }
}

}  // namespace vk
