// Typed bytes cut into keys: each key's own bytes, and its PC key word where it has one.
#include "record/typed_keys.h"

#include <gtest/gtest.h>

namespace vk::test {
namespace {

using record::TypedKey;

// One input and the keys it must be cut into. An empty word list means the bytes are still one
// key, but one without a PC key word.
struct KeysCase {
    const char* name;
    std::string bytes;
    std::vector<TypedKey> keys;
};

TEST(TypedKeys, EachKeyWithItsBytesAndWord) {
    // clang-format off
    const KeysCase cases[] = {
        {"letters",          "ab",                {{"a", {0x1E61}}, {"b", {0x3062}}}},
        {"enter and space",  "\r ",               {{"\r", {0x1C0D}}, {" ", {0x3920}}}},
        {"cursor key",       "\x1B[A",            {{"\x1B[A", {0x4800}}}},
        {"application mode", "\x1BOB",            {{"\x1BOB", {0x5000}}}},
        {"alt letter",       "\x1Bx",             {{"\x1Bx", {0x2D00}}}},
        {"ctrl letter",      "\x03",              {{"\x03", {0x2E03}}}},
        {"utf-8 letter",     "é",                 {{"é", {0x0082}}}},
        {"mouse report",     "\x1B[<0;5;3M" "a",  {{"\x1B[<0;5;3M", {}}, {"a", {0x1E61}}}},
        {"old mouse report", "\x1B[M !!" "a",     {{"\x1B[M !!", {}}, {"a", {0x1E61}}}},
        {"F11, F12",         "\x1B[23~\x1B[24~",  {{"\x1B[23~", {}}, {"\x1B[24~", {}}}},  // extended words only
        {"ctrl-tab",         "\x1B[27;5;9~",      {{"\x1B[27;5;9~", {}}}},
        {"alt up",           "\x1B[1;3A",         {{"\x1B[1;3A", {}}}},
        {"ctrl up",          "\x1B[1;5A",         {{"\x1B[1;5A", {0x8D00}}}},
        {"shift tab",        "\x1B[Z",            {{"\x1B[Z", {0x0F00}}}},
        // Shift with a grey key: the plain key's word, as the keyboard service hands it out
        {"shift up",         "\x1B[1;2A",         {{"\x1B[1;2A", {0x4800}}}},
        {"shift home",       "\x1B[1;2H",         {{"\x1B[1;2H", {0x4700}}}},
        {"shift delete",     "\x1B[3;2~",         {{"\x1B[3;2~", {0x5300}}}},
        {"outside cp437",    "\xE2\x82\xAC",       {{"\xE2\x82\xAC", {}}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A new cutter for each case, so bytes held back by one case can't join the next one's.
        record::TypedKeys keys;
        std::vector<TypedKey> got;
        // The whole input goes in at once, so the cutter must find the borders itself.
        // "\x1B[<0;5;3Ma" has to end the mouse report at M and give "a" as a second key with the
        // word 1E61.
        keys.feed(c.bytes, got);
        // The sizes must agree before the loop indexes both lists; a mismatch ends the test here.
        ASSERT_EQ(got.size(), c.keys.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].bytes, c.keys[i].bytes) << c.name;
            EXPECT_EQ(got[i].words, c.keys[i].words) << c.name;
        }
        // These sequences are complete by their own last byte, "\x1B[A" at the A for example, so
        // nothing may wait for a timeout.
        EXPECT_FALSE(keys.pending()) << c.name;
    }
}

// Esc also begins longer keys: "\x1B[A" is cursor up and "\x1Bx" is Alt-X. After the one byte
// feed() can't tell which is meant, so it holds the byte and reports it as pending; timeout()
// settles it as the Esc key.
TEST(TypedKeys, ALoneEscIsEscOnceNoMoreBytesCome) {
    record::TypedKeys keys;
    std::vector<TypedKey> got;
    keys.feed("\x1B", got);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(keys.pending());
    keys.timeout(got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, "\x1B");
    // Scan code 01 with character 1B, the word for Esc itself.
    EXPECT_EQ(got[0].words, std::vector<std::uint16_t>{0x011B});
}

}  // namespace
}  // namespace vk::test
