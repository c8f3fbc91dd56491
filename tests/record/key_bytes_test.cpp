// Recorded keys typed again: the bytes a terminal sends for a key word, and every word the
// recorder can record can be typed back.
#include "record/key_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "record/typed_keys.h"

namespace vk::test {
namespace {

using record::key_bytes;

TEST(KeyBytes, TheBytesOfAKey) {
    struct Case {
        std::uint16_t word;
        bool application;
        std::string bytes;
    };
    // clang-format off
    const Case cases[] = {
        {0x1E61, false, "a"},           {0x1E41, false, "A"},         {0x1C0D, false, "\r"},
        {0x3920, false, " "},           {0x011B, false, "\x1B"},      {0x0F09, false, "\t"},
        {0x0E08, false, "\x7F"},        {0x2E03, false, "\x03"},      {0x2D00, false, "\x1Bx"},
        {0x4800, false, "\x1B[A"},      {0x4800, true,  "\x1BOA"},    {0x48E0, false, "\x1B[A"},
        {0x3B00, false, "\x1BOP"},      {0x4400, false, "\x1B[21~"},  {0x5100, false, "\x1B[6~"},
        {0x7300, false, "\x1B[1;5D"},   {0x0F00, false, "\x1B[Z"},    {0x5400, false, "\x1B[1;2P"},
        {0x0082, false, "\xC3\xA9"},    // é, code page 437's 82h
    };
    // clang-format on
    for (const auto& c : cases) {
        char word[8];
        std::snprintf(word, sizeof word, "%04X", c.word);
        EXPECT_EQ(key_bytes(c.word, c.application), c.bytes) << word << (c.application ? " application" : "");
    }
    EXPECT_EQ(key_bytes(0x0000), "") << "Ctrl-Break: no terminal sends it";
    EXPECT_EQ(key_bytes(0x00C8), "\xE2\x95\x9A") << "Alt-200: the character it types, as text";
}

// What a terminal sends, cut into keys by the recorder: each word it records types back
// into the same word.
TEST(KeyBytes, EveryRecordedWordTypesBack) {
    std::string sent;
    for (int c = 1; c < 0x80; ++c) sent += static_cast<char>(c);
    for (int c = 0x21; c < 0x7F; ++c) sent += std::string("\x1B") + static_cast<char>(c);
    for (char f : std::string("ABCDFHPQRS")) {
        sent += std::string("\x1BO") + f;
        for (int m = 2; m <= 8; ++m) sent += "\x1B[1;" + std::to_string(m) + f;
    }
    for (int n : {2, 3, 5, 6, 15, 17, 18, 19, 20, 21}) {
        sent += "\x1B[" + std::to_string(n) + "~";
        for (int m = 2; m <= 8; ++m) sent += "\x1B[" + std::to_string(n) + ";" + std::to_string(m) + "~";
    }
    sent += "\x1B[Z\xC3\xA9\xE2\x94\x80";
    record::TypedKeys keys;
    std::vector<record::TypedKey> typed;
    keys.feed(sent, typed);
    keys.timeout(typed);
    int words = 0;
    for (const auto& k : typed) {
        for (std::uint16_t w : k.words) {
            ++words;
            char word[8];
            std::snprintf(word, sizeof word, "%04X", w);
            std::string again = key_bytes(w);
            ASSERT_FALSE(again.empty()) << word << " from " << testing::PrintToString(k.bytes);
            record::TypedKeys decode;
            std::vector<record::TypedKey> back;
            decode.feed(again, back);
            decode.timeout(back);
            ASSERT_EQ(back.size(), 1u) << word;
            EXPECT_EQ(back[0].words, std::vector<std::uint16_t>{w}) << word;
        }
    }
    EXPECT_GT(words, 300);
}

}  // namespace
}  // namespace vk::test
