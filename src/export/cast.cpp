#include "export/cast.h"

#include <array>
#include <cstdio>
#include <utility>

#include "pc/cp437.h"

namespace vk::vktut {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// The VGA's default text palette in the terminal's colour order (black, red, green,
// yellow, blue, magenta, cyan, white, then the bright ones): a cast's theme lists them so,
// where the PC's BIOS order has blue and red swapped.
// clang-format off
constexpr std::array<Rgb, 16> terminal_palette = {{
    {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};
// clang-format on
constexpr int default_fg = 7;  // light grey on black, as the PC starts
constexpr int default_bg = 0;

std::string hex_colour(const Rgb& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string theme_json() {
    std::string palette;
    for (const Rgb& c : terminal_palette) {
        if (!palette.empty()) palette += ':';
        palette += hex_colour(c);
    }
    return "{\"fg\": \"" + hex_colour(terminal_palette[default_fg]) + "\", \"bg\": \"" +
           hex_colour(terminal_palette[default_bg]) + "\", \"palette\": \"" + palette + "\"}";
}

std::string header_line(CastFormat format, const CastHeader& header) {
    std::string line = "{\"version\": ";
    if (format == CastFormat::v2) {
        line += "2, \"width\": 80, \"height\": 25";
    } else {
        line += "3, \"term\": {\"cols\": 80, \"rows\": 25, \"theme\": " + theme_json() + "}";
    }
    if (header.timestamp) line += ", \"timestamp\": " + std::to_string(*header.timestamp);
    line += ", \"title\": " + json_string(header.title);
    if (format == CastFormat::v2) line += ", \"theme\": " + theme_json();
    return line + "}\n";
}

void put_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        default: break;
    }
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", c);
    out += text;
}

// What JSON readers take: the shortest form, no surrogate halves, nothing past U+10FFFF.
bool well_formed(char32_t code_point, std::size_t length) {
    constexpr char32_t shortest_below[] = {0, 0, 0x80, 0x800, 0x10000};
    return code_point >= shortest_below[length] && code_point <= 0x10FFFF &&
           !(code_point >= 0xD800 && code_point <= 0xDFFF);
}

}  // namespace

std::int64_t tick_microseconds(std::uint64_t tick) {
    // Whole multiples of pit_hz ticks are whole numbers of seconds; only the rest is
    // rounded, which keeps the product inside 64 bits for any count of ticks.
    constexpr std::uint64_t scale = tick_divisor * 1000000;
    const std::uint64_t rest = tick % pit_hz;
    return static_cast<std::int64_t>(tick / pit_hz * scale + (rest * scale + pit_hz / 2) / pit_hz);
}

std::int64_t tick_milliseconds(std::uint64_t tick) {
    // Rounded up, so that a reader that counts whole ticks finds each event in its own tick.
    constexpr std::uint64_t scale = tick_divisor * 1000;
    const std::uint64_t rest = tick % pit_hz;
    return static_cast<std::int64_t>(tick / pit_hz * scale + (rest * scale + pit_hz - 1) / pit_hz);
}

std::string json_string(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // '<' only where it could open a closing tag or a comment inside a script element.
        const bool opens_tag = c == '<' && i + 1 < utf8.size() && (utf8[i + 1] == '/' || utf8[i + 1] == '!');
        if (c < 0x20 || c == '"' || c == '\\' || opens_tag || c == 0x7F) {
            put_escape(out, c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t length = 1;
        const auto code_point = pc::decode_utf8(utf8.substr(i), length);
        if (code_point && well_formed(*code_point, length)) {
            out.append(utf8.substr(i, length));
        } else {
            pc::append_utf8(out, U'\uFFFD');
        }
        i += length;
    }
    return out + "\"";
}

std::string cast_seconds(std::int64_t microseconds) {
    char text[32];
    int n = std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(microseconds / 1000000),
                          static_cast<long long>(microseconds % 1000000));
    while (n > 0 && text[n - 1] == '0') --n;
    if (n > 0 && text[n - 1] == '.') --n;
    return std::string(text, static_cast<std::size_t>(n));
}

CastWriter::CastWriter(CastFormat format, const CastHeader& header, ByteSink sink, std::int64_t lead)
    : format_(format), sink_(std::move(sink)), lead_(lead) {
    ok_ = sink_(header_line(format, header));
}

void CastWriter::put(const CastEvent& e) {
    const std::int64_t at = tick_milliseconds(e.tick) + lead_;
    line_ = '[';
    line_ += cast_seconds((format_ == CastFormat::v2 ? at : at - previous_) * 1000);
    line_ += ",\"";
    line_ += e.code;
    line_ += "\",";
    line_ += json_string(e.data);
    line_ += "]\n";
    previous_ = at;
    if (ok_) ok_ = sink_(line_);
}

std::string write_cast(CastFormat format, const CastHeader& header,
                       const std::vector<CastEvent>& events) {
    std::string out;
    CastWriter writer(format, header, [&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    for (const CastEvent& e : events) writer.put(e);
    return out;
}

}  // namespace vk::vktut
