/*
 * Lists a tutorial's stops in stream order by running the editor's own copy loop over it with a
 * role that records each stop.
 */
#include "pc/dos_file.h"
#include "play_fixture.h"
#include "commands/editor_role.h"
#include "stream/editor_state.h"
#include "stream/copy_loop.h"
#include "stream/role.h"
#include "support/test_pc.h"

namespace vk::test {

namespace {

class StopLister : public Role {
public:
    void key_stop(KeyCode key) override { stops.push_back({false, key}); }
    // A box has no key of its own, so callers test the box flag before using key.
    void commentary(Commentary) override { stops.push_back({true, 0}); }
    std::vector<Stop> stops;
};

}  // namespace

std::vector<Stop> stops_of(const std::string& tutorial_path) {
    TestPc tpc;
    StopLister lister;
    set_role(lister);
    editor.tutorial_in = pc::DosFile::open(tutorial_path, pc::DosFile::Access::read, pc::DosFile::Kind::binary);
    EXPECT_TRUE(editor.tutorial_in) << tutorial_path;
    editor.work_out = open_discarding_work_file();
    // EXPECT_TRUE doesn't return, so a file that fails to open skips the loop and gives an empty
    // list.
    if (editor.tutorial_in) copy_loop();
    reset_editor_globals();
    return lister.stops;
}

}  // namespace vk::test
