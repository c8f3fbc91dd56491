// The checks of the fuzz target tests/fuzz/key_decoder_fuzz.cpp, run also by a seeded unit test.
// Random bytes from a terminal, split at every point (as reads of the
// terminal may split them). The decoder must never crash or hang; every key it decodes
// is a word a PC keyboard gives; shift states use only the shift bits; and how the bytes
// were split changes nothing it decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "pc/us_keyboard.h"

namespace vk::fuzz {

// Every word INT 9 stores for a US keyboard, plus what the decoder types itself: a
// character with scan code 0 (Alt and the keypad digits) and the keypad's digits and point
// as with Num Lock on.
inline bool valid_key_word(std::uint16_t word) {
    static const std::set<std::uint16_t> words = [] {
        std::set<std::uint16_t> all;
        for (int k = 0; k < pc::us_key_count; ++k) {
            for (int m = 0; m < 8; ++m) {
                pc::KeyMods mods{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0};
                if (auto w = pc::us_key_word(static_cast<pc::UsKey>(k), mods)) all.insert(*w);
            }
        }
        return all;
    }();
    auto scan = static_cast<std::uint8_t>(word >> 8);
    auto ch = static_cast<std::uint8_t>(word & 0xFF);
    if (words.count(word)) return true;
    if (scan == 0) return ch != 0;
    bool keypad_scan = scan >= 0x47 && scan <= 0x53;
    return keypad_scan && ((ch >= '0' && ch <= '9') || ch == '.');
}

inline std::vector<host::KeyEvent> decode(const std::vector<std::string_view>& pieces,
                                          host::KeyDialect dialect) {
    host::KeyDecoder decoder(dialect);
    std::vector<host::KeyEvent> events;
    for (std::string_view piece : pieces) decoder.feed(piece, events);
    decoder.timeout(events);
    if (decoder.pending()) std::abort();  // a timeout settles everything
    return events;
}

inline void check_events(const std::vector<host::KeyEvent>& events) {
    for (const host::KeyEvent& e : events) {
        if (e.kind == host::KeyEvent::Kind::key && !valid_key_word(e.value)) std::abort();
        if (e.kind == host::KeyEvent::Kind::shift_keys && (e.value & ~host::shift_bits::all) != 0) std::abort();
    }
}

// The first byte picks the dialect; the rest is the stream.
inline void decode_bytes(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    host::KeyDialect dialect = data[0] & 1 ? host::KeyDialect::rxvt : host::KeyDialect::standard;
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<host::KeyEvent> whole = decode({in}, dialect);
    check_events(whole);
    // Every split point of a short stream; evenly spread ones of a long one.
    std::size_t step = in.size() <= 256 ? 1 : in.size() / 256;
    for (std::size_t at = 1; at < in.size(); at += step) {
        if (decode({in.substr(0, at), in.substr(at)}, dialect) != whole) std::abort();
    }
    // And byte by byte, as a slow line delivers them.
    if (in.size() <= 256) {
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(in.substr(i, 1));
        if (decode(bytes, dialect) != whole) std::abort();
    }
}

}  // namespace vk::fuzz
