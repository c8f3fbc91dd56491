// vkplay on a real terminal: tmux runs it on the sample in a pane one row taller than the
// screen, where the progress shows below the tutorial; F12 stands in for the hotkey.
#include <gtest/gtest.h>

#include <memory>

#include "support/files.h"
#include "tmux_pane.h"

namespace vk::test {
namespace {

TEST(PlayerTerminal, PlaysTheSampleWithProgressBelowAndTheMenuBehindF12) {
    if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    if (!file_exists(bin_path("tour.tut"))) GTEST_SKIP() << "the sample tutorial is not built";
    TempDir dir;
    std::string tutorial = read_file(bin_path("tour.tut"));
    write_file(dir / "tour.tut", tutorial);
    TmuxPane pane(dir.path(), 80, 26);
    pane.type(bin_path("vkplay") + " ./tour.tut; echo \"exit\" \"$?\"");
    pane.keys("Enter");

    // The first stop is the welcome box; the row below the screen counts the stops.
    ASSERT_TRUE(pane.wait_for_text("Watch NOTE at work.")) << pane.capture();
    ASSERT_TRUE(pane.wait_for_text("\nstop 1 of ")) << pane.capture();
    EXPECT_EQ(pane.title().rfind("vkplay - stop 1 of ", 0), 0u) << pane.title();
    pane.keys("Space");
    ASSERT_TRUE(pane.wait_for_text("\nstop 2 of ")) << pane.capture();
    pane.keys("q");  // not the key "D" that stop 2 waits for
    ASSERT_TRUE(pane.wait_for_text("<D>")) << pane.capture();
    pane.keys("D");
    ASSERT_TRUE(pane.wait_for_text("\nstop 3 of ")) << pane.capture();

    pane.keys("F12");
    ASSERT_TRUE(pane.wait_for_text("back one stop")) << pane.capture();
    pane.keys("2");
    ASSERT_TRUE(pane.wait_for_text("\nstop 2 of ")) << pane.capture();
    EXPECT_EQ(pane.capture().find("back one stop"), std::string::npos) << "the menu is gone";

    pane.keys("F12");
    ASSERT_TRUE(pane.wait_for_text("back one stop")) << pane.capture();
    pane.keys("4");
    EXPECT_TRUE(pane.wait_for_text("\nexit 0\n")) << pane.capture();
    EXPECT_EQ(pane.capture().find("NOTE"), std::string::npos) << "the alternate screen is left";
    EXPECT_EQ(read_file(dir / "tour.tut"), tutorial);
}

}  // namespace
}  // namespace vk::test
