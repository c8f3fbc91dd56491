// Casts no recorder writes, through the built `vktut import`: a terminal too small for the
// emulation, a wide character where it does not fit, a huge output event, an endless
// repeat, times beyond any recording, lines longer than any recorder writes, and long runs
// of empty events. Each gives a tutorial or a clear error, never a crash or a hang.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"

namespace vk::test {
namespace {

std::string header(int columns, int rows) {
    return "{\"version\": 2, \"width\": " + std::to_string(columns) + ", \"height\": " +
           std::to_string(rows) + "}\n";
}

RunResult import(const TempDir& dir, const std::string& cast) {
    write_file(dir / "h.cast", cast);
    return run_program({bin_path("vktut"), "import", "--force", "-o", dir / "h.tut", dir / "h.cast"});
}

TEST(HostileCasts, EachGivesATutorialOrAClearError) {
    std::string big = "[0.5, \"o\", \"";
    while (big.size() < 2'300'000) big += "\\u4e2d wide \\u001b[31mred\\u001b[0m\\r\\n";
    big += "\"]\n";
    std::string empty_events;
    for (int i = 0; i < 20000; ++i) empty_events += "[" + std::to_string(2 * i) + ", \"o\", \"\"]\n";
    struct Case {
        const char* name;
        std::string cast;
        const char* error;  // nullptr: imported
    } cases[] = {
        {"one column", header(1, 25) + "[0.1, \"o\", \"\\u4e2d\"]\n",
         "the recording's terminal is 1 x 25; a tutorial's screen needs at least 2 columns and 2 rows"},
        {"one row", header(80, 1) + "[0.1, \"o\", \"x\"]\n",
         "the recording's terminal is 80 x 1; a tutorial's screen needs at least 2 columns and 2 rows"},
        {"resized to one column", header(80, 25) + "[1, \"r\", \"1x25\"]\n",
         "the recording's terminal is 1 x 25; a tutorial's screen needs at least 2 columns and 2 rows"},
        {"wide characters in two columns", header(2, 2) + "[0.1, \"o\", \"\\u4e2d\\u4e2d\\u001b[?7l\\u4e2dx\\u4e2d\"]\n",
         nullptr},
        {"one output event of 2.3 MB", header(80, 25) + big, nullptr},
        {"a repeat with nothing to repeat", header(80, 25) + "[0.1, \"o\", \"\\u001b[5b\\u001bc\\u001b[b\"]\n",
         nullptr},
        {"margins wider than the screen after a resize",
         header(80, 25) + "[0.1, \"o\", \"\\u001b[?69h\\u001b[2;70s\\u001b[20;1H\"]\n[0.2, \"r\", \"20x5\"]\n"
                          "[0.3, \"o\", \"\\u001bD\\n\\n\\u001b[?1Kx\"]\n",
         nullptr},
        {"times beyond any recording", header(80, 25) + "[1e300, \"o\", \"x\"]\n[1.7e308, \"o\", \"y\"]\n", nullptr},
        {"version 3 times that add up past the largest number",
         "{\"version\": 3, \"term\": {\"cols\": 80, \"rows\": 25}}\n[1.7e308, \"o\", \"x\"]\n[1.7e308, \"o\", \"y\"]\n",
         nullptr},
        {"20,000 empty events 2 s apart", header(80, 25) + empty_events, nullptr},
        {"a line of 9 MiB", header(80, 25) + "[0.1, \"o\", \"" + std::string(9 << 20, 'x') + "\"]\n",
         "line 2: a line longer than 8 MiB"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        RunResult r = import(dir, c.cast);
        if (c.error) {
            EXPECT_EQ(r.exit_code, 1) << c.name;
            EXPECT_EQ(r.err, "vktut: " + dir / "h.cast" + ": " + c.error + "\n") << c.name;
        } else {
            EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
            EXPECT_FALSE(read_file(dir / "h.tut").empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace vk::test
