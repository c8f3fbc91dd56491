// The key decoder against byte sequences that real terminals send.
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vk::host {
namespace {

using Kind = KeyEvent::Kind;

std::vector<KeyEvent> decode(KeyDecoder& d, std::string_view bytes) {
    std::vector<KeyEvent> out;
    d.feed(bytes, out);
    d.timeout(out);
    return out;
}

// Keeps the key events in order and drops shift changes and terminal answers. An empty result
// therefore means that no key was typed, not that no event came.
std::vector<std::uint16_t> words(const std::vector<KeyEvent>& events) {
    std::vector<std::uint16_t> w;
    for (const auto& e : events) {
        if (e.kind == Kind::key) w.push_back(e.value);
    }
    return w;
}

// Comparing text makes a failed check print readable words: {0x1E61, 0x3062} becomes "1E61 3062 ".
std::string hex(const std::vector<std::uint16_t>& w) {
    std::string s;
    for (auto x : w) {
        // Four digits, a blank and the terminating zero need six of the eight bytes.
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X ", x);
        s += buf;
    }
    return s;
}

struct KeyCase {
    const char* what;
    // A std::string because Ctrl-@ is a zero byte, which would end a C string before it began.
    std::string bytes;
    std::vector<std::uint16_t> words;  // empty: a key a PC lacks, or a release
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, GivesThePcWord) {
    const KeyCase& c = GetParam();
    // A new decoder for each row, so no held key or half sequence passes from one row to the next.
    KeyDecoder d;
    EXPECT_EQ(hex(words(decode(d, c.bytes))), hex(c.words)) << c.what;
    // Rows that expect no key must be used up as well. A report left half read would swallow the
    // start of the next key.
    EXPECT_FALSE(d.pending());
}

// clang-format off
const KeyCase xterm_keys[] = {
    {"a",                  "a",              {0x1E61}},
    {"A",                  "A",              {0x1E41}},
    {"Ctrl-A",             "\x01",           {0x1E01}},
    {"Ctrl-Z",             "\x1A",           {0x2C1A}},
    {"Ctrl-C",             "\x03",           {0x2E03}},
    {"Ctrl-@",             std::string(1, '\0'), {0x0300}},
    {"Ctrl-^",             "\x1E",           {0x071E}},
    {"Ctrl-_",             "\x1F",           {0x0C1F}},
    {"Ctrl-J is Ctrl-Enter", "\n",           {0x1C0A}},
    {"1 and !",            "1!",             {0x0231, 0x0221}},
    {"punctuation",        "-_=+[{;:'\"`~,<./?\\|", {0x0C2D, 0x0C5F, 0x0D3D, 0x0D2B, 0x1A5B, 0x1A7B,
                                               0x273B, 0x273A, 0x2827, 0x2822, 0x2960, 0x297E,
                                               0x332C, 0x333C, 0x342E, 0x352F, 0x353F, 0x2B5C, 0x2B7C}},
    {"Space",              " ",              {0x3920}},
    {"Enter",              "\r",             {0x1C0D}},
    {"Tab",                "\t",             {0x0F09}},
    {"Shift-Tab",          "\x1B[Z",         {0x0F00}},
    {"BackSpace (DEL)",    "\x7F",           {0x0E08}},
    {"Ctrl-BackSpace (BS where BackSpace sends DEL)", "\b", {0x0E7F}},
    {"Ctrl-\\",            "\x1C",           {0x2B1C}},
    {"Ctrl-]",             "\x1D",           {0x1B1D}},
    {"Alt-BackSpace",      "\x1B\x7F",       {0x0E00}},
    {"Alt-Enter",          "\x1B\r",         {0x1C00}},
    {"Alt-Ctrl-A is Alt-A", "\x1B\x01",      {0x1E00}},
    {"Alt-x",              "\x1Bx",          {0x2D00}},
    {"Alt-X",              "\x1BX",          {0x2D00}},
    {"Alt-1",              "\x1B" "1",       {0x7800}},
    {"Alt-0",              "\x1B" "0",       {0x8100}},
    {"Alt--",              "\x1B-",          {0x8200}},
    {"Alt-=",              "\x1B=",          {0x8300}},
    {"F1",                 "\x1BOP",         {0x3B00}},
    {"F4",                 "\x1BOS",         {0x3E00}},
    {"F5",                 "\x1B[15~",       {0x3F00}},
    {"F6",                 "\x1B[17~",       {0x4000}},
    {"F10",                "\x1B[21~",       {0x4400}},
    {"Shift-F1",           "\x1B[1;2P",      {0x5400}},
    {"Ctrl-F1",            "\x1B[1;5P",      {0x5E00}},
    {"Alt-F1",             "\x1B[1;3P",      {0x6800}},
    {"Ctrl-F4",            "\x1B[1;5S",      {0x6100}},
    {"Shift-F5",           "\x1B[15;2~",     {0x5800}},
    {"Ctrl-F10",           "\x1B[21;5~",     {0x6700}},
    {"Alt-F10",            "\x1B[21;3~",     {0x7100}},
    {"Up",                 "\x1B[A",         {0x4800}},
    {"Up (application)",   "\x1BOA",         {0x4800}},
    {"Down",               "\x1B[B",         {0x5000}},
    {"Right",              "\x1B[C",         {0x4D00}},
    {"Left",               "\x1B[D",         {0x4B00}},
    {"Home",               "\x1B[H",         {0x4700}},
    {"End",                "\x1B[F",         {0x4F00}},
    {"Ctrl-Left",          "\x1B[1;5D",      {0x7300}},
    {"Ctrl-Right",         "\x1B[1;5C",      {0x7400}},
    {"Ctrl-Home",          "\x1B[1;5H",      {0x7700}},
    {"Ctrl-End",           "\x1B[1;5F",      {0x7500}},
    {"Ctrl-Up",            "\x1B[1;5A",      {0x8D00}},
    {"PgUp",               "\x1B[5~",        {0x4900}},
    {"PgDn",               "\x1B[6~",        {0x5100}},
    {"Ctrl-PgUp",          "\x1B[5;5~",      {0x8400}},
    {"Ctrl-PgDn",          "\x1B[6;5~",      {0x7600}},
    {"Ins",                "\x1B[2~",        {0x5200}},
    {"Del",                "\x1B[3~",        {0x5300}},
    {"keys in a row",      "ab\x1B[A\r",     {0x1E61, 0x3062, 0x4800, 0x1C0D}},
    {"cursor report is no key", "\x1B[12;40R", {}},
    {"mouse report is no key", "\x1B[M", {}},
    {"focus report is no key", "\x1B[I", {}},
    {"Ctrl-3 (none on a PC)", "\x1B[27;5;51~", {}},
};

// The second bracket belongs to the introducer: ESC [ [ A is F1, while ESC [ A is Up.
const KeyCase linux_console_keys[] = {
    {"F1",                 "\x1B[[A",        {0x3B00}},
    {"F5",                 "\x1B[[E",        {0x3F00}},
    {"Home",               "\x1B[1~",        {0x4700}},
    {"End",                "\x1B[4~",        {0x4F00}},
    {"F6",                 "\x1B[17~",       {0x4000}},
};

// The form is ESC [ 27 ; modifiers ; character ~. Modifiers are sent as 1 plus Shift 1, Alt 2 and
// Ctrl 4, so 5 is Ctrl and 6 is Ctrl with Shift. Character 105 is i, which lets Ctrl-I (1709) be
// told from Tab (0F09), though both are byte 09 in plain input.
const KeyCase modify_other_keys[] = {
    {"Ctrl-I",             "\x1B[27;5;105~", {0x1709}},
    {"Ctrl-Enter",         "\x1B[27;5;13~",  {0x1C0A}},
    {"Shift-Enter",        "\x1B[27;2;13~",  {0x1C0D}},
    {"Ctrl-Tab",           "\x1B[27;5;9~",   {0x9400}},
    {"Alt-x",              "\x1B[27;3;120~", {0x2D00}},
    {"Shift-A as A",       "\x1B[27;2;65~",  {0x1E41}},
    {"Ctrl-Shift-minus",   "\x1B[27;6;95~",  {0x0C1F}},
    {"Ctrl-BackSpace",     "\x1B[27;5;127~", {0x0E7F}},
};

// After the modifiers a colon gives the event: 1 press, 2 repeat, 3 release. A repeat types the
// key again and a release types nothing. The locks count as modifiers too: 129 is 1 + 128 for Num
// Lock, which turns keypad 1 into the digit, and 65 is 1 + 64 for Caps Lock, which alone leaves a
// in lower case here.
const KeyCase kitty_keys[] = {
    {"a with text",        "\x1B[97;;97u",   {0x1E61}},
    {"a released",         "\x1B[97;1:3u",   {}},
    {"a repeated",         "\x1B[97;1:2u",   {0x1E61}},
    {"Shift-a",            "\x1B[97:65;2;65u", {0x1E41}},
    {"Ctrl-a",             "\x1B[97;5u",     {0x1E01}},
    {"Alt-a",              "\x1B[97;3u",     {0x1E00}},
    {"Esc",                "\x1B[27u",       {0x011B}},
    {"Enter",              "\x1B[13u",       {0x1C0D}},
    {"Tab",                "\x1B[9u",        {0x0F09}},
    {"BackSpace",          "\x1B[127u",      {0x0E08}},
    {"Space",              "\x1B[32u",       {0x3920}},
    {"Up released",        "\x1B[1;1:3A",    {}},
    {"Ctrl-Up released",   "\x1B[1;5:3A",    {}},
    {"Up repeated",        "\x1B[1;1:2A",    {0x4800}},
    {"F5 released",        "\x1B[15;1:3~",   {}},
    {"F3",                 "\x1B[13~",       {0x3D00}},
    {"keypad Left",        "\x1B[57417u",    {0x4B00}},
    {"keypad 1 (Num Lock)", "\x1B[57400;129u", {0x4F31}},
    {"keypad Enter",       "\x1B[57414u",    {0xE00D}},
    {"Caps Lock",          "\x1B[57358;65u", {}},
    {"F13 (none on a PC)", "\x1B[57376u",    {}},
    {"a with caps lock",   "\x1B[97;65u",    {0x1E61}},
};

// What the other terminals send with the editor's modes in force (application cursor and
// keypad keys, Alt as Esc): each terminal's terminfo entry (khome, kf13, kDC, ...) and its
// documentation.
const KeyCase st_keys[] = {
    {"Up",                 "\x1BOA",         {0x4800}},
    {"Ctrl-Up",            "\x1B[1;5A",      {0x8D00}},
    {"Shift-Left",         "\x1B[1;2D",      {0x4B34}},
    {"Home",               "\x1B[1~",        {0x4700}},
    {"End",                "\x1B[4~",        {0x4F00}},
    {"Ctrl-End",           "\x1B[1;5F",      {0x7500}},
    {"Shift-Home",         "\x1B[1;2H",      {0x4737}},
    {"Del",                "\x1B[3~",        {0x5300}},
    {"Shift-Del",          "\x1B[3;2~",      {0x532E}},
    {"Ctrl-Del",           "\x1B[3;5~",      {0x9300}},
    {"Ins",                "\x1B[2~",        {0x5200}},
    {"Shift-Ins",          "\x1B[2;2~",      {0x5230}},
    {"Ctrl-PgUp",          "\x1B[5;5~",      {0x8400}},
    {"F1",                 "\x1BOP",         {0x3B00}},
    {"Shift-F1",           "\x1B[1;2P",      {0x5400}},
    {"Ctrl-F1",            "\x1B[1;5P",      {0x5E00}},
    {"Shift-F5",           "\x1B[15;2~",     {0x5800}},
    {"Ctrl-F5",            "\x1B[15;5~",     {0x6200}},
    {"BackSpace",          "\x7F",           {0x0E08}},
    {"Alt-x",              "\x1Bx",          {0x2D00}},
    {"Shift-Tab",          "\x1B[Z",         {0x0F00}},
};

// The final character carries the modifier: ~ is none, ^ is Ctrl and $ is Shift, so 7~, 7^ and 7$
// are Home, Ctrl-Home and Shift-Home. Arrows use small letters instead, ESC [ a for Shift-Up and
// ESC O a for Ctrl-Up. From 23 on, the function key numbers mean shifted keys, so 23~ is Shift-F1
// and 23 + 11 = 34~ is Shift-F10, with gaps in between.
const KeyCase urxvt_keys[] = {
    {"F1",                 "\x1B[11~",       {0x3B00}},
    {"F4",                 "\x1B[14~",       {0x3E00}},
    {"F10",                "\x1B[21~",       {0x4400}},
    {"Shift-F1",           "\x1B[23~",       {0x5400}},
    {"Shift-F2, not F12",  "\x1B[24~",       {0x5500}},
    {"Shift-F3",           "\x1B[25~",       {0x5600}},
    {"Shift-F5",           "\x1B[28~",       {0x5800}},
    {"Shift-F10",          "\x1B[34~",       {0x5D00}},
    {"Ctrl-F1",            "\x1B[11^",       {0x5E00}},
    {"Ctrl-F10",           "\x1B[21^",       {0x6700}},
    {"Ctrl-Shift-F2",      "\x1B[24^",       {0x5F00}},
    {"Alt-F1",             "\x1B\x1B[11~",   {0x6800}},
    {"Up",                 "\x1BOA",         {0x4800}},
    {"Shift-Up",           "\x1B[a",         {0x4838}},
    {"Shift-Left",         "\x1B[d",         {0x4B34}},
    {"Ctrl-Up",            "\x1BOa",         {0x8D00}},
    {"Ctrl-Down",          "\x1BOb",         {0x9100}},
    {"Ctrl-Right",         "\x1BOc",         {0x7400}},
    {"Ctrl-Left",          "\x1BOd",         {0x7300}},
    {"Home",               "\x1B[7~",        {0x4700}},
    {"End",                "\x1B[8~",        {0x4F00}},
    {"Ctrl-Home",          "\x1B[7^",        {0x7700}},
    {"Ctrl-End",           "\x1B[8^",        {0x7500}},
    {"Shift-Home",         "\x1B[7$",        {0x4737}},
    {"Ctrl-PgUp",          "\x1B[5^",        {0x8400}},
    {"Ctrl-PgDn",          "\x1B[6^",        {0x7600}},
    {"Del",                "\x1B[3~",        {0x5300}},
    {"Shift-Del",          "\x1B[3$",        {0x532E}},
    {"Ctrl-Del",           "\x1B[3^",        {0x9300}},
    {"Ins",                "\x1B[2~",        {0x5200}},
    {"Shift-Ins",          "\x1B[2$",        {0x5230}},
    {"keypad Enter",       "\x1BOM",         {0xE00D}},
    {"keypad Home, sent as 7", "\x1BOw",     {0x4700}},
    {"Alt-x",              "\x1Bx",          {0x2D00}},
    {"Alt-Up",             "\x1B\x1B[A",     {}},
    {"Shift-Tab",          "\x1B[Z",         {0x0F00}},
};

// These rows are read without naming a dialect. Alacritty's LF for keypad Enter is not among them,
// as it needs the alacritty dialect and stands in dialect_keys.
const KeyCase alacritty_keys[] = {
    {"Home",               "\x1BOH",         {0x4700}},
    {"End",                "\x1BOF",         {0x4F00}},
    {"keypad Enter, not LF", "\x1BOM",       {0xE00D}},
    {"keypad 5",           "\x1BOE",         {0x4C00}},
    {"F1",                 "\x1BOP",         {0x3B00}},
    {"Shift-F1",           "\x1B[1;2P",      {0x5400}},
    {"Ctrl-F1",            "\x1B[1;5P",      {0x5E00}},
    {"Shift-Home",         "\x1B[1;2H",      {0x4737}},
    {"Shift-Del",          "\x1B[3;2~",      {0x532E}},
    {"Ctrl-Right",         "\x1B[1;5C",      {0x7400}},
    {"Alt-x",              "\x1Bx",          {0x2D00}},
};

// The modifier may stand between the O and the final letter: ESC O 5 P is Ctrl-F1. A digit after
// ESC O must therefore not end the sequence.
const KeyCase konsole_keys[] = {
    {"Home",               "\x1BOH",         {0x4700}},
    {"End",                "\x1BOF",         {0x4F00}},
    {"F1",                 "\x1BOP",         {0x3B00}},
    {"Shift-F1",           "\x1BO2P",        {0x5400}},
    {"Ctrl-F1",            "\x1BO5P",        {0x5E00}},
    {"Alt-F4",             "\x1BO3S",        {0x6B00}},
    {"Ctrl-F5",            "\x1B[15;5~",     {0x6200}},
    {"Shift-Tab",          "\x1B[Z",         {0x0F00}},
    {"Shift-Del",          "\x1B[3;2~",      {0x532E}},
    {"Ctrl-Up",            "\x1B[1;5A",      {0x8D00}},
};

// Keypad 5 comes as ESC [ E here and as ESC O E in alacritty, and both give 4C00. The Shift-F12
// row proves only that no key is typed, since words() would drop a shift event.
const KeyCase gnome_terminal_keys[] = {
    {"Home",               "\x1BOH",         {0x4700}},
    {"End",                "\x1BOF",         {0x4F00}},
    {"keypad Enter",       "\x1BOM",         {0xE00D}},
    {"keypad 5",           "\x1B[E",         {0x4C00}},
    {"F1",                 "\x1BOP",         {0x3B00}},
    {"Shift-F1",           "\x1B[1;2P",      {0x5400}},
    {"Ctrl-F1",            "\x1B[1;5P",      {0x5E00}},
    {"Shift-F12 (a PC has none)", "\x1B[24;2~", {}},
    {"Ctrl-PgDn",          "\x1B[6;5~",      {0x7600}},
    {"Alt-x",              "\x1Bx",          {0x2D00}},
};

// xterm without metaSendsEscape: Alt sets bit 7 of the character, which comes as UTF-8.
const KeyCase eight_bit_meta_keys[] = {
    {"Alt-x as U+00F8",    "\xC3\xB8",       {0x2D00}},
    {"Alt-X as U+00D8",    "\xC3\x98",       {0x2D00}},
    {"e acute is text",    "\xC3\xA9",       {0x0082}},
};

// Kitty with alternate keys and the text the layout gives.
const KeyCase kitty_layout_keys[] = {
    {"French Shift-& types 1",  "\x1B[38:49;2;49u",  {0x0231}},
    {"French Shift-e acute types 2", "\x1B[233:50;2;50u", {0x0332}},
    {"German Shift-7 types /",  "\x1B[55:47;2;47u",  {0x352F}},
    {"shifted key without text", "\x1B[38:49;2u",    {0x0231}},
    {"Russian Ctrl-f by its US key", "\x1B[1072::102;5u", {0x2106}},
    {"text of a letter",        "\x1B[97:65;2;65u",  {0x1E41}},
    {"released, with text",     "\x1B[38:49;2:3u",   {}},
    // A layout's own letters come without text: the code is the letter, not the US key.
    {"French e acute",          "\x1B[233::50u",     {0x0082}},
    {"French e grave",          "\x1B[232::55u",     {0x008A}},
    {"French c cedilla",        "\x1B[231::57u",     {0x0087}},
    {"French a grave",          "\x1B[224::48u",     {0x0085}},
    {"French u grave",          "\x1B[249::39u",     {0x0097}},
    {"French micro",            "\x1B[181::59;2u",   {0x00E6}},
    {"German u umlaut",         "\x1B[252::91u",     {0x0081}},
    {"German o umlaut",         "\x1B[246::59u",     {0x0094}},
    {"German a umlaut",         "\x1B[228::39u",     {0x0084}},
    {"German sharp s",          "\x1B[223::45u",     {0x00E1}},
    {"German Shift-u umlaut",   "\x1B[252:220:91;2u", {0x009A}},
    {"Ctrl with a layout letter is the US key", "\x1B[233::50;5u", {0x0300}},
};

// The mouse is switched to SGR reports; none is a key.
const KeyCase mouse_reports[] = {
    {"wheel down",         "\x1B[<65;10;5M",  {}},
    {"wheel up",           "\x1B[<64;10;5M",  {}},
    {"button released",    "\x1B[<0;10;5m",   {}},
};

// Text outside ASCII arrives as UTF-8 and becomes a PC character with scan code zero: C3 A9 is e
// acute, 82h, so the word is 0082. A character the PC set lacks, or a continuation byte without a
// lead byte, types nothing.
const KeyCase text_keys[] = {
    {"e acute (82h)",      "\xC3\xA9",       {0x0082}},
    {"sharp s (E1h)",      "\xC3\x9F",       {0x00E1}},
    {"light shade (B0h)",  "\xE2\x96\x91",   {0x00B0}},
    {"euro (none)",        "\xE2\x82\xAC",   {}},
    {"stray continuation", "\x80",           {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Xterm, KeyTable, ::testing::ValuesIn(xterm_keys));
// The first argument becomes part of the test name, so a failure shows which terminal's table it
// came from.
INSTANTIATE_TEST_SUITE_P(LinuxConsole, KeyTable, ::testing::ValuesIn(linux_console_keys));
INSTANTIATE_TEST_SUITE_P(ModifyOtherKeys, KeyTable, ::testing::ValuesIn(modify_other_keys));
INSTANTIATE_TEST_SUITE_P(Kitty, KeyTable, ::testing::ValuesIn(kitty_keys));
INSTANTIATE_TEST_SUITE_P(Text, KeyTable, ::testing::ValuesIn(text_keys));
// As with alacritty, the keypad codes that need st's own dialect are in dialect_keys, not in this
// table.
INSTANTIATE_TEST_SUITE_P(St, KeyTable, ::testing::ValuesIn(st_keys));
INSTANTIATE_TEST_SUITE_P(Alacritty, KeyTable, ::testing::ValuesIn(alacritty_keys));
INSTANTIATE_TEST_SUITE_P(Konsole, KeyTable, ::testing::ValuesIn(konsole_keys));
INSTANTIATE_TEST_SUITE_P(GnomeTerminal, KeyTable, ::testing::ValuesIn(gnome_terminal_keys));
INSTANTIATE_TEST_SUITE_P(EightBitMeta, KeyTable, ::testing::ValuesIn(eight_bit_meta_keys));
INSTANTIATE_TEST_SUITE_P(KittyLayouts, KeyTable, ::testing::ValuesIn(kitty_layout_keys));
// No row expects a word, so what is checked is that a report types nothing and leaves nothing
// pending.
INSTANTIATE_TEST_SUITE_P(Mouse, KeyTable, ::testing::ValuesIn(mouse_reports));

// urxvt's keys, read as urxvt means them when TERM names rxvt.
class RxvtKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RxvtKeyTable, GivesThePcWord) {
    const KeyCase& c = GetParam();
    // The dialect is the only difference from KeyTable. It makes ESC [ 24 ~ Shift-F2, where a
    // decoder made without one takes it for F12.
    KeyDecoder d(KeyDialect::rxvt);
    EXPECT_EQ(hex(words(decode(d, c.bytes))), hex(c.words)) << c.what;
    EXPECT_FALSE(d.pending());
}

// This table is kept out of KeyTable because several of its codes have these meanings only in the
// rxvt dialect.
INSTANTIATE_TEST_SUITE_P(Urxvt, RxvtKeyTable, ::testing::ValuesIn(urxvt_keys));

// Codes that mean one key in one terminal and another elsewhere: the keypad's digit codes
// for its editing keys (urxvt, st's arrows) and LF for keypad Enter (alacritty), each read
// as the key a PC's keypad gives with Num Lock off.
struct DialectCase {
    const char* what;
    // Part of the row because the same bytes appear more than once with different answers: LF is
    // E00D for alacritty and 1C0A for standard.
    KeyDialect dialect;
    std::string bytes;
    std::vector<std::uint16_t> words;
};

// clang-format off
const DialectCase dialect_keys[] = {
    {"urxvt keypad Del",         KeyDialect::rxvt,      "\x1BOn", {0x5300}},
    {"urxvt keypad Ins",         KeyDialect::rxvt,      "\x1BOp", {0x5200}},
    {"urxvt keypad End",         KeyDialect::rxvt,      "\x1BOq", {0x4F00}},
    {"urxvt keypad Down",        KeyDialect::rxvt,      "\x1BOr", {0x5000}},
    {"urxvt keypad PgDn",        KeyDialect::rxvt,      "\x1BOs", {0x5100}},
    {"urxvt keypad Left",        KeyDialect::rxvt,      "\x1BOt", {0x4B00}},
    {"urxvt keypad 5",           KeyDialect::rxvt,      "\x1BOu", {0x4C00}},
    {"urxvt keypad Right",       KeyDialect::rxvt,      "\x1BOv", {0x4D00}},
    {"urxvt keypad Home",        KeyDialect::rxvt,      "\x1BOw", {0x4700}},
    {"urxvt keypad Up",          KeyDialect::rxvt,      "\x1BOx", {0x4800}},
    {"urxvt keypad PgUp",        KeyDialect::rxvt,      "\x1BOy", {0x4900}},
    {"st keypad Up",             KeyDialect::st,        "\x1BOx", {0x4800}},
    {"st keypad Down",           KeyDialect::st,        "\x1BOr", {0x5000}},
    {"st keypad Left",           KeyDialect::st,        "\x1BOt", {0x4B00}},
    {"st keypad Right",          KeyDialect::st,        "\x1BOv", {0x4D00}},
    {"st keypad 7 is a digit",   KeyDialect::st,        "\x1BOw", {0x4737}},
    {"st keypad Del is its own", KeyDialect::st,        "\x1BOn", {0x532E}},
    {"alacritty keypad Enter",   KeyDialect::alacritty, "\n",     {0xE00D}},
    {"elsewhere LF is Ctrl-Enter", KeyDialect::standard, "\n",    {0x1C0A}},
    {"elsewhere keypad 8",       KeyDialect::standard,  "\x1BOx", {0x4838}},
};
// clang-format on

TEST(KeyDecoderDialects, CodesThatCollideAreReadPerTerminal) {
    for (const DialectCase& c : dialect_keys) {
        // The dialect is fixed at construction, so each row needs its own decoder. ESC O x then
        // gives 4800, keypad Up, for rxvt and st, but 4838, the digit 8, for standard.
        KeyDecoder d(c.dialect);
        EXPECT_EQ(hex(words(decode(d, c.bytes))), hex(c.words)) << c.what;
    }
}

TEST(KeyDecoderDialects, TermNamesTheDialect) {
    struct Case {
        const char* term;
        KeyDialect dialect;
    };
    // Sharing the first letters is not enough: "st" and "st-256color" name the st dialect,
    // "stterm" does not. A name such as "screen.xterm-256color" falls back to standard.
    const Case cases[] = {
        {"rxvt-unicode-256color", KeyDialect::rxvt}, {"st-256color", KeyDialect::st},
        {"st", KeyDialect::st},                      {"alacritty", KeyDialect::alacritty},
        {"stterm", KeyDialect::standard},            {"xterm-256color", KeyDialect::standard},
        {"screen.xterm-256color", KeyDialect::standard},
    };
    for (const Case& c : cases) EXPECT_EQ(key_dialect_for(c.term), c.dialect) << c.term;
    // A null pointer is what getenv returns when TERM is not set.
    EXPECT_EQ(key_dialect_for(nullptr), KeyDialect::standard);
}

TEST(KeyDecoderRxvt, ShiftF12StandsInForTheHotkey) {
    KeyDecoder d(KeyDialect::rxvt);
    std::vector<KeyEvent> out;
    // In this dialect 24~ already means Shift-F2, so plain F12 cannot be told apart. The shifted
    // form, ending in $, takes over its part.
    d.feed("\x1B[24$", out);
    EXPECT_EQ(d.shift_state(), shift_bits::all);
    KeyDecoder xterm;
    // Only the decoder's state is checked, so it does not matter that out still holds events from
    // the first decoder.
    xterm.feed("\x1B[24~", out);
    EXPECT_EQ(xterm.shift_state(), shift_bits::all) << "elsewhere CSI 24~ is F12";
}

// Every table's sequences, cut at every point across two reads, give the same keys.
TEST(KeyDecoderSplit, EveryTableSequenceSplitAnywhere) {
    // A pair of pointers lets tables of different lengths share one loop.
    struct Table {
        const KeyCase* begin;
        const KeyCase* end;
        KeyDialect dialect;
    };
    // The dialect has to match the one each table is written for. Read as standard, urxvt's 24~
    // would give no Shift-F2.
    const Table tables[] = {
        {std::begin(xterm_keys), std::end(xterm_keys), KeyDialect::standard},
        {std::begin(linux_console_keys), std::end(linux_console_keys), KeyDialect::standard},
        {std::begin(modify_other_keys), std::end(modify_other_keys), KeyDialect::standard},
        {std::begin(kitty_keys), std::end(kitty_keys), KeyDialect::standard},
        {std::begin(st_keys), std::end(st_keys), KeyDialect::standard},
        {std::begin(urxvt_keys), std::end(urxvt_keys), KeyDialect::rxvt},
        {std::begin(alacritty_keys), std::end(alacritty_keys), KeyDialect::standard},
        {std::begin(konsole_keys), std::end(konsole_keys), KeyDialect::standard},
        {std::begin(gnome_terminal_keys), std::end(gnome_terminal_keys), KeyDialect::standard},
        {std::begin(eight_bit_meta_keys), std::end(eight_bit_meta_keys), KeyDialect::standard},
        {std::begin(kitty_layout_keys), std::end(kitty_layout_keys), KeyDialect::standard},
        {std::begin(mouse_reports), std::end(mouse_reports), KeyDialect::standard},
    };
    for (const auto& t : tables) {
        for (const KeyCase* c = t.begin; c != t.end; ++c) {
            const std::string& s = c->bytes;
            // Both parts hold at least one byte. The seven bytes of ESC [ 1 5 ; 2 ~ are cut in six
            // places, and a one-byte sequence is not cut at all.
            for (std::size_t cut = 1; cut < s.size(); ++cut) {
                KeyDecoder d(t.dialect);
                std::vector<KeyEvent> out;
                // No timeout comes between the two reads, so a first part such as a lone ESC must
                // be kept and not reported as the Esc key.
                d.feed(s.substr(0, cut), out);
                d.feed(s.substr(cut), out);
                // Settles anything still waiting, so the result can be compared with what decode()
                // gives for the whole sequence.
                d.timeout(out);
                EXPECT_EQ(hex(words(out)), hex(c->words)) << c->what << ", cut at " << cut;
            }
        }
    }
}

// Bytes split anywhere across reads give the same keys.
TEST(KeyDecoderSplit, EverySplitOfASequenceGivesOneKey) {
    // The fourth entry holds two sequences, the release of a and the press of b, so some cuts fall
    // inside the second after the first has been handled.
    const std::string sequences[] = {
        "\x1B[1;5A", "\x1B[15;2~", "\x1B[[A", "\x1B[97;1:3u\x1B[98u", "\xE2\x96\x91", "\x1BOP"};
    for (const auto& s : sequences) {
        KeyDecoder whole;
        // The expected words come from the decoder itself, so this checks that cutting changes
        // nothing. Whether the words are right is for the tables to say.
        auto expected = hex(words(decode(whole, s)));
        for (std::size_t cut = 1; cut < s.size(); ++cut) {
            KeyDecoder d;
            std::vector<KeyEvent> out;
            d.feed(s.substr(0, cut), out);
            d.feed(s.substr(cut), out);
            // Unlike the test before it, this one calls no timeout: the second part has to finish
            // the sequence by itself.
            EXPECT_EQ(hex(words(out)), expected) << "cut at " << cut;
            EXPECT_FALSE(d.pending());
        }
    }
}

TEST(KeyDecoderChords, KeysWithCtrlAndAltHeldAreMarked) {
    struct Case {
        const char* bytes;
        bool ctrl_alt;
    };
    // Modifier 7 is 1 + Alt 2 + Ctrl 4, while 3 and 5 are one of them alone. After ESC a control
    // character counts as Ctrl with Alt, except CR and DEL, which are the plain Enter and
    // BackSpace keys.
    const Case cases[] = {
        {"\x1B[27;7;120~", true},  // xterm's modifyOtherKeys: Ctrl+Alt+x
        {"\x1B[120;7u", true},     // kitty's form
        {"\x1B[1;7P", true},       // Ctrl+Alt+F1
        {"\x1B[27;3;120~", false}, // Alt-x
        {"\x1B[27;5;120~", false}, // Ctrl-x
        {"\x1Bx", false},
        {"\x1B\x18", true},        // Esc before ^X: Ctrl+Alt+x in most terminals
        {"\x1B\x0D", false},       // Alt-Enter
        {"\x1B\x7F", false},       // Alt-BackSpace
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        auto out = decode(d, c.bytes);
        // Exactly one event may come, so the chord is marked on the key and adds no shift event.
        // The + 1 leaves the unprintable ESC out of the message.
        ASSERT_EQ(out.size(), 1u) << c.bytes + 1;
        EXPECT_EQ(out[0].ctrl_alt, c.ctrl_alt) << c.bytes + 1;
    }
}

TEST(KeyDecoderErase, WhereBackSpaceSendsCtrlHBothAreBackSpace) {
    KeyDecoder d;
    // Tells the decoder which byte this terminal sends for BackSpace. Without it 08 is read as
    // Ctrl-BackSpace, 0E7F.
    d.set_erase_character(0x08);
    // DEL goes on meaning BackSpace, so both bytes give 0E08.
    EXPECT_EQ(hex(words(decode(d, "\b\x7F"))), hex({0x0E08, 0x0E08}));
    EXPECT_EQ(hex(words(decode(d, "\x1B\b"))), hex({0x0E00})) << "Alt-BackSpace";
}

TEST(KeyDecoderEsc, LoneEscWaitsForTheTimeout) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed("\x1B", out);
    EXPECT_TRUE(out.empty());
    // ESC begins nearly every sequence, so alone it can be neither reported nor dropped yet.
    // pending() tells the caller that a timeout is needed.
    EXPECT_TRUE(d.pending());
    d.timeout(out);
    EXPECT_EQ(hex(words(out)), hex({0x011B}));
    EXPECT_FALSE(d.pending());
}

TEST(KeyDecoderEsc, WhatATimeoutCutsShortIsTakenAsFarAsItGoes) {
    struct Case {
        std::string bytes;
        std::vector<std::uint16_t> words;
    };
    const Case cases[] = {
        {"\x1B\x1B", {0x011B, 0x011B}},  // Esc pressed twice
        {"\x1B[", {0x1A00}},             // Alt-[
        {"\x1BO", {0x1800}},             // Alt-O
        {"\x1B[1;5", {0x1A00}},          // broken off: Alt-[ and the rest dropped
        {"\xC3", {}},                    // half a character
    };
    for (const auto& c : cases) {
        KeyDecoder d;
        std::vector<KeyEvent> out;
        d.feed(c.bytes, out);
        // Even two ESC bytes must wait, because they can begin a longer sequence such as urxvt's
        // Alt-F1, ESC ESC [ 11 ~.
        EXPECT_TRUE(out.empty());
        // Once time is up, ESC and the character after it are read as an Alt key. An unfinished
        // UTF-8 character has no such reading and is dropped.
        d.timeout(out);
        EXPECT_EQ(hex(words(out)), hex(c.words));
    }
}

TEST(KeyDecoderEsc, EscThenAKeyInOneReadIsAlt) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    // The literal is in two pieces because f is a hex digit and would otherwise be read as part of
    // the \x escape.
    d.feed(
        "\x1B"
        "f",
        out);
    // The word is there without a timeout: a letter after ESC completes the key at once.
    EXPECT_EQ(hex(words(out)), hex({0x2100}));
    EXPECT_FALSE(d.pending());
}

// Shift-key state from kitty's press and release events of the modifier keys.
class KittyModifiers : public ::testing::Test {
  protected:
    // Returns only the shift events this input caused. The decoder is shared by all calls within a
    // test, so each expected value builds on the calls before it and their order matters.
    std::vector<std::uint16_t> shifts(std::string_view bytes) {
        std::vector<KeyEvent> out;
        d.feed(bytes, out);
        std::vector<std::uint16_t> s;
        for (const auto& e : out) {
            if (e.kind == Kind::shift_keys) s.push_back(e.value);
        }
        return s;
    }
    // The fixture is built anew for each test, so every test starts with no key held.
    KeyDecoder d;
};

TEST_F(KittyModifiers, CtrlAltHeldAndLetGoAsKittySentThem) {
    // What kitty 0.26.5 sent for xdotool keydown ctrl, keydown alt, keyup alt, keyup ctrl.
    EXPECT_EQ(hex(shifts("\x1B[57442;5u")), hex({0x0104}));
    // Modifiers 5 names only Ctrl, yet Alt is added: the state follows the key that was pressed,
    // not the modifier field. 0104 for left Ctrl and 0208 for left Alt make 030C.
    EXPECT_EQ(hex(shifts("\x1B[57443;5u")), hex({0x030C}));
    EXPECT_EQ(d.shift_state(), 0x030C);
    // Here the field is 7 and still lists Alt, but the release takes Alt away all the same.
    EXPECT_EQ(hex(shifts("\x1B[57443;7:3u")), hex({0x0104}));
    EXPECT_EQ(hex(shifts("\x1B[57442;5:3u")), hex({0x0000}));
}

TEST_F(KittyModifiers, LeftAndRightKeysApart) {
    EXPECT_EQ(hex(shifts("\x1B[57441;2u")), hex({0x0002}));  // left Shift
    EXPECT_EQ(hex(shifts("\x1B[57447;2u")), hex({0x0003}));  // and right Shift
    // Left Shift goes and right Shift stays, although the modifier field is the same as at the
    // press.
    EXPECT_EQ(hex(shifts("\x1B[57441;2:3u")), hex({0x0001}));
    EXPECT_EQ(hex(shifts("\x1B[57448;5u")), hex({0x0005}));  // right Ctrl: no left-Ctrl bit
    EXPECT_EQ(hex(shifts("\x1B[57442;5u")), hex({0x0105}));  // left Ctrl too
    // Left and right are tracked as separate keys. With left Ctrl still down the bits stay 0105,
    // and an unchanged value makes no event.
    EXPECT_TRUE(shifts("\x1B[57448;5:3u").empty());          // Ctrl still down on the left
    // 0105 gains only the common Alt bit 0008. Left Alt, next, adds 0200 for its own side.
    EXPECT_EQ(hex(shifts("\x1B[57449;3u")), hex({0x010D}));  // right Alt: no left-Alt bit
    EXPECT_EQ(hex(shifts("\x1B[57443;3u")), hex({0x030D}));  // left Alt
}

TEST_F(KittyModifiers, RepeatsAndSuperChangeNothing) {
    // Only sets the state up, so the result is not needed. The calls below must then leave 0002 as
    // it is.
    shifts("\x1B[57441;2u");
    EXPECT_TRUE(shifts("\x1B[57441;2:2u").empty());
    EXPECT_TRUE(shifts("\x1B[57444;9u").empty());  // Super
    EXPECT_EQ(d.shift_state(), 0x0002);
}

TEST_F(KittyModifiers, ATypedKeyKeepsTheHeldShiftKeys) {
    shifts("\x1B[57441;2u");
    std::vector<KeyEvent> out;
    // Fed directly because shifts() would throw the key event away. The sequence carries no text,
    // so the Shift in its modifier field is what makes it A.
    d.feed("\x1B[97;2u", out);
    EXPECT_EQ(hex(words(out)), hex({0x1E41}));
    EXPECT_EQ(d.shift_state(), 0x0002);
}

TEST(KeyDecoderAnswers, KittyFlagsAndDeviceAttributes) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    // The question mark makes these answers and not keys: ESC [ 27 u without it is the Esc key.
    // Both arrive in one read and must come out in order.
    d.feed("\x1B[?27u\x1B[?62;22c", out);
    ASSERT_EQ(out.size(), 2u);
    // The event's value carries the reported flags unchanged.
    EXPECT_EQ(out[0], (KeyEvent{Kind::kitty_flags, 27}));
    EXPECT_EQ(out[1].kind, Kind::device_attributes);
}

// F12 stands in for holding every shift key until the next key.
TEST(KeyDecoderStandIn, F12HoldsEveryShiftKeyUntilTheNextKey) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed("\x1B[24~", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (KeyEvent{Kind::shift_keys, shift_bits::all}));
    // Emptied so that the checks below count only new events.
    out.clear();
    d.feed("\x1B[24;1:3~", out);  // kitty's release of F12 lets nothing go
    EXPECT_TRUE(out.empty());
    d.feed("u", out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (KeyEvent{Kind::shift_keys, 0}));  // let go first,
    EXPECT_EQ(out[1], (KeyEvent{Kind::key, 0x1675}));    // then the command key
}

TEST(KeyDecoderStandIn, AKeyAPcLacksAlsoEndsTheStandIn) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    // The second sequence is F13. It has no PC word and so types nothing, but it must still let
    // the shift keys go, or they would stay held until some later key.
    d.feed("\x1B[24~\x1B[57376u", out);
    EXPECT_EQ(d.shift_state(), 0);
}

TEST(KeyDecoderStandIn, RealHoldsComeBackAfterIt) {
    KeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed("\x1B[57442;5u\x1B[24~", out);
    EXPECT_EQ(d.shift_state(), shift_bits::all);
    out.clear();
    d.feed("\x1B[99;5u", out);
    ASSERT_EQ(out.size(), 2u);
    // The state goes back to the held Ctrl, 0104, and not to zero. As in the plain case, this
    // event comes before the key.
    EXPECT_EQ(out[0], (KeyEvent{Kind::shift_keys, 0x0104}));
    EXPECT_EQ(out[1], (KeyEvent{Kind::key, 0x2E03}));
}

}  // namespace
}  // namespace vk::host
