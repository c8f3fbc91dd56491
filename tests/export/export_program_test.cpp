// The built `vktut export` on real files: names, formats, the password, standard output,
// the same bytes every time, and the page's parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cast_reader.h"
#include "support/files.h"

namespace vk::test {
namespace {

// Runs the built vktut as a separate process and judges it from outside, by exit code, error text,
// standard output and the files left behind. SetUp writes an open and a locked tutorial into a
// temporary folder, and the vktut helper runs the export command on them. Each test has its own
// fixture object and so its own folder, which matters because an output file left by one export
// makes the next one fail without --force. In these tests exit code 2 stands for a request the
// exporter rejects, such as a bad format or pause, and 1 for failures with files, passwords, page
// parts or option syntax.
class ExportProgram : public ::testing::Test {
protected:
    void SetUp() override {
        build_tutorial("text 1,1 \"Hello\"\ndelay 3\nkey a\ntext 1,7 \"there\"\ndelay\n", dir / "hello.tut");
        // "inside" is drawn ahead of the key stop, so it has to turn up in an export that was
        // given the password.
        build_tutorial("password \"s3cret\"\ntext 1,1 \"inside\"\ndelay 2\nkey a\n", dir / "locked.tut");
    }

    // Takes the arguments by value, so the program path and "export" go in front of a copy and a
    // caller can reuse its own list.
    RunResult vktut(std::vector<std::string> args, const RunOptions& options = {}) {
        args.insert(args.begin(), {bin_path("vktut"), "export"});
        return run_program(args, options);
    }

    TempDir dir;
};

TEST_F(ExportProgram, WritesEachFormatBesideTheTutorialOrToStandardOutput) {
    struct Case {
        std::vector<std::string> options;
        const char* file;
        const char* starts;
    };
    const Case cases[] = {
        {{}, "hello.cast", "{\"version\": 2,"},
        {{"--format", "cast"}, "hello.cast", "{\"version\": 2,"},
        {{"--format", "cast3"}, "hello.cast", "{\"version\": 3,"},
    };
    for (const Case& c : cases) {
        // All three rounds write the same name, and without --force a file left by the round
        // before would end the export with exit code 1.
        std::filesystem::remove(dir / "hello.cast");
        std::vector<std::string> args = c.options;
        args.push_back(dir / "hello.tut");
        RunResult r = vktut(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(read_file(dir / c.file).starts_with(c.starts)) << c.file;
        EXPECT_EQ(read_cast(read_file(dir / c.file)).header.at("title").text, "hello");
    }
    // The loop left a version 3 cast behind. This puts the default version 2 in its place, so that
    // the comparison with standard output below is between equal formats.
    ASSERT_EQ(vktut({"--force", dir / "hello.tut"}).exit_code, 0);
    RunResult to_out = vktut({"-o", "-", dir / "hello.tut"});
    EXPECT_EQ(to_out.exit_code, 0);
    EXPECT_EQ(to_out.out, read_file(dir / "hello.cast")) << "standard output gets what the file gets";
    EXPECT_EQ(to_out.out.find("local commands"), std::string::npos) << "no banner on a learner's screen";
    // The name given to -o does not choose the format: a .json file still gets the default version
    // 2 cast.
    RunResult named = vktut({"-o", dir / "elsewhere.json", dir / "hello.tut"});
    EXPECT_EQ(named.exit_code, 0);
    EXPECT_TRUE(read_file(dir / "elsewhere.json").starts_with("{\"version\": 2,"));
}

TEST_F(ExportProgram, GivesTheSameBytesEveryTimeAndATimestampOnlyWhenAsked) {
    RunResult first = vktut({"-o", "-", dir / "hello.tut"});
    RunResult second = vktut({"-o", "-", dir / "hello.tut"});
    ASSERT_EQ(first.exit_code, 0);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(read_cast(first.out).header.find("timestamp"), nullptr);

    RunOptions dated;
    dated.env["SOURCE_DATE_EPOCH"] = "1766361600";
    RunResult stamped = vktut({"-o", "-", dir / "hello.tut"}, dated);
    ASSERT_EQ(stamped.exit_code, 0);
    EXPECT_EQ(read_cast(stamped.out).header.at("timestamp").text, "1766361600");
    // A date that is not a number is an error, not a reason to leave the timestamp out quietly.
    dated.env["SOURCE_DATE_EPOCH"] = "yesterday";
    EXPECT_EQ(vktut({"-o", "-", dir / "hello.tut"}, dated).exit_code, 2);
}

TEST_F(ExportProgram, ALockedTutorialOnlyWithItsPasswordAndNothingOfItInTheOutput) {
    RunResult refused = vktut({dir / "locked.tut"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("locked by a password"), std::string::npos) << refused.err;
    EXPECT_FALSE(file_exists(dir / "locked.cast"));

    RunResult wrong = vktut({"--password", "guess", dir / "locked.tut"});
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_NE(wrong.err.find("wrong password"), std::string::npos) << wrong.err;

    for (const char* format : {"cast", "cast3"}) {
        RunResult taken = vktut({"--format", format, "--password", "s3cret", "-o", "-", dir / "locked.tut"});
        ASSERT_EQ(taken.exit_code, 0) << taken.err;
        EXPECT_NE(taken.out.find("inside"), std::string::npos);
        EXPECT_EQ(taken.out.find("s3cret"), std::string::npos);
        std::string masked;
        // The password is looked for in its masked form too, each byte XORed with AAh: 's' is 73h
        // and becomes D9h.
        for (char c : std::string("s3cret")) masked += static_cast<char>(c ^ 0xAA);
        EXPECT_EQ(taken.out.find(masked), std::string::npos);
    }
    RunOptions typed;
    // With "-" the password comes from standard input. The line end is not part of it, or
    // "s3cret\n" would be refused as wrong.
    typed.input = "s3cret\n";
    RunResult from_input = vktut({"--password", "-", "-o", "-", dir / "locked.tut"}, typed);
    EXPECT_EQ(from_input.exit_code, 0) << from_input.err;
}

TEST_F(ExportProgram, RefusesWhatItCannotDo) {
    write_file(dir / "huge.tut", "");
    // 2^31 bytes is exactly 2 GiB, the smallest size the message below speaks of, so this tests
    // the limit itself.
    std::filesystem::resize_file(dir / "huge.tut", std::uintmax_t{1} << 31);  // sparse
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "no tutorial named"},
        {{"--format", "jpeg", dir / "hello.tut"}, 2, "unknown format 'jpeg'"},
        {{"--format"}, 1, "option '--format' needs a value"},   // the tool chain's own reader
        {{"--loud", dir / "hello.tut"}, 1, "unknown option '--loud'"},
        {{dir / "hello.tut", dir / "locked.tut"}, 2, "one tutorial at a time"},
        {{dir / "missing.tut"}, 1, "cannot read"},
        {{dir / "huge.tut"}, 1, "too large (2 GiB or more)"},
        {{"-o", dir / "no/such/folder/x.cast", dir / "hello.tut"}, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        RunResult r = vktut(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Every format keeps a file already there unless --force, which replaces it whole and
// keeps its mode.
TEST_F(ExportProgram, KeepsAnExistingFileUnlessForced) {
    for (const char* format : {"cast", "cast3", "html"}) {
        // The html format depends on a web player that may not have been built; the cast formats
        // are still checked without it.
        if (std::string(format) == "html" && !file_exists(bin_path("web/asciinema-player.min.js"))) continue;
        const std::string target = dir / (std::string("out-") + format);
        write_file(target, "mine");
        // 0640 differs from the 0644 a new file gets under the common umask 022, so a forced
        // export that swaps in a fresh file without carrying the mode over is noticed.
        std::filesystem::permissions(target, std::filesystem::perms(0640));
        RunResult kept = vktut({"--format", format, "-o", target, dir / "hello.tut"});
        EXPECT_EQ(kept.exit_code, 1) << format;
        EXPECT_NE(kept.err.find("exists (--force replaces it)"), std::string::npos) << kept.err;
        EXPECT_EQ(read_file(target), "mine");
        RunResult forced = vktut({"--format", format, "--force", "-o", target, dir / "hello.tut"});
        ASSERT_EQ(forced.exit_code, 0) << forced.err;
        EXPECT_NE(read_file(target), "mine");
        EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640)) << format;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "no temporary file left: " << entry.path();
    }
}

TEST_F(ExportProgram, TakesThePausesInSeconds) {
    RunResult slow = vktut({"--key-pause", "2.5", "--reading-time", "0", "-o", "-", dir / "hello.tut"});
    ASSERT_EQ(slow.exit_code, 0) << slow.err;
    const ReadCast cast = read_cast(slow.out);
    // The stop at 3 ticks, the key's text and its output 2.5 s (46 ticks) later.
    std::int64_t after_key = 0;
    // Finds the marker at i - 1 and measures to the second event after it. Two events do follow:
    // the output "there", then the closing output that restores the terminal, both standing after
    // the pause.
    for (std::size_t i = 1; i < cast.events.size(); ++i) {
        if (cast.events[i - 1].code == "m") after_key = cast.events[i + 1].microseconds - cast.events[i - 1].microseconds;
    }
    // Pauses are whole ticks, so 2.5 s cannot be met exactly: 46 ticks are about 2.527 s, 27 ms
    // over and inside the 30 ms allowed. The default pause of about one second would miss by far.
    EXPECT_NEAR(static_cast<double>(after_key), 2.5e6, 30000);
    for (const char* bad : {"-1", "soon", "", "4000"}) {
        RunResult r = vktut({"--key-pause", bad, dir / "hello.tut"});
        EXPECT_EQ(r.exit_code, 2) << bad;
        EXPECT_NE(r.err.find("--key-pause needs seconds"), std::string::npos) << r.err;
    }
}

// A vktut without the page's parts beside it says what the html format needs.
TEST_F(ExportProgram, TheHtmlFormatNeedsThePagesParts) {
    // The copy stands alone in the temporary folder, with no page parts beside it. It is started
    // through run_program because the vktut helper would run the built program, which may have
    // them.
    std::filesystem::copy_file(bin_path("vktut"), dir / "vktut");
    RunResult r = run_program({dir / "vktut", "export", "--format", "html", dir / "hello.tut"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("the html format needs the page files built beside vktut"), std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(dir / "hello.html"));
    // Skipping returns from the test at this point, so the checks above have run even where the
    // player was not built.
    if (!file_exists(bin_path("web/asciinema-player.min.js"))) GTEST_SKIP() << "the web player is not built (npm)";
    RunResult built = vktut({"--format", "html", dir / "hello.tut"});
    ASSERT_EQ(built.exit_code, 0) << built.err;
    const std::string page = read_file(dir / "hello.html");
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.find("AsciinemaPlayer"), std::string::npos);
    EXPECT_NE(page.find("data:font/woff2;base64,"), std::string::npos);
    EXPECT_EQ(page.find("{{"), std::string::npos) << "every part is put in";
}

}  // namespace
}  // namespace vk::test
