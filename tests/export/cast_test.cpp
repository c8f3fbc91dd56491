// The asciicast writer, read back with the tests' own JSON reader.
#include "export/cast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cast_reader.h"

namespace vk::vktut {
namespace {

using test::read_cast;

// Pins down the asciicast writer from its clock up to whole casts: ticks become microseconds,
// events become a version 2 or 3 cast, and strings become JSON literals. Casts go out through
// write_cast and come back through read_cast, so header fields and event times are compared
// instead of the exact layout. The tests share no state and can run in any order.
TEST(TickMicroseconds, FollowsThePitClock) {
    struct Case {
        std::uint64_t tick;
        std::int64_t microseconds;
    };
    // The last row guards the intermediate product: 2^40 ticks times 65536 times 1000000 is about
    // 7.2e22, which overflows 64 bits although the result fits.
    const Case cases[] = {
        {0, 0},
        {1, 54925},                  // 65536 / 1193182 s = 54925.4 us
        {18, 988657},                // 988657.2
        {1193182, 65536000000},      // whole seconds, exactly
        {1193183, 65536054925},
        {std::uint64_t{1} << 40, 60391117229331264},  // no overflow on the longest tutorial
    };
    for (const Case& c : cases) EXPECT_EQ(tick_microseconds(c.tick), c.microseconds) << c.tick;
}

TEST(WriteCast, HeadersCarryTheScreenTitleAndVgaTheme) {
    for (CastFormat format : {CastFormat::v2, CastFormat::v3}) {
        const test::ReadCast cast = read_cast(write_cast(format, {"tour", std::nullopt}, {}));
        const test::Json& h = cast.header;
        // Version 2 keeps size and theme at the top of the header, version 3 nests them under
        // "term"; picking the object here lets the checks below serve both.
        const test::Json& term = format == CastFormat::v2 ? h : h.at("term");
        const test::Json& theme = term.at("theme");
        EXPECT_EQ(h.at("version").text, format == CastFormat::v2 ? "2" : "3");
        EXPECT_EQ(term.at(format == CastFormat::v2 ? "width" : "cols").text, "80");
        EXPECT_EQ(term.at(format == CastFormat::v2 ? "height" : "rows").text, "25");
        EXPECT_EQ(h.at("title").text, "tour");
        EXPECT_EQ(h.find("timestamp"), nullptr) << "no timestamp unless asked for";
        EXPECT_EQ(theme.at("fg").text, "#aaaaaa");
        EXPECT_EQ(theme.at("bg").text, "#000000");
        // Terminal order: red second, the VGA's brown as yellow, blue fifth.
        EXPECT_EQ(theme.at("palette").text,
                  "#000000:#aa0000:#00aa00:#aa5500:#0000aa:#aa00aa:#00aaaa:#aaaaaa:"
                  "#555555:#ff5555:#55ff55:#ffff55:#5555ff:#ff55ff:#55ffff:#ffffff");
    }
    const test::ReadCast stamped = read_cast(write_cast(CastFormat::v2, {"t", 1766000000}, {}));
    EXPECT_EQ(stamped.header.at("timestamp").text, "1766000000");
}

TEST(WriteCast, V3IntervalsAddUpToTheV2Times) {
    const std::vector<CastEvent> events = {
        {0, 'o', "a"}, {1, 'o', "b"}, {1, 'm', "<a>"}, {1, 'i', "a"}, {19, 'o', "c"}, {1193201, 'o', "d"},
    };
    const test::ReadCast v2 = read_cast(write_cast(CastFormat::v2, {"t", {}}, events));
    const test::ReadCast v3 = read_cast(write_cast(CastFormat::v3, {"t", {}}, events));
    ASSERT_EQ(v2.events.size(), events.size());
    ASSERT_EQ(v3.events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Casts carry whole milliseconds, so tick_microseconds would not match here: it gives
        // 54925 for tick 1.
        EXPECT_EQ(v2.events[i].microseconds, tick_milliseconds(events[i].tick) * 1000) << i;
        // Exact equality means the rounding of single intervals may not add up to a drift. The
        // three events at tick 1 have intervals of zero between them.
        EXPECT_EQ(v3.events[i].microseconds, v2.events[i].microseconds) << i;
        EXPECT_EQ(v3.events[i].code, std::string(1, events[i].code)) << i;
        EXPECT_EQ(v3.events[i].data, events[i].data) << i;
    }
}

TEST(JsonString, EscapesWhatJsonAndHtmlNeedAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string literal;  // as written
        std::string read;     // as a JSON reader gives it back
    };
    // A malformed sequence gives one U+FFFD, not one per byte: C0 80 and ED A0 80 each shrink to a
    // single one. The literals are split before "a" because a hex escape would swallow that letter
    // as a further digit.
    const Case cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"\x1B[0m\r\n\t\b\f", "\"\\u001b[0m\\r\\n\\t\\b\\f\"", "\x1B[0m\r\n\t\b\f"},
        {"\"q\" \\", "\"\\\"q\\\" \\\\\"", "\"q\" \\"},
        {"</script>", "\"\\u003c/script>\"", "</script>"},
        {"\x7F", "\"\\u007f\"", "\x7F"},
        {"╔═╗ ☺ é", "\"╔═╗ ☺ é\"", "╔═╗ ☺ é"},
        {"\xFF" "a\xC3", "\"\xEF\xBF\xBD" "a\xEF\xBF\xBD\"", "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},  // malformed
        {"\xC0\x80", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},          // overlong 00
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},      // surrogate half
        {std::string("a\0b", 3), "\"a\\u0000b\"", std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        const std::string literal = json_string(c.text);
        EXPECT_EQ(literal, c.literal);
        EXPECT_EQ(test::parse_json(literal).text, c.read) << c.literal;
    }
}

}  // namespace
}  // namespace vk::vktut
