// kill -9 during a save ("Save changes") and during an undo's commit, on a tutorial of
// several MiB: after every kill the tutorial's name holds a whole tutorial, byte for byte
// the old one or the new one, and the next run starts normally.
//
// Two ways of choosing the moment: random moments over the whole run (VKEDIT_CRASH_KILLS
// sets how many of each, 30 by default), and every system call of the replacement itself,
// the process killed as it enters the call (strace's fault injection).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "support/files.h"

namespace vk::test {
namespace {

// What the author does: at the first stop, "Save changes", or U 0 (commit and replay).
const char* const save_steps = "key n\nhold CA\nhold\nkey Alt-X\nkey 2\nkey y\n";
const char* const undo_steps = "key n\nhold CA\nhold\nkey u\ntype 0\nkey Enter\n";

int kills_wanted() {
    const char* n = std::getenv("VKEDIT_CRASH_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 30;
}

// Starts `argv` in `cwd` with the script, its output thrown away.
pid_t start(const std::vector<std::string>& argv, const std::string& cwd, const std::string& script) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::setenv("VKEDIT_SCRIPT", script.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Crash : public ::testing::Test {
protected:
    void SetUp() override {
        // A first stop behind three delays (cut in the new file), then about 4 MiB of data
        // blocks and a second stop.
        build_tutorial("text 1,1 \"Lesson\"\ndelay 3\nkey a\n", dir / "head.tut");
        build_tutorial("data 41*256\n", dir / "block.tut");
        build_tutorial("key b\n", dir / "tail.tut");
        std::string block = read_file(dir / "block.tut");
        old_ = read_file(dir / "head.tut");
        for (int i = 0; i < 16000; ++i) old_ += block;
        old_ += read_file(dir / "tail.tut");
        for (const char* f : {"head.tut", "block.tut", "tail.tut"}) std::remove((dir / f).c_str());
        new_ = old_;
        new_.erase(new_.find(std::string(3, '\0')), 3);
        write_file(dir / "save.txt", save_steps);
        write_file(dir / "undo.txt", undo_steps);
        write_file(dir / "next.txt", "key n\n");
    }

    void fresh() {
        std::string cmd = "cd '" + dir.path() + "' && rm -f lesson.bak lesson.\\$\\$\\$*";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        write_file(dir / "lesson.tut", old_);
    }

    std::vector<std::string> vkedit() const { return {bin_path("vkedit"), dir / "lesson"}; }

    // After a kill: a whole tutorial under its name, and a run that starts as usual (it
    // waits at the first stop, where its script ends).
    void check_after_kill(const std::string& when, int& as_old, int& as_new) {
        std::string now = read_file(dir / "lesson.tut");
        bool is_old = now == old_, is_new = now == new_;
        EXPECT_TRUE(is_old || is_new) << when << ": the tutorial is " << now.size() << " bytes";
        as_old += is_old;
        as_new += is_new;
        int code = wait_for(start(vkedit(), dir.path(), dir / "next.txt"));
        EXPECT_EQ(code, 3) << when << ": the next run did not reach the first stop";
    }

    // How long a whole run takes, for spreading the kills over it.
    double seconds_of_run(const std::string& script) {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            fresh();
            auto t0 = std::chrono::steady_clock::now();
            wait_for(start(vkedit(), dir.path(), script));
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }

    void kill_at_random_moments(const std::string& script, const std::string& what) {
        double run = seconds_of_run(script);
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> moment(0.0, run * 1.2);
        int as_old = 0, as_new = 0, ended = 0, n = kills_wanted();
        for (int i = 0; i < n; ++i) {
            fresh();
            double at = moment(random);
            pid_t pid = start(vkedit(), dir.path(), script);
            timespec pause{static_cast<time_t>(at), static_cast<long>((at - static_cast<long>(at)) * 1e9)};
            ::nanosleep(&pause, nullptr);
            ::kill(pid, SIGKILL);
            if (wait_for(pid) != 128 + SIGKILL) ++ended;
            check_after_kill(what + " killed at " + std::to_string(at) + " s", as_old, as_new);
        }
        std::printf("%s: %d kills over %.3f s runs: %d left the old tutorial, %d the new one, %d runs had ended\n",
                    what.c_str(), n, run, as_old, as_new, ended);
        EXPECT_EQ(as_old + as_new, n);
    }

    // Every system call from the work file's last write on (for an undo, the replay that
    // follows too), each killed in turn as the process enters it.
    void kill_at_each_call(const std::string& script, const std::string& what) {
        if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
        fresh();
        std::string log = dir / "calls.txt";
        std::vector<std::string> traced{"strace", "-f", "-qq", "-o", log};
        const std::vector<std::string> program = vkedit();
        traced.insert(traced.end(), program.begin(), program.end());
        wait_for(start(traced, dir.path(), script));
        ASSERT_EQ(read_file(dir / "lesson.tut"), new_);

        // Each call as strace lists it ("PID name(args) = result"), numbered per name.
        std::ifstream lines(log);
        std::vector<std::pair<std::string, int>> calls;
        std::map<std::string, int> seen;
        std::size_t first = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string pid, call;
            words >> pid >> call;
            std::string name = call.substr(0, call.find('('));
            if (name.empty() || name.find_first_of("<+-") != std::string::npos) continue;
            calls.emplace_back(name, ++seen[name]);
            // The work file's close (its cut to length) begins the replacement; the write
            // just before it is its last block.
            if (name == "ftruncate" && first == 0) first = calls.size() >= 2 ? calls.size() - 2 : 0;
        }
        int as_old = 0, as_new = 0, points = 0;
        for (std::size_t i = first; i < calls.size(); ++i) {
            const auto& [name, nth] = calls[i];
            if (name == "exit_group" || name == "write") continue;
            fresh();
            std::vector<std::string> killed{"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + name,
                                            "-e", "inject=" + name + ":signal=KILL:when=" + std::to_string(nth)};
            killed.insert(killed.end(), program.begin(), program.end());
            wait_for(start(killed, dir.path(), script));
            ++points;
            check_after_kill(what + " killed entering " + name + " #" + std::to_string(nth), as_old, as_new);
        }
        std::printf("%s: killed at %d system calls of the replacement: %d left the old tutorial, %d the new one\n",
                    what.c_str(), points, as_old, as_new);
        EXPECT_GT(points, 5);
        EXPECT_GT(as_old, 0);
        EXPECT_GT(as_new, 0);
    }

    TempDir dir;
    std::string old_, new_;
};

TEST_F(Crash, KilledAtRandomMomentsOfASave) { kill_at_random_moments(dir / "save.txt", "save"); }
TEST_F(Crash, KilledAtRandomMomentsOfAnUndo) { kill_at_random_moments(dir / "undo.txt", "undo"); }
TEST_F(Crash, KilledAtEachCallOfASave) { kill_at_each_call(dir / "save.txt", "save"); }
TEST_F(Crash, KilledAtEachCallOfAnUndo) { kill_at_each_call(dir / "undo.txt", "undo"); }

}  // namespace
}  // namespace vk::test
