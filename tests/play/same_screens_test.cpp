// For tutorials without automatic keys (the shipped sample, random record streams), the
// player's screen at every stop is the editor's screen at the same stop.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "input/key_names.h"
#include "play_fixture.h"

namespace vk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A random stream of every record kind but markers and passwords, starting from a blank
// screen with the cursor at the top left, so that both programs start from the same one.
class StreamMaker {
public:
    explicit StreamMaker(unsigned seed) : random_(seed) {}

    Bytes make(int records) {
        put({0x05, 0x00, 0x00, 0x50, 0x19, 0x20, 0x05, 0x00, 0x01, 0x50, 0x19, 0x07, 0x02, 0x00, 0x00});
        for (int i = 0; i < records; ++i) record();
        return bytes_;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::uint8_t byte(int low = 0, int high = 255) { return static_cast<std::uint8_t>(pick(low, high)); }
    void put(std::initializer_list<std::uint8_t> b) { bytes_.insert(bytes_.end(), b); }
    void put_word(int w) { put({static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)}); }

    void record() {
        // Keys recorded with and without a character, one without a name (Shift-Tab).
        static const int keys[] = {0x1E61, 0x1E41, 0x2D78, 0x3B00, 0x1C0D, 0x4800, 0x1519, 0x3920, 0x0F00};
        switch (pick(0, 12)) {
            case 0: {  // text run, sometimes reaching past the screen
                int n = pick(1, 40);
                put({0x01});
                put_word(pick(0, 4100));
                put({static_cast<std::uint8_t>(n)});
                for (int i = 0; i < n; ++i) put({byte(0x20, 0xFE)});
                break;
            }
            case 1: put({0x03}); put_word(pick(0, 4000)); put({byte(1, 90), byte(0x20, 0xFE)}); break;
            case 2: put({0x04}); put_word(pick(0, 4000)); put({byte(1, 26), byte()}); break;
            case 3: put({0x05}); put_word(pick(0, 3999)); put({byte(1, 40), byte(1, 12), byte()}); break;
            case 4: put({0x06}); put_word(pick(0, 3999)); put_word(pick(0, 3999)); put_word(pick(0, 2000)); break;
            case 5: put({0x02, byte(0, 85), byte(0, 26)}); break;
            case 6: put({0x0A, byte(0x20, 0xFE), 0x0A, byte(0x20, 0xFE)}); break;
            case 7: for (int i = pick(1, 4); i > 0; --i) put({0x00}); break;
            case 8: {
                int n = pick(1, 10);
                put({0x0C, static_cast<std::uint8_t>(n)});
                for (int i = 0; i < n; ++i) put({byte()});
                put({0x07, byte(), 0x09, 0x41});
                break;
            }
            case 9: {  // a commentary box inside the screen
                int w = pick(6, 30), h = pick(3, 8);
                put({0x09, 0xFD});
                for (int line = 0; line < h - 2; ++line) {
                    for (int c = pick(1, w - 4); c > 0; --c) put({byte('a', 'z')});
                    if (line + 1 < h - 2) put({0x0A});
                }
                put({0x00, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h), byte(1, 81 - w),
                     byte(1, 26 - h)});
                break;
            }
            default: put({0x0F}); put_word(keys[pick(0, 8)]); break;
        }
    }

    std::mt19937 random_;
    Bytes bytes_;
};

// A snap with row 25's last 20 cells left out, where a stop shows its key's name.
std::string without_status_cells(const std::string& snap) {
    std::string out;
    std::size_t row_start = 0;
    for (int row = 1; row_start < snap.size(); ++row) {
        std::size_t end = snap.find('\n', row_start);
        if (end == std::string::npos) end = snap.size();
        std::string line = snap.substr(row_start, end - row_start);
        if (row == 25) {
            // 20 cells from the end, each a UTF-8 character.
            std::size_t cut = line.size();
            for (int cells = 0; cells < 20 && cut > 0; ++cells) {
                do --cut;
                while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80);
            }
            line.resize(cut);
        }
        out += line + "\n";
        row_start = end + 1;
    }
    return out;
}

class SameScreens : public PlayRun {
protected:
    // Goes through every stop in both programs and compares the screens. Both show the
    // key's name at once; a key without a name of the editor's is named by its own key in
    // the player, "<Space?>" in the editor: there row 25's status cells are left out.
    void compare_at_every_stop() {
        std::vector<Stop> stops = stops_of(lesson_dir / "lesson.tut");
        ASSERT_FALSE(stops.empty());
        std::string editor_script = "key n\n";
        std::string player_script;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            editor_script += "snap\nkey Space\n";
            player_script += "snap\nkey Space\n";
        }
        player_script += "key Esc\n";
        RunResult edited = edit(editor_script);
        ASSERT_EQ(edited.exit_code, 0) << edited.err;
        RunResult played = play(player_script);
        ASSERT_EQ(played.exit_code, 0) << played.err;
        auto editor_snaps = snaps(edited.out);
        auto player_snaps = snaps(played.out);
        ASSERT_EQ(editor_snaps.size(), stops.size() + 1);
        ASSERT_EQ(player_snaps.size(), stops.size() + 1);
        for (std::size_t i = 0; i < stops.size(); ++i) {
            const bool own_name = !stops[i].box && key_own_name(stops[i].key) != nullptr;
            if (own_name) {
                ASSERT_EQ(without_status_cells(player_snaps[i].screen_and_cursor()),
                          without_status_cells(editor_snaps[i].screen_and_cursor()))
                    << "at stop " << i + 1;
                EXPECT_NE(player_snaps[i].text.find(std::string(key_own_name(stops[i].key)) + "\ncursor"),
                          std::string::npos)
                    << player_snaps[i].text;
            } else {
                ASSERT_EQ(player_snaps[i].screen_and_cursor(), editor_snaps[i].screen_and_cursor()) << "at stop " << i + 1;
            }
        }
    }
};

TEST_F(SameScreens, TheShippedSample) {
    write_file(lesson_dir / "lesson.tut", read_file(bin_path("tour.tut")));
    compare_at_every_stop();
}

TEST_F(SameScreens, RandomRecordStreams) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Bytes stream = StreamMaker(seed).make(60);
        write_file(lesson_dir / "lesson.tut", std::string(stream.begin(), stream.end()));
        compare_at_every_stop();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace vk::test
