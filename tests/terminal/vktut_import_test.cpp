// vktut import of a recording made by another project's recorder: asciinema records a
// session that the test types in tmux; the imported tutorial, replayed with a stop at every
// key, must show at each stop what the recording's output up to that input event shows
// when tmux plays it, in the glyphs the PC has for them.
#include <gtest/gtest.h>

#include <memory>

#include "pc/cp437.h"
#include "record/glyphs.h"
#include "support/files.h"
#include "tmux_pane.h"
#include "tutorial_stops.h"
#include "record/cast_reader.h"

namespace vk::test {
namespace {

// What a terminal of that size shows after `output`: tmux plays it in a pane of its own.
Stop played_in_tmux(const std::string& dir, int columns, int rows, const std::string& output) {
    write_file(dir + "/played.out", output);
    TmuxPane pane(dir, columns, rows);
    pane.type("clear; cat played.out; sleep 60");
    pane.keys("Enter");
    pane.wait_for([](const std::string& s) { return s.find("sleep 60") == std::string::npos; });
    Stop s = settled_screen(pane);
    // As the PC shows it: each character through code page 437.
    ScreenCells cells = cells_of(s.screen);
    for (auto& row : cells) {
        for (auto& c : row) c = pc::cp437_to_unicode(record::cp437_for(c));
    }
    return {text_of(cells), s.cursor};
}

TEST(ImportAsciinema, TheTutorialShowsTheRecordingsScreenAtEveryKey) {
    if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    if (find_program("asciinema").empty()) {
        GTEST_SKIP() << "asciinema is not installed (scripts/test installs it when run as root)";
    }
    TempDir dir;
    write_file(dir / "ask.sh",
               "printf '\\033[1;33mtitle\\033[0m \\342\\225\\255\\342\\224\\200\\342\\225\\256 "
               "na\\303\\257ve \\342\\224\\203\\n'\n"
               "printf 'name? '\n"
               "read -r line\n"
               "echo \"got $line\"\n");
    {
        TmuxPane rec(dir.path(), 80, 25, {"ASCIINEMA_CONFIG_HOME=" + dir / "asciinema"});
        rec.type("asciinema rec --stdin -q -c 'sh ask.sh' s.cast; echo \"rec\" \"done\"");
        rec.keys("Enter");
        ASSERT_TRUE(rec.wait_for_text("name?")) << rec.capture();
        for (const char* key : {"o", "k", "Enter"}) {
            settled_screen(rec);
            rec.keys(key);
        }
        ASSERT_TRUE(rec.wait_for_text("rec done")) << rec.capture();
    }
    RunResult r = run_program({bin_path("vktut"), "import", dir / "s.cast", "-o", dir / "s.tut"});
    ASSERT_EQ(r.exit_code, 0) << r.err;

    vktut::CastResult cast = vktut::read_cast(read_file(dir / "s.cast"));
    ASSERT_EQ(cast.error, "");
    std::vector<Stop> at_keys;
    std::string output;
    for (const auto& e : cast.cast.events) {
        if (e.code == 'i')
            at_keys.push_back(
                played_in_tmux(dir.path(), cast.cast.columns, cast.cast.rows, output));
        if (e.code == 'o') output += e.data;
    }
    ASSERT_EQ(at_keys.size(), 3u) << "three keys typed";
    Stop last = played_in_tmux(dir.path(), cast.cast.columns, cast.cast.rows, output);
    EXPECT_NE(at_keys[0].screen.find("title \u250C\u2500\u2510 na\u00EFve \u2551"),
              std::string::npos)
        << "stand-ins for ╭ ╮ ┃\n"
        << at_keys[0].screen;
    EXPECT_NE(at_keys[2].screen.find("name? ok"), std::string::npos) << at_keys[2].screen;
    expect_stops(dir / "s.tut", at_keys, last);
}

}  // namespace
}  // namespace vk::test
