// vkrec on real programs: tmux runs vkrec in an 80 x 25 pane, the test types keys with
// real pauses between them, and the tutorial is replayed by the editor's script host with
// a stop at every key. At each stop the replayed screen must be what vkrec showed (its
// emulation's screen) when the key was pressed, and the end what the program showed last.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "cast_pane.h"
#include "cast_stops.h"
#include "support/cast_reader.h"
#include "support/files.h"
#include "support/scripted_run.h"
#include "tmux_pane.h"
#include "tutorial_stops.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;

class Recorder : public ::testing::Test {
  protected:
    void SetUp() override {
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        pane = std::make_unique<TmuxPane>(dir.path(), 80, 25);
    }

    void start(const std::string& command) {
        pane->type(bin_path("vkrec") + " -o rec.tut -- " + command +
                   "; echo \"vkrec\" \"exit $?\"");
        pane->keys("Enter");
    }

    Stop settled() { return settled_screen(*pane); }

    // Waits for `text`, then notes the screen and presses the key (tmux key name).
    void press(const std::string& wait_for, const std::string& key) {
        ASSERT_TRUE(pane->wait_for_text(wait_for)) << pane->capture();
        shown.push_back(settled());
        pane->keys(key);
    }

    // The program's last screen, then vkrec's end.
    void finish(const std::string& last_text) {
        ASSERT_TRUE(pane->wait_for_text(last_text)) << pane->capture();
        last = settled();
        ASSERT_TRUE(pane->wait_for_text("vkrec exit 0")) << pane->capture();
    }

    TempDir dir;
    std::unique_ptr<TmuxPane> pane;
    std::vector<Stop> shown;
    Stop last;
};

TEST_F(Recorder, AColourScriptThatReadsALine) {
    write_file(dir / "ask.sh",
               "printf '\\033[31mred\\033[0m \\033[1;32mbold green\\033[0m \\033[33;44mon "
               "blue\\033[0m\\n'\n"
               "printf '\\342\\224\\214\\342\\224\\200\\342\\224\\220 caf\\303\\251 \\303\\261 "
               "\\342\\225\\255\\n'\n"
               "printf 'name? '\n"
               "read -r line\n"
               "echo \"got $line\"\n"
               "sleep 1\n");
    start("sh ask.sh");
    press("name?", "h");
    press("name? h", "i");
    press("name? hi", "Enter");
    finish("got hi");
    expect_stops(dir / "rec.tut", shown, last);

    // Colours as VGA attributes, box drawing and accents as code page 437 glyphs.
    auto screen = replayed_end(dir / "rec.tut").screen;
    auto at = [&](int column, int row, int attribute) {
        return screen[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + attribute)];
    };
    EXPECT_EQ(at(1, 1, 0), 'r');
    EXPECT_EQ(at(1, 1, 1), 0x04) << "red";
    EXPECT_EQ(at(5, 1, 1), 0x0A) << "bold green is bright green";
    EXPECT_EQ(at(16, 1, 1), 0x16) << "yellow on blue is brown on blue";
    EXPECT_EQ(at(4, 1, 1), 0x07) << "after a reset";
    const int glyphs[] = {0xDA, 0xC4, 0xBF, ' ', 'c', 'a', 'f', 0x82, ' ', 0xA4, ' ', 0xDA};
    for (int i = 0; i < static_cast<int>(std::size(glyphs)); ++i) {
        EXPECT_EQ(at(1 + i, 2, 0), glyphs[i]) << "column " << 1 + i;
    }
}

// Shift with a grey key is recorded as the plain key, which is what the learner presses.
TEST_F(Recorder, ShiftUpIsRecordedAsUpAndReplaysWithAnUpStop) {
    write_file(dir / "keys.sh", "printf 'press '\nstty -icanon -echo\ndd bs=1 count=6 2>/dev/null | od -An -c\n"
                                "stty sane\necho keys \"done\"\nsleep 1\n");
    start("sh keys.sh");
    ASSERT_TRUE(pane->wait_for_text("press")) << pane->capture();
    pane->keys("S-Up");
    finish("keys done");
    const auto keys = recorded_keys(read_file(dir / "rec.tut"));
    ASSERT_EQ(keys, std::vector<std::uint16_t>{0x4800}) << "not 4838, which Up does not pass";
    RunOptions options;
    options.cwd = dir.path();
    RunResult played = run_on_script("vkplay", dir / "steps.txt", "snap\nkey Up\nsnap\nkey Esc\n", {dir / "rec.tut"}, options);
    ASSERT_EQ(played.exit_code, 0) << played.err;
    EXPECT_NE(played.out.find("<Up>"), std::string::npos) << "the stop asks for Up";
    EXPECT_NE(played.out.find("End of tutorial"), std::string::npos) << "Up passed it";
    EXPECT_EQ(played.out.find("speaker"), std::string::npos) << "no wrong key";
}

TEST_F(Recorder, LessPagingThroughAKnownFile) {
    if (find_program("less").empty()) GTEST_SKIP() << "less is not installed";
    std::string lines;
    for (int i = 1; i <= 100; ++i)
        lines += "Line " + std::to_string(i) + " \u2502 na\u00EFve caf\u00E9 \u2550\u2550\n";
    write_file(dir / "known.txt", lines);
    start("sh -c 'less known.txt; echo less \"done\"; sleep 1'");
    press("Line 24 ", "Space");
    press("Line 48 ", "Space");
    press("Line 72 ", "q");
    finish("less done");
    expect_stops(dir / "rec.tut", shown, last);
    // The pages as code page 437: │ ï é ═.
    EXPECT_NE(shown[1].screen.find("Line 25 \u2502 na\u00EFve caf\u00E9 \u2550\u2550"),
              std::string::npos)
        << shown[1].screen;
}

// A recording edited from the command line: two pages cut out, the pauses halved, the
// recording joined to itself. Every stop left shows what less showed when its key came.
TEST_F(Recorder, ARecordingCutRetimedAndJoined) {
    if (find_program("less").empty()) GTEST_SKIP() << "less is not installed";
    std::string lines;
    for (int i = 1; i <= 120; ++i) lines += "Line " + std::to_string(i) + " of a known file\n";
    write_file(dir / "known.txt", lines);
    start("sh -c 'less known.txt; echo less \"done\"; sleep 1'");
    press("Line 24 ", "Space");
    press("Line 48 ", "Space");
    press("Line 72 ", "Space");
    press("Line 96 ", "q");
    finish("less done");
    auto vktut = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{bin_path("vktut")};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions options;
        options.cwd = dir.path();
        return run_program(argv, options);
    };

    RunResult r = vktut({"cut", "rec.tut", "2-3", "-o", "cut.tut"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<Stop> kept = shown;
    kept.erase(kept.begin() + 1, kept.begin() + 3);
    expect_stops(dir / "cut.tut", kept, last);

    r = vktut({"retime", "rec.tut", "--speed", "2", "-o", "fast.tut"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_stops(dir / "fast.tut", shown, last);
    auto delays = [](const std::string& tutorial) {
        auto ops = opcodes(tutorial);
        return std::count(ops.begin(), ops.end(), 0x00);
    };
    const auto recorded = delays(read_file(dir / "rec.tut"));
    EXPECT_GT(recorded, 20);
    EXPECT_LE(delays(read_file(dir / "fast.tut")), recorded / 2 + 8);

    r = vktut({"join", "rec.tut", "rec.tut", "-o", "twice.tut"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<Stop> twice = shown;
    twice.insert(twice.end(), shown.begin(), shown.end());
    expect_stops(dir / "twice.tut", twice, last);
}

TEST_F(Recorder, AFullScreenProgramThatScrolls) {
    // A header and a footer, and a region between them that scrolls five lines a key.
    write_file(dir / "scroll.sh",
               "printf '\\033[?1049h\\033[H\\033[2J\\033[7m header \\033[0m\\033[25;1H\\033[7m "
               "footer \\033[0m'\n"
               "printf '\\033[2;24r\\033[24;1H'\n"
               "n=0\n"
               "while read -rsn1 k && [ \"$k\" != q ]; do\n"
               "  for i in 1 2 3 4 5; do n=$((n+1)); printf '\\nline %s \\342\\225\\220 "
               "\\303\\274' $n; done\n"
               "done\n"
               "printf '\\033[r\\033[?1049l'; echo scroller done; sleep 1\n");
    start("bash scroll.sh");
    press("footer", "j");
    press("line 5 ", "j");
    press("line 10 ", "j");
    press("line 15 ", "q");
    finish("scroller done");
    expect_stops(dir / "rec.tut", shown, last);
    auto ops = opcodes(read_file(dir / "rec.tut"));
    EXPECT_NE(std::find(ops.begin(), ops.end(), 0x06), ops.end()) << "the scrolls as block moves";
}

// Recorded, a commentary inserted in the editor and saved, exported to asciicast: played in
// a terminal, the cast shows the recorded screens, and the commentary where it was put.
TEST_F(Recorder, RecordCommentExport) {
    write_file(dir / "ask.sh", "printf 'name? '\nread -r line\necho \"got $line\"\nsleep 1\n");
    start("sh ask.sh");
    press("name?", "h");
    press("name? h", "i");
    press("name? hi", "Enter");
    finish("got hi");

    // The author's text editor: writes the commentary into the file it is handed.
    ::mkdir((dir / "bin").c_str(), 0755);
    write_file(dir / "bin/DTE", "#!/bin/sh\nprintf 'Look here\\r\\n' > \"$1\"\n");
    ::chmod((dir / "bin/DTE").c_str(), 0755);
    auto keys = recorded_keys(read_file(dir / "rec.tut"));
    ASSERT_EQ(keys.size(), 3u);
    char word[3][8];
    for (int i = 0; i < 3; ++i) std::snprintf(word[i], sizeof word[i], "%04X", keys[static_cast<std::size_t>(i)]);
    // At the second key: C, the editor and file as offered, the box fixed where it appears.
    const std::string steps = std::string("key n\nkey ") + word[0] +
                              "\nhold CA\nhold\nkey C\nkey Enter\nkey Enter\nkey Esc\nkey " + word[1] + "\nkey " +
                              word[2] + "\n";
    RunOptions options;
    options.cwd = dir.path();
    options.env = {{"PATH", dir / "bin" + ":/usr/bin:/bin"}};
    RunResult edit = run_on_script("vkedit", dir / "steps.txt", steps, {dir / "rec.tut"}, options);
    ASSERT_EQ(edit.exit_code, 0) << edit.err << edit.out;
    RunResult dump = run_program({bin_path("vktut"), "dump", dir / "rec.tut"});
    std::size_t at = dump.out.find("commentary ");
    ASSERT_NE(at, std::string::npos) << dump.out;
    int width = 0, height = 0, column = 0, row = 0;
    ASSERT_EQ(std::sscanf(dump.out.c_str() + at, "commentary %dx%d at %d,%d", &width, &height, &column, &row), 4);

    RunResult exported = run_program({bin_path("vktut"), "export", "--format", "cast", "-o", dir / "rec.cast", dir / "rec.tut"});
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    const ReadCast cast = read_cast(read_file(dir / "rec.cast"));
    std::vector<std::string> labels;
    for (const auto& s : stops_of(cast)) labels.push_back(s.label);
    ASSERT_EQ(labels, (std::vector<std::string>{"<h>", "commentary", "<i>", "<Enter>"}));

    // What the recording showed at each stop; at the commentary, the box over it.
    const Stop* expected[] = {&shown[0], &shown[1], &shown[1], &shown[2], &last};
    CastPane played;
    std::size_t next = 0;
    for (std::size_t stop = 0; stop <= labels.size(); ++stop) {
        for (; next < cast.events.size(); ++next) {
            if (cast.events[next].code == "o") played.feed(cast.events[next].data);
            if (cast.events[next].code == "m") {
                ++next;
                break;
            }
        }
        const std::string what = stop < labels.size() ? "at " + labels[stop] : "at the end";
        ScreenCells want = cells_of(expected[stop]->screen);
        auto shows = [&](const std::string& capture) {
            ScreenCells got = cells_of(capture);
            if (stop != 1 && stop < labels.size()) {
                // The key's name at the end of the bottom row, as the player shows it.
                for (std::size_t c = 80 - labels[stop].size(); c < 80; ++c) got[24][c] = want[24][c];
                return got == want && capture.find(labels[stop]) != std::string::npos;
            }
            if (stop != 1) return got == want;
            // The box, and the name of Esc (which closes it) at the end of the bottom row.
            for (int r = row - 1; r < row - 1 + height; ++r) {
                for (int c = column - 1; c < column - 1 + width; ++c) got[r][c] = want[r][c];
            }
            for (std::size_t c = 80 - std::string("<Esc>").size(); c < 80; ++c) got[24][c] = want[24][c];
            return got == want && capture.find("Look here") != std::string::npos;
        };
        EXPECT_TRUE(played.pane().wait_for(shows)) << what << "\n--- the cast:\n"
                                                    << played.pane().capture() << "--- recorded:\n"
                                                    << expected[stop]->screen;
        EXPECT_EQ(played.pane().cursor(), expected[stop]->cursor) << what;
    }
}

TEST_F(Recorder, EndsWhenTheProgramEndsThoughAJobItStartedHoldsTheTerminal) {
    start("sh -c 'sleep 30 & echo started'");
    ASSERT_TRUE(pane->wait_for_text("vkrec exit 0", std::chrono::seconds(5))) << pane->capture();
    EXPECT_NE(replayed_end(dir / "rec.tut").stop().screen.find("started"), std::string::npos);
}

// Before the program starts, vkrec says where it writes and how the recording ends, and
// the title says it records while it does.
TEST_F(Recorder, SaysWhereItWritesAndShowsRecordingInTheTitle) {
    start("sh -c 'echo started; sleep 2'");
    ASSERT_TRUE(pane->wait_for_text("started")) << pane->capture();
    EXPECT_TRUE(pane->wait_for([&](const std::string&) { return pane->title() == "vkrec - recording rec.tut"; }))
        << pane->title();
    ASSERT_TRUE(pane->wait_for_text("vkrec exit 0", std::chrono::seconds(5))) << pane->capture();
    EXPECT_NE(pane->capture().find("vkrec: recording sh into rec.tut; the recording ends when the program exits"),
              std::string::npos)
        << pane->capture();
    EXPECT_NE(pane->title(), "vkrec - recording rec.tut");
}

TEST_F(Recorder, AProgramThatCannotRunIsReportedAndRecordsNothing) {
    start("./no-such-program");
    ASSERT_TRUE(pane->wait_for_text("vkrec exit 1")) << pane->capture();
    EXPECT_NE(pane->capture().find("vkrec: cannot run ./no-such-program: No such file or directory"),
              std::string::npos)
        << pane->capture();
    EXPECT_FALSE(file_exists(dir / "rec.tut"));
}

TEST_F(Recorder, AnInterruptedRecordingLeavesNoTutorial) {
    start("sleep 30");
    ASSERT_TRUE(pane->wait_for([&](const std::string&) {
        return read_file("/proc/" + std::to_string(pane->shell_pid()) + "/task/" +
                         std::to_string(pane->shell_pid()) + "/children") != "";
    }));
    std::ifstream children("/proc/" + std::to_string(pane->shell_pid()) + "/task/" +
                           std::to_string(pane->shell_pid()) + "/children");
    int pid = 0;
    children >> pid;
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(300ms);
    ::kill(pid, SIGINT);
    EXPECT_TRUE(pane->wait_for_text("vkrec exit 1")) << pane->capture();
    EXPECT_NE(pane->capture().find("no tutorial written"), std::string::npos) << pane->capture();
    EXPECT_FALSE(file_exists(dir / "rec.tut"));
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".rec.tut"), std::string::npos) << e.path();
    }
}

TEST(RecorderCommandLine, AnExistingTutorialIsNotOverwritten) {
    TempDir dir;
    write_file(dir / "rec.tut", "keep");
    RunResult r = run_program({bin_path("vkrec"), "-o", dir / "rec.tut", "true"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "vkrec: " + dir / "rec.tut" + " exists (--force overwrites it)\n");
    EXPECT_EQ(read_file(dir / "rec.tut"), "keep");
}

}  // namespace
}  // namespace vk::test
