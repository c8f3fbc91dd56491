// The built vkedit against a hostile world: a really full filesystem, a backup that cannot
// be made, read errors, names like the work file's, a second run on the same tutorial, a
// tutorial of 2 GiB, files that are not files, planted links, the tutorial's mode, the
// shell, and the work file of an earlier run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/scripted_run.h"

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

// Where strace is along PATH; empty when it is not installed.
std::string strace_program() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = std::min(folders.find(':', at), folders.size());
        std::string candidate = folders.substr(at, end - at) + "/strace";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

bool strace_missing() { return strace_program().empty(); }

// strace, to run a program with the nth read (pread64) of the file at `path` failing with EIO.
std::vector<std::string> failing_read(const std::string& path, int nth) {
    return {strace_program(), "-f", "-qq", "-o", "/dev/null", "-P", path, "-e", "trace=pread64",
            "-e", "inject=pread64:error=EIO:when=" + std::to_string(nth)};
}

// The files that the calls in an strace log create, with the mode each asks for.
std::vector<std::pair<std::string, unsigned>> created_files(const std::string& log) {
    static const std::regex creating(R"re(open(?:at)?\((?:AT_FDCWD, )?"([^"]*)", [A-Z_|]*O_CREAT[A-Z_|]*, (0[0-7]*)\) = \d)re");
    std::vector<std::pair<std::string, unsigned>> made;
    std::ifstream lines(log);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, m, creating)) made.emplace_back(m[1], std::stoul(m[2], nullptr, 8));
    }
    return made;
}

// Entries of `folder` whose names begin with `prefix`.
std::vector<std::string> names_beginning(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    return found;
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

// The first replacement of a run, an undo's or the end's, makes the backup of the
// tutorial as the run found it; a later one leaves that backup alone.
TEST(Backup, AfterAnUndoIsTheTutorialAsTheRunFoundIt) {
    const std::string undo = command("U") + "type 0\nkey Enter\n";
    const std::string save = command("Alt-X") + "key 2\nkey y\n";
    struct Case {
        const char* name;
        std::string steps;
        int exit_code;
        bool old_backup;  // a backup of an earlier run stands there
    };
    const Case cases[] = {
        {"an undo, then save", "key n\n" + undo + save, 0, false},
        {"two undos, then save", "key n\n" + undo + "key a\n" + undo + save, 0, false},
        {"an undo, then leave without saving", "key n\n" + undo + command("Alt-X") + "key 2\nkey n\n", 1, false},
        {"an undo with an older backup there", "key n\n" + undo + save, 0, true},
    };
    for (const Case& c : cases) {
        ScriptedRun r;
        r.tutorial("lesson.tut", lesson);
        std::string old = read_file(r.dir / "lesson.tut");
        if (c.old_backup) write_file(r.dir / "lesson.bak", "an earlier run's backup");
        RunResult res = r.run(c.steps, "lesson");
        EXPECT_EQ(res.exit_code, c.exit_code) << c.name << res.out;
        EXPECT_EQ(read_file(r.dir / "lesson.bak"), old) << c.name;
        EXPECT_EQ(read_file(r.dir / "lesson.tut").size(), old.size() - 3) << c.name;
        EXPECT_TRUE(names_beginning(r.dir.path(), "lesson.bak.").empty()) << c.name;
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
        // The build may lie where the other user cannot enter (a clone inside a folder
        // only its owner may enter): the program runs from a copy beside its two files.
        std::string bin = r.dir / "bin";
        ::mkdir(bin.c_str(), 0755);
        for (const char* file : {"vkedit", "vkedit.VK", "vkedit.HLP"}) {
            std::filesystem::copy_file(bin_path(file), bin + "/" + file);
        }
        program = bin + "/vkedit";
        // The program reads its files and the tutorial there (the kernel may start a
        // program in a folder whose files it then may not read).
        write_file(bin + "/probe.txt", "reachable");
        if (as_other({"/bin/cat", bin + "/probe.txt"}).out != "reachable") {
            GTEST_SKIP() << "user 65534 cannot read files in " << bin << ": a folder above it is closed to others";
        }
    }
    std::string folder(const char* name, mode_t mode) {
        std::string path = r.dir / name;
        ::mkdir(path.c_str(), mode);
        ::chmod(path.c_str(), mode);
        r.tutorial(std::string(name) + "/lesson.tut", lesson);
        return path;
    }
    // What runs a command as user and group 65534, under `tracer` (a command before it) when given.
    static std::vector<std::string> other_user(const std::vector<std::string>& tracer = {}) {
        std::vector<std::string> command = tracer;
        for (const char* word : {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}) {
            command.push_back(word);
        }
        return command;
    }
    RunResult as_other(const std::vector<std::string>& argv) {
        std::vector<std::string> command = other_user();
        command.insert(command.end(), argv.begin(), argv.end());
        return run_program(command);
    }
    // The copy on the tutorial as the other user: it saves at the first stop.
    RunResult edit(const std::string& tutorial, const std::vector<std::string>& tracer = {}) {
        return run_on_script(program, r.dir / "steps.txt", std::string(save_steps) + "snap\nkey Esc\n", {tutorial}, {},
                             other_user(tracer));
    }
    const std::string setpriv = "/usr/bin/setpriv";
    ScriptedRun r;
    std::string program;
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
    EXPECT_TRUE(names_beginning(sticky, "lesson.bak.").empty());
}

// The copy is made with the tutorial's mode from its first moment (strace shows the mode
// its creation asks for), and gets the tutorial's group.
TEST_F(AsAnotherUser, AHardLinkRefusedMakesTheBackupACopy) {
    if (read_file("/proc/sys/fs/protected_hardlinks") != "1\n") GTEST_SKIP() << "hard links are not protected here";
    std::string open = folder("open", 0777);
    std::string tutorial = open + "/lesson.tut";
    ASSERT_EQ(::chown(tutorial.c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod(tutorial.c_str(), 0640), 0);
    std::string old = read_file(tutorial);
    std::vector<std::string> tracer;
    std::string log = r.dir / "calls.txt";
    if (!strace_missing()) tracer = {strace_program(), "-f", "-qq", "-o", log, "-e", "trace=open,openat"};
    RunResult res = edit(open + "/lesson", tracer);
    EXPECT_EQ(res.exit_code, 0) << res.out;
    EXPECT_EQ(read_file(open + "/lesson.bak"), old);
    EXPECT_EQ(read_file(tutorial).size(), old.size() - 3);
    struct stat st;
    ASSERT_EQ(::stat((open + "/lesson.bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u) << "a copy, not a link";
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_gid, 65534u);
    if (tracer.empty()) return;
    int copies = 0;
    for (const auto& [name, mode] : created_files(log)) {
        EXPECT_EQ(mode & ~0640u, 0u) << name << " was made " << std::oct << mode;
        copies += name.find("/lesson.bak.") != std::string::npos;
    }
    EXPECT_EQ(copies, 1);
}

// A copy that does not fit (links refused, a small filesystem nearly full) keeps the
// previous backup: the new one is made under another name and only then renamed.
TEST_F(AsAnotherUser, ABackupCopyThatDoesNotFitKeepsThePreviousBackup) {
    if (read_file("/proc/sys/fs/protected_hardlinks") != "1\n") GTEST_SKIP() << "hard links are not protected here";
    std::string disk = r.dir / "disk";
    ::mkdir(disk.c_str(), 0755);
    // Room for the tutorial and the work file (2 MiB each), not for a copy beside them.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=5m,mode=0777") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    r.tutorial("disk/lesson.tut", big_lesson(2 * 1024));
    write_file(disk + "/lesson.bak", "the previous backup");
    std::string old = read_file(disk + "/lesson.tut");
    RunResult res = edit(disk + "/lesson");
    EXPECT_EQ(res.exit_code, 1) << res.err;
    EXPECT_TRUE(has(res, "Could not make backup file")) << res.out;
    EXPECT_EQ(read_file(disk + "/lesson.bak"), "the previous backup");
    EXPECT_EQ(read_file(disk + "/lesson.tut"), old);
    EXPECT_EQ(read_file(disk + "/lesson.$$$").size(), old.size() - 3);
    EXPECT_TRUE(names_beginning(disk, "lesson.bak.").empty());
}

// ---- Read errors --------------------------------------------------------------------------

struct ReadErrorCase {
    const char* name;
    std::string steps;
    int nth;          // which read of the tutorial fails
    bool after_undo;  // an undo has made the edits the tutorial before that
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) { *os << c.name; }

// A read takes 64 KiB: a 4 MiB tutorial is read in about 64, so in the last case the
// first file has been read whole by the undo and read 100 fails during the save.
const ReadErrorCase read_error_cases[] = {
    {"AtTheFirstRead", "", 1, false},
    {"DuringASave", save_steps, 20, false},
    {"DuringAnUndo", undo_steps, 20, false},
    {"DuringASaveAfterAnUndo", std::string(undo_steps) + command("Alt-X") + "key 2\nkey y\n", 100, true},
};

class ReadError : public ::testing::TestWithParam<ReadErrorCase> {};

// One read of a 4 MiB tutorial fails: the run says so and ends with exit code 1, and
// nothing is replaced. The tutorial is the one the run found (or the one its undo made,
// with the backup the one it found); the work file stays.
TEST_P(ReadError, OfTheTutorialIsReportedAndNothingIsReplaced) {
    if (strace_missing()) GTEST_SKIP() << "strace is not installed";
    const ReadErrorCase& c = GetParam();
    ScriptedRun r;
    r.tutorial("lesson.tut", big_lesson(4 * 1024));
    std::string old = read_file(r.dir / "lesson.tut");
    RunResult res = run_on_script("vkedit", r.dir / "steps.txt", c.steps + "snap\nkey Esc\n", {r.dir / "lesson"}, {},
                                  failing_read(r.dir / "lesson.tut", c.nth));
    EXPECT_EQ(res.exit_code, 1) << res.err;
    EXPECT_TRUE(has(res, "Could not read tutorial file")) << res.out;
    EXPECT_TRUE(file_exists(r.dir / "lesson.$$$"));
    if (c.after_undo) {
        std::string committed = old;
        committed.erase(committed.find(std::string(3, '\0')), 3);  // the delays before the first key
        EXPECT_EQ(read_file(r.dir / "lesson.tut"), committed);
        EXPECT_EQ(read_file(r.dir / "lesson.bak"), old);
    } else {
        EXPECT_EQ(read_file(r.dir / "lesson.tut"), old);
        EXPECT_FALSE(file_exists(r.dir / "lesson.bak"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tutorial, ReadError, ::testing::ValuesIn(read_error_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The player and the export read the same way: an error is no end of the tutorial.
TEST(ReadError, OfTheTutorialEndsThePlayerAndTheExportWithAMessage) {
    if (strace_missing()) GTEST_SKIP() << "strace is not installed";
    ScriptedRun r;
    r.tutorial("lesson.tut", big_lesson(4 * 1024));
    const std::string tutorial = r.dir / "lesson.tut";
    RunResult play =
        run_on_script("vkplay", r.dir / "steps.txt", "snap\nkey Esc\n", {r.dir / "lesson"}, {}, failing_read(tutorial, 20));
    EXPECT_EQ(play.exit_code, 1) << play.err;
    EXPECT_TRUE(has(play, "Could not read tutorial file")) << play.out;

    const std::string cast = r.dir / "lesson.cast";
    std::vector<std::string> export_command = failing_read(tutorial, 20);
    for (const std::string& word : {bin_path("vktut"), std::string("export"), tutorial}) export_command.push_back(word);
    RunResult exported = run_program(export_command);
    EXPECT_EQ(exported.exit_code, 1) << exported.err;
    EXPECT_NE(exported.err.find("could not read"), std::string::npos) << exported.err;
    EXPECT_FALSE(file_exists(cast));
}

// The configuration's read failing ends the run before a file is made; the help file's
// shows an error box where the help screen would be, and the run goes on.
TEST(ReadError, OfTheConfigurationEndsTheRunAndOfTheHelpFileIsShown) {
    if (strace_missing()) GTEST_SKIP() << "strace is not installed";
    ScriptedRun r;
    r.tutorial("lesson.tut", lesson);
    const std::string steps = r.dir / "steps.txt";
    RunResult config =
        run_on_script("vkedit", steps, save_steps, {r.dir / "lesson"}, {}, failing_read(bin_path("vkedit.VK"), 1));
    EXPECT_EQ(config.exit_code, 1) << config.err;
    EXPECT_TRUE(has(config, "could not read config file")) << config.out;
    EXPECT_FALSE(file_exists(r.dir / "lesson.$$$"));

    RunResult help = run_on_script("vkedit", steps, "key n\nhold CA\nhold\nsnap\nkey Esc\nkey Esc\nkey a\nkey b\n",
                                   {r.dir / "lesson"}, {}, failing_read(bin_path("vkedit.HLP"), 1));
    EXPECT_EQ(help.exit_code, 0) << help.err;
    std::vector<Snap> shown = snaps(help.out);
    ASSERT_FALSE(shown.empty()) << help.out;
    EXPECT_NE(shown[0].text.find("Could not read help file"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(file_exists(r.dir / "lesson.bak"));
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
    RunResult config = run_on_script(program, r.dir / "steps.txt", "key n\n", {r.dir / "lesson"});
    EXPECT_EQ(config.exit_code, 1) << config.out;

    ::unlink((r.dir / "vkedit.VK").c_str());
    write_file(r.dir / "vkedit.VK", read_file(bin_path("vkedit.VK")));
    ASSERT_EQ(::mkfifo((r.dir / "vkedit.HLP").c_str(), 0644), 0);
    RunResult help = run_on_script(program, r.dir / "steps.txt", "key n\n" + command("Esc") + "key a\n", {r.dir / "lesson"});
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

// Every file the run makes beside a 0600 tutorial (the work file, the undo's new one,
// VKEDIT.TMP with the text of a commentary taken out) is 0600 from its first moment:
// strace shows the mode each creating open asks for.
TEST(Modes, FilesMadeBesideA0600TutorialAreNeverWiderFromTheStart) {
    if (strace_missing()) GTEST_SKIP() << "strace is not installed";
    ScriptedRun r;
    r.tutorial("lesson.tut", "text 1,1 \"Lesson\"\nkey a\ncommentary 12x3 at 5,5 \"Old note\"\nkey b\nkey c\n");
    ::chmod((r.dir / "lesson.tut").c_str(), 0600);
    std::string log = r.dir / "calls.txt";
    RunOptions options;
    options.cwd = r.dir.path();
    RunResult res = r.run("key n\nkey a\n" + command("d") + command("U") + "type 0\nkey Enter\n" + command("Alt-X") +
                              "key 2\nkey y\n",
                          "lesson", options, {strace_program(), "-f", "-qq", "-o", log, "-e", "trace=open,openat"});
    EXPECT_EQ(res.exit_code, 0) << res.out;
    int work_files = 0, exchange_files = 0;
    for (const auto& [name, mode] : created_files(log)) {
        EXPECT_EQ(mode & ~0600u, 0u) << name << " was made " << std::oct << mode;
        work_files += name.ends_with("lesson.$$$");
        exchange_files += name.ends_with("VKEDIT.TMP");
    }
    EXPECT_EQ(work_files, 2);
    EXPECT_EQ(exchange_files, 1);
    for (const char* name : {"lesson.tut", "lesson.bak", "VKEDIT.TMP"}) {
        struct stat st;
        ASSERT_EQ(::stat((r.dir / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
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
