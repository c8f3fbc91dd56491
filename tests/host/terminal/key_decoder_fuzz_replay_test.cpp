// A short run of the key decoder's fuzz target inside the ordinary tests: seeded random
// streams of pieces of real terminal sequences and plain noise, each split at every point.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/key_decoder_fuzz_entry.h"

namespace vk::test {
namespace {

// Pieces of what terminals send: introducers, parameters, finals, kitty's fields, UTF-8.
const std::string pieces[] = {
    "\x1B",       "\x1B[",     "\x1BO",       "\x1B[1;5A",    "\x1B[27u",  "\x1B[97;5u",
    "\x1B[57441;2u", "\x1B[97;3:3u", "\x1B[?1u", "\x1B[?62;c", "\x1B[15;2~", "\x1B[23$",
    ";",          ":",         "1",           "99999999999",  "~",         "u",
    "a",          "\x7F",      "\x01",        "\xC3\xA9",     "\xE2\x94\x80", "\xF0\x9F\x98",
    "\x9B",       "\x1B\x1B",  "\x1B[<0;1;1M", "\x1B[200~",   "\x1B[201~", "\x1BOP"};

TEST(KeyDecoderFuzzReplay, RandomStreamsDecodeToValidKeysWhereverTheyAreSplit) {
    std::mt19937 random(20261222);
    for (int i = 0; i < 2000; ++i) {
        std::string stream(1, static_cast<char>(random()));  // the dialect
        int n = static_cast<int>(random() % 12);
        for (int k = 0; k < n; ++k) {
            if (random() % 4 == 0) {
                stream += static_cast<char>(random());
            } else {
                stream += pieces[random() % std::size(pieces)];
            }
        }
        vk::fuzz::decode_bytes(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
    }
}

TEST(KeyDecoderFuzzReplay, TheKeyWordCheckKnowsRealKeys) {
    EXPECT_TRUE(vk::fuzz::valid_key_word(0x1E61));   // a
    EXPECT_TRUE(vk::fuzz::valid_key_word(0x48E0));   // grey Up
    EXPECT_TRUE(vk::fuzz::valid_key_word(0x00C8));   // Alt-200 on the keypad
    EXPECT_FALSE(vk::fuzz::valid_key_word(0x0000));
    EXPECT_FALSE(vk::fuzz::valid_key_word(0x1E62));  // the a key never types b
    EXPECT_FALSE(vk::fuzz::valid_key_word(0xFF41));
}

}  // namespace
}  // namespace vk::test
