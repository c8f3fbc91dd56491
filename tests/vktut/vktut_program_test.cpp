// Runs the built vktut on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "stream/markers.h"

namespace {

namespace fs = std::filesystem;

// The exit code stays -1 when the program was ended by a signal, so it cannot pass for a code that
// a test expects.
struct ProgramRun {
    int exit_code = -1;
    std::string out;
};

// Gives each test a folder of its own, in which run() starts the program. Standard output comes
// back in ProgramRun, while standard error goes to err.txt, which each run overwrites: err()
// therefore speaks of the latest run only.
class VktutProgram : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test programs that run at the same time out of
        // each other's folders.
        dir_ = fs::temp_directory_path() /
               ("vktut-test-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have been stopped before its TearDown, and its
        // files would upset the tests that look for files that must not exist.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs vktut in the folder with the arguments (quoted for the shell), standard error
    // to err.txt.
    ProgramRun run(const std::string& args) {
        // The arguments go into the shell line as they are, so a test can add a redirection of its
        // own, and names have to be quoted with path(). VKEDIT_BIN_DIR is joined as a string
        // literal when the test is compiled.
        const std::string command = "cd '" + dir_.string() + "' && '" VKEDIT_BIN_DIR "/vktut' " + args +
                                    " 2>'" + (dir_ / "err.txt").string() + "'";
        ProgramRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        // Reads to the end of the output before pclose, since a program that fills the pipe would
        // otherwise wait for a reader. Appending by length keeps NUL bytes.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            result.out.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    std::string path(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
    void write(const std::string& name, const std::string& content) const {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next run reads it.
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, so a comparison with expected content
    // fails without a separate check.
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string err() const { return read("err.txt"); }

    fs::path dir_;
};

TEST_F(VktutProgram, BuildsWithTheDefaultNameAndDumpsItBack) {
    write("lesson.vkt", "text 1,1 \"Hi\"\nkey F1\ndelay 2\n");
    ASSERT_EQ(run("build " + path("lesson.vkt")).exit_code, 0) << err();
    // Without -o the name comes from the text file, with .tut in place of .vkt. The length 11 is
    // given because the bytes hold NULs, at which a plain literal would end: 6 for the text, 3 for
    // the key, 2 for the delay.
    EXPECT_EQ(read("lesson.tut"), std::string("\x01\x00\x00\x02Hi\x0F\x3B\x00\x00\x00", 11));

    const ProgramRun dump = run("dump " + path("lesson.tut"));
    EXPECT_EQ(dump.exit_code, 0);
    EXPECT_NE(dump.out.find("000000: 01 00 00 02 48 69     text 1,1 \"Hi\"\n"), std::string::npos)
        << dump.out;
    EXPECT_NE(dump.out.find("000006: 0F 3B 00              key F1\n"), std::string::npos);
    EXPECT_NE(dump.out.find("000009: 00 00                 delay 2\n"), std::string::npos);
}

TEST_F(VktutProgram, DumpThenBuildGivesBackRandomFiles) {
    std::mt19937 random(7);
    for (int n = 0; n < 20; ++n) {
        std::string bytes(static_cast<std::size_t>(random() % 3000), '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        write("in.tut", bytes);
        // The redirection sends the dump straight to a file, so dump.out is empty here and only
        // the exit code tells of a failure.
        const ProgramRun dump = run("dump " + path("in.tut") + " >" + path("in.txt"));
        ASSERT_EQ(dump.exit_code, 0) << err();
        // From the second round on out.tut exists already, hence --force.
        ASSERT_EQ(run("build --force " + path("in.txt") + " -o " + path("out.tut")).exit_code, 0) << err();
        ASSERT_EQ(read("out.tut"), bytes) << n;
    }
}

TEST_F(VktutProgram, TextErrorsNameTheLineExitTwoAndLeaveNoFile) {
    write("bad.vkt", "text 1,1 \"ok\"\n\nkey NoSuchKey\n");
    const ProgramRun built = run("build " + path("bad.vkt") + " -o " + path("bad.tut"));
    EXPECT_EQ(built.exit_code, 2);
    EXPECT_NE(err().find("bad.vkt:3: 'NoSuchKey' is no key name"), std::string::npos) << err();
    EXPECT_FALSE(fs::exists(dir_ / "bad.tut"));
    // Looks at the whole folder, so that a half-written file under another name would be noticed
    // too. err.txt is there because run() makes it.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "bad.vkt" || name == "err.txt") << name;
    }
}

// A text form with many faults names the first ones; a tutorial given in its place is
// named as such instead of being quoted back line by line.
TEST_F(VktutProgram, BuildOfManyFaultsOrOfATutorialSaysSoBriefly) {
    std::string bad;
    for (int i = 1; i <= 30; ++i) bad += "nonsense " + std::to_string(i) + "\n";
    write("bad.vkt", bad);
    EXPECT_EQ(run("build " + path("bad.vkt")).exit_code, 2);
    const std::string listed = err();
    EXPECT_NE(listed.find("bad.vkt:20: 'nonsense'"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("bad.vkt:21:"), std::string::npos) << listed;
    EXPECT_NE(listed.find("bad.vkt: 10 more errors not shown; nothing written\n"), std::string::npos) << listed;

    write("lesson.tut", std::string("\x05\x00\x02\x4F\x19\x20\x0F\x26\x6C\n\x01\x00", 12));
    EXPECT_EQ(run("build " + path("lesson.tut") + " -o " + path("again.tut")).exit_code, 2);
    // Compares the whole of standard error, so the message about NUL bytes must be the only one,
    // with no list of faulty lines.
    EXPECT_EQ(err(), "vktut build: " + (dir_ / "lesson.tut").string() +
                         " holds NUL bytes: it is no text form (a tutorial? 'vktut dump' shows one as text)\n");
    EXPECT_FALSE(fs::exists(dir_ / "again.tut"));
}

// A command line that cannot run says why on its first line, then the usage; exit code 2.
TEST_F(VktutProgram, RefusedCommandLinesSayWhy) {
    // An empty tutorial that really exists, so that no case can fail for want of the file. Its
    // size is checked again at the end to show that no refused command wrote to it.
    write("a.tut", "");
    const struct {
        std::string args;
        std::string reason;
    } cases[] = {
        {"", "vktut: which command? dump, build, import, export, cut, retime or join"},
        {"frob a.tut", "vktut: unknown command 'frob' (dump, build, import, export, cut, retime or join)"},
        {"dump", "vktut dump: no FILE named"},
        {"dump a.tut a.tut", "vktut dump: one FILE at a time"},
        {"build", "vktut build: no TEXT named"},
        {"import a.cast b.cast", "vktut import: one RECORDING.cast at a time"},
        {"dump -o b.txt a.tut", "vktut dump: -o is not an option of dump"},
        {"build --format html a.vkt", "vktut build: --format is not an option of build"},
        {"export --speed 2 a.tut", "vktut export: --speed is not an option of export"},
        {"cut a.tut 1 --key-pause 2", "vktut cut: --key-pause is not an option of cut"},
        {"join a.tut a.tut -o b.tut --max-pause 1", "vktut join: --max-pause is not an option of join"},
        {"retime a.tut --stop 1", "vktut retime: --stop is not an option of retime"},
    };
    for (const auto& c : cases) {
        const ProgramRun refused = run(c.args);
        EXPECT_EQ(refused.exit_code, 2) << c.args;
        EXPECT_EQ(refused.out, "") << c.args;
        // The reason has to be the very first line, with the usage right behind it.
        EXPECT_TRUE(err().starts_with(c.reason + "\nusage: vktut dump FILE\n")) << c.args << "\n" << err();
    }
    EXPECT_EQ(fs::file_size(dir_ / "a.tut"), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "b.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "b.tut"));
}

TEST_F(VktutProgram, UsageAndHelp) {
    EXPECT_EQ(run("").exit_code, 2);
    EXPECT_EQ(run("build").exit_code, 2);
    // A file that cannot be read gives 1, a command line that cannot be run gives 2.
    EXPECT_EQ(run("dump " + path("missing.tut")).exit_code, 1);
    const ProgramRun help = run("--help");
    EXPECT_EQ(help.exit_code, 0);
    for (const char* word : {"text POS", "color POS", "hline", "vline", "rect POS", "move N",
                             "cursor ROW,COL", "char C", "key NAME", "delay [N]", "data BYTES",
                             "filler", "password", "marker", "commentary", "hex BYTES"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    // The help's marker names are the text form's own, as the build reads them.
    std::string names = "marker";
    // The list is put together from the same table of markers, as "marker a | b | c", so a marker
    // added there but not to the help fails this test.
    for (const vk::Marker& m : vk::markers) {
        names += std::string(names == "marker" ? " " : " | ") + m.text_name;
    }
    // The line feed after the last name makes the help's list end where the table does.
    EXPECT_NE(help.out.find(names + "\n"), std::string::npos) << names;
}

// The options every program of the tool chain takes.
TEST_F(VktutProgram, CommonOptions) {
    const ProgramRun version = run("--version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_TRUE(version.out.starts_with("vktut 5.00, built ")) << version.out;
    EXPECT_EQ(run("-h").out, run("--help").out);

    // An option that no command knows ends with 1, unlike one that belongs to another command,
    // which ends with 2 in RefusedCommandLinesSayWhy. a.tut does not exist here: the option is
    // refused before the file matters.
    const ProgramRun unknown = run("dump -x " + path("a.tut"));
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(err().starts_with("vktut: unknown option '-x'\nusage: vktut dump FILE\n")) << err();

    // After "--" a file name may begin with a dash; -o may stand before the operands.
    write("-lesson.txt", "key a\n");
    // The name is given bare because path() would put the folder in front and the dash would no
    // longer come first. It is found because run() starts in the folder.
    ASSERT_EQ(run("build -o " + path("out.tut") + " -- -lesson.txt").exit_code, 0) << err();
    EXPECT_EQ(read("out.tut"), std::string("\x0F\x1E\x61"));
}

TEST_F(VktutProgram, ShippedSampleDumpsAndBuildsBackIdentically) {
    const fs::path sample = fs::path(VKEDIT_BIN_DIR) / "tour.tut";
    ASSERT_TRUE(fs::exists(sample));
    const ProgramRun dump = run("dump '" + sample.string() + "' >" + path("tour.txt"));
    ASSERT_EQ(dump.exit_code, 0);
    ASSERT_EQ(run("build " + path("tour.txt") + " -o " + path("tour.tut")).exit_code, 0) << err();
    std::ifstream in(sample, std::ios::binary);
    EXPECT_EQ(read("tour.tut"), std::string(std::istreambuf_iterator<char>(in), {}));
    // The last run was the build, so this also demands that the sample's dump builds without a
    // warning.
    EXPECT_EQ(err(), "");
}

}  // namespace
