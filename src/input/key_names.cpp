/*
 * Turns a 16-bit key word into a name, and a name back into its character. The low byte decides
 * which table is read: when it is not 0 it indexes the character names, otherwise the high byte
 * indexes the scan code names, where many places are nullptr. A separate list names further words
 * of that second kind, so a caller asks key_name() first and turns to key_own_name() after a
 * nullptr. The tables are constant, and the names handed out are string literals: they stay valid
 * for the whole run and must not be freed.
 */
#include "input/key_names.h"

#include <iterator>

namespace vk {

namespace {

// The lists are written out in full so that a missing or extra entry fails the size checks.
// clang-format off
constexpr const char* ascii_name_list[] = {
    "<Ctrl-@>",    "<Ctrl-A>",    "<Ctrl-B>",    "<Ctrl-C>",     // 00
    "<Ctrl-D>",    "<Ctrl-E>",    "<Ctrl-F>",    "<Ctrl-G>",     // 04
    "<BackSpace>", "<Tab>",       "<Ctrl-J>",    "<Ctrl-K>",     // 08
    "<Ctrl-L>",    "<Enter>",     "<Ctrl-N>",    "<Ctrl-O>",     // 0C
    "<Ctrl-P>",    "<Ctrl-Q>",    "<Ctrl-R>",    "<Ctrl-S>",     // 10
    "<Ctrl-T>",    "<Ctrl-U>",    "<Ctrl-V>",    "<Ctrl-W>",     // 14
    "<Ctrl-X>",    "<Ctrl-Y>",    "<Ctrl-Z>",    "<Esc>",        // 18
    "<Ctrl-\\>",   "<Ctrl-]>",    "<Ctrl-^>",    "<Ctrl-_>",     // 1C
    "<Space>",     "<!>",         "<\">",        "<#>",          // 20
    "<$>",         "<%>",         "<&>",         "<'>",          // 24
    "<(>",         "<)>",         "<*>",         "<+>",          // 28
    "<,>",         "<->",         "<.>",         "</>",          // 2C
    "<0>",         "<1>",         "<2>",         "<3>",          // 30
    "<4>",         "<5>",         "<6>",         "<7>",          // 34
    "<8>",         "<9>",         "<:>",         "<;>",          // 38
    "<<>",         "<=>",         "<>>",         "<?>",          // 3C
    "<@>",         "<A>",         "<B>",         "<C>",          // 40
    "<D>",         "<E>",         "<F>",         "<G>",          // 44
    "<H>",         "<I>",         "<J>",         "<K>",          // 48
    "<L>",         "<M>",         "<N>",         "<O>",          // 4C
    "<P>",         "<Q>",         "<R>",         "<S>",          // 50
    "<T>",         "<U>",         "<V>",         "<W>",          // 54
    "<X>",         "<Y>",         "<Z>",         "<[>",          // 58
    "<\\>",        "<]>",         "<^>",         "<_>",          // 5C
    "<`>",         "<a>",         "<b>",         "<c>",          // 60
    "<d>",         "<e>",         "<f>",         "<g>",          // 64
    "<h>",         "<i>",         "<j>",         "<k>",          // 68
    "<l>",         "<m>",         "<n>",         "<o>",          // 6C
    "<p>",         "<q>",         "<r>",         "<s>",          // 70
    "<t>",         "<u>",         "<v>",         "<w>",          // 74
    "<x>",         "<y>",         "<z>",         "<{>",          // 78
    "<|>",         "<}>",         "<~>",         "<Alt-127>",    // 7C
    "<Alt-128>",   "<Alt-129>",   "<Alt-130>",   "<Alt-131>",    // 80
    "<Alt-132>",   "<Alt-133>",   "<Alt-134>",   "<Alt-135>",    // 84
    "<Alt-136>",   "<Alt-137>",   "<Alt-138>",   "<Alt-139>",    // 88
    "<Alt-140>",   "<Alt-141>",   "<Alt-142>",   "<Alt-143>",    // 8C
    "<Alt-144>",   "<Alt-145>",   "<Alt-146>",   "<Alt-147>",    // 90
    "<Alt-148>",   "<Alt-149>",   "<Alt-150>",   "<Alt-151>",    // 94
    "<Alt-152>",   "<Alt-153>",   "<Alt-154>",   "<Alt-155>",    // 98
    "<Alt-156>",   "<Alt-157>",   "<Alt-158>",   "<Alt-159>",    // 9C
    "<Alt-160>",   "<Alt-161>",   "<Alt-162>",   "<Alt-163>",    // A0
    "<Alt-164>",   "<Alt-165>",   "<Alt-166>",   "<Alt-167>",    // A4
    "<Alt-168>",   "<Alt-169>",   "<Alt-170>",   "<Alt-171>",    // A8
    "<Alt-172>",   "<Alt-173>",   "<Alt-174>",   "<Alt-175>",    // AC
    "<Alt-176>",   "<Alt-177>",   "<Alt-178>",   "<Alt-179>",    // B0
    "<Alt-180>",   "<Alt-181>",   "<Alt-182>",   "<Alt-183>",    // B4
    "<Alt-184>",   "<Alt-185>",   "<Alt-186>",   "<Alt-187>",    // B8
    "<Alt-188>",   "<Alt-189>",   "<Alt-190>",   "<Alt-191>",    // BC
    "<Alt-192>",   "<Alt-193>",   "<Alt-194>",   "<Alt-195>",    // C0
    "<Alt-196>",   "<Alt-197>",   "<Alt-198>",   "<Alt-199>",    // C4
    "<Alt-200>",   "<Alt-201>",   "<Alt-202>",   "<Alt-203>",    // C8
    "<Alt-204>",   "<Alt-205>",   "<Alt-206>",   "<Alt-207>",    // CC
    "<Alt-208>",   "<Alt-209>",   "<Alt-210>",   "<Alt-211>",    // D0
    "<Alt-212>",   "<Alt-213>",   "<Alt-214>",   "<Alt-215>",    // D4
    "<Alt-216>",   "<Alt-217>",   "<Alt-218>",   "<Alt-219>",    // D8
    "<Alt-220>",   "<Alt-221>",   "<Alt-222>",   "<Alt-223>",    // DC
    "<Alt-224>",   "<Alt-225>",   "<Alt-226>",   "<Alt-227>",    // E0
    "<Alt-228>",   "<Alt-229>",   "<Alt-230>",   "<Alt-231>",    // E4
    "<Alt-232>",   "<Alt-233>",   "<Alt-234>",   "<Alt-235>",    // E8
    "<Alt-236>",   "<Alt-237>",   "<Alt-238>",   "<Alt-239>",    // EC
    "<Alt-240>",   "<Alt-241>",   "<Alt-242>",   "<Alt-243>",    // F0
    "<Alt-244>",   "<Alt-245>",   "<Alt-246>",   "<Alt-247>",    // F4
    "<Alt-248>",   "<Alt-249>",   "<Alt-250>",   "<Alt-251>",    // F8
    "<Alt-252>",   "<Alt-253>",   "<Alt-254>",   "<Alt-255>",    // FC
};

// The position of an entry is its scan code, and the number after each row is the code of the
// row's first entry: in row 38 the fourth place is 3Bh, so the word 3B00h is "<F1>". Each nullptr
// holds a place open, so a new name has to replace one; inserting it would shift all the names
// after it. Place 0 does have a name, which makes the word 0000h "<Ctrl-Break>" and not an unnamed
// key. A comma lost between two names would join them into one string, which the size check below
// catches.
constexpr const char* scan_name_list[] = {
    "<Ctrl-Break>", nullptr,       nullptr,       nullptr,        // 00
    nullptr,       nullptr,       nullptr,       nullptr,        // 04
    nullptr,       nullptr,       nullptr,       nullptr,        // 08
    nullptr,       nullptr,       nullptr,       nullptr,        // 0C
    "<Alt-Q>",     "<Alt-W>",     "<Alt-E>",     "<Alt-R>",      // 10
    "<Alt-T>",     "<Alt-Y>",     "<Alt-U>",     "<Alt-I>",      // 14
    "<Alt-O>",     "<Alt-P>",     nullptr,       nullptr,        // 18
    nullptr,       nullptr,       "<Alt-A>",     "<Alt-S>",      // 1C
    "<Alt-D>",     "<Alt-F>",     "<Alt-G>",     "<Alt-H>",      // 20
    "<Alt-J>",     "<Alt-K>",     "<Alt-L>",     nullptr,        // 24
    nullptr,       nullptr,       nullptr,       nullptr,        // 28
    "<Alt-Z>",     "<Alt-X>",     "<Alt-C>",     "<Alt-V>",      // 2C
    "<Alt-B>",     "<Alt-N>",     "<Alt-M>",     nullptr,        // 30
    nullptr,       nullptr,       nullptr,       nullptr,        // 34
    nullptr,       nullptr,       nullptr,       "<F1>",         // 38
    "<F2>",        "<F3>",        "<F4>",        "<F5>",         // 3C
    "<F6>",        "<F7>",        "<F8>",        "<F9>",         // 40
    "<F10>",       nullptr,       nullptr,       "<Home>",       // 44
    "<Up>",        "<PgUp>",      nullptr,       "<Left>",       // 48
    nullptr,       "<Right>",     nullptr,       "<End>",        // 4C
    "<Down>",      "<PgDn>",      "<Ins>",       "<Del>",        // 50
    "<Shift-F1>",  "<Shift-F2>",  "<Shift-F3>",  "<Shift-F4>",   // 54
    "<Shift-F5>",  "<Shift-F6>",  "<Shift-F7>",  "<Shift-F8>",   // 58
    "<Shift-F9>",  "<Shift-F10>", "<Ctrl-F1>",   "<Ctrl-F2>",    // 5C
    "<Ctrl-F3>",   "<Ctrl-F4>",   "<Ctrl-F5>",   "<Ctrl-F6>",    // 60
    "<Ctrl-F7>",   "<Ctrl-F8>",   "<Ctrl-F9>",   "<Ctrl-F10>",   // 64
    "<Alt-F1>",    "<Alt-F2>",    "<Alt-F3>",    "<Alt-F4>",     // 68
    "<Alt-F5>",    "<Alt-F6>",    "<Alt-F7>",    "<Alt-F8>",     // 6C
    "<Alt-F9>",    "<Alt-F10>",   nullptr,       "<Ctrl-Left>",  // 70
    "<Ctrl-Right>", "<Ctrl-End>",  "<Ctrl-PgDn>", "<Ctrl-Home>",  // 74
    "<Alt-1>",     "<Alt-2>",     "<Alt-3>",     "<Alt-4>",      // 78
    "<Alt-5>",     "<Alt-6>",     "<Alt-7>",     "<Alt-8>",      // 7C
    "<Alt-9>",     "<Alt-0>",     "<Alt ->",     "<Alt =>",      // 80
    "<Ctrl-PgUp>", nullptr,       nullptr,       nullptr,        // 84
    nullptr,       nullptr,       nullptr,       nullptr,        // 88
    nullptr,       "<Ctrl-Up>",   nullptr,       nullptr,        // 8C
    nullptr,       "<Ctrl-Down>", nullptr,       nullptr,        // 90
    nullptr,       nullptr,       nullptr,       nullptr,        // 94
    nullptr,       nullptr,       nullptr,       nullptr,        // 98
    nullptr,       nullptr,       nullptr,       nullptr,        // 9C
    nullptr,       nullptr,       nullptr,       nullptr,        // A0
    nullptr,       nullptr,       nullptr,       nullptr,        // A4
    nullptr,       nullptr,       nullptr,       nullptr,        // A8
    nullptr,       nullptr,       nullptr,       nullptr,        // AC
    nullptr,       nullptr,       nullptr,       nullptr,        // B0
    nullptr,       nullptr,       nullptr,       nullptr,        // B4
    nullptr,       nullptr,       nullptr,       nullptr,        // B8
    nullptr,       nullptr,       nullptr,       nullptr,        // BC
    nullptr,       nullptr,       nullptr,       nullptr,        // C0
    nullptr,       nullptr,       nullptr,       nullptr,        // C4
    nullptr,       nullptr,       nullptr,       nullptr,        // C8
    nullptr,       nullptr,       nullptr,       nullptr,        // CC
    nullptr,       nullptr,       nullptr,       nullptr,        // D0
    nullptr,       nullptr,       nullptr,       nullptr,        // D4
    nullptr,       nullptr,       nullptr,       nullptr,        // D8
    nullptr,       nullptr,       nullptr,       nullptr,        // DC
    nullptr,       nullptr,       nullptr,       nullptr,        // E0
    nullptr,       nullptr,       nullptr,       nullptr,        // E4
    nullptr,       nullptr,       nullptr,       nullptr,        // E8
    nullptr,       nullptr,       nullptr,       nullptr,        // EC
    nullptr,       nullptr,       nullptr,       nullptr,        // F0
    nullptr,       nullptr,       nullptr,       nullptr,        // F4
    nullptr,       nullptr,       nullptr,       nullptr,        // F8
    nullptr,       nullptr,       nullptr,       nullptr,        // FC
};
// clang-format on

// The keys of a US keyboard that give a word without a character and without a name in
// the table above, named by the key a learner presses for them.
struct OwnName {
    // The high byte of the key word; the low byte is 0 for every key listed here, so it is not
    // stored.
    std::uint8_t scan;
    const char* name;
};
// Each scan code here is a nullptr in scan_name_list and stands in this list once. Nothing checks
// that at compile time: a code given a name in both places would get the table's name from
// key_name() and this one from key_own_name(). Not every unnamed code is covered, so a lookup can
// still end without a name. The entries run in rising order of scan code for the reader's sake;
// the search does not depend on it.
constexpr OwnName own_names[] = {
    {0x01, "<Alt-Esc>"},    {0x03, "<Ctrl-2>"},     {0x0E, "<Alt-BackSpace>"}, {0x0F, "<Shift-Tab>"},
    {0x1A, "<Alt-[>"},      {0x1B, "<Alt-]>"},      {0x1C, "<Alt-Enter>"},     {0x27, "<Alt-;>"},
    {0x28, "<Alt-'>"},      {0x29, "<Alt-`>"},      {0x2B, "<Alt-\\>"},       {0x33, "<Alt-,>"},
    {0x34, "<Alt-.>"},      {0x35, "<Alt-/>"},      {0x37, "<Alt-Pad*>"},      {0x4A, "<Alt-Pad->"},
    {0x4C, "<Pad5>"},       {0x4E, "<Alt-Pad+>"},   {0x85, "<F11>"},           {0x86, "<F12>"},
    {0x87, "<Shift-F11>"},  {0x88, "<Shift-F12>"},  {0x89, "<Ctrl-F11>"},      {0x8A, "<Ctrl-F12>"},
    {0x8B, "<Alt-F11>"},    {0x8C, "<Alt-F12>"},    {0x8E, "<Ctrl-Pad->"},     {0x8F, "<Ctrl-Pad5>"},
    {0x90, "<Ctrl-Pad+>"},  {0x92, "<Ctrl-Ins>"},   {0x93, "<Ctrl-Del>"},      {0x94, "<Ctrl-Tab>"},
    {0x95, "<Ctrl-Pad/>"},  {0x96, "<Ctrl-Pad*>"},  {0x97, "<Alt-Home>"},      {0x98, "<Alt-Up>"},
    {0x99, "<Alt-PgUp>"},   {0x9B, "<Alt-Left>"},   {0x9D, "<Alt-Right>"},     {0x9F, "<Alt-End>"},
    {0xA0, "<Alt-Down>"},   {0xA1, "<Alt-PgDn>"},   {0xA2, "<Alt-Ins>"},       {0xA3, "<Alt-Del>"},
    {0xA4, "<Alt-Pad/>"},   {0xA5, "<Alt-Tab>"},    {0xA6, "<Alt-PadEnter>"},
};

// A byte can then index either table without a range check. Only the number of entries is tested:
// two names that have changed places still compile, and the row numbers are the means to find
// them.
static_assert(std::size(ascii_name_list) == 256);
static_assert(std::size(scan_name_list) == 256);

}  // namespace

// The header declares both arrays extern, which gives these const definitions external linkage;
// without that declaration in view they would be private to this file. std::to_array copies the
// pointers, not the text, and as its input is constexpr the arrays are filled before any code
// runs, so initializers of other globals can use them.
const std::array<const char*, 256> ascii_key_names = std::to_array(ascii_name_list);
const std::array<const char*, 256> scan_key_names = std::to_array(scan_name_list);

// The character wins whenever there is one: 1C0Dh gives "<Enter>" from 0Dh, and 1C is not looked
// at. Keys that share a character therefore share a name, as Ctrl-I and Tab do with 09h. A low
// byte of E0h is a character like any other here, so 4BE0h is "<Alt-224>", while 4B00h is
// "<Left>". The result can be nullptr only for a word whose low byte is 0, and callers must be
// ready for that.
const char* key_name(std::uint16_t key) {
    const auto character = static_cast<std::uint8_t>(key & 0xFF);
    const auto scan = static_cast<std::uint8_t>(key >> 8);
    return character != 0 ? ascii_key_names[character] : scan_key_names[scan];
}

// The whole name is compared, brackets and letter case included: "<a>" gives 61h, "<A>" gives 41h,
// and "a" or "<enter>" gives 0. Only the spelling in the table counts, so "<Ctrl-M>" gives 0
// although that character has an entry, under "<Enter>".
char character_named(std::string_view name) {
    // Starts at 1 because a match at place 0, "<Ctrl-@>", would return the same 0 that means no
    // match. It stops before 7Fh, where the "<Alt-127>" style of names begins, so those give 0 too
    // and the result is never negative where char is signed.
    for (std::size_t c = 1; c < 0x7F; ++c) {
        // Comparing a string_view with a null pointer is undefined, so this search relies on every
        // entry of the character table being a name; the scan code table could not be searched in
        // this way.
        if (name == ascii_key_names[c]) return static_cast<char>(c);
    }
    return 0;
}

// Does not look at the scan code table itself: for 3B00h it returns nullptr, although key_name()
// has "<F1>" for that word.
const char* key_own_name(std::uint16_t key) {
    // Needed because a scan code is shared by a key's plain and shifted forms: Tab is 0F09h and
    // Shift-Tab 0F00h. Without this test Tab would be found under 0Fh and named "<Shift-Tab>", and
    // Enter, 1C0Dh, would become "<Alt-Enter>".
    if ((key & 0xFF) != 0) return nullptr;
    const auto scan = static_cast<std::uint8_t>(key >> 8);
    // A plain search from the front is enough for a list this short, and as no code is listed
    // twice the first match is the only one.
    for (const OwnName& n : own_names) {
        if (n.scan == scan) return n.name;
    }
    return nullptr;
}

}  // namespace vk
