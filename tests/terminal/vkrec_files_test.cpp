// vkrec and the files it writes, on real folders: one that is missing, read-only or full is
// found before the program starts; a disk that fills up or a name taken during the
// recording keeps the recording under another name; a replaced tutorial keeps its mode;
// a SIGTERM ends a program that ignores the hang-up within seconds, leaving nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/files.h"
#include "tmux_pane.h"

namespace vk::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Screens of random text, enough for a tutorial of tens of kilobytes.
constexpr const char* busy_program =
    "sh -c 'i=0; while [ $i -lt 20 ]; do head -c 1400 /dev/urandom | base64; sleep 0.1; i=$((i+1)); done'";

// A small tmpfs of its own (root only), filled up to `free_bytes`.
class SmallDisk {
public:
    // A mount that fails does not fail the test: the reason goes into why_, and the caller asks
    // ok() and skips.
    SmallDisk(const std::string& path, long free_bytes) : path_(path) {
        fs::create_directory(path);
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") != 0) {
            why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        // The filler takes what should not stay free: with free_bytes 4096 it is 61440 bytes long,
        // with 0 it is the full 65536.
        write_file(path + "/fill", std::string(static_cast<std::size_t>(64 * 1024 - free_bytes), 'x'));
    }
    ~SmallDisk() {
        // A lazy unmount succeeds even while a process still has a file open there. Tests hold the
        // disk as a local, so it is gone before the fixture removes the folder around it.
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    std::string path_, why_;
    bool mounted_ = false;
};

// Runs vkrec in a pane whose shell starts in the temporary folder, so relative names such as
// rec.tut and err.txt land in dir. A skip in SetUp keeps the test body from running, so the body
// can rely on pane being set.
class RecorderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (find_program("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        pane = std::make_unique<TmuxPane>(dir.path(), 80, 25);
    }

    // vkrec in the pane with its messages in err.txt; waits for its exit code.
    int record(const std::string& args, std::chrono::seconds limit = 20s) {
        // The number sets this run's exit line apart from that of an earlier run which may still
        // be on the screen.
        const std::string run = " of run " + std::to_string(++runs_);
        // The typed line cannot match by itself, as it shows $? where the output has a digit.
        // err.txt is truncated each time, so err() gives the messages of the latest run alone.
        pane->type("clear; " + bin_path("vkrec") + " " + args + " 2>err.txt; echo \"vkrec exit $?\"\"" + run + "\"");
        pane->keys("Enter");
        int code = -1;
        pane->wait_for(
            [&](const std::string& screen) {
                // Just these three codes are recognised; another code, like a run past the limit,
                // ends as -1.
                for (int c : {0, 1, 2}) {
                    if (screen.find("vkrec exit " + std::to_string(c) + run) != std::string::npos) code = c;
                }
                return code >= 0;
            },
            limit);
        return code;
    }
    std::string err() { return read_file(dir / "err.txt"); }

    // Members are destroyed in reverse order: the pane, and with it the tmux server, goes before
    // the folder its shell stands in.
    TempDir dir;
    std::unique_ptr<TmuxPane> pane;
    int runs_ = 0;
};

// Refused before the program runs: `touch started` never happens.
TEST_F(RecorderFiles, AFolderThatCannotTakeTheTutorialIsFoundBeforeTheProgramStarts) {
    fs::create_directory(dir / "ro");
    ReadOnlyFolder read_only(dir / "ro");
    fs::create_directory(dir / "rec.tut");
    std::unique_ptr<SmallDisk> full;
    // Stays null without root, which the skips at the end tell apart from a mount that failed.
    if (::geteuid() == 0) full = std::make_unique<SmallDisk>(dir / "full", 0);
    struct Case {
        std::string output;
        std::string says;
    };
    // These two need no special rights; the others join only where the folder or disk could be set
    // up.
    std::vector<Case> cases = {
        {dir / "missing/rec.tut", "cannot write in " + dir / "missing" + ": No such file or directory"},
        {dir / "rec.tut", dir / "rec.tut" + " is a folder"},
    };
    // The reason after the colon is left open, so only the start of the message is compared.
    if (read_only.ok()) cases.push_back({dir / "ro/rec.tut", "cannot write in " + dir / "ro" + ": "});
    if (full && full->ok()) {
        cases.push_back({dir / "full/rec.tut", "cannot write in " + dir / "full" + ": No space left on device"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(record("--force -o " + c.output + " -- touch started"), 1) << pane->capture();
        EXPECT_NE(err().find("vkrec: " + c.says), std::string::npos) << err();
        // touch would create the file in the shell's folder, so its absence shows that the program
        // was not started.
        EXPECT_FALSE(file_exists(dir / "started")) << "the program ran";
    }
    // The skips come after the loop, so that the cases which could be set up are checked in any
    // event.
    if (!read_only.ok()) GTEST_SKIP() << "no read-only folder: " << read_only.why();
    if (!full) GTEST_SKIP() << "a full disk needs root (a tmpfs of its own)";
    if (!full->ok()) GTEST_SKIP() << full->why();
}

TEST_F(RecorderFiles, ADiskThatFillsDuringTheRecordingKeepsItInTmpdir) {
    if (::geteuid() != 0) GTEST_SKIP() << "a small disk needs root (a tmpfs of its own)";
    SmallDisk disk(dir / "disk", 4096);  // room to start, not for the recording
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    fs::create_directory(dir / "tmp");
    // Exported in the pane's shell, so that the vkrec started next inherits it.
    pane->type("export TMPDIR=" + dir / "tmp");
    pane->keys("Enter");
    // Each of the 20 rounds prints 1400 random bytes as 1868 base64 characters and 25 line ends,
    // about 37 KB in all, against 4 KB of free room. Random text also leaves little to compress.
    EXPECT_EQ(record("-o disk/rec.tut -- " + std::string(busy_program), 60s), 1) << pane->capture();
    // Ends at "rec-" because the rest of the name is not fixed.
    const std::string says = "vkrec: cannot write disk/rec.tut: No space left on device; the recording is kept as " +
                             dir / "tmp/rec-";
    ASSERT_NE(err().find(says), std::string::npos) << err();
    EXPECT_FALSE(file_exists(dir / "disk/rec.tut"));
    // One entry means that no partly written file stays behind on the full disk.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "disk"), fs::directory_iterator()), 1) << "only the filler";
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir / "tmp")) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].filename().string().ends_with(".tut")) << kept[0];
    // Larger than the room the disk had, so this is more than the part that would have fitted
    // there.
    EXPECT_GT(fs::file_size(kept[0]), 4096u);
    const RunResult dump = run_program({bin_path("vktut"), "dump", kept[0]});
    EXPECT_EQ(dump.exit_code, 0);
    EXPECT_NE(dump.out.find("text 1,1"), std::string::npos) << "a tutorial of the screens";
}

TEST_F(RecorderFiles, ANameTakenDuringTheRecordingKeepsItBeside) {
    pane->type("export TMPDIR=" + dir / "tmp");  // not used: beside is free
    pane->keys("Enter");
    // The program itself creates rec.tut, at a time when vkrec has already found the name free and
    // is recording.
    EXPECT_EQ(record("-o rec.tut -- sh -c 'echo made elsewhere >rec.tut; echo done'"), 1) << pane->capture();
    EXPECT_NE(err().find("vkrec: rec.tut exists (--force overwrites it); the recording is kept as rec-1.tut"),
              std::string::npos)
        << err();
    EXPECT_EQ(read_file(dir / "rec.tut"), "made elsewhere\n");
    // The dump quotes text, so finding "done" in quotes shows that the file kept beside holds this
    // recording.
    EXPECT_NE(run_program({bin_path("vktut"), "dump", dir / "rec-1.tut"}).out.find("\"done\""), std::string::npos);
}

TEST_F(RecorderFiles, AReplacedTutorialKeepsItsModeOwnerAndGroup) {
    write_file(dir / "rec.tut", "old");
    // 0640 is neither the 0644 that a common umask gives a new file nor the 0600 of a mkstemp
    // file, so a fresh file's mode would show.
    ASSERT_EQ(::chmod((dir / "rec.tut").c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Giving a file away takes root. The two ids differ, so that an owner and group swapped
        // would be noticed.
        ASSERT_EQ(::chown((dir / "rec.tut").c_str(), 4321, 8765), 0);
    }
    EXPECT_EQ(record("--force -o rec.tut -- echo new"), 0) << err();
    struct stat st{};
    ASSERT_EQ(::stat((dir / "rec.tut").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 8765u);
    }
    // Without this, a run that never touched the file would pass the checks above.
    EXPECT_NE(read_file(dir / "rec.tut"), "old");
}

// A write killed before its rename leaves .NAME.XXXXXX; the next run names it.
TEST_F(RecorderFiles, ALeftoverOfAKilledWriteIsNamed) {
    write_file(dir / ".rec.tut.Ab12Cd", "part of a tutorial");
    // The leftover is reported but does not stop the recording: the exit code is still 0.
    EXPECT_EQ(record("-o rec.tut -- echo hi"), 0) << err();
    EXPECT_NE(err().find("vkrec: ./.rec.tut.Ab12Cd is left from a write of rec.tut that did not finish"),
              std::string::npos)
        << err();
    EXPECT_TRUE(file_exists(dir / ".rec.tut.Ab12Cd")) << "what it holds is the author's to judge";
}

// Pids of the live processes in a process group, read from /proc. A zombie is left out, as it has
// ended and only waits for its parent to collect it.
std::vector<int> processes_in_group(int group) {
    std::vector<int> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        // Only the entries made of digits are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command name stands in parentheses and may itself hold blanks or a ")", so the
        // fields are counted from the last one. In "12 (a b) S 1 12" the rest starts at "S":
        // state, parent, group.
        const auto close = line.rfind(')');
        // A process that ended since the folder was listed leaves the line empty.
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        int parent = 0, pgrp = 0;
        rest >> state >> parent >> pgrp;
        if (pgrp == group && state != "Z") found.push_back(std::stoi(name));
    }
    return found;
}

// A signal ignored by the shell stays ignored in what it starts, so the empty trap makes sleep
// outlive the hang-up as well. SIGTERM to vkrec must still end both.
TEST_F(RecorderFiles, SigtermEndsAProgramThatIgnoresTheHangUpWithinSeconds) {
    // "rea""dy" on the command line, so that only the program's output matches.
    pane->type(bin_path("vkrec") + " -o rec.tut -- sh -c 'trap \"\" HUP; sleep 100 & echo rea\"\"dy; wait' 2>err.txt;" +
               " echo \"vkrec\" \"exit $?\"");
    pane->keys("Enter");
    ASSERT_TRUE(pane->wait_for_text("ready")) << pane->capture();
    // vkrec is the first child of the pane's shell, and the program in turn the first child of
    // vkrec.
    const int vkrec = pane->program_pid();
    ASSERT_GT(vkrec, 0);
    int program = 0;
    std::ifstream(std::string("/proc/") + std::to_string(vkrec) + "/task/" + std::to_string(vkrec) + "/children") >>
        program;
    ASSERT_GT(program, 0);
    // Looks the program's pid up as a group id, which works as long as the program leads its own
    // group. Two members now make the empty group at the end mean something.
    ASSERT_EQ(processes_in_group(program).size(), 2u) << "sh and its sleep";
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(vkrec, SIGTERM), 0);
    // The wait is longer than the 5 seconds allowed below, so an end that is merely slow fails
    // with its time.
    ASSERT_TRUE(pane->wait_for_text("vkrec exit 1", 10s)) << pane->capture();
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_LT(took, 5s);
    EXPECT_NE(err().find("vkrec: interrupted; no tutorial written"), std::string::npos) << err();
    EXPECT_TRUE(processes_in_group(program).empty()) << "the program and what it started are gone";
    EXPECT_FALSE(file_exists(dir / "rec.tut"));
}

}  // namespace
}  // namespace vk::test
