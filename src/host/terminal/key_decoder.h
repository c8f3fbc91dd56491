// Bytes from a terminal -> what a PC keyboard would have done: the key words INT 9 stores
// for a US keyboard, and the state of the shift keys. Pure: the caller reads the terminal
// and tells the decoder when no more bytes came for a while (to tell a lone Esc).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_data.h"
#include "pc/us_keyboard.h"

namespace vk::host {

// Shift-key bits as the PC's INT 9 takes them: bits 0-3 of 0040:0017 (right Shift, left
// Shift, Ctrl, Alt), and in the high byte bits 0-1 of 0040:0018 (left Ctrl, left Alt).
namespace shift_bits {
// The BIOS's shift-state byte (0017h) low, its second byte (0018h) high.
inline constexpr std::uint16_t right_shift = pc::bda::right_shift;
inline constexpr std::uint16_t left_shift = pc::bda::left_shift;
inline constexpr std::uint16_t ctrl = pc::bda::ctrl;
inline constexpr std::uint16_t alt = pc::bda::alt;
inline constexpr std::uint16_t left_ctrl = pc::bda::left_ctrl_down << 8;
inline constexpr std::uint16_t left_alt = pc::bda::left_alt_down << 8;
inline constexpr std::uint16_t all = right_shift | left_shift | ctrl | alt | left_ctrl | left_alt;  // what F12 stands in for
static_assert(all == 0x030F);
}  // namespace shift_bits

struct KeyEvent {
    enum class Kind : std::uint8_t {
        key,                // value: the key word
        shift_keys,         // value: shift bits, as above
        kitty_flags,        // the terminal answered the kitty flags query; value: the flags
        device_attributes,  // the terminal answered CSI c
    };
    Kind kind = Kind::key;
    std::uint16_t value = 0;
    // A key that the terminal reported with Ctrl and Alt both held (the word has Alt only):
    // where lone holds are not seen, someone holding Ctrl+Alt for the hotkey.
    bool ctrl_alt = false;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Terminals whose keys need reading apart from xterm's.
enum class KeyDialect : std::uint8_t {
    standard,   // xterm and the terminals that follow it, the Linux console, kitty
    rxvt,       // rxvt and urxvt: Shift-F1..F10 as CSI 23~..34~, finals $ ^ @ for modifiers,
                // the keypad's editing keys as its digits' SS3 codes
    st,         // st: the keypad's arrows as the SS3 codes of 8, 2, 4 and 6
    alacritty,  // alacritty: keypad Enter as LF
};

// The decoder's tables read the other way, for typing a key into a program: the final byte
// of CSI or SS3 that names the key (0 for none; the keypad's SS3-only finals are left out),
// and the number of CSI n ~ (0 for none). The grey cluster is named as the keypad's keys.
char final_byte_of(pc::UsKey key);
std::uint32_t tilde_number_of(pc::UsKey key);

class KeyDecoder {
  public:
    explicit KeyDecoder(KeyDialect dialect = KeyDialect::standard) : dialect_(dialect) {}

    // Decodes what can be decoded and keeps an unfinished sequence for the next call.
    void feed(std::string_view bytes, std::vector<KeyEvent>& out);
    // No more bytes came for the Esc timeout: an Esc on its own was the Esc key, and an
    // unfinished sequence is taken as far as it goes.
    void timeout(std::vector<KeyEvent>& out);
    // Bytes are waiting for more; the caller should call timeout() if none come soon.
    bool pending() const { return !pending_.empty(); }
    // The byte the terminal's BackSpace sends (its erase character, VERASE): DEL by default,
    // and then ^H is Ctrl-BackSpace, as xterm, VTE and konsole send it; with ^H, both are
    // BackSpace.
    void set_erase_character(unsigned char c) { erase_ = c; }
    // The shift bits as they stand: real holds reported by the terminal, or F12's stand-in.
    std::uint16_t shift_state() const;

  private:
    enum class Parse : std::uint8_t { done, need_more };
    Parse parse_one(std::string_view in, std::size_t& used, std::vector<KeyEvent>& out, bool final);
    Parse parse_csi(std::string_view in, std::size_t& used, std::vector<KeyEvent>& out, bool alt);
    void csi_key(std::string_view params, char final_byte, std::vector<KeyEvent>& out, bool alt);
    void ss3_key(std::string_view params, char final_byte, std::vector<KeyEvent>& out, bool alt);
    // Kitty's alternate keys and associated text; 0 where the terminal sent none.
    struct KittyAlternates {
        std::uint32_t shifted = 0, base = 0, text = 0;
    };
    void kitty_key(std::uint32_t code, unsigned mods, unsigned event, std::vector<KeyEvent>& out,
                   KittyAlternates alternates);
    void numbered_key(std::uint32_t n, char final_byte, std::uint32_t mod_param, unsigned event,
                      std::vector<KeyEvent>& out);
    void modifier_key(std::uint32_t code, bool down, std::vector<KeyEvent>& out);
    void press(pc::UsKey key, pc::KeyMods mods, std::vector<KeyEvent>& out);
    void press_word(std::uint16_t word, std::vector<KeyEvent>& out);
    void character(char32_t c, bool alt, std::vector<KeyEvent>& out);
    void set_stand_in(bool on, std::vector<KeyEvent>& out);

    KeyDialect dialect_;
    unsigned char erase_ = 0x7F;
    std::string pending_;
    // Modifier keys held, from the terminal's own press and release events of them.
    bool left_shift_ = false, right_shift_ = false;
    bool left_ctrl_ = false, right_ctrl_ = false;
    bool left_alt_ = false, right_alt_ = false;
    bool stand_in_ = false;  // F12 was pressed: every shift key counts as held
};

}  // namespace vk::host
