// The exported page in headless Chromium, driven by puppeteer-core from npm: offline from
// file://, it stops at every key, holds at a wrong key, goes on at the right one, plays to
// the end, and goes back and restarts; the screen at each stop is read from the web
// player's page and compared with vkplay's screen at that stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "cast_pane.h"
#include "cast_stops.h"
#include "script_snaps.h"
#include "support/cast_reader.h"
#include "support/files.h"
#include "vktut/cast.h"
#include "vktut/export.h"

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
        puppeteer = source_path("tools/vktut/web/node_modules/puppeteer-core");
        if (node.empty()) GTEST_SKIP() << "node is not installed (scripts/test installs it as root)";
        if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/test installs it as root)";
        if (!file_exists(puppeteer + "/package.json")) GTEST_SKIP() << "puppeteer-core is not installed (the build installs it with npm)";
        if (!file_exists(bin_path("web/asciinema-player.min.js"))) GTEST_SKIP() << "the web player is not built (the build installs it with npm)";
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        tutorial = bin_path("tour.tut");
        if (!file_exists(tutorial)) GTEST_SKIP() << "the sample tutorial is not built";
    }

    vktut::ExportResult exported(vktut::ExportFormat format) {
        vktut::ExportRequest request;
        request.tutorial = tutorial;
        request.format = format;
        request.configuration = bin_path("vkplay.VK");
        request.web_dir = bin_path("web");
        vktut::ExportResult r = vktut::export_tutorial(request);
        EXPECT_EQ(r.error, "");
        return r;
    }

    std::string node, chromium, puppeteer, tutorial;
    TempDir dir;
};

TEST_F(WebPage, StopsAtEveryKeyAndPlaysToTheEndOffline) {
    const ReadCast cast = read_cast(exported(vktut::ExportFormat::cast).output);
    const std::vector<CastStop> stops = stops_of(cast);
    const std::vector<Snap> snaps = replayed_screens(tutorial, player_script(stops), "vkplay");
    ASSERT_EQ(snaps.size(), stops.size());

    // The screen the cast leaves, as a terminal shows it.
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
    for (std::size_t i = 0; i < stops.size(); ++i) {
        expected_stops.push_back("{\"label\": " + vktut::json_string(stops[i].label) +
                                 ", \"key\": " + (stops[i].key ? vktut::json_string(*stops[i].key) : "null") +
                                 ", \"screen\": " + vktut::json_string(snaps[i].screen) + "}");
    }
    write_file(dir / "expected.json", "{\"stops\": " + json_list(expected_stops) +
                                          ", \"end\": " + vktut::json_string(end_screen) + "}");
    write_file(dir / "tour.html", exported(vktut::ExportFormat::html).output);

    const std::string screenshot = dir / "first-commentary.png";
    RunResult r = run_program({node, source_path("tests/terminal/web_page_driver.cjs"), puppeteer, chromium,
                               dir / "tour.html", dir / "expected.json", screenshot});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ok every stop reached and the end played"), std::string::npos) << r.out;
    EXPECT_TRUE(file_exists(screenshot));
}

}  // namespace
}  // namespace vk::test
