// Every named key that tmux can send, through tmux's own key names, passes its key record.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "named_keys.h"
#include "support/files.h"
#include "tmux_pane.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;


TEST(TmuxKeys, EveryKeyTmuxCanSendPassesItsKeyRecord) {
    if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    std::vector<NamedKey> keys = named_keys();
    build_tutorial(key_tutorial(keys), dir / "keys.tut");
    TmuxPane pane(dir.path(), 80, 25);
    // The quotes around exit keep the typed command from matching: the pane shows echo "exit" "$?"
    // as typed, and only its output reads "exit 0".
    pane.type(bin_path("vkedit") + " ./keys.tut; echo \"exit\" \"$?\"");
    pane.keys("Enter");
    ASSERT_TRUE(pane.wait_for_text("Change password? (y/n):")) << pane.capture();
    pane.keys("n");

    std::set<std::string> failed;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(pane.wait_for_text(marker(i))) << "no stop for " << keys[i].name;
        // The last key has no next marker, so the editor's clean exit stands for it; the newline
        // in front ties the match to the start of a line.
        std::string next = i + 1 < keys.size() ? marker(i + 1) : "\nexit 0\n";
        bool sent = !keys[i].tmux.empty();
        if (sent) pane.send(keys[i].tmux);
        // A key counts as passed once the next stop appears. A failed one is noted and Space moves
        // the editor on, so one bad key does not hide the keys after it.
        if (!sent || !pane.wait_for_text(next, 1500ms)) {
            failed.insert(keys[i].name);
            pane.keys("Space");
            ASSERT_TRUE(pane.wait_for_text(next)) << "Space did not pass " << keys[i].name;
        }
    }
    const std::set<std::string>& expected = unreachable_everywhere;  // tmux adds none
    std::string got, want;
    for (const auto& n : failed) got += "<" + n + "> ";
    for (const auto& n : expected) want += "<" + n + "> ";
    EXPECT_EQ(got, want) << failed.size() << " of " << keys.size() << " keys did not pass";
}

}  // namespace
}  // namespace vk::test
