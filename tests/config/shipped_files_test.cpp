// The configuration and help files that ship beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_fixture.h"
#include "config/configuration.h"
#include "stream/markers.h"

namespace vk::test {
namespace {

TEST(ShippedHelpScreen, Is25RowsOf80Cp437Characters) {
    std::string help = read_file(bin_path("vkedit.HLP"));
    ASSERT_EQ(help.size(), 25u * 82u);
    for (std::size_t row = 0; row < 25; ++row) {
        SCOPED_TRACE(row + 1);
        std::string line = help.substr(row * 82, 82);
        EXPECT_EQ(line.substr(80), "\r\n");
        for (char c : line.substr(0, 80)) {
            auto byte = static_cast<unsigned char>(c);
            // No byte that text mode would drop or stop at, and no UTF-8 sequence.
            ASSERT_GE(byte, 0x20);
            ASSERT_NE(byte, 0x7F);
        }
    }
    EXPECT_EQ(static_cast<unsigned char>(help[0]), 0xC9);   // double frame, top left
    EXPECT_EQ(static_cast<unsigned char>(help[79]), 0xBB);  // top right
    EXPECT_EQ(static_cast<unsigned char>(help[24 * 82]), 0xC8);
    EXPECT_EQ(static_cast<unsigned char>(help[24 * 82 + 79]), 0xBC);
}

// Each command key stands at the start of a row's text, after the frame and some blanks.
TEST(ShippedHelpScreen, ListsEveryLocalCommand) {
    std::string help = read_file(bin_path("vkedit.HLP"));
    std::vector<std::string> keys_shown;
    for (std::size_t row = 0; row < 25 && (row + 1) * 82 <= help.size(); ++row) {
        std::string text = help.substr(row * 82 + 1, 78);
        std::size_t start = text.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        std::size_t end = text.find("  ", start);
        keys_shown.push_back(text.substr(start, end - start));
    }
    for (const char* key : {"(", ")", "[", "]", "C", "E", "D", "U", "F9", "Alt-X F10", "Esc"}) {
        EXPECT_NE(std::find(keys_shown.begin(), keys_shown.end(), key), keys_shown.end()) << key;
    }
}

// The build writes the marker rows from the markers' table: each key with its help line.
TEST(ShippedHelpScreen, MarkerRowsAreTheMarkersOwn) {
    const std::string help = read_file(bin_path("vkedit.HLP"));
    for (const Marker& m : markers) {
        std::string row = "\xBA     " + std::string(1, m.key) + std::string(10, ' ') + m.help;
        row.resize(79, ' ');
        EXPECT_NE(help.find(row + "\xBA\r\n"), std::string::npos) << m.text_name;
    }
}

class ShippedConfiguration : public ConfigTest {};

TEST_F(ShippedConfiguration, ReadsWithoutAFault) {
    config.config_path = bin_path("vkedit.VK");
    ScopedEnv shell("SHELL", "/bin/bash");
    ScopedEnv prompt("PROMPT", nullptr);
    ASSERT_FALSE(read_config_file()) << console_output();
    EXPECT_EQ(config.shell_program, "/bin/bash");
    EXPECT_EQ(config.text_colour, 0x07);
    EXPECT_EQ(config.box_colour, 0x1F);
    EXPECT_EQ(config.field_colour, 0x70);
    EXPECT_EQ(config.beep_frequency, 880);
    EXPECT_EQ(config.beep_duration, 2);
    EXPECT_EQ(config.use_bios_keyboard, 1);
    EXPECT_EQ(config.hotkey_mask, 12);
    EXPECT_STREQ(config.prompt_setting, "PROMPT=[vkedit] ");
    EXPECT_EQ(console_output(), "Type <Ctrl-Alt> for local commands");
}

TEST_F(ShippedConfiguration, EveryParameterCarriesARemark) {
    std::string text = read_file(source_path("data/vkedit.VK"));
    std::size_t start = text.find('\n') + 1;  // after the title
    int parameters = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
        EXPECT_NE(line.find(std::to_string(parameters) + ": "), std::string::npos) << line;
        ++parameters;
    }
    EXPECT_EQ(parameters, 26);
}

}  // namespace
}  // namespace vk::test
