// The built vkedit against a hostile world: a really full filesystem, a backup that cannot
// be made, names like the work file's, a second run on the same tutorial, a tutorial of
// 2 GiB, files that are not files, planted links, the tutorial's mode, the shell, and the
// work file of an earlier run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../host_script/vkedit_run.h"

namespace vk::test {
namespace {

std::string command(const std::string& key) { return "hold CA\nhold\nkey " + key + "\n"; }

const char* const save_steps = "key n\nhold CA\nhold\nkey Alt-X\nkey 2\nkey y\n";
const char* const undo_steps = "key n\nhold CA\nhold\nkey u\ntype 0\nkey Enter\n";

// A first stop behind three delays, which the new file leaves out, and a second stop.
const char* const lesson = "text 1,1 \"Lesson\"\ndelay 3\nkey a\ntext 2,1 \"done\"\nkey b\n";

bool has(const RunResult& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

// A tutorial of about `kib` KiB: the lesson with data blocks between its stops.
std::string big_lesson(int kib) {
    std::string text = "text 1,1 \"Lesson\"\ndelay 3\nkey a\n";
    for (int i = 0; i < kib * 4; ++i) text += "data 41*256\n";
    return text + "key b\n";
}

// ---- A really full filesystem -------------------------------------------------------------

struct FullDiskCase {
    const char* name;
    const char* steps;
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        disk = r.dir / "disk";
        ::mkdir(disk.c_str(), 0755);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=6m") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
    }
    ScriptedRun r;
    std::string disk;
    bool mounted = false;
};

// 4 MiB of tutorial on a 6 MiB filesystem: the work file cannot be written whole.
TEST_P(FullDisk, IsReportedAndTheTutorialStaysAsItWas) {
    r.tutorial("disk/lesson.tut", big_lesson(4 * 1024));
    std::string old = read_file(disk + "/lesson.tut");
    ASSERT_GT(old.size(), 4'000'000u);
    RunResult res = r.run(std::string(GetParam().steps) + "snap\nkey Esc\n", "disk/lesson");
    EXPECT_EQ(res.exit_code, 1) << res.err;
    EXPECT_TRUE(has(res, "Could not close tutorial file!")) << res.out;
    EXPECT_EQ(read_file(disk + "/lesson.tut"), old);
    EXPECT_FALSE(file_exists(disk + "/lesson.bak"));
}

INSTANTIATE_TEST_SUITE_P(Saves, FullDisk,
                         ::testing::Values(FullDiskCase{"save", save_steps}, FullDiskCase{"undo", undo_steps}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A backup that cannot be made -------------------------------------------------------

TEST(Backup, ThatCannotBeMadeIsReportedAndKeepsTheTutorialAndTheWorkFile) {
    struct Case {
        const char* name;
        const char* make;  // shell command in the folder that blocks the backup
    };
    const Case cases[] = {
        {"a folder named like the backup", "mkdir lesson.bak"},
        {"an immutable old backup", "echo old > lesson.bak && chattr +i lesson.bak 2>/dev/null"},
    };
    for (const Case& c : cases) {
        ScriptedRun r;
        r.tutorial("lesson.tut", lesson);
        std::string old = read_file(r.dir / "lesson.tut");
        if (std::system(("cd '" + r.dir.path() + "' && " + c.make).c_str()) != 0) {
            std::printf("skipped: %s (not possible here)\n", c.name);
            continue;
        }
        RunResult res = r.run(std::string(save_steps) + "snap\nkey Esc\n", "lesson");
        std::system(("chattr -i '" + (r.dir / "lesson.bak") + "' 2>/dev/null").c_str());
        EXPECT_EQ(res.exit_code, 1) << c.name;
        EXPECT_TRUE(has(res, "Could not make backup file")) << c.name << res.out;
        EXPECT_EQ(read_file(r.dir / "lesson.tut"), old) << c.name;
        EXPECT_EQ(read_file(r.dir / "lesson.$$$").size(), old.size() - 3) << c.name;
    }
}

// As another user than root, in a folder open to all: a sticky folder where the old
// backup is root's (the author may not remove it), and a plain one where the tutorial is
// root's, so that the kernel refuses a hard link to it (protected hard links) and the
// backup is made as a copy.
class AsAnotherUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
        if (::access(setpriv.c_str(), X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
        ::chmod(r.dir.path().c_str(), 0755);
        write_file(r.dir / "steps.txt", std::string(save_steps) + "snap\nkey Esc\n");
    }
    std::string folder(const char* name, mode_t mode) {
        std::string path = r.dir / name;
        ::mkdir(path.c_str(), mode);
        ::chmod(path.c_str(), mode);
        r.tutorial(std::string(name) + "/lesson.tut", lesson);
        return path;
    }
    RunResult edit(const std::string& tutorial) {
        RunOptions options;
        options.env["VKEDIT_SCRIPT"] = r.dir / "steps.txt";
        return run_program({setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", bin_path("vkedit"), tutorial},
                           options);
    }
    const std::string setpriv = "/usr/bin/setpriv";
    ScriptedRun r;
};

TEST_F(AsAnotherUser, AnOldBackupOfSomeoneElseInAStickyFolderIsReported) {
    std::string sticky = folder("sticky", 01777);
    std::string old = read_file(sticky + "/lesson.tut");
    ASSERT_EQ(::chown((sticky + "/lesson.tut").c_str(), 65534, 65534), 0);
    write_file(sticky + "/lesson.bak", "root's");
    RunResult res = edit(sticky + "/lesson");
    EXPECT_EQ(res.exit_code, 1) << res.err;
    EXPECT_TRUE(has(res, "Could not make backup file")) << res.out;
    EXPECT_EQ(read_file(sticky + "/lesson.tut"), old);
    EXPECT_EQ(read_file(sticky + "/lesson.bak"), "root's");
    EXPECT_EQ(read_file(sticky + "/lesson.$$$").size(), old.size() - 3);
}

TEST_F(AsAnotherUser, AHardLinkRefusedMakesTheBackupACopy) {
    if (read_file("/proc/sys/fs/protected_hardlinks") != "1\n") GTEST_SKIP() << "hard links are not protected here";
    std::string open = folder("open", 0777);
    std::string old = read_file(open + "/lesson.tut");
    RunResult res = edit(open + "/lesson");
    EXPECT_EQ(res.exit_code, 0) << res.out;
    EXPECT_EQ(read_file(open + "/lesson.bak"), old);
    EXPECT_EQ(read_file(open + "/lesson.tut").size(), old.size() - 3);
    struct stat st;
    ASSERT_EQ(::stat((open + "/lesson.bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u) << "a copy, not a link";
}

// ---- Names, a second run, size ------------------------------------------------------------

TEST(StartUp, ATutorialNamedLikeAWorkFileOrABackupIsRefused) {
    for (const char* name : {"lesson.$$$", "lesson.bak", "LESSON.BAK"}) {
        ScriptedRun r;
        write_file(r.dir / name, "the author's only copy");
        RunResult res = r.run("snap\nkey Esc\nkey Esc\n", name);
        EXPECT_EQ(res.exit_code, 1) << name;
        EXPECT_TRUE(has(res, "is named like a work file or backup")) << name << res.out;
        EXPECT_EQ(read_file(r.dir / name), "the author's only copy") << name;
        std::string others = "ls -A '" + r.dir.path() + "' | grep -v steps.txt | grep -Fvx '" + name + "'";
        EXPECT_NE(std::system((others + " >/dev/null").c_str()), 0) << name << ": another file was made";
    }
}

// Run A shells out (F9) to a script that starts run B on the same tutorial: B must say
// that A holds it, and end before it writes anything. Run C, on another tutorial that
// shares A's work file name (lesson.txt beside lesson.tut), must not take A's work file
// for a stale one. Once A has ended, a run goes ahead.
TEST(StartUp, ASecondRunOnTheSameTutorialOrWorkFileIsRefusedAndNamesTheHolder) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    r.tutorial("lesson.txt", lesson);
    std::string old = read_file(r.dir / "lesson.tut");
    write_file(r.dir / "b.txt", save_steps);
    std::string vkedit = "VKEDIT_SCRIPT=b.txt '" + bin_path("vkedit") + "' ";
    write_file(r.dir / "second.sh", "#!/bin/sh\necho $PPID > a.pid\n" + vkedit + "'" + (r.dir / "lesson.tut") +
                                        "' > b.out 2>&1\necho $? > b.code\n" + vkedit + "'" +
                                        (r.dir / "lesson.txt") + "' > c.out 2>&1\necho $? > c.code\n");
    ::chmod((r.dir / "second.sh").c_str(), 0755);
    RunOptions options;
    options.cwd = r.dir.path();
    options.env["SHELL"] = r.dir / "second.sh";
    RunResult a = r.run("key n\n" + command("F9") + "key a\n" + command("Alt-X") + "key 2\nkey y\n", "lesson",
                        options);
    EXPECT_EQ(a.exit_code, 0) << a.out;
    std::string pid = read_file(r.dir / "a.pid");
    ASSERT_FALSE(pid.empty());
    pid.pop_back();
    struct Case {
        const char* run;
        const char* message;
    };
    for (const Case& c : {Case{"b", "Tutorial file"}, Case{"c", "Work file"}}) {
        std::string out = read_file(r.dir / (std::string(c.run) + ".out"));
        EXPECT_EQ(read_file(r.dir / (std::string(c.run) + ".code")), "1\n") << c.run;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find("(process " + pid + ")"), std::string::npos) << out;
    }
    // A's save went through whole: its work file was not taken away by C.
    EXPECT_EQ(read_file(r.dir / "lesson.bak"), old);
    EXPECT_EQ(read_file(r.dir / "lesson.tut").size(), old.size() - 3);
    EXPECT_EQ(read_file(r.dir / "lesson.txt"), old);
    EXPECT_FALSE(file_exists(r.dir / "lesson.$$$.1"));

    RunResult d = r.run(save_steps, "lesson.txt");
    EXPECT_EQ(d.exit_code, 0) << d.out;
}

TEST(StartUp, ATutorialOf2GiBOrMoreIsRefused) {
    ScriptedRun r;
    int fd = ::open((r.dir / "lesson.tut").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0x80000000LL), 0);  // sparse: no disk space
    ::close(fd);
    RunResult res = r.run("key n\n", "lesson");
    EXPECT_EQ(res.exit_code, 1);
    EXPECT_TRUE(has(res, "is too large")) << res.out;
    EXPECT_FALSE(file_exists(r.dir / "lesson.$$$"));
}

// ---- Files that are not files, links, modes ------------------------------------------------

TEST(NotAFile, AsTutorialIsReportedAsNotFound) {
    ScriptedRun r;
    ASSERT_EQ(::mkfifo((r.dir / "fifo.tut").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (r.dir / "zero.tut").c_str()), 0);
    for (const char* name : {"fifo", "zero"}) {
        RunResult res = r.run("snap\nkey Esc\nkey Esc\n", name);
        EXPECT_EQ(res.exit_code, 1) << name;
        EXPECT_TRUE(has(res, "Could not find tutorial file")) << name << res.out;
    }
}

// A copy of the program beside a FIFO for its configuration or its help screen.
TEST(NotAFile, AsConfigurationOrHelpFileDoesNotBlock) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    std::string program = r.dir / "vkedit";
    ASSERT_EQ(std::system(("cp '" + bin_path("vkedit") + "' '" + program + "'").c_str()), 0);
    ASSERT_EQ(::mkfifo((r.dir / "vkedit.VK").c_str(), 0644), 0);
    write_file(r.dir / "steps.txt", "key n\n");
    RunOptions options;
    options.env["VKEDIT_SCRIPT"] = r.dir / "steps.txt";
    RunResult config = run_program({program, r.dir / "lesson"}, options);
    EXPECT_EQ(config.exit_code, 1) << config.out;

    ::unlink((r.dir / "vkedit.VK").c_str());
    write_file(r.dir / "vkedit.VK", read_file(bin_path("vkedit.VK")));
    ASSERT_EQ(::mkfifo((r.dir / "vkedit.HLP").c_str(), 0644), 0);
    write_file(r.dir / "steps.txt", "key n\n" + command("Esc") + "key a\n");
    RunResult help = run_program({program, r.dir / "lesson"}, options);
    EXPECT_NE(help.exit_code, 128 + SIGKILL);
    EXPECT_TRUE(file_exists(r.dir / "lesson.$$$") || file_exists(r.dir / "lesson.bak"));
}

TEST(Links, PlantedAsWorkFileOrExchangeFileAreNotWrittenThrough) {
    ScriptedRun r;
    r.tutorial("lesson.tut",
               "text 1,1 \"Lesson\"\nkey a\ncommentary 12x3 at 5,5 \"Old note\"\nkey b\n");
    write_file(r.dir / "target", "precious");
    ASSERT_EQ(::symlink((r.dir / "target").c_str(), (r.dir / "lesson.$$$").c_str()), 0);
    ASSERT_EQ(::symlink((r.dir / "target").c_str(), (r.dir / "VKEDIT.TMP").c_str()), 0);
    RunOptions options;
    options.cwd = r.dir.path();
    // At the box, D writes its text to VKEDIT.TMP; then save.
    RunResult res = r.run("key n\nkey a\n" + command("d") + command("Alt-X") + "key 2\nkey y\n", "lesson", options);
    EXPECT_EQ(res.exit_code, 0) << res.out;
    EXPECT_EQ(read_file(r.dir / "target"), "precious");
    EXPECT_EQ(read_file(r.dir / "VKEDIT.TMP"), "Old note");
    struct stat st;
    ASSERT_EQ(::lstat((r.dir / "lesson.tut").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(Modes, ASavedOrCommittedTutorialKeepsItsModeOwnerAndGroup) {
    const bool root = ::geteuid() == 0;
    for (const char* steps : {save_steps, undo_steps}) {
        ScriptedRun r;
        r.tutorial("lesson.tut", lesson);
        ::chmod((r.dir / "lesson.tut").c_str(), 0600);
        if (root) {
            ASSERT_EQ(::chown((r.dir / "lesson.tut").c_str(), 1234, 2345), 0);
        }
        RunResult res = r.run(steps, "lesson");
        EXPECT_NE(res.exit_code, 1) << res.out;
        struct stat st;
        ASSERT_EQ(::stat((r.dir / "lesson.tut").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, static_cast<off_t>(read_file(r.dir / "lesson.tut").size()));
        EXPECT_EQ(st.st_mode & 07777, 0600u) << steps;
        if (root) {
            EXPECT_EQ(st.st_uid, 1234u);
            EXPECT_EQ(st.st_gid, 2345u);
        }
    }
}

// ---- The shell, and the work file of an earlier run ----------------------------------------

// With the shell's variable unset or empty, F9 runs /bin/sh (here reading its commands
// from standard input), never a program planted in the current folder.
TEST(Shell, WithoutItsVariableIsBinShNeverAPlantedProgram) {
    for (bool empty : {false, true}) {
        ScriptedRun r;
        r.tutorial("lesson.tut", lesson);
        for (const char* planted : {"SHELL", "SHELL.EXE", "shell", "SHELL.COM"}) {
            write_file(r.dir / planted, "#!/bin/sh\necho planted > planted.txt\n");
            ::chmod((r.dir / planted).c_str(), 0755);
        }
        RunOptions options;
        options.cwd = r.dir.path();
        if (empty) options.env["SHELL"] = "";
        else options.unset.push_back("SHELL");
        options.input = "echo fallback > sh.txt\n";
        RunResult res = r.run("key n\n" + command("F9") + "key a\nkey b\n", "lesson", options);
        EXPECT_EQ(res.exit_code, 0) << res.out;
        EXPECT_FALSE(file_exists(r.dir / "planted.txt"));
        EXPECT_EQ(read_file(r.dir / "sh.txt"), "fallback\n");
    }
}

TEST(StaleWorkFile, IsKeptUnderAFreeNameAndNamedOnTheConsole) {
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    write_file(r.dir / "lesson.$$$.1", "kept before");
    write_file(r.dir / "lesson.$$$", "edits of a run that did not finish");
    RunResult res = r.run("key n\nsnap\nkey a\nkey b\n", "lesson");
    EXPECT_EQ(res.exit_code, 0) << res.out;
    EXPECT_TRUE(has(res, "The work file of an earlier run is kept as")) << res.out;
    EXPECT_TRUE(has(res, "lesson.$$$.2")) << res.out;
    EXPECT_EQ(read_file(r.dir / "lesson.$$$.2"), "edits of a run that did not finish");
    EXPECT_EQ(read_file(r.dir / "lesson.$$$.1"), "kept before");

    // An empty one (a run aborted at its start) goes without a word.
    write_file(r.dir / "lesson.$$$", "");
    RunResult quiet = r.run("key n\nkey a\nkey b\n", "lesson");
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_FALSE(has(quiet, "kept as"));
    EXPECT_FALSE(file_exists(r.dir / "lesson.$$$.3"));
}

}  // namespace
}  // namespace vk::test
