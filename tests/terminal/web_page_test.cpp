// The exported page in headless Chromium, driven by puppeteer-core from npm: offline from
// file://, it stops at every key, holds at a wrong key, goes on at the right one, plays to
// the end, and goes back and restarts; the screen at each stop is read from the web
// player's page and compared with vkplay's screen at that stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "cast_pane.h"
#include "cast_stops.h"
#include "support/script_snaps.h"
#include "support/cast_reader.h"
#include "support/files.h"
#include "export/cast.h"
#include "export/export.h"

namespace vk::test {
namespace {

std::string chromium_program() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        std::string path = find_program(name);
        if (!path.empty()) return path;
    }
    return {};
}

std::string json_list(const std::vector<std::string>& items) {
    std::string s = "[";
    for (const auto& i : items) s += (s.size() > 1 ? ", " : "") + i;
    return s + "]";
}

class WebPage : public ::testing::Test {
  protected:
    void SetUp() override {
        node = find_program("node");
        chromium = chromium_program();
        puppeteer = source_path("src/export/web/node_modules/puppeteer-core");
        if (node.empty()) GTEST_SKIP() << "node is not installed (scripts/test installs it as root)";
        if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/test installs it as root)";
        if (!file_exists(puppeteer + "/package.json")) GTEST_SKIP() << "puppeteer-core is not installed (the build installs it with npm)";
        if (!file_exists(bin_path("web/asciinema-player.min.js"))) GTEST_SKIP() << "the web player is not built (the build installs it with npm)";
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        tutorial = bin_path("tour.tut");
        if (!file_exists(tutorial)) GTEST_SKIP() << "the sample tutorial is not built";
    }

    vktut::ExportResult exported(const std::string& path, vktut::ExportFormat format,
                                 const vktut::StopPauses& pauses = {}) {
        vktut::ExportRequest request;
        request.tutorial = path;
        request.format = format;
        request.pauses = pauses;
        request.configuration = bin_path("vkplay.VK");
        request.web_dir = bin_path("web");
        vktut::ExportResult r = vktut::export_tutorial(request);
        EXPECT_EQ(r.error, "");
        return r;
    }

    // Exports the tutorial as a page and has the driver play it as a learner would,
    // expecting vkplay's screen at each stop.
    RunResult drive_page(const std::string& path, const std::string& screenshot, const vktut::StopPauses& pauses = {}) {
        const ReadCast cast = read_cast(exported(path, vktut::ExportFormat::cast).output);
        const std::vector<CastStop> stops = stops_of(cast);
        const std::vector<Snap> snaps = replayed_screens(path, player_script(stops), "vkplay");
        EXPECT_EQ(snaps.size(), stops.size());

        // The screen the cast leaves, as a terminal shows it once it has settled.
        CastPane pane;
        for (const ReadEvent& e : cast.events) {
            if (e.code == "o") pane.feed(e.data);
        }
        std::string end_screen = "(none yet)";
        pane.pane().wait_for([&](const std::string& s) {
            bool settled = s == end_screen;
            end_screen = s;
            return settled;
        });

        std::vector<std::string> expected_stops;
        for (std::size_t i = 0; i < stops.size() && i < snaps.size(); ++i) {
            expected_stops.push_back("{\"label\": " + vktut::json_string(stops[i].label) +
                                     ", \"key\": " + (stops[i].key ? vktut::json_string(*stops[i].key) : "null") +
                                     ", \"screen\": " + vktut::json_string(snaps[i].screen) + "}");
        }
        write_file(dir / "expected.json", "{\"stops\": " + json_list(expected_stops) +
                                              ", \"end\": " + vktut::json_string(end_screen) + "}");
        write_file(dir / "page.html", exported(path, vktut::ExportFormat::html, pauses).output);
        return run_program({node, source_path("tests/terminal/web_page_driver.cjs"), puppeteer, chromium,
                            dir / "page.html", dir / "expected.json", screenshot});
    }

    std::string node, chromium, puppeteer, tutorial;
    TempDir dir;
};

TEST_F(WebPage, StopsAtEveryKeyAndPlaysToTheEndOffline) {
    const std::string screenshot = dir / "first-commentary.png";
    RunResult r = drive_page(tutorial, screenshot);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok every stop reached and the end played"), std::string::npos) << r.out;
    EXPECT_TRUE(file_exists(screenshot));
}

// Keys without text are matched by name (with Alt, Shift and Ctrl), keys with text by it.
// Without pauses at the stops, the page still stops where each one's screen stands, with
// no quiet time after it to stop in.
TEST_F(WebPage, TakesEachKindOfKey) {
    // A recording starts by drawing the whole screen; the player's banner would stand under
    // this one, which the cast leaves out.
    build_tutorial("rect 1,1 80x25 \" \"\nrectcolor 1,1 80x25 07\ntext 1,1 \"Keys\"\ndelay\n"
                   "key Alt-X\ntext 2,1 \"Alt-X\"\ndelay\n"
                   "key Shift-F1\ntext 3,1 \"Shift-F1\"\ndelay\n"
                   "key Ctrl-Left\ntext 4,1 \"Ctrl-Left\"\ndelay\n"
                   "key Up\ntext 5,1 \"Up\"\ndelay\n"
                   "key 0F00\ntext 6,1 \"Space for a key without a name\"\ndelay\n"
                   "key Tab\ntext 7,1 \"Tab\"\ndelay\n"
                   "key BackSpace\ntext 8,1 \"BackSpace\"\ndelay\n"
                   "key Ctrl-A\ntext 9,1 \"Ctrl-A\"\ndelay\n"
                   "key \"#\"\ntext 10,1 \"#\"\ndelay\n",
                   dir / "keys.tut");
    for (const vktut::StopPauses& pauses : {vktut::StopPauses{}, vktut::StopPauses{0, 0, 0}}) {
        RunResult r = drive_page(dir / "keys.tut", dir / "keys.png", pauses);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("ok stop 9 <#> shows its screen"), std::string::npos) << r.out;
    }
}

// As a learner meets the page on a desktop and on a phone (touch emulation): the
// transcript and the address, the live region, the key's button and taps, the browser's
// own keys, Ctrl-W, Space at the end, the page in an iframe, no start button of the web
// player in any of them; a long tutorial opened at a stop far down its transcript.
TEST_F(WebPage, ALearnerOnADesktopAndOnAPhone) {
    build_tutorial("rect 1,1 80x25 \" \"\nrectcolor 1,1 80x25 07\ntext 1,1 \"Learn\"\ndelay\n"
                   "key Enter\ntext 2,1 \"one\"\ndelay\n"
                   "commentary 30x4 at 10,5 \"Read this first\\nand then go on\"\ndelay\n"
                   "key Ctrl-W\ntext 3,1 \"two\"\ndelay\n"
                   "key \"a\"\ntext 4,1 \"three\"\ndelay\n",
                   dir / "learn.tut");
    write_file(dir / "learn.html", exported(dir / "learn.tut", vktut::ExportFormat::html).output);
    std::string long_tutorial = "rect 1,1 80x25 \" \"\nrectcolor 1,1 80x25 07\ntext 1,1 \"Long\"\ndelay\n";
    for (int i = 1; i <= 40; ++i) long_tutorial += "key \"b\"\ntext 2,1 \"" + std::to_string(i) + " \"\ndelay\n";
    build_tutorial(long_tutorial, dir / "long.tut");
    write_file(dir / "long.html", exported(dir / "long.tut", vktut::ExportFormat::html).output);
    const std::string phone = dir / "phone.png";
    RunResult r = run_program({node, source_path("tests/terminal/web_page_learner.cjs"), puppeteer, chromium,
                               dir / "learn.html", "Read this first and then go on", phone, dir / "long.html"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_TRUE(file_exists(phone));
}

}  // namespace
}  // namespace vk::test
