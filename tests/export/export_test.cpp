// The exporter's replay, in process: what each record gives in the cast.
#include "export/export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "record/cast_import.h"
#include "support/files.h"
#include "vktut/text_form.h"

namespace vk::vktut {
namespace {

// Builds tutorials from the text form, replays them in process and checks the resulting events and
// stops. Text goes through build_tutorial into a file in the temporary folder, and replay_for_cast
// reads that file back, so each check covers the path from record bytes to cast events. replay
// hands back the whole result, errors included, for tests that expect a refusal or look at stops;
// events_of is for tutorials that must succeed and gives just the events. Times are in ticks,
// about 18.2 to a second.
class Export : public ::testing::Test {
protected:
    // The events of the tutorial written in the text form.
    std::vector<CastEvent> events_of(const std::string& text, const std::optional<std::string>& password = {}) {
        ReplayResult r = replay(text, password);
        EXPECT_EQ(r.error, "");
        return r.events;
    }

    ReplayResult replay(const std::string& text, const std::optional<std::string>& password = {},
                        const StopPauses& pauses = {}) {
        const BuildResult built = build_tutorial(text);
        EXPECT_TRUE(built.errors.empty()) << text;
        // The same name is overwritten on each call, so a result must not depend on the file once
        // the next replay starts.
        test::write_file(dir / "t.tut", std::string(built.bytes.begin(), built.bytes.end()));
        return replay_for_cast(dir / "t.tut", password, std::nullopt, pauses);
    }

    // The events other than screen output, as "tick code data" lines.
    static std::string stops_of(const std::vector<CastEvent>& events) {
        // Screen output is left out because its bytes depend on how the screen is drawn; markers
        // and input are what the key tests compare.
        std::string s;
        for (const CastEvent& e : events) {
            if (e.code != 'o') s += std::to_string(e.tick) + " " + e.code + " " + e.data + "\n";
        }
        return s;
    }

    test::TempDir dir;
};

TEST_F(Export, EventTimesAreTheDelaysTheLearnerWaits) {
    struct Case {
        const char* what;
        const char* tutorial;
        std::uint64_t ticks;  // when the last event stands
    };
    // The delay of 4 before the single key is not added to the pause: the total is 18 + 3 = 21,
    // not 25. With automatic keys there is no pause and the same delays count in full, 4 + 3 = 7.
    const Case cases[] = {
        {"delays between screen records", "text 1,1 \"A\"\ndelay 5\ntext 1,2 \"B\"\ndelay 2\ntext 1,3 \"C\"", 7},
        {"a run before a single key is the learner's own pause, and the key a second (18 ticks)",
         "text 1,1 \"A\"\ndelay 4\nkey a\ndelay 3\ntext 1,2 \"B\"", 18 + 3},
        {"automatic keys play after their delays",
         "marker auto-keys\ntext 1,1 \"A\"\ndelay 4\nkey a\ndelay 3\ntext 1,2 \"B\"", 7},
        {"ignored delays take no time",
         "delay 2\ntext 1,1 \"A\"\nmarker ignore-delays\ndelay 9\ntext 1,2 \"B\"\nmarker use-delays\ndelay 1\ntext 1,3 \"C\"", 3},
        {"delays at the end are cut", "text 1,1 \"A\"\ndelay 2\ntext 1,2 \"B\"\ndelay 8", 2},
    };
    for (const Case& c : cases) {
        const std::vector<CastEvent> events = events_of(c.tutorial);
        ASSERT_FALSE(events.empty()) << c.what;
        EXPECT_EQ(events.back().tick, c.ticks) << c.what;
    }
}

TEST_F(Export, KeyStopsGiveAMarkerAndTheKeysText) {
    struct Case {
        const char* key;
        const char* stops;
    };
    // An input event appears where the marker does not already tell the character. <Alt-130> does
    // not show é, so it follows as input once the pause of 18 ticks is over.
    const Case cases[] = {
        {"a", "0 m <a>\n"},                        // the marker names the key's text
        {"Enter", "0 m <Enter>\n"},
        {"Ctrl-Y", "0 m <Ctrl-Y>\n"},
        {"F1", "0 m <F1>\n"},                      // no text
        {"Alt-X", "0 m <Alt-X>\n"},
        {"0F00", "0 m <Shift-Tab>\n"},              // named by its key, which the editor does not
        {"Alt-130", "0 m <Alt-130>\n18 i é\n"},    // a character above 7Fh as its glyph
        {"\"%\"", "0 m <%>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stops_of(events_of(std::string("text 1,1 \"A\"\nkey ") + c.key)), c.stops) << c.key;
    }
    // 'a' is typed at 2 after its delay, F1 moves the time on by 3 without giving an event, and so
    // the stop for b stands at 2 + 3 = 5.
    EXPECT_EQ(stops_of(events_of("marker auto-keys\ntext 1,1 \"A\"\ndelay 2\nkey a\nkey F1\nmarker single-key\nkey b")),
              "2 i a\n5 m <b>\n")
        << "automatic keys only type; F1, without delays before it, after the pace of 3 ticks";
}

TEST_F(Export, AnExportedCastImportsWithItsKeys) {
    // Keys whose marker names them have no input event: the import takes the marker for
    // the key, and an input event after a marker for the key once.
    const std::string keys[] = {"a", "Enter", "Ctrl-Y", "Alt-130", "\"%\"", "Esc", "b"};
    std::string text = "text 1,1 \"A\"\n";
    // Each key is followed by some output, the first letter of its name or the % inside the
    // quotes, which keeps neighbouring stops apart.
    for (const std::string& k : keys) text += "key " + k + "\ntext 1,2 \"" + std::string(1, k[0] == '"' ? '%' : k[0]) + "\"\n";
    const std::vector<CastEvent> events = events_of(text);
    const ImportResult imported = import_cast(write_cast(CastFormat::v2, {"t", {}}, events), 2.0);
    ASSERT_EQ(imported.error, "");
    std::string typed;
    std::istringstream dump(dump_text(imported.bytes));
    for (std::string line; std::getline(dump, line);) {
        const std::size_t at = line.find("  key ");
        // The 6 skips "  key " itself, two spaces, the word and one space, leaving the key's name
        // as the dump writes it.
        if (at != std::string::npos) typed += line.substr(at + 6) + " ";
    }
    EXPECT_EQ(typed, "a Enter Ctrl-Y Alt-130 % Esc b ");
}

TEST_F(Export, PausesWhereTheLearnerStopsAndGivesTheTerminalBack) {
    // The insert puts a backslash and an n into the text form, which reads them as a line break,
    // so the second commentary has two lines of 25 letters.
    const std::string tutorial = "text 1,1 \"A\"\nkey a\ntext 1,2 \"B\"\ndelay\n"
                                 "commentary 6x3 at 1,1 \"Hi\"\ndelay\n"
                                 "commentary 30x6 at 1,1 \"" + std::string(50, 'x').insert(25, "\\n") + "\"\ndelay";
    struct Case {
        const char* what;
        StopPauses pauses;
        std::vector<std::uint64_t> stops, resumes;
    };
    // Traced for the shipped pauses: the key stops at 0 and resumes at 18; one delay leads to 19,
    // and 19 + 36 + 2 = 57; one more leads to 58, and 58 + 36 + 60 = 154. The line break is not
    // counted as a letter, since 51 would give 61 ticks. A third value of 0 takes the reading time
    // away.
    const Case cases[] = {
        // A key 18 ticks (a second); a commentary 36 (2 s) and its letters at 15 a second
        // (18 ticks): "Hi" 2 ticks, the 50 x of the second 60.
        {"as shipped", {}, {0, 19, 58}, {18, 57, 154}},
        {"a reading time by the length alone", {0, 0, 18}, {0, 1, 4}, {0, 3, 64}},
        {"no pauses", {0, 0, 0}, {0, 1, 2}, {0, 1, 2}},
        {"long ones", {9, 182, 18}, {0, 10, 195}, {9, 194, 437}},
    };
    for (const Case& c : cases) {
        const ReplayResult r = replay(tutorial, {}, c.pauses);
        // Fatal on a wrong count, because the loop below indexes three stops.
        ASSERT_EQ(r.stops.size(), 3u) << c.what;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r.stops[i].tick, c.stops[i]) << c.what << " " << i;
            EXPECT_EQ(r.stops[i].resume_tick, c.resumes[i]) << c.what << " " << i;
        }
        EXPECT_EQ(r.events.back().code, 'o');
        EXPECT_EQ(r.events.back().data, "\x1B[?7h\x1B[0m\x1B[?25h") << "wrap on, attributes reset, cursor shown";
        EXPECT_EQ(r.events.back().tick, c.resumes[2]) << "the delay at the end is cut";
    }
    const ReplayResult r = replay(tutorial);
    EXPECT_EQ(r.stops[0].label, "<a>");
    // The stop keeps the key's text even though the events hold no input for it.
    EXPECT_EQ(r.stops[0].text, "a");
    EXPECT_EQ(r.stops[1].label, "commentary");
    EXPECT_EQ(r.stops[1].says, "Hi");
    // The line break inside the commentary is given as a space.
    EXPECT_EQ(r.stops[2].says, std::string(25, 'x') + " " + std::string(25, 'x'));
}

TEST_F(Export, ACommentaryStandsUntilTheLearnerGoesOn) {
    const std::vector<CastEvent> events =
        events_of("text 1,1 \"under\"\ndelay\ncommentary 6x3 at 1,1 \"Hi\"\ndelay\ntext 2,1 \"x\"\ndelay");
    // Fatal if there is no marker, since the search below has no other end.
    ASSERT_EQ(stops_of(events), "1 m commentary\n");
    std::size_t marker = 0;
    while (events[marker].code != 'm') ++marker;
    ASSERT_GT(marker, 0u);
    // The box has to be drawn before the marker, so that playback halted at the marker shows it.
    const CastEvent& box = events[marker - 1];
    EXPECT_EQ(box.code, 'o');
    EXPECT_NE(box.data.find("Hi"), std::string::npos);
    EXPECT_NE(box.data.find("╔"), std::string::npos);
    ASSERT_GT(events.size(), marker + 1);
    const CastEvent& after = events[marker + 1];
    EXPECT_NE(after.data.find("under"), std::string::npos) << "the screen under the box is back";
}

TEST_F(Export, APasswordLockedTutorialNeedsItsPassword) {
    const std::string locked = "password \"s3cret\"\ntext 1,1 \"inside\"\nkey a";
    EXPECT_NE(replay(locked).error.find("locked by a password"), std::string::npos);
    EXPECT_NE(replay(locked, std::string("guess")).error.find("wrong password"), std::string::npos);
    const ReplayResult opened = replay(locked, std::string("s3cret"));
    ASSERT_EQ(opened.error, "");
    ASSERT_FALSE(opened.events.empty());
    EXPECT_NE(opened.events[0].data.find("inside"), std::string::npos);
    EXPECT_EQ(replay("password \"\"\ntext 1,1 \"open\"").error, "") << "an empty password locks nothing";
    // The matching password is handed in as well, so the refusal comes from its length and not
    // from a mismatch.
    const std::string sixty(60, 'p');
    EXPECT_NE(replay("password \"" + sixty + "\"\ntext 1,1 \"x\"", sixty).error.find("too long to be typed"),
              std::string::npos)
        << "no player could open it either";
}

}  // namespace
}  // namespace vk::vktut
