#include "record/glyphs.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "pc/cp437.h"

namespace vk::record {

namespace {

// Base letters of U+00C0..U+00FF and U+0100..U+017F, for the letters the PC has no glyph
// of (the ones it has are found first).
constexpr std::string_view latin1_letters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
    "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
static_assert(latin1_letters.size() == 0x100 - 0xC0);
constexpr std::string_view latin_extended_a_letters =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLl"
    "NnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(latin_extended_a_letters.size() == 0x180 - 0x100);

struct StandIn {
    char32_t from, to;  // a range of code points
    std::uint8_t byte;
};
// clang-format off
constexpr StandIn stand_ins[] = {
    {0x2000, 0x200A, ' '},  {0x202F, 0x202F, ' '},  {0x205F, 0x205F, ' '},  {0x3000, 0x3000, ' '},
    {0x2010, 0x2015, '-'},  {0x2212, 0x2212, '-'},  {0x2018, 0x201B, '\''}, {0x00B4, 0x00B4, '\''},
    {0x201C, 0x201F, '"'},  {0x2026, 0x2026, '.'},  {0x00A9, 0x00A9, 'c'},  {0x00AE, 0x00AE, 'r'},
    {0x20AC, 0x20AC, 'E'},  {0x2713, 0x2714, 0xFB}, {0x2717, 0x2718, 'x'},  {0x25CF, 0x25CF, 0x07},
    {0x25AA, 0x25AA, 0xFE}, {0x25B6, 0x25B6, 0x10}, {0x25B8, 0x25B8, 0x10}, {0x25C0, 0x25C0, 0x11},
    {0x25C2, 0x25C2, 0x11}, {0x25B4, 0x25B4, 0x1E}, {0x25BE, 0x25BE, 0x1F}, {0x21D0, 0x21D0, 0x1B},
    {0x21D1, 0x21D1, 0x18}, {0x21D2, 0x21D2, 0x1A}, {0x21D3, 0x21D3, 0x19},
    // box drawing: rounded corners as square ones, heavy lines as double ones, dashed and
    // half lines as whole ones
    {0x256D, 0x256D, 0xDA}, {0x256E, 0x256E, 0xBF}, {0x256F, 0x256F, 0xD9}, {0x2570, 0x2570, 0xC0},
    {0x2501, 0x2501, 0xCD}, {0x2503, 0x2503, 0xBA}, {0x250F, 0x250F, 0xC9}, {0x2513, 0x2513, 0xBB},
    {0x2517, 0x2517, 0xC8}, {0x251B, 0x251B, 0xBC}, {0x2523, 0x2523, 0xCC}, {0x252B, 0x252B, 0xB9},
    {0x2533, 0x2533, 0xCB}, {0x253B, 0x253B, 0xCA}, {0x254B, 0x254B, 0xCE},
    {0x2504, 0x2505, 0xC4}, {0x2508, 0x2509, 0xC4}, {0x254C, 0x254D, 0xC4}, {0x2574, 0x2574, 0xC4},
    {0x2576, 0x2576, 0xC4}, {0x2578, 0x2578, 0xC4}, {0x257A, 0x257A, 0xC4},
    {0x2506, 0x2507, 0xB3}, {0x250A, 0x250B, 0xB3}, {0x254E, 0x254F, 0xB3}, {0x2575, 0x2575, 0xB3},
    {0x2577, 0x2577, 0xB3}, {0x2579, 0x2579, 0xB3}, {0x257B, 0x257B, 0xB3},
};
// clang-format on

}  // namespace

std::uint8_t cp437_for(char32_t c) {
    // With the symbols the PC draws for 01h-1Fh and 7Fh.
    if (auto b = pc::glyph_to_cp437(c)) return *b;
    if (c >= 0xC0 && c < 0x100) return static_cast<std::uint8_t>(latin1_letters[c - 0xC0]);
    if (c >= 0x100 && c < 0x180) {
        return static_cast<std::uint8_t>(latin_extended_a_letters[c - 0x100]);
    }
    for (const auto& s : stand_ins) {
        if (c >= s.from && c <= s.to) return s.byte;
    }
    return '?';
}

int nearest_vga_colour(Rgb rgb) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        const Rgb& v = pc::vga_palette[i];
        long dr = long{rgb.r} - v.r, dg = long{rgb.g} - v.g, db = long{rgb.b} - v.b;
        // Weighted as the eye weighs the three (green most, blue least).
        long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

int vga_colour_for_ansi(int ansi) {
    // Red and blue swap places between the two orders.
    int low = ansi & 7;
    return (ansi & 8) | (low & 1) << 2 | (low & 2) | (low & 4) >> 2;
}

std::uint8_t attribute_for(const CellLook& look) {
    int fg = look.fg & 0x0F;
    int bg = look.bg & 0x0F;
    if (look.bold) fg |= 8;
    if (look.reverse) std::swap(fg, bg);
    bg &= 7;
    return static_cast<std::uint8_t>((look.blink ? 0x80 : 0) | bg << 4 | fg);
}

}  // namespace vk::record
