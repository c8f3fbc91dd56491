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

#include "input/key_names.h"
#include "pc/cp437.h"
#include "vktut/record_splitter.h"
#include "stream/replay_fixture.h"
#include "run/edit_run.h"
#include "support/files.h"
#include "tmux_pane.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;

// 25 rows of 80 code points each, so screens compare cell by cell.
std::vector<std::u32string> cells_of(const std::string& text) {
    std::vector<std::u32string> rows;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line) && rows.size() < 25;) {
        std::u32string row;
        for (std::size_t i = 0; i < line.size();) {
            auto b = static_cast<unsigned char>(line[i]);
            int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t c = n == 1 ? b : b & (0x7F >> n);
            for (int k = 1; k < n && i + k < line.size(); ++k) c = c << 6 | (line[i + k] & 0x3F);
            row += c;
            i += static_cast<std::size_t>(n);
        }
        row.resize(80, U' ');
        rows.push_back(row);
    }
    rows.resize(25, std::u32string(80, U' '));
    return rows;
}

std::string text_of(const std::vector<std::u32string>& rows) {
    std::string s;
    for (const auto& r : rows) {
        for (char32_t c : r) pc::append_utf8(s, c);
        s += "\n";
    }
    return s;
}

struct Stop {
    std::string screen;
    std::string cursor;
};

// The keystroke records of a tutorial, in order.
std::vector<std::uint16_t> recorded_keys(const std::string& tutorial) {
    std::vector<std::uint8_t> b(tutorial.begin(), tutorial.end());
    std::vector<std::uint16_t> keys;
    for (const auto& r : vktut::split_records(b)) {
        if (b[r.offset] == 0x0F && r.complete) keys.push_back(static_cast<std::uint16_t>(b[r.offset + 1] << 8 | b[r.offset + 2]));
    }
    return keys;
}

std::vector<std::uint8_t> opcodes(const std::string& tutorial) {
    std::vector<std::uint8_t> b(tutorial.begin(), tutorial.end()), ops;
    for (const auto& r : vktut::split_records(b)) ops.push_back(b[r.offset]);
    return ops;
}

// The script host's screens at every recorded key, and at the end.
std::vector<Stop> replay_stops(const std::string& tutorial_path, std::size_t keys) {
    TempDir dir;
    write_file(dir / "rec.tut", read_file(tutorial_path));
    std::string script = "key n\n";  // no new password
    char word[8];
    for (std::uint16_t k : recorded_keys(read_file(tutorial_path))) {
        std::snprintf(word, sizeof word, "%04X", k);
        script += std::string("snap\nkey ") + word + "\n";
    }
    write_file(dir / "steps.txt", script);
    RunOptions options;
    options.cwd = dir.path();
    options.env = {{"VKEDIT_SCRIPT", dir / "steps.txt"}};
    RunResult r = run_program({bin_path("vkedit"), dir / "rec.tut"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<Stop> stops;
    std::stringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("=== snap", 0) != 0) continue;
        Stop s;
        for (int row = 0; row < 25 && std::getline(in, line); ++row) s.screen += line + "\n";
        std::getline(in, line);
        s.cursor = line.substr(line.find(' ') + 1);
        stops.push_back(s);
    }
    EXPECT_EQ(stops.size(), keys + 1) << r.out;
    return stops;
}

class Recorder : public ::testing::Test {
  protected:
    void SetUp() override {
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        pane = std::make_unique<TmuxPane>(dir.path(), 80, 25);
    }

    void start(const std::string& command) {
        pane->type(bin_path("vkrec") + " -o rec.tut -- " + command + "; echo \"vkrec\" \"exit $?\"");
        pane->keys("Enter");
    }

    // The pane once it has stood still for a moment: what vkrec shows.
    Stop settled() {
        std::string last = pane->capture(), cursor = pane->cursor();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(150ms);
            std::string now = pane->capture(), now_cursor = pane->cursor();
            if (now == last && now_cursor == cursor) break;
            last = now;
            cursor = now_cursor;
        }
        return {text_of(cells_of(last)), cursor};
    }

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

    // Every stop of the replay against what vkrec showed.
    void expect_replay_matches() {
        ASSERT_TRUE(file_exists(dir / "rec.tut"));
        auto keys = recorded_keys(read_file(dir / "rec.tut"));
        ASSERT_EQ(keys.size(), shown.size()) << "one key record per key pressed";
        auto stops = replay_stops(dir / "rec.tut", keys.size());
        if (stops.size() != keys.size() + 1) return;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The stop shows the key's name at the right end of the bottom row.
            const char* name = key_name(keys[i]);
            std::size_t width = std::strlen(name ? name : "<Space?>");
            auto want = cells_of(shown[i].screen), got = cells_of(stops[i].screen);
            for (std::size_t c = 80 - width; c < 80; ++c) want[24][c] = got[24][c] = U' ';
            EXPECT_EQ(text_of(got), text_of(want)) << "at key " << i + 1 << " (" << name << ")";
            EXPECT_EQ(stops[i].cursor, shown[i].cursor) << "at key " << i + 1;
        }
        // The editor's own end scrolls its console; the tutorial's end is read in-process.
        End end = replayed_end();
        std::vector<std::u32string> rows(25);
        for (std::size_t i = 0; i < end.screen.size(); i += 2) {
            rows[i / 160] += pc::cp437_to_unicode(end.screen[i]);
        }
        EXPECT_EQ(text_of(rows), last.screen) << "the end";
        EXPECT_EQ(end.cursor, last.cursor) << "the end";
    }

    struct End {
        std::vector<std::uint8_t> screen;  // the 4000 bytes
        std::string cursor;
    };
    // The tutorial replayed in-process without waits: its last screen, byte for byte.
    End replayed_end() {
        struct Run : ReplayTest {
            void TestBody() override {}
        } run;
        editor.tutorial_in = pc::DosFile::open(dir / "rec.tut", pc::DosFile::Access::read,
                                               pc::DosFile::Kind::binary);
        editor.fast_forward = 1;
        editor.skip_target = 32767;
        copy_loop();
        return {run.screen_bytes(), run.tpc.cursor()};
    }

    TempDir dir;
    std::unique_ptr<TmuxPane> pane;
    std::vector<Stop> shown;
    Stop last;
};

TEST_F(Recorder, AColourScriptThatReadsALine) {
    write_file(dir / "ask.sh",
               "printf '\\033[31mred\\033[0m \\033[1;32mbold green\\033[0m \\033[33;44mon blue\\033[0m\\n'\n"
               "printf '\\342\\224\\214\\342\\224\\200\\342\\224\\220 caf\\303\\251 \\303\\261 \\342\\225\\255\\n'\n"
               "printf 'name? '\n"
               "read -r line\n"
               "echo \"got $line\"\n"
               "sleep 1\n");
    start("sh ask.sh");
    press("name?", "h");
    press("name? h", "i");
    press("name? hi", "Enter");
    finish("got hi");
    expect_replay_matches();

    // Colours as VGA attributes, box drawing and accents as code page 437 glyphs.
    auto screen = replayed_end().screen;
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

TEST_F(Recorder, LessPagingThroughAKnownFile) {
    if (find_program("less").empty()) GTEST_SKIP() << "less is not installed";
    std::string lines;
    for (int i = 1; i <= 100; ++i) lines += "Line " + std::to_string(i) + " \u2502 na\u00EFve caf\u00E9 \u2550\u2550\n";
    write_file(dir / "known.txt", lines);
    start("sh -c 'less known.txt; echo less \"done\"; sleep 1'");
    press("Line 24 ", "Space");
    press("Line 48 ", "Space");
    press("Line 72 ", "q");
    finish("less done");
    expect_replay_matches();
    // The replay showed less's pages as code page 437: │ ï é ═.
    auto stops = replay_stops(dir / "rec.tut", 3);
    ASSERT_FALSE(stops.empty());
    EXPECT_NE(stops[1].screen.find("Line 25 \u2502 na\u00EFve caf\u00E9 \u2550\u2550"), std::string::npos)
        << stops[1].screen;
}

TEST_F(Recorder, AFullScreenProgramThatScrolls) {
    // A header and a footer, and a region between them that scrolls five lines a key.
    write_file(dir / "scroll.sh",
               "printf '\\033[?1049h\\033[H\\033[2J\\033[7m header \\033[0m\\033[25;1H\\033[7m footer \\033[0m'\n"
               "printf '\\033[2;24r\\033[24;1H'\n"
               "n=0\n"
               "while read -rsn1 k && [ \"$k\" != q ]; do\n"
               "  for i in 1 2 3 4 5; do n=$((n+1)); printf '\\nline %s \\342\\225\\220 \\303\\274' $n; done\n"
               "done\n"
               "printf '\\033[r\\033[?1049l'; echo scroller done; sleep 1\n");
    start("bash scroll.sh");
    press("footer", "j");
    press("line 5 ", "j");
    press("line 10 ", "j");
    press("line 15 ", "q");
    finish("scroller done");
    expect_replay_matches();
    auto ops = opcodes(read_file(dir / "rec.tut"));
    EXPECT_NE(std::find(ops.begin(), ops.end(), 0x06), ops.end()) << "the scrolls as block moves";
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
