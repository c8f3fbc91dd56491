#include "record/key_bytes.h"

#include <vector>

#include "host/terminal/key_decoder.h"
#include "pc/cp437.h"
#include "pc/us_keyboard.h"

namespace vk::record {

namespace {

using pc::KeyMods;
using pc::UsKey;

constexpr std::uint16_t grey_character = 0xE0;

// The word vkrec records for `bytes`: the decoder's, or 0xFFFF when they are not one key.
std::uint32_t recorded_word(const std::string& bytes) {
    host::KeyDecoder decoder;
    std::vector<host::KeyEvent> events;
    decoder.feed(bytes, events);
    decoder.timeout(events);
    std::uint32_t word = 0xFFFF'FFFF;
    for (const auto& e : events) {
        if (e.kind != host::KeyEvent::Kind::key) continue;
        if (word != 0xFFFF'FFFF) return 0xFFFF'FFFF;
        word = e.value;
    }
    return word;
}

// The standard keyboard service hands a grey key out without its E0h, so a word with it and
// one without are the same key.
bool same_key(std::uint32_t a, std::uint16_t word) {
    if (a == word) return true;
    return (a >> 8) == (word >> 8u) && (word >> 8) != 0 && ((a & 0xFF) | (word & 0xFFu)) == grey_character;
}

std::string character_bytes(std::uint8_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else {
        pc::append_utf8(s, pc::cp437_to_unicode(c));
    }
    return s;
}

// What xterm sends for a key with modifiers, in the likely forms.
void sequences_for(UsKey key, KeyMods mods, bool application, std::vector<std::string>& out) {
    const int m = 1 + (mods.shift ? 1 : 0) + (mods.alt ? 2 : 0) + (mods.ctrl ? 4 : 0);
    if (char f = host::final_byte_of(key)) {
        if (m == 1 && f >= 'P') {
            out.push_back(std::string("\x1BO") + f);  // F1-F4 in either mode
        } else if (m == 1) {
            out.push_back(std::string(application ? "\x1BO" : "\x1B[") + f);
            out.push_back(std::string(application ? "\x1B[" : "\x1BO") + f);
        } else {
            out.push_back("\x1B[1;" + std::to_string(m) + f);
        }
    }
    if (std::uint32_t n = host::tilde_number_of(key)) {
        out.push_back("\x1B[" + std::to_string(n) + (m == 1 ? "" : ";" + std::to_string(m)) + "~");
    }
    if (key == UsKey::Tab && mods.shift) out.push_back(mods.alt ? "\x1B\x1B[Z" : "\x1B[Z");
    if (mods.alt) {
        // Esc in front of what the key types without Alt.
        if (auto plain = pc::us_key_word(key, {mods.shift, mods.ctrl, false}); plain && (*plain & 0xFF)) {
            out.push_back("\x1B" + character_bytes(static_cast<std::uint8_t>(*plain & 0xFF)));
        }
    }
}

}  // namespace

std::string key_bytes(std::uint16_t word, bool cursor_keys_application) {
    std::vector<std::string> candidates;
    const auto c = static_cast<std::uint8_t>(word & 0xFF);
    if (c != 0 && c != grey_character) candidates.push_back(character_bytes(c));
    // Control bytes stand for keys by a table of their own (^H is Ctrl-BackSpace, ^@ Ctrl-2).
    if (c < 0x20 || c == 0x7F) {
        for (int b = 0; b < 0x20; ++b) candidates.emplace_back(1, static_cast<char>(b));
        candidates.emplace_back(1, '\x7F');
    }
    for (int k = 0; k < pc::us_key_count; ++k) {
        for (int mod_bits = 0; mod_bits < 8; ++mod_bits) {
            const KeyMods mods{(mod_bits & 1) != 0, (mod_bits & 4) != 0, (mod_bits & 2) != 0};
            const auto key = static_cast<UsKey>(k);
            auto w = pc::us_key_word(key, mods);
            if (w && same_key(*w, word))
                sequences_for(key, mods, cursor_keys_application, candidates);
        }
    }
    for (const auto& bytes : candidates) {
        if (same_key(recorded_word(bytes), word)) return bytes;
    }
    return {};
}

}  // namespace vk::record
