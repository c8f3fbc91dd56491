/*
 * Checks the two key name tables and the lookup that picks between them. The scan code table is
 * compared with a list written out by hand, the character table with a naming rule built up in the
 * test, and both are swept over all 256 codes so that a stray or missing entry shows up. A further
 * test holds both tables to a common length and bracket form. The last one passes whole key words
 * to key_name, with the character in the low byte and the scan code in the high byte, and expects
 * the scan code to count only when the character is zero.
 */
#include "input/key_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vk {
namespace {

// The named scan codes, written out from the list of key names entry by entry.
// clang-format off
const std::map<int, std::string> listed_scan_names = {
    {0x00, "<Ctrl-Break>"},
    {0x10, "<Alt-Q>"}, {0x11, "<Alt-W>"}, {0x12, "<Alt-E>"}, {0x13, "<Alt-R>"}, {0x14, "<Alt-T>"},
    {0x15, "<Alt-Y>"}, {0x16, "<Alt-U>"}, {0x17, "<Alt-I>"}, {0x18, "<Alt-O>"}, {0x19, "<Alt-P>"},
    {0x1E, "<Alt-A>"}, {0x1F, "<Alt-S>"}, {0x20, "<Alt-D>"}, {0x21, "<Alt-F>"}, {0x22, "<Alt-G>"},
    {0x23, "<Alt-H>"}, {0x24, "<Alt-J>"}, {0x25, "<Alt-K>"}, {0x26, "<Alt-L>"},
    {0x2C, "<Alt-Z>"}, {0x2D, "<Alt-X>"}, {0x2E, "<Alt-C>"}, {0x2F, "<Alt-V>"}, {0x30, "<Alt-B>"},
    {0x31, "<Alt-N>"}, {0x32, "<Alt-M>"},
    {0x3B, "<F1>"}, {0x3C, "<F2>"}, {0x3D, "<F3>"}, {0x3E, "<F4>"}, {0x3F, "<F5>"},
    {0x40, "<F6>"}, {0x41, "<F7>"}, {0x42, "<F8>"}, {0x43, "<F9>"}, {0x44, "<F10>"},
    {0x47, "<Home>"}, {0x48, "<Up>"}, {0x49, "<PgUp>"}, {0x4B, "<Left>"}, {0x4D, "<Right>"},
    {0x4F, "<End>"}, {0x50, "<Down>"}, {0x51, "<PgDn>"}, {0x52, "<Ins>"}, {0x53, "<Del>"},
    {0x54, "<Shift-F1>"}, {0x55, "<Shift-F2>"}, {0x56, "<Shift-F3>"}, {0x57, "<Shift-F4>"},
    {0x58, "<Shift-F5>"}, {0x59, "<Shift-F6>"}, {0x5A, "<Shift-F7>"}, {0x5B, "<Shift-F8>"},
    {0x5C, "<Shift-F9>"}, {0x5D, "<Shift-F10>"},
    {0x5E, "<Ctrl-F1>"}, {0x5F, "<Ctrl-F2>"}, {0x60, "<Ctrl-F3>"}, {0x61, "<Ctrl-F4>"},
    {0x62, "<Ctrl-F5>"}, {0x63, "<Ctrl-F6>"}, {0x64, "<Ctrl-F7>"}, {0x65, "<Ctrl-F8>"},
    {0x66, "<Ctrl-F9>"}, {0x67, "<Ctrl-F10>"},
    {0x68, "<Alt-F1>"}, {0x69, "<Alt-F2>"}, {0x6A, "<Alt-F3>"}, {0x6B, "<Alt-F4>"},
    {0x6C, "<Alt-F5>"}, {0x6D, "<Alt-F6>"}, {0x6E, "<Alt-F7>"}, {0x6F, "<Alt-F8>"},
    {0x70, "<Alt-F9>"}, {0x71, "<Alt-F10>"},
    {0x73, "<Ctrl-Left>"}, {0x74, "<Ctrl-Right>"}, {0x75, "<Ctrl-End>"}, {0x76, "<Ctrl-PgDn>"},
    {0x77, "<Ctrl-Home>"},
    {0x78, "<Alt-1>"}, {0x79, "<Alt-2>"}, {0x7A, "<Alt-3>"}, {0x7B, "<Alt-4>"}, {0x7C, "<Alt-5>"},
    {0x7D, "<Alt-6>"}, {0x7E, "<Alt-7>"}, {0x7F, "<Alt-8>"}, {0x80, "<Alt-9>"}, {0x81, "<Alt-0>"},
    {0x82, "<Alt ->"}, {0x83, "<Alt =>"}, {0x84, "<Ctrl-PgUp>"}, {0x8D, "<Ctrl-Up>"},
    {0x91, "<Ctrl-Down>"},
};
// clang-format on

TEST(ScanKeyNames, HoldExactlyTheListedNames) {
    // A map drops a repeated key without a word, so the count catches a scan code typed twice in
    // the list as well as a lost line.
    ASSERT_EQ(listed_scan_names.size(), 97u);
    for (int scan = 0; scan < 256; ++scan) {
        SCOPED_TRACE(scan);
        const auto listed = listed_scan_names.find(scan);
        if (listed == listed_scan_names.end()) {
            // An unlisted scan code must hold a null pointer, not an empty string: null is how a
            // caller can tell that the key has no name.
            EXPECT_EQ(scan_key_names[scan], nullptr);
        } else {
            // Stops the test on null, because the next line compares the entry with a std::string,
            // which must not be given a null pointer.
            ASSERT_NE(scan_key_names[scan], nullptr);
            EXPECT_EQ(scan_key_names[scan], listed->second);
        }
    }
}

TEST(AsciiKeyNames, FollowTheNamingRuleForEveryCode) {
    const std::map<int, std::string> special = {
        {8, "<BackSpace>"}, {9, "<Tab>"}, {13, "<Enter>"}, {27, "<Esc>"}, {32, "<Space>"}};
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        std::string expected;
        // Looked up before the ranges, since these codes would also match a rule below: 8 would
        // become <Ctrl-H>, and 32 would become a bare space in brackets.
        if (special.count(c)) {
            expected = special.at(c);
        } else if (c < 32) {
            // Adding 64 turns a control code into its letter or sign: 1 gives A, 26 gives Z, 28
            // gives the backslash and 0 gives @.
            expected = std::string("<Ctrl-") + static_cast<char>(c + 64) + ">";
        } else if (c < 127) {
            expected = std::string("<") + static_cast<char>(c) + ">";
        } else {
            // From 127 up the name carries the code in decimal, so 127 already belongs here and
            // not with the printable characters.
            expected = "<Alt-" + std::to_string(c) + ">";
        }
        ASSERT_NE(ascii_key_names[c], nullptr);
        EXPECT_EQ(ascii_key_names[c], expected);
    }
}

TEST(AsciiKeyNames, SpotChecksFromTheList) {
    // Literal names, so a mistake in the rule of the test above cannot hide the same mistake in
    // the table. They include both sides of each border: 31 and 33, 126 and 127, and the last
    // code, 255.
    const std::pair<int, const char*> cases[] = {
        {0, "<Ctrl-@>"},  {1, "<Ctrl-A>"},    {7, "<Ctrl-G>"},    {10, "<Ctrl-J>"},
        {12, "<Ctrl-L>"}, {14, "<Ctrl-N>"},   {26, "<Ctrl-Z>"},   {28, "<Ctrl-\\>"},
        {29, "<Ctrl-]>"}, {30, "<Ctrl-^>"},   {31, "<Ctrl-_>"},   {33, "<!>"},
        {37, "<%>"},      {48, "<0>"},        {65, "<A>"},        {97, "<a>"},
        {126, "<~>"},     {127, "<Alt-127>"}, {224, "<Alt-224>"}, {255, "<Alt-255>"},
    };
    for (const auto& [code, name] : cases) EXPECT_STREQ(ascii_key_names[code], name) << code;
}

TEST(KeyNames, AreThreeToTwelveCharactersInAngleBrackets) {
    // Pointers to the arrays keep their size in the type, so the inner loop can walk each table
    // whole.
    for (const auto* table : {&ascii_key_names, &scan_key_names}) {
        for (const char* name : *table) {
            if (name == nullptr) continue;
            const std::string s = name;
            EXPECT_GE(s.size(), 3u) << s;
            // The limits are reached: <a> has 3 characters, <Ctrl-Break> and <Ctrl-Right> have 12.
            // A longer name needs a look at whatever relies on this width.
            EXPECT_LE(s.size(), 12u) << s;
            EXPECT_EQ(s.front(), '<') << s;
            EXPECT_EQ(s.back(), '>') << s;
        }
    }
}

TEST(KeyName, NamesByCharacterWhenThereIsOneElseByScanCode) {
    // In 0x48E0 the low byte is E0h, not zero, so the key is <Alt-224> although scan code 48h is
    // <Up>; 0x4800 is <Up>. 0x4E2B and 0x0D2B share the character + and so the name. The last
    // three have no character and an unnamed scan code.
    const std::pair<std::uint16_t, const char*> cases[] = {
        {0x1E61, "<a>"},     {0x4E2B, "<+>"},       {0x0D2B, "<+>"},          {0x1C0D, "<Enter>"},
        {0xE00D, "<Enter>"}, {0x48E0, "<Alt-224>"}, {0x0000, "<Ctrl-Break>"}, {0x3B00, "<F1>"},
        {0x4800, "<Up>"},    {0x8200, "<Alt ->"},   {0x0E7F, "<Alt-127>"},    {0x1C0A, "<Ctrl-J>"},
        {0x0F00, nullptr},   {0x8500, nullptr},     {0x0300, nullptr},
    };
    for (const auto& [key, name] : cases) {
        SCOPED_TRACE(key);
        if (name == nullptr) {
            EXPECT_EQ(key_name(key), nullptr);
        } else {
            EXPECT_STREQ(key_name(key), name);
        }
    }
}

}  // namespace
}  // namespace vk
