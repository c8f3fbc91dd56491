#include "host/terminal/key_decoder.h"

#include <array>
#include <optional>

#include "pc/cp437.h"

namespace vk::host {

using pc::KeyMods;
using pc::UsKey;

namespace {

constexpr char esc = '\x1B';
constexpr std::size_t longest_sequence = 64;  // longer is noise, not a key

struct CharKey {
    char c;
    UsKey key;
    bool shift;
};

// The US keys that type the punctuation of ASCII.
// clang-format off
constexpr CharKey punctuation[] = {
    {' ',  UsKey::Space,        false}, {'!', UsKey::D1,           true },
    {'"',  UsKey::Quote,        true }, {'#', UsKey::D3,           true },
    {'$',  UsKey::D4,           true }, {'%', UsKey::D5,           true },
    {'&',  UsKey::D7,           true }, {'\'', UsKey::Quote,       false},
    {'(',  UsKey::D9,           true }, {')', UsKey::D0,           true },
    {'*',  UsKey::D8,           true }, {'+', UsKey::Equals,       true },
    {',',  UsKey::Comma,        false}, {'-', UsKey::Minus,        false},
    {'.',  UsKey::Period,       false}, {'/', UsKey::Slash,        false},
    {':',  UsKey::Semicolon,    true }, {';', UsKey::Semicolon,    false},
    {'<',  UsKey::Comma,        true }, {'=', UsKey::Equals,       false},
    {'>',  UsKey::Period,       true }, {'?', UsKey::Slash,        true },
    {'@',  UsKey::D2,           true }, {'[', UsKey::LeftBracket,  false},
    {'\\', UsKey::Backslash,    false}, {']', UsKey::RightBracket, false},
    {'^',  UsKey::D6,           true }, {'_', UsKey::Minus,        true },
    {'`',  UsKey::Backquote,    false}, {'{', UsKey::LeftBracket,  true },
    {'|',  UsKey::Backslash,    true }, {'}', UsKey::RightBracket, true },
    {'~',  UsKey::Backquote,    true },
};
// clang-format on
static_assert(std::size(punctuation) == 33);  // the printable ASCII that is no letter or digit

UsKey offset_key(UsKey first, int n) {
    return static_cast<UsKey>(static_cast<int>(first) + n);
}

// The key and Shift that type a printable ASCII character.
std::optional<CharKey> key_for_char(char32_t c) {
    if (c >= 'a' && c <= 'z') return CharKey{0, offset_key(UsKey::A, int(c - 'a')), false};
    if (c >= 'A' && c <= 'Z') return CharKey{0, offset_key(UsKey::A, int(c - 'A')), true};
    if (c >= '0' && c <= '9') return CharKey{0, offset_key(UsKey::D0, int(c - '0')), false};
    for (const auto& p : punctuation) {
        if (static_cast<char32_t>(p.c) == c) return p;
    }
    return std::nullopt;
}

// Control bytes that are no Ctrl-letter: what the terminal's editing keys and Ctrl with
// punctuation send, and whether the PC key has Ctrl held.
struct ControlKey {
    unsigned char byte;
    UsKey key;
    bool ctrl;
};
// clang-format off
constexpr ControlKey control_keys[] = {
    {0x00, UsKey::D2,           true },  // Ctrl-@, Ctrl-Space
    {0x08, UsKey::BackSpace,    true },  // ^H: Ctrl-BackSpace, or BackSpace (erase ^H)
    {0x09, UsKey::Tab,          false},
    {0x0A, UsKey::Enter,        true },  // Ctrl-J, Ctrl-Enter
    {0x0D, UsKey::Enter,        false},
    {0x1B, UsKey::Esc,          false},
    {0x1C, UsKey::Backslash,    true },
    {0x1D, UsKey::RightBracket, true },
    {0x1E, UsKey::D6,           true },  // Ctrl-^
    {0x1F, UsKey::Minus,        true },  // Ctrl-_
    {0x7F, UsKey::BackSpace,    false},
};
// clang-format on
static_assert(std::size(control_keys) == 11);

std::optional<ControlKey> key_for_control(unsigned char b) {
    for (const auto& k : control_keys) {
        if (k.byte == b) return k;
    }
    if (b >= 0x01 && b <= 0x1A) return ControlKey{b, offset_key(UsKey::A, b - 1), true};
    return std::nullopt;
}

// CSI parameters: fields apart by ';', sub-fields apart by ':'; 0 where absent.
struct Params {
    char prefix = 0;  // '?', '>', '<', '=' or 0
    std::array<std::array<std::uint32_t, 3>, 4> field{};
    std::array<bool, 4> present{};

    std::uint32_t get(std::size_t f, std::size_t sub = 0, std::uint32_t otherwise = 0) const {
        return field[f][sub] ? field[f][sub] : otherwise;
    }
};

Params parse_params(std::string_view s) {
    Params p;
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '?' || s[0] == '>' || s[0] == '<' || s[0] == '=')) p.prefix = s[i++];
    std::size_t f = 0, sub = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == ';') {
            ++f, sub = 0;
        } else if (c == ':') {
            ++sub;
        } else if (c >= '0' && c <= '9' && f < 4 && sub < 3) {
            auto& v = p.field[f][sub];
            if (v < 10'000'000) v = v * 10 + static_cast<std::uint32_t>(c - '0');
            p.present[f] = true;
        }
    }
    return p;
}

// xterm and kitty modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Super/Meta 8, ...).
KeyMods mods_from(std::uint32_t param, bool alt) {
    std::uint32_t m = param ? param - 1 : 0;
    return KeyMods{(m & 1) != 0, (m & 4) != 0, alt || (m & 2) != 0};
}

constexpr unsigned event_release = 3;

// rxvt's cursor keys with Shift (CSI a-d) and Ctrl (SS3 a-d): Up, Down, Right, Left.
UsKey rxvt_cursor_key(char final_byte) {
    constexpr UsKey keys[] = {UsKey::PadUp, UsKey::PadDown, UsKey::PadRight, UsKey::PadLeft};
    return keys[final_byte - 'a'];
}

// Keys that a terminal names by the number of CSI n ~ (1 and 4 from the Linux console and
// VT terminals, 7 and 8 from rxvt).
struct NumberedKey {
    std::uint32_t number;
    UsKey key;
};
// clang-format off
constexpr NumberedKey tilde_keys[] = {
    {1,  UsKey::PadHome}, {2,  UsKey::PadIns}, {3,  UsKey::PadDel},  {4,  UsKey::PadEnd},
    {5,  UsKey::PadPgUp}, {6,  UsKey::PadPgDn}, {7, UsKey::PadHome}, {8,  UsKey::PadEnd},
    {11, UsKey::F1},      {12, UsKey::F2},     {13, UsKey::F3},      {14, UsKey::F4},
    {15, UsKey::F5},      {17, UsKey::F6},     {18, UsKey::F7},      {19, UsKey::F8},
    {20, UsKey::F9},      {21, UsKey::F10},    {23, UsKey::F11},     {24, UsKey::F12},
};
// clang-format on
static_assert(std::size(tilde_keys) == 20);

std::optional<UsKey> tilde_key(std::uint32_t n) {
    for (const auto& k : tilde_keys) {
        if (k.number == n) return k.key;
    }
    return std::nullopt;
}

// rxvt sends Shift-F1..F10 as the numbers after F10 (urxvt(7), "Key Codes"): 23 and 24
// are F11 and F12 elsewhere, so these numbers are read this way only where TERM names rxvt.
// clang-format off
constexpr NumberedKey rxvt_shifted_f_keys[] = {
    {23, UsKey::F1}, {24, UsKey::F2}, {25, UsKey::F3}, {26, UsKey::F4}, {28, UsKey::F5},
    {29, UsKey::F6}, {31, UsKey::F7}, {32, UsKey::F8}, {33, UsKey::F9}, {34, UsKey::F10},
};
// clang-format on
static_assert(std::size(rxvt_shifted_f_keys) == 10);

std::optional<UsKey> rxvt_shifted_f_key(std::uint32_t n) {
    for (const auto& k : rxvt_shifted_f_keys) {
        if (k.number == n) return k.key;
    }
    return std::nullopt;
}

// Keys named by the final byte of CSI or SS3. The cursor and editing keys give the keypad's
// words (4800, not 48E0): the editor's direct buffer mode compares the buffer's words with
// recorded keys, which hold the words without E0h.
struct LetterKey {
    char final_byte;
    UsKey key;
};
// clang-format off
constexpr LetterKey letter_keys[] = {
    {'A', UsKey::PadUp},    {'B', UsKey::PadDown},  {'C', UsKey::PadRight}, {'D', UsKey::PadLeft},
    {'E', UsKey::Pad5},     {'F', UsKey::PadEnd},   {'H', UsKey::PadHome},
    {'P', UsKey::F1},       {'Q', UsKey::F2},       {'R', UsKey::F3},       {'S', UsKey::F4},
    // SS3 only: the keypad in application mode
    {'M', UsKey::PadEnter}, {'j', UsKey::PadStar},  {'k', UsKey::PadPlus},  {'m', UsKey::PadMinus},
    {'o', UsKey::PadSlash},
};
// clang-format on
static_assert(std::size(letter_keys) == 16);

std::optional<UsKey> letter_key(char final_byte) {
    for (const auto& k : letter_keys) {
        if (k.final_byte == final_byte) return k.key;
    }
    return std::nullopt;
}

// Kitty's codes for keys beyond Unicode text (its private-use range).
namespace kitty {
inline constexpr std::uint32_t kp_0 = 57399, kp_9 = 57408, kp_decimal = 57409;
inline constexpr std::uint32_t left_shift = 57441, left_control = 57442, left_alt = 57443;
inline constexpr std::uint32_t right_shift = 57447, right_control = 57448, right_alt = 57449;
inline constexpr std::uint32_t first_modifier = 57441, last_modifier = 57454;
}  // namespace kitty

std::optional<UsKey> kitty_functional_key(std::uint32_t code) {
    // clang-format off
    static constexpr UsKey keypad[] = {  // KP_DIVIDE 57410 .. KP_BEGIN 57427
        UsKey::PadSlash, UsKey::PadStar, UsKey::PadMinus, UsKey::PadPlus, UsKey::PadEnter,
        UsKey::Equals,   UsKey::Comma,   UsKey::PadLeft,  UsKey::PadRight, UsKey::PadUp,
        UsKey::PadDown,  UsKey::PadPgUp, UsKey::PadPgDn,  UsKey::PadHome, UsKey::PadEnd,
        UsKey::PadIns,   UsKey::PadDel,  UsKey::Pad5,
    };
    // clang-format on
    static_assert(std::size(keypad) == 57427 - 57410 + 1);
    switch (code) {
        case 27:
            return UsKey::Esc;
        case 13:
            return UsKey::Enter;
        case 9:
            return UsKey::Tab;
        case 8:
        case 127:
            return UsKey::BackSpace;
        default:
            break;
    }
    if (code >= 57410 && code <= 57427) return keypad[code - 57410];
    return std::nullopt;
}

// Keypad digits with Num Lock on: the keypad key's scan code with the digit.
constexpr std::uint8_t keypad_digit_scan[] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                              0x4C, 0x4D, 0x47, 0x48, 0x49};
static_assert(std::size(keypad_digit_scan) == 10);

// The same keys with Num Lock off, by digit: where a terminal sends a digit's SS3 code for
// the editing key on it, the editing key is meant.
// clang-format off
constexpr UsKey keypad_digit_keys[] = {
    UsKey::PadIns,  UsKey::PadEnd, UsKey::PadDown,  UsKey::PadPgDn, UsKey::PadLeft,
    UsKey::Pad5,    UsKey::PadRight, UsKey::PadHome, UsKey::PadUp,  UsKey::PadPgUp,
};
// clang-format on
static_assert(std::size(keypad_digit_keys) == 10);

// Which SS3 digit codes (p..y) a terminal sends for the editing key on the digit: urxvt for
// every key of the keypad, st for its arrows only (its digits with Num Lock send the same).
bool digit_code_is_editing_key(KeyDialect dialect, int digit) {
    if (dialect == KeyDialect::rxvt) return true;
    if (dialect == KeyDialect::st) return digit == 2 || digit == 4 || digit == 6 || digit == 8;
    return false;
}

using pc::utf8_length;

// A whole sequence of utf8_length bytes; U+FFFD where a continuation byte is wrong.
char32_t utf8_decode(std::string_view s) {
    std::size_t length = 0;
    return pc::decode_utf8(s, length).value_or(0xFFFD);
}

// The keypad key a grey cluster key is named as in the tables.
UsKey as_keypad(UsKey key) {
    constexpr UsKey grey[] = {UsKey::Home, UsKey::Up,   UsKey::PgUp, UsKey::Left, UsKey::Right,
                              UsKey::End,  UsKey::Down, UsKey::PgDn, UsKey::Ins,  UsKey::Del};
    constexpr UsKey pad[] = {UsKey::PadHome, UsKey::PadUp,   UsKey::PadPgUp, UsKey::PadLeft,
                             UsKey::PadRight, UsKey::PadEnd, UsKey::PadDown, UsKey::PadPgDn,
                             UsKey::PadIns,   UsKey::PadDel};
    for (std::size_t i = 0; i < std::size(grey); ++i) {
        if (grey[i] == key) return pad[i];
    }
    return key;
}

}  // namespace

char final_byte_of(UsKey key) {
    key = as_keypad(key);
    for (const auto& k : letter_keys) {
        if (k.key == key && k.final_byte >= 'A' && k.final_byte <= 'S' && k.final_byte != 'M')
            return k.final_byte;
    }
    return 0;
}

std::uint32_t tilde_number_of(UsKey key) {
    key = as_keypad(key);
    for (const auto& k : tilde_keys) {
        if (k.key == key) return k.number;
    }
    return 0;
}

std::uint16_t KeyDecoder::shift_state() const {
    if (stand_in_) return shift_bits::all;
    std::uint16_t bits = 0;
    if (right_shift_) bits |= shift_bits::right_shift;
    if (left_shift_) bits |= shift_bits::left_shift;
    if (left_ctrl_ || right_ctrl_) bits |= shift_bits::ctrl;
    if (left_alt_ || right_alt_) bits |= shift_bits::alt;
    if (left_ctrl_) bits |= shift_bits::left_ctrl;
    if (left_alt_) bits |= shift_bits::left_alt;
    return bits;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<KeyEvent>& out) {
    pending_.append(bytes);
    std::size_t pos = 0;
    while (pos < pending_.size()) {
        std::size_t used = 0;
        if (parse_one(std::string_view(pending_).substr(pos), used, out, false) ==
            Parse::need_more) {
            break;
        }
        pos += used;
    }
    pending_.erase(0, pos);
}

void KeyDecoder::timeout(std::vector<KeyEvent>& out) {
    std::size_t pos = 0;
    while (pos < pending_.size()) {
        std::size_t used = 0;
        parse_one(std::string_view(pending_).substr(pos), used, out, true);
        pos += used;
    }
    pending_.clear();
}

// One key or sequence from the front of `in`. With `final` set no more bytes will come, so
// whatever is there is taken as what it can be.
KeyDecoder::Parse KeyDecoder::parse_one(std::string_view in, std::size_t& used,
                                        std::vector<KeyEvent>& out, bool final) {
    auto b = static_cast<unsigned char>(in[0]);
    if (b == esc) {
        if (in.size() == 1) {
            if (!final) return Parse::need_more;
            used = 1;
            press(UsKey::Esc, {}, out);
            return Parse::done;
        }
        char c = in[1];
        if (c == '[' || c == 'O') {
            Parse p = parse_csi(in, used, out, false);
            if (p == Parse::need_more && final) {
                // ESC [ or ESC O typed with Alt, or a sequence cut short: take Alt and the
                // byte, drop the rest as the noise it is.
                character(static_cast<unsigned char>(c), true, out);
                used = in.size() == 2 ? 2 : in.size();
                return Parse::done;
            }
            return p;
        }
        if (c == esc) {
            // ESC ESC [ ... is Alt with a sequence key (rxvt); otherwise two Esc keys.
            if (in.size() == 2 && !final) return Parse::need_more;
            if (in.size() > 2 && (in[2] == '[' || in[2] == 'O')) {
                Parse p = parse_csi(in.substr(1), used, out, true);
                if (p == Parse::done) {
                    ++used;
                    return p;
                }
                if (!final) return p;
            }
            used = 1;
            press(UsKey::Esc, {}, out);
            return Parse::done;
        }
        // Esc before a key is the terminal's way of saying Alt.
        std::size_t n = utf8_length(static_cast<unsigned char>(c));
        if (n == 0) {
            used = 2;
            return Parse::done;
        }
        if (in.size() < 1 + n) {
            if (!final) return Parse::need_more;
            used = in.size();
            return Parse::done;
        }
        used = 1 + n;
        character(n == 1 ? static_cast<unsigned char>(c) : utf8_decode(in.substr(1, n)), true, out);
        return Parse::done;
    }
    std::size_t n = utf8_length(b);
    if (n == 0) {
        used = 1;
        return Parse::done;
    }
    if (in.size() < n) {
        if (!final) return Parse::need_more;
        used = in.size();
        return Parse::done;
    }
    used = n;
    character(n == 1 ? b : utf8_decode(in.substr(0, n)), false, out);
    return Parse::done;
}

// ESC [ ... or ESC O ... at the front of `in`.
KeyDecoder::Parse KeyDecoder::parse_csi(std::string_view in, std::size_t& used,
                                        std::vector<KeyEvent>& out, bool alt) {
    bool ss3 = in[1] == 'O';
    std::size_t i = 2;
    if (!ss3 && in.size() > 2 && in[2] == '[') {
        // Linux console F1-F5: ESC [ [ A .. ESC [ [ E
        if (in.size() < 4) return Parse::need_more;
        used = 4;
        if (in[3] >= 'A' && in[3] <= 'E')
            press(offset_key(UsKey::F1, in[3] - 'A'), {false, false, alt}, out);
        return Parse::done;
    }
    for (; i < in.size(); ++i) {
        auto c = static_cast<unsigned char>(in[i]);
        // rxvt ends Shift forms with '$', which is otherwise an intermediate byte; the answers
        // that carry one ('?' first) end later.
        bool rxvt_shift_final = c == '$' && !ss3 && in[2] >= '0' && in[2] <= '9';
        if ((c >= 0x40 && c <= 0x7E) || rxvt_shift_final) {
            used = i + 1;
            auto params = in.substr(2, i - 2);
            if (ss3) {
                ss3_key(params, static_cast<char>(c), out, alt);
            } else {
                csi_key(params, static_cast<char>(c), out, alt);
            }
            return Parse::done;
        }
        if (c < 0x20 || c > 0x7E || i >= longest_sequence) {
            used = i;  // broken off: drop what came so far
            return Parse::done;
        }
    }
    return Parse::need_more;
}

void KeyDecoder::csi_key(std::string_view param_text, char final_byte, std::vector<KeyEvent>& out,
                         bool alt) {
    Params p = parse_params(param_text);
    if (p.prefix == '?') {
        if (final_byte == 'u')
            out.push_back({KeyEvent::Kind::kitty_flags, static_cast<std::uint16_t>(p.get(0))});
        if (final_byte == 'c') out.push_back({KeyEvent::Kind::device_attributes, 0});
        return;
    }
    if (p.prefix) return;
    std::uint32_t mod_param = p.get(1, 0, 1);
    unsigned event = p.get(1, 1, 1);
    if (alt) mod_param = ((mod_param - 1) | 2) + 1;
    if (final_byte == 'u') {
        // code[:shifted[:base]] ; mods[:event] ; text
        kitty_key(p.get(0), mod_param, event, out, {p.get(0, 1), p.get(0, 2), p.get(2)});
        return;
    }
    if (final_byte == '~' && p.get(0) == 27) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
        kitty_key(p.get(2), mod_param, 1, out, {});
        return;
    }
    if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
        numbered_key(p.get(0), final_byte, mod_param, event, out);
        return;
    }
    if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt: Shift with a cursor key
        if (event != event_release) press(rxvt_cursor_key(final_byte), {true, false, alt}, out);
        return;
    }
    if (final_byte == 'Z') {  // back tab
        if (event != event_release) press(UsKey::Tab, {true, false, alt}, out);
        return;
    }
    bool function_key = final_byte >= 'P' && final_byte <= 'S';
    if (function_key && p.present[0] && p.get(0) != 1) return;  // a cursor position report
    bool csi_letter = (final_byte >= 'A' && final_byte <= 'F') || final_byte == 'H' || function_key;
    if (auto k = letter_key(final_byte); k && csi_letter) {
        if (event != event_release) press(*k, mods_from(mod_param, false), out);
    }
}

// SS3: the final byte names the key; an old modifier digit may stand before it.
void KeyDecoder::ss3_key(std::string_view param_text, char final_byte, std::vector<KeyEvent>& out,
                         bool alt) {
    if (final_byte >= 'p' && final_byte <= 'y') {
        int d = final_byte - 'p';
        if (digit_code_is_editing_key(dialect_, d)) {
            press(keypad_digit_keys[d], {}, out);
        } else {
            press_word(static_cast<std::uint16_t>(keypad_digit_scan[d] << 8 | ('0' + d)), out);
        }
    } else if (final_byte == 'n') {
        if (dialect_ == KeyDialect::rxvt) {
            press(UsKey::PadDel, {}, out);
        } else {
            press_word(0x532E, out);
        }
    } else if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt: Ctrl with a cursor key
        press(rxvt_cursor_key(final_byte), {false, true, alt}, out);
    } else if (auto k = letter_key(final_byte)) {
        press(*k, mods_from(parse_params(param_text).get(0, 0, 1), alt), out);
    }
}

// CSI n ~ and rxvt's CSI n $ (Shift), CSI n ^ (Ctrl), CSI n @ (Ctrl-Shift).
void KeyDecoder::numbered_key(std::uint32_t n, char final_byte, std::uint32_t mod_param,
                              unsigned event, std::vector<KeyEvent>& out) {
    if (event == event_release) return;
    KeyMods mods = mods_from(mod_param, false);
    bool xterm_mods = mods.shift || mods.ctrl;
    if (final_byte == '$' || final_byte == '@') mods.shift = true;
    if (final_byte == '^' || final_byte == '@') mods.ctrl = true;
    if (dialect_ == KeyDialect::rxvt && !xterm_mods) {
        if (auto k = rxvt_shifted_f_key(n); k && final_byte != '$') {
            mods.shift = true;
            press(*k, mods, out);
            return;
        }
    }
    if (auto k = tilde_key(n)) press(*k, mods, out);
}

void KeyDecoder::kitty_key(std::uint32_t code, unsigned mod_param, unsigned event,
                           std::vector<KeyEvent>& out, KittyAlternates alternates) {
    if (code >= kitty::first_modifier && code <= kitty::last_modifier) {
        modifier_key(code, event != event_release, out);
        return;
    }
    if (event == event_release) return;
    KeyMods mods = mods_from(mod_param, false);
    if (code >= kitty::kp_0 && code <= kitty::kp_9) {
        auto d = code - kitty::kp_0;
        press_word(static_cast<std::uint16_t>(keypad_digit_scan[d] << 8 | ('0' + d)), out);
        return;
    }
    if (code == kitty::kp_decimal) {
        press_word(0x532E, out);
        return;
    }
    if (auto k = kitty_functional_key(code)) {
        press(*k, mods, out);
        return;
    }
    if (code >= 0xE000 && code <= 0xF8FF) {  // other private-use keys: none a PC has
        set_stand_in(false, out);
        return;
    }
    // The text the layout gives wins: Shift-& on a French layout types 1, Shift-7 on a
    // German one /. Then the shifted key, then the key of the US layout in that place (for
    // Ctrl and Alt with a layout of other letters).
    bool plain = !mods.ctrl && !mods.alt;
    if (plain && alternates.text >= 0x20 && alternates.text != 0x7F) {
        character(alternates.text, false, out);
        return;
    }
    bool shift_taken = false;
    if (mods.shift && alternates.shifted) {
        code = alternates.shifted;
        shift_taken = true;
    }
    // A layout's own letter (e acute on a French layout, sharp s on a German one) is that
    // letter, not the US key in its place; with Ctrl or Alt the US key is meant.
    if (plain && code >= 0xA0 && pc::unicode_to_cp437(code)) {
        character(code, false, out);
        return;
    }
    if (!key_for_char(code) && alternates.base && key_for_char(alternates.base)) {
        code = alternates.base;
        shift_taken = false;
    }
    if (auto ck = key_for_char(code)) {
        mods.shift = (mods.shift && !shift_taken) || ck->shift;
        press(ck->key, mods, out);
        return;
    }
    if (code < 0x20) {
        character(code, mods.alt, out);
        return;
    }
    if (!mods.ctrl && !mods.alt) character(code, false, out);
}

void KeyDecoder::modifier_key(std::uint32_t code, bool down, std::vector<KeyEvent>& out) {
    std::uint16_t before = shift_state();
    switch (code) {
        case kitty::left_shift:
            left_shift_ = down;
            break;
        case kitty::right_shift:
            right_shift_ = down;
            break;
        case kitty::left_control:
            left_ctrl_ = down;
            break;
        case kitty::right_control:
            right_ctrl_ = down;
            break;
        case kitty::left_alt:
            left_alt_ = down;
            break;
        case kitty::right_alt:
            right_alt_ = down;
            break;
        default:
            return;  // Super, Hyper, Meta, level shifts: a PC has none
    }
    if (shift_state() != before) out.push_back({KeyEvent::Kind::shift_keys, shift_state()});
}

void KeyDecoder::set_stand_in(bool on, std::vector<KeyEvent>& out) {
    if (stand_in_ == on) return;
    std::uint16_t before = shift_state();
    stand_in_ = on;
    if (shift_state() != before) out.push_back({KeyEvent::Kind::shift_keys, shift_state()});
}

// A key went down. F12, which a PC's standard keyboard service never hands out, stands in
// for holding every shift key until the next key; that key arrives with them let go.
void KeyDecoder::press(UsKey key, KeyMods mods, std::vector<KeyEvent>& out) {
    if (key == UsKey::F12) {
        set_stand_in(true, out);
        return;
    }
    set_stand_in(false, out);
    if (auto word = pc::us_key_word(key, mods))
        out.push_back({KeyEvent::Kind::key, *word, mods.ctrl && mods.alt});
}

void KeyDecoder::press_word(std::uint16_t word, std::vector<KeyEvent>& out) {
    set_stand_in(false, out);
    out.push_back({KeyEvent::Kind::key, word});
}

// A character the terminal sent as text (or with Esc before it, as Alt).
void KeyDecoder::character(char32_t c, bool alt, std::vector<KeyEvent>& out) {
    if (c < 0x20 || c == 0x7F) {
        auto b = static_cast<unsigned char>(c);
        if (b == 0x08 && erase_ == 0x08) {
            press(UsKey::BackSpace, {false, false, alt}, out);
            return;
        }
        if (b == 0x0A && dialect_ == KeyDialect::alacritty) {
            press(UsKey::PadEnter, {false, false, alt}, out);
            return;
        }
        // Esc before a control byte is how most terminals send Ctrl+Alt with the key: the
        // word is the Alt one, as a PC gives it, and the chord is marked.
        if (auto ck = key_for_control(b)) press(ck->key, {false, ck->ctrl, alt}, out);
        return;
    }
    if (auto ck = key_for_char(c)) {
        press(ck->key, {ck->shift, false, alt}, out);
        return;
    }
    // Other text: the character a PC types with Alt and the keypad, where code page 437
    // has it. A Latin-1 letter it lacks is what xterm sends for Alt without metaSendsEscape
    // (the key's character with bit 7 set: Alt-x as U+00F8): take it as Alt with that key.
    auto byte = pc::unicode_to_cp437(c);
    if (!byte && !alt && c >= 0xA0 && c <= 0xFE) {
        if (auto ck = key_for_char(c - 0x80)) {
            press(ck->key, {ck->shift, false, true}, out);
            return;
        }
    }
    if (byte && !alt) {
        press_word(*byte, out);
    } else {
        set_stand_in(false, out);
    }
}

}  // namespace vk::host
