// Casts played in a real terminal: a tmux pane fed the "o" events shows what the PC's
// screen showed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cast_pane.h"
#include "tmux_pane.h"
#include "support/files.h"
#include "cast_stops.h"
#include "support/script_snaps.h"
#include "support/cast_reader.h"
#include "export/export.h"
#include "stream/record_walk.h"
#include "host/screen_text.h"
#include "pc/bios_data.h"
#include "support/test_pc.h"
#include "export/cast_recorder.h"

namespace vk::test {
namespace {

void poke_cell(TestPc& pc, int column, int row, std::uint8_t character, std::uint8_t attribute) {
    std::uint32_t at = 0xB8000 + static_cast<std::uint32_t>((row - 1) * 160 + (column - 1) * 2);
    pc.machine().memory().poke(at, character);
    pc.machine().memory().poke(at + 1, attribute);
}

void set_cursor(TestPc& pc, int column, int row) {
    pc.machine().memory().poke(pc::bda::at(pc::bda::cursor_pos), static_cast<std::uint8_t>(column - 1));
    pc.machine().memory().poke(pc::bda::at(pc::bda::cursor_pos + 1), static_cast<std::uint8_t>(row - 1));
}

// Each cell's colours as the pane has them, from its capture with SGR sequences: "rrggbb
// on rrggbb", with " blink" where it blinks; cells that tmux leaves out are empty.
std::vector<std::string> pane_colours(const std::string& capture) {
    std::vector<std::string> cells;
    std::string fg = "default", bg = "default";
    bool blink = false;
    std::size_t row_start = 0;
    auto hex = [](int r, int g, int b) {
        char t[8];
        std::snprintf(t, sizeof t, "%02x%02x%02x", r, g, b);
        return std::string(t);
    };
    for (std::size_t i = 0; i < capture.size();) {
        char c = capture[i];
        if (c == '\n') {
            cells.resize(row_start + 80);
            row_start += 80;
            ++i;
        } else if (c == '\x1B' && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = capture.find('m', i);
            std::vector<int> p;
            std::stringstream in(capture.substr(i + 2, end - i - 2));
            for (std::string n; std::getline(in, n, ';');) p.push_back(n.empty() ? 0 : std::stoi(n));
            if (p.empty()) p.push_back(0);
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (p[k] == 0) { fg = bg = "default"; blink = false; }
                else if (p[k] == 5) blink = true;
                else if (p[k] == 25) blink = false;
                else if (p[k] == 39) fg = "default";
                else if (p[k] == 49) bg = "default";
                else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
                    (p[k] == 38 ? fg : bg) = hex(p[k + 2], p[k + 3], p[k + 4]);
                    k += 4;
                } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5 && p[k + 2] >= 16 && p[k + 2] < 232) {
                    // The 256-colour cube: six levels of each of red, green and blue.
                    static const int level[6] = {0, 95, 135, 175, 215, 255};
                    int n = p[k + 2] - 16;
                    (p[k] == 38 ? fg : bg) = hex(level[n / 36], level[n / 6 % 6], level[n % 6]);
                    k += 2;
                }
            }
            i = end + 1;
        } else {
            std::size_t length = 1;
            while (i + length < capture.size() && (capture[i + length] & 0xC0) == 0x80) ++length;
            cells.push_back(fg + " on " + bg + (blink ? " blink" : ""));
            i += length;
        }
    }
    cells.resize(2000);
    return cells;
}

// The same for the PC's attribute bytes, in the VGA's colours.
std::string vga_colours(std::uint8_t attribute) {
    static const char* const palette[16] = {
        "000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
        "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff",
    };
    return std::string(palette[attribute & 15]) + " on " + palette[attribute >> 4 & 7] +
           (attribute & 0x80 ? " blink" : "");
}

class CastInTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        pane = std::make_unique<CastPane>();
    }

    void expect_pane_shows(TestPc& pc, const char* what) {
        const std::string expected = drop_trailing_empty_lines(host::screen_text(pc.machine()));
        bool same = pane->pane().wait_for([&](const std::string& s) { return s == expected; });
        EXPECT_TRUE(same) << what << "\n--- the pane:\n" << pane->pane().capture() << "--- the PC:\n" << expected;
        EXPECT_EQ(pane->pane().cursor(), pc.cursor()) << what;
        const std::vector<std::string> colours = pane_colours(pane->pane().capture_with_colours());
        int wrong = 0;
        for (int i = 0; i < 2000 && wrong < 5; ++i) {
            if (colours[i].empty()) continue;  // a blank that tmux did not write out
            std::uint8_t attribute = pc.attribute(i % 80 + 1, i / 80 + 1);
            if (colours[i] != vga_colours(attribute)) {
                ++wrong;
                ADD_FAILURE() << what << ": cell " << i % 80 + 1 << "," << i / 80 + 1 << " has "
                              << colours[i] << ", the PC's attribute "
                              << static_cast<int>(attribute) << " is " << vga_colours(attribute);
            }
        }
    }

    std::unique_ptr<CastPane> pane;
};

TEST_F(CastInTerminal, EveryGlyphAndAttributeThenOnlyTheChanges) {
    TestPc pc;
    // 24-bit colour, which shows the VGA's colours without the cast's theme.
    vktut::CastRecorder cast(nullptr, host::ColourDepth::truecolour);
    // Every byte of code page 437 in every attribute, blink and bright background included.
    for (int i = 0; i < 2000; ++i) {
        poke_cell(pc, i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7 / 3));
    }
    set_cursor(pc, 5, 7);
    cast.show_screen(pc.machine());
    ASSERT_EQ(cast.events().size(), 1u);
    pane->feed(cast.events()[0].data);
    expect_pane_shows(pc, "the whole screen");

    cast.show_screen(pc.machine());
    EXPECT_EQ(cast.events().size(), 1u) << "nothing changed, nothing written";

    poke_cell(pc, 80, 25, 0xDB, 0x4E);
    poke_cell(pc, 1, 1, 'A', 0x1F);
    set_cursor(pc, 80, 25);
    cast.pass_ticks(3);
    cast.show_screen(pc.machine());
    ASSERT_EQ(cast.events().size(), 2u);
    EXPECT_EQ(cast.events()[1].tick, 3u);
    EXPECT_LT(cast.events()[1].data.size(), 100u) << "two cells and the cursor";
    pane->feed(cast.events()[1].data);
    expect_pane_shows(pc, "after two cells changed");
}

// The delays a learner waits for in a tutorial without markers: every run of delay records
// but those directly before a key and at the end.
std::uint64_t used_delay_ticks(const std::string& tutorial) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(tutorial.data());
    std::uint64_t used = 0, run = 0;
    for (const Record& r : split_records(std::span(bytes, tutorial.size()))) {
        std::uint8_t start = bytes[r.offset];
        if (start == 0x00) {
            ++run;
            continue;
        }
        if (start != 0x0F) used += run;
        run = 0;
    }
    return used;
}

// The first `columns` columns of a line of UTF-8 glyphs, trailing blanks dropped.
std::string first_columns(const std::string& line, std::size_t columns) {
    std::string out;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < line.size() && seen < columns; ++seen) {
        std::size_t length = 1;
        while (i + length < line.size() && (line[i + length] & 0xC0) == 0x80) ++length;
        out += line.substr(i, length);
        i += length;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A screen with row 25 cut before the last `hidden` columns.
std::string without_status_end(const std::string& screen, std::size_t hidden) {
    std::stringstream in(screen);
    std::string out;
    int row = 1;
    for (std::string line; std::getline(in, line); ++row) {
        out += (row == 25 ? first_columns(line, 80 - hidden) : line) + "\n";
    }
    return drop_trailing_empty_lines(out);
}

// The sample exported, read back from its file, and played in tmux: at each marker the
// pane shows the player's screen at that stop.
class SampleCast : public ::testing::Test {
  protected:
    void SetUp() override {
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        tutorial = bin_path("tour.tut");
        if (!file_exists(tutorial)) GTEST_SKIP() << "the sample tutorial is not built";
    }

    // Without the pauses at stops, the cast's times are the delays the learner waits.
    ReadCast exported(vktut::ExportFormat format, vktut::StopPauses pauses = {0, 0, 0}) {
        vktut::ExportRequest request;
        request.tutorial = tutorial;
        request.format = format;
        request.pauses = pauses;
        request.configuration = bin_path("vkplay.VK");
        vktut::ExportResult r = vktut::export_tutorial(request);
        EXPECT_EQ(r.error, "");
        return read_cast(r.output);
    }

    // Feeds the output up to the next marker; its label, or "" at the end.
    static std::string play_to_marker(CastPane& pane, const ReadCast& cast, std::size_t& next) {
        for (; next < cast.events.size(); ++next) {
            const ReadEvent& e = cast.events[next];
            if (e.code == "o") pane.feed(e.data);
            if (e.code == "m") return cast.events[next++].data;
        }
        return "";
    }

    std::string tutorial;
};

TEST_F(SampleCast, ShowsThePlayersAndTheEditorsScreenAtEveryStopAndTakesTheUsedDelays) {
    const ReadCast cast = exported(vktut::ExportFormat::cast);
    const std::vector<CastStop> stops = stops_of(cast);
    ASSERT_GT(stops.size(), 10u);
    const std::vector<Snap> played = replayed_screens(tutorial, player_script(stops), "vkplay");
    const std::vector<Snap> edited = replayed_screens(tutorial, editor_script(stops));
    ASSERT_EQ(played.size(), stops.size());
    ASSERT_EQ(edited.size(), stops.size());

    CastPane pane;
    std::size_t next = 0;
    for (std::size_t stop = 0; stop < stops.size(); ++stop) {
        ASSERT_EQ(play_to_marker(pane, cast, next), stops[stop].label);
        const std::string what = "stop " + std::to_string(stop + 1) + " " + stops[stop].label;
        bool same = pane.pane().wait_for([&](const std::string& s) { return s == played[stop].screen; });
        EXPECT_TRUE(same) << what << "\n--- the pane:\n" << pane.pane().capture() << "--- the player:\n"
                          << played[stop].screen;
        EXPECT_EQ(pane.pane().cursor(), played[stop].cursor) << what;
        // The editor asks for a key without a name of its own as Space, the player names it
        // by its key: those columns aside, the editor shows the same.
        const std::size_t named = named_columns(stops[stop]);
        EXPECT_EQ(without_status_end(pane.pane().capture(), named), without_status_end(edited[stop].screen, named))
            << what;
    }

    ASSERT_FALSE(cast.events.empty());
    const std::uint64_t used = used_delay_ticks(read_file(tutorial));
    EXPECT_GT(used, 0u);
    EXPECT_EQ(cast.events.back().microseconds, vktut::tick_milliseconds(used) * 1000)
        << used << " ticks of " << vktut::tick_divisor << "/" << vktut::pit_hz << " s";
}

// A player that does not wait: `asciinema play` of the sample's cast takes at least the
// pauses the stops add, and leaves the terminal wrapping long lines again.
TEST_F(SampleCast, AsciinemaPlayTakesThePausesAndGivesTheTerminalBack) {
    if (find_program("asciinema").empty()) GTEST_SKIP() << "asciinema is not installed (scripts/test installs it as root)";
    TempDir dir;
    vktut::ExportRequest request;
    request.tutorial = tutorial;
    request.configuration = bin_path("vkplay.VK");
    const vktut::ExportResult exported = vktut::export_tutorial(request);
    ASSERT_EQ(exported.error, "");
    write_file(dir / "tour.cast", exported.output);
    const vktut::ReplayResult replay = vktut::replay_for_cast(tutorial, std::nullopt, bin_path("vkplay.VK"));
    std::uint64_t paused = 0;
    for (const vktut::PageStop& stop : replay.stops) paused += stop.resume_tick - stop.tick;
    const double pauses = static_cast<double>(vktut::tick_microseconds(paused)) / 1e6;
    EXPECT_GT(pauses, 20.0) << "a second a key, a reading time a commentary";

    TmuxPane pane(dir.path(), 80, 25);
    const auto start = std::chrono::steady_clock::now();
    pane.type("asciinema play tour.cast; clear; echo \"played\" $?");
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for_text("played 0", std::chrono::seconds(120))) << pane.capture();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, pauses) << "the stops' pauses are " << pauses << " s";

    pane.type("printf '%090d\\n' 7");
    pane.keys("Enter");
    const std::string zeros(80, '0');
    EXPECT_TRUE(pane.wait_for([&](const std::string& s) { return s.find(zeros + "\n0000000007") != std::string::npos; }))
        << "a line of 90 wraps after 80\n" << pane.capture();
}

TEST_F(SampleCast, V3GivesTheSameScreensAsV2) {
    const ReadCast v2 = exported(vktut::ExportFormat::cast);
    const ReadCast v3 = exported(vktut::ExportFormat::cast3);
    EXPECT_EQ(v3.header.at("version").text, "3");
    CastPane pane2, pane3;
    std::size_t next2 = 0, next3 = 0;
    for (int stop = 1;; ++stop) {
        std::string label = play_to_marker(pane2, v2, next2);
        ASSERT_EQ(play_to_marker(pane3, v3, next3), label) << "stop " << stop;
        // Both have been fed up to the marker; once both panes have caught up, they agree.
        EXPECT_TRUE(pane3.pane().wait_for([&](const std::string& s) { return s == pane2.pane().capture(); }))
            << "stop " << stop << "\n--- v2:\n" << pane2.pane().capture() << "--- v3:\n" << pane3.pane().capture();
        EXPECT_EQ(v3.events[next3 - 1].microseconds, v2.events[next2 - 1].microseconds);
        if (label.empty()) break;
    }
}

}  // namespace
}  // namespace vk::test
