// The help screen: read from the help file as text, laid into the shared save area and
// swapped with the screen; the screen and cursor come back afterwards.
#include <gtest/gtest.h>

#include "commands/local_commands.h"
#include "config/configuration.h"
#include "pc/pc.h"
#include "pc/program_memory.h"
#include "screen/video.h"
#include "session.h"

namespace vk::test {
namespace {

std::string lines_of(int count, const char* end) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(80, static_cast<char>('A' + i)) + end;
    return text;
}

struct HelpCase {
    const char* name;
    std::string file;
    // Rows 1 to 25 as they show, trailing blanks dropped.
    std::vector<std::string> rows;
};

std::vector<std::string> rows_of(int blank_rows, int first_letter, int letter_rows) {
    std::vector<std::string> rows(static_cast<std::size_t>(blank_rows), "");
    for (int i = 0; i < letter_rows; ++i) rows.push_back(std::string(80, static_cast<char>(first_letter + i)));
    return rows;
}

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

const HelpCase help_cases[] = {
    {"TwentyFiveLinesWithCrLf", lines_of(25, "\r\n"), rows_of(0, 'A', 25)},
    {"TwentyFiveLinesWithoutLineEnds", lines_of(25, ""), rows_of(0, 'A', 25)},
    {"LongerFileShowsItsFirst2000", lines_of(30, "\r\n"), rows_of(0, 'A', 25)},
    {"ShorterFileEndsAtTheBottomRight", lines_of(2, "\r\n"), rows_of(23, 'A', 2)},
    {"CtrlZEndsTheText", lines_of(1, "\r\n") + "\x1A" + lines_of(3, "\r\n"), rows_of(24, 'A', 1)},
};

class HelpFile : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpFile, FillsTheScreenAndGivesItBack) {
    Session s;
    config.text_colour = 0x1E;
    write_file(config.help_path, GetParam().file);
    pc::Memory& m = s.pc.pc.memory();
    for (std::uint32_t i = 0; i < 4000; i += 2) m.poke(video.screen_base.linear() + i, '.');
    // The bytes right behind the save area must stay as they are.
    for (std::uint32_t i = 4000; i < 4096; ++i) m.poke(mem::screen_save_area.linear() + i, 0x5A);
    std::vector<std::uint8_t> before = s.pc.video_bytes();
    set_cursor(5, 7);

    show_help_screen();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.pc.row(r), GetParam().rows[static_cast<std::size_t>(r - 1)]) << "row " << r;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.pc.attribute(c, r), 0x1E) << c << "," << r;
    }
    EXPECT_EQ(s.pc.cursor(), "78,24");
    for (std::uint32_t i = 4000; i < 4096; ++i) ASSERT_EQ(m.peek(mem::screen_save_area.linear() + i), 0x5A);

    restore_help_screen();
    EXPECT_EQ(s.pc.video_bytes(), before);
    EXPECT_EQ(s.pc.cursor(), "5,7");
}

INSTANTIATE_TEST_SUITE_P(Files, HelpFile, ::testing::ValuesIn(help_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HelpFile, MissingFileIsReportedAndTheCommandKeyStillCounts) {
    Session s;
    config.help_path = s.dir / "NONE.HLP";
    std::vector<std::uint8_t> before = s.pc.video_bytes();
    set_cursor(5, 7);
    // Esc closes the error box; x is then the command key, and its error box wants Esc.
    s.steps("snap\nkey Esc\nkey x\nsnap\nkey Esc");
    EXPECT_EQ(run_local_command(WaitPoint::key_wait), 0);
    EXPECT_NE(s.snap(0).find("Sorry, help file '" + config.help_path), std::string::npos) << s.snap(0);
    EXPECT_NE(s.snap(1).find("Unknown local command"), std::string::npos) << s.snap(1);
    EXPECT_EQ(s.pc.video_bytes(), before);
    EXPECT_EQ(s.pc.cursor(), "5,7");
    EXPECT_EQ(s.steps_left(), 0u);
}

}  // namespace
}  // namespace vk::test
