// The built `vktut export` writing pictures: every stop's picture is the screen vkplay
// shows there, the file names of --stop all, the options' errors, the sample's GIF.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "export/png_file.h"
#include "export/screen_pixels.h"
#include "support/files.h"
#include "support/pictures.h"
#include "support/scripted_run.h"

namespace vk::test {
namespace {

// Runs the built vktut as a separate process and judges it by its exit code, error text and the
// bytes it writes. The fixture builds a small tutorial in its own folder before each test, and the
// tests export that one or the built sample, tour.tut. Pictures are decoded again for comparison
// with screens snapped from vkplay, or compared byte for byte with a second export or a stored
// file.
class PicturesProgram : public ::testing::Test {
protected:
    // This tutorial has three stops: key a, the commentary and key F1. The tests below count on
    // that number, in "has 3 stops" and in stop 9 being out of range.
    void SetUp() override {
        // The whole screen drawn first: the exporter leaves out the banner that vkplay shows
        // until a tutorial draws over it.
        build_tutorial("rect 1,1 80x25 \" \"\nrectcolor 1,1 80x25 1F\n"
                       "text 1,1 \"Hello\"\ndelay 3\nkey a\ntext 1,7 \"there\"\ndelay\n"
                       "commentary 12x3 at 5,5 \"Hi\"\nkey F1\ntext 2,1 \"done\"\n",
                       dir / "hello.tut");
    }

    RunResult vktut(std::vector<std::string> args) {
        args.insert(args.begin(), {bin_path("vktut"), "export"});
        return run_program(args);
    }

    // The screens vkplay shows at its first `stops` stops, passed with Space, as the
    // script host snaps them.
    std::vector<vktut::TextScreen> player_screens(const std::string& tutorial, std::size_t stops) {
        // Each stop is snapped before Space passes it, so the nth screen belongs to stop n.
        std::string script;
        for (std::size_t i = 0; i < stops; ++i) script += "snap attributes\nkey Space\n";
        script += "key Esc\n";  // at "End of tutorial"
        RunResult r = run_on_script("vkplay", dir / "stops.script", script, {tutorial});
        // An ASSERT cannot stand here, because it returns void and this function returns the
        // screens. Too few screens are caught by the caller's size check.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<vktut::TextScreen> screens = snapped_screens(r.out);
        if (screens.size() > stops) screens.resize(stops);  // the snap at the end has no attributes
        return screens;
    }

    TempDir dir;
};

TEST_F(PicturesProgram, EveryStopsPictureIsTheScreenThePlayerShowsThere) {
    for (const std::string& tutorial : {dir / "hello.tut", bin_path("tour.tut")}) {
        RunResult r = vktut({"--format", "png", "--stop", "all", "-o", dir / "step.png", tutorial});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::size_t stops = 0;
        // The exporter's count is taken from the files themselves: numbers start at 01, have at
        // least two digits, and the first gap ends the count. With stops at 8 the name tried is
        // step-09, with 9 it is step-10.
        while (file_exists(dir / ("step-" + std::string(stops < 9 ? "0" : "") + std::to_string(stops + 1) + ".png"))) {
            ++stops;
        }
        // Stop 2 is exported alone further down, and hello.tut has three stops, so a lower count
        // means that pictures are missing.
        ASSERT_GT(stops, 2u) << tutorial;
        const std::vector<vktut::TextScreen> shown = player_screens(tutorial, stops);
        ASSERT_EQ(shown.size(), stops) << "one picture a stop of " << tutorial;
        for (std::size_t i = 0; i < stops; ++i) {
            const std::string name = dir / ("step-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ".png");
            const DecodedPicture file = read_png(read_file(name));
            // The player's screen takes the same way through PNG encoding and decoding, so the two
            // images are compared as pixels in the same form.
            const DecodedPicture player = read_png(vktut::png_file(vktut::draw_screen(shown[i])));
            ASSERT_EQ(file.error, "") << name;
            EXPECT_EQ(file.image, player.image) << tutorial << ": stop " << i + 1;
        }
        // --stop N gives the same picture as the Nth of --stop all.
        RunResult one = vktut({"--format", "png", "--stop", "2", "-o", "-", tutorial});
        ASSERT_EQ(one.exit_code, 0) << one.err;
        EXPECT_EQ(one.out, read_file(dir / "step-02.png"));
        // The next tutorial writes the same names. Left in place, files of a longer one would be
        // counted as stops of a shorter one.
        for (std::size_t i = 1; i <= stops; ++i) {
            std::filesystem::remove(dir / ("step-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png"));
        }
    }
}

TEST_F(PicturesProgram, WritesEachFormatBesideTheTutorialWithItsExtension) {
    struct Case {
        const char* format;
        const char* file;
        const char* starts;
    };
    const Case cases[] = {
        {"svg", "hello.svg", "<?xml"},
        {"png", "hello.png", "\x89PNG"},
        {"gif", "hello.gif", "GIF89a"},
    };
    for (const Case& c : cases) {
        RunResult r = vktut({"--format", c.format, dir / "hello.tut"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(read_file(dir / c.file).starts_with(c.starts)) << c.file;
        // The first export had no -o and wrote beside the tutorial; this one goes to standard
        // output and must match that file.
        EXPECT_EQ(vktut({"--format", c.format, "-o", "-", dir / "hello.tut"}).out, read_file(dir / c.file))
            << "the same bytes every time, on standard output too";
    }
    const DecodedPicture big = read_png(vktut({"--format", "png", "--scale", "2", "-o", "-", dir / "hello.tut"}).out);
    // 80 columns of 9 pixels at scale 2 make 1440, and 25 rows of 16 pixels make 800.
    EXPECT_EQ(big.image.width, 1440);
    EXPECT_EQ(big.image.height, 800);
}

TEST_F(PicturesProgram, RefusesOptionsThatDoNotFitTheFormat) {
    struct Case {
        std::vector<std::string> args;
        // 2 where the options themselves are refused, 1 where they are well formed but the
        // tutorial lacks the stop or the folder cannot be written in.
        int exit_code;
        std::string says;
    };
    const Case cases[] = {
        {{"--format", "gif", "--stop", "2"}, 2, "--stop is for svg and png"},
        {{"--format", "cast", "--stop", "all"}, 2, "--stop is for svg and png"},
        {{"--format", "png", "--stop", "0"}, 2, "--stop takes a stop's number"},
        {{"--format", "png", "--stop", "first"}, 2, "--stop takes a stop's number"},
        {{"--format", "png", "--stop", "9"}, 1, "there is no stop 9: "},
        {{"--format", "svg", "--scale", "2"}, 2, "--scale is for png and gif"},
        {{"--format", "png", "--scale", "5"}, 2, "--scale takes 1 to 4"},
        {{"--format", "png", "--stop", "all", "-o", "-"}, 2, "--stop all writes one file a stop"},
        {{"--format", "png", "--stop", "all", "-o", dir / "no/such/s.png"}, 1,
         "cannot write in " + dir / "no/such"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(dir / "hello.tut");
        RunResult r = vktut(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_NE(vktut({"--format", "png", "--stop", "9", dir / "hello.tut"}).err.find("has 3 stops"), std::string::npos);
    // None of the refused PNG exports may leave a picture at the default place beside the
    // tutorial.
    EXPECT_FALSE(file_exists(dir / "hello.png"));
    // A delay alone is no stop, so --stop all has nothing to write here and must say so.
    build_tutorial("text 1,1 \"no stops\"\ndelay\n", dir / "still.tut");
    EXPECT_NE(vktut({"--format", "svg", "--stop", "all", dir / "still.tut"}).err.find("still.tut has no stops"),
              std::string::npos);
    // Called without the vktut() helper, which would put "export" in front of --help.
    RunResult help = run_program({bin_path("vktut"), "--help"});
    for (const char* format : {"svg", "png", "gif", "--stop N|all", "--scale N"}) {
        EXPECT_NE(help.out.find(format), std::string::npos) << format;
    }
}

TEST_F(PicturesProgram, TheSamplesGifIsSmall) {
    RunResult r = vktut({"--format", "gif", "-o", dir / "tour.gif", bin_path("tour.tut")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string gif = read_file(dir / "tour.gif");
    EXPECT_LT(gif.size(), 300'000u);
    const DecodedGif decoded = read_gif(gif);
    ASSERT_EQ(decoded.error, "");
    std::int64_t played = 0;
    for (int d : decoded.delays) played += d;
    // GIF delays are in hundredths of a second, so 100 * 100 is 100 seconds. The sum includes the
    // last frame's delay.
    EXPECT_LT(played, 100 * 100) << "a viewer sees the sample through in under 100 seconds";
}

// The pictures the README shows are what vktut makes of the sample now (the build target
// sample_pictures makes them, as cmake/SamplePictures.cmake lists them).
TEST_F(PicturesProgram, TheSamplesPicturesInExamplesAreWhatVktutMakesNow) {
    struct Case {
        std::vector<std::string> options;
        const char* file;
    };
    // The second picture depends on the sample's stop numbers: a stop added or removed before the
    // 23rd changes which screen it shows.
    const Case cases[] = {
        {{"--format", "gif"}, "examples/tour.gif"},
        {{"--format", "png", "--stop", "23"}, "examples/tour-help.png"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-o", "-", bin_path("tour.tut")});
        RunResult r = vktut(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files, as
        // EXPECT_EQ would.
        EXPECT_TRUE(r.out == read_file(source_path(c.file)))
            << c.file << " is not what vktut makes of the sample now: make it again with "
            << "cmake --build --preset release --target sample_pictures";
    }
}

}  // namespace
}  // namespace vk::test
