// The learner's side that the player, the exporter and their stop counts share: which
// keys are the learner's stops, which play by themselves and after what pace, and which
// delays are played.
#include "stream/learner_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream/copy_loop.h"
#include "support/replay_fixture.h"

namespace vk::test {
namespace {

// Notes each call as a short word.
class NotingLearner : public LearnerRole {
public:
    // Kept in the order the calls arrive. The cases compare the whole list, so a missing, extra or
    // misplaced call fails.
    std::vector<std::string> calls;

private:
    void delay_tick() override { calls.push_back("tick"); }
    void learner_key(KeyCode key) override { calls.push_back("stop " + std::to_string(key)); }
    void automatic_key(KeyCode key, std::uint32_t pace_ticks) override {
        calls.push_back("auto " + std::to_string(key) + " after " + std::to_string(pace_ticks));
    }
    void learner_commentary(Commentary box) override {
        calls.push_back("box " + std::string(reinterpret_cast<const char*>(box.text)));
    }
};

class LearnerSide : public ReplayTest {
protected:
    LearnerSide() { set_role(learner); }
    // Puts the plain role back while learner still exists: a destructor's body runs before the
    // members are destroyed.
    ~LearnerSide() override { set_plain_role(); }

    // Returns every call noted since the list was last cleared, so a caller that plays several
    // tutorials must clear it between them.
    std::vector<std::string> play(const Bytes& tutorial) {
        write_file(dir / "lesson.tut", as_string(tutorial));
        editor.tutorial_in =
            pc::DosFile::open(dir / "lesson.tut", pc::DosFile::Access::read, pc::DosFile::Kind::binary);
        copy_loop();
        return learner.calls;
    }

    NotingLearner learner;
};

// Scan code in the high byte, character in the low one; in decimal, as the notes print it, 7777.
constexpr int key_a = 0x1E61;  // 0F 1E 61
constexpr int pace = 3;        // the learner's key pace as shipped

struct Case {
    const char* what;
    Bytes tutorial;
    std::vector<std::string> calls;
};

std::string after(int ticks) { return "auto " + std::to_string(key_a) + " after " + std::to_string(ticks); }
// Must stay above cases, which copies it: objects at this level are initialised in the order they
// are defined.
const std::string stop_a = "stop " + std::to_string(key_a);

// In the fifth case the zeros after 02 are cursor operands, not delays, so there is one tick, and
// it is enough to bring the key's pace to 0. In the last case the delay is played because a cursor
// record parts it from the key. That tick is forgotten at the stop, so the automatic key after it
// gets the full pace of 3.
const Case cases[] = {
    {"single-key mode: the key is a stop and the delays right before it are cut",
     {0x00, 0x00, 0x0F, 0x1E, 0x61},
     {stop_a}},
    {"automatic keys: the delays before a key play, and it follows them at once",
     {0x09, 0xFF, 0x00, 0x00, 0x0F, 0x1E, 0x61},
     {"tick", "tick", after(0)}},
    {"automatic keys without delays take the pace, each one",
     {0x09, 0xFF, 0x0F, 0x1E, 0x61, 0x0F, 0x1E, 0x61},
     {after(pace), after(pace)}},
    {"with delays ignored no pace is added",
     {0x09, 0xFC, 0x09, 0xFF, 0x00, 0x0F, 0x1E, 0x61, 0x0F, 0x1E, 0x61},
     {after(0), after(0)}},
    {"delays count for the next automatic key with other records between",
     {0x09, 0xFF, 0x00, 0x02, 0, 0, 0x0F, 0x1E, 0x61},
     {"tick", after(0)}},
    {"a commentary is a stop and starts the count afresh",
     {0x09, 0xFF, 0x00, 0x09, 0xFD, 'H', 'i', 0x00, 6, 3, 10, 5, 0x0F, 0x1E, 0x61},
     {"tick", "box Hi", after(pace)}},
    {"a learner's key stop starts the count afresh",
     {0x00, 0x02, 0, 0, 0x0F, 0x1E, 0x61, 0x09, 0xFF, 0x0F, 0x1E, 0x61},
     {"tick", stop_a, after(pace)}},
};

TEST_F(LearnerSide, SortsKeysIntoStopsAndAutomaticKeysWithTheirPace) {
    for (const Case& c : cases) {
        // 09 FF in one case would otherwise leave automatic keys on for the next, and the last
        // case counts on starting in single-key mode.
        reset_replay_globals();
        set_role(learner);
        learner.calls.clear();
        editor.work_out = pc::DosFile::open(work_path, pc::DosFile::Access::write, pc::DosFile::Kind::binary);
        EXPECT_EQ(play(c.tutorial), c.calls) << c.what;
    }
}

}  // namespace
}  // namespace vk::test
