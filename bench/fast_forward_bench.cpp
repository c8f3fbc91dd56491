// Fast-forward of the whole program against copies of the same file, delay runs of
// growing length, and start-up, side by side in one run (the best of several each: the
// machine is shared).
//   fast_forward_bench [MiB...]   (default 64 256)
//   fast_forward_bench --write FILE MiB   (only writes the tutorial, for a profiler)
// VKEDIT_BENCH_DIR picks the folder on disk (default /tmp); the tmpfs one is /dev/shm.
//
// Fast-forward is `vkedit` itself on a tutorial of mixed records, answering no to the
// password question and giving "Save changes" (Alt-X 2 y) at the first stop, so that it
// replays the whole file to the end and puts the work file in the tutorial's place. The
// safe copy is `cat` into a file and then fsync, as the editor syncs its work file; the
// plain copy is `cat` alone. Beside them, the floor any replay of the file stands on: its
// records walked alone, from memory, with nothing done for them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "replay_support.h"
#include "stream/format.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vk::bench::Clock;
using vk::bench::seconds_since;

struct ChildRun {
    double seconds = 0;
    long max_rss_kib = 0;
    long minor_faults = 0;
    int status = -1;  // exit code, or 128 + signal
};

std::string program_folder() {
    return fs::canonical("/proc/self/exe").parent_path().string();
}

// Runs argv with standard output into out_path (or /dev/null) and the environment added,
// through measure_child, which reports the figures of that program alone.
ChildRun run_child(const std::vector<std::string>& argv, const std::string& out_path,
                   const std::vector<std::string>& extra_env = {}) {
    static const std::string measure = program_folder() + "/measure_child";
    std::vector<std::string> words{measure, out_path.empty() ? "/dev/null" : out_path};
    words.insert(words.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (auto& a : words) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env_text(extra_env);
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    int report[2];
    if (::pipe(report) != 0) std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], 1);
    posix_spawn_file_actions_addclose(&actions, report[0]);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) {
        std::fprintf(stderr, "cannot run %s\n", args[0]);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    char text[200] = "";
    ssize_t n = ::read(report[0], text, sizeof text - 1);
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildRun r;
    if (n <= 0 || std::sscanf(text, "%lf %ld %ld %d", &r.seconds, &r.max_rss_kib, &r.minor_faults, &r.status) != 4) {
        std::fprintf(stderr, "measure_child gave no figures for %s\n", argv[0].c_str());
        std::exit(2);
    }
    return r;
}

// ---- fast-forward against copies ----------------------------------------------------------

struct CopyFigures {
    double fast_forward = 1e30, safe_copy = 1e30, plain_copy = 1e30, walk = 1e30;
    long max_rss_kib = 0;
};

// ---- the floor: the records walked alone ----------------------------------------------------

// A record's length from its first bytes, by table: the fixed part by opcode, and the count
// byte where there is one (text runs, data blocks). Bytes that start no record of the
// screen take one byte, which is no slower than anything a replay does with them.
struct LengthTable {
    std::array<std::uint8_t, 256> fixed{}, count_at{};
    constexpr LengthTable() {
        namespace op = vk::op;
        fixed.fill(1);
        fixed[op::text_run] = 4, count_at[op::text_run] = 3;
        fixed[op::data_block] = 2, count_at[op::data_block] = 1;
        fixed[op::cursor] = fixed[op::keystroke] = 3;
        fixed[op::horizontal_run] = fixed[op::vertical_run] = 5;
        fixed[op::rectangle] = 6;
        fixed[op::block_move] = 7;
        for (int filler : {int{op::cursor_character}, 0x07, 0x08, 0x0B, 0x0D, 0x0E}) fixed[filler] = 2;
    }
};

// The walk from record start to record start through `bytes`, one record after the other
// with no branch on its kind (the fastest of the walks tried; a switch on the kind, a jump a
// kind, and delay runs folded eight bytes at a time were all slower): every replay of the
// file does at least this. Returns the number of records, which keeps the walk from being
// left out.
std::size_t walk_records(const std::vector<std::uint8_t>& bytes) {
    static constexpr LengthTable table;
    const std::uint8_t* b = bytes.data();
    const std::size_t n = bytes.size() - 256;  // the file; 256 bytes of padding behind it
    std::size_t records = 0;
    for (std::size_t i = 0; i < n; ++records) {
        std::uint8_t op = b[i];
        std::size_t at = table.count_at[op];
        i += table.fixed[op] + (at ? vk::count_of(b[i + at]) : 0);
    }
    return records;
}

double walk_seconds(const std::string& tutorial, int rounds) {
    std::ifstream in(tutorial, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() + 256, 0x07);
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point start = Clock::now();
        std::size_t records = walk_records(bytes);
        best = std::min(best, seconds_since(start));
        if (records == 0) std::fprintf(stderr, "the walk found no records\n");
    }
    return best;
}

// Each copy writes a file of a new name (no O_TRUNC freeing the last round's copy inside
// the timed region), and every timed command starts after a sync.
double safe_copy(const std::string& from, const std::string& to) {
    ::sync();
    Clock::time_point start = Clock::now();
    run_child({"/bin/cat", from}, to);
    int fd = ::open(to.c_str(), O_WRONLY);
    ::fsync(fd);
    ::close(fd);
    return seconds_since(start);
}

double plain_copy(const std::string& from, const std::string& to) {
    ::sync();
    Clock::time_point start = Clock::now();
    run_child({"/bin/cat", from}, to);
    return seconds_since(start);
}

// One edit run that saves at the first stop. The finished run leaves the work file as the
// tutorial and the tutorial as the backup; the backup is put back for the next round.
ChildRun fast_forward_run(const std::string& vkedit, const std::string& dir) {
    std::string tutorial = dir + "/lesson.tut";
    std::string backup = dir + "/lesson.bak";
    ::sync();
    ChildRun r = run_child({vkedit, tutorial}, "", {"VKEDIT_SCRIPT=" + dir + "/save.steps"});
    if (r.status != 0) {
        std::fprintf(stderr, "vkedit ended with status %d\n", r.status);
        std::exit(2);
    }
    fs::remove(tutorial);
    fs::rename(backup, tutorial);
    return r;
}

CopyFigures measure_copies(const std::string& vkedit, const std::string& dir, std::size_t mib,
                           int rounds) {
    fs::create_directories(dir);
    std::string tutorial = dir + "/lesson.tut";
    vk::bench::TutorialWriter(tutorial).write(mib << 20);
    std::ofstream(dir + "/save.steps") << "key n\nhold CA\nhold\nkey Alt-X\nkey 2\nkey y\n";
    CopyFigures f;
    for (int round = 0; round < rounds; ++round) {
        ChildRun ff = fast_forward_run(vkedit, dir);
        f.fast_forward = std::min(f.fast_forward, ff.seconds);
        f.max_rss_kib = std::max(f.max_rss_kib, ff.max_rss_kib);
        const std::string safe = dir + "/safe-" + std::to_string(round) + ".out";
        const std::string plain = dir + "/plain-" + std::to_string(round) + ".out";
        f.safe_copy = std::min(f.safe_copy, safe_copy(tutorial, safe));
        f.plain_copy = std::min(f.plain_copy, plain_copy(tutorial, plain));
        fs::remove(safe);  // outside the timed region
        fs::remove(plain);
    }
    f.walk = walk_seconds(tutorial, rounds);
    fs::remove_all(dir);
    return f;
}

// ---- delay runs ---------------------------------------------------------------------------

// Fast-forward cost a byte of a file, in process; the work file in tmpfs so that only the
// replay is measured.
double ns_per_byte(const std::string& dir, const std::vector<std::uint8_t>& bytes, int rounds) {
    std::string tutorial = dir + "/delays.tut";
    std::ofstream(tutorial, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const std::string work = dir + "/delays-" + std::to_string(round) + ".$$$";
        ::sync();
        double t = vk::bench::replay(tutorial, work);
        fs::remove(work);
        best = std::min(best, t);
        if (t > 5.0) break;  // one round of a slow replay is enough
    }
    fs::remove(tutorial);
    return best * 1e9 / static_cast<double>(bytes.size());
}

const std::vector<std::uint8_t> text_record = {0x01, 0x00, 0x00, 0x01, 'A'};

// Runs of `run` delay records, each before a text record, to about `size` bytes.
std::vector<std::uint8_t> delay_runs(std::size_t run, std::size_t size) {
    std::vector<std::uint8_t> b;
    while (b.size() < size) {
        b.insert(b.end(), run, 0x00);
        b.insert(b.end(), text_record.begin(), text_record.end());
    }
    return b;
}

// ---- start-up -----------------------------------------------------------------------------

struct StartFigures {
    ChildRun vkedit, baseline;
};

StartFigures measure_start(const std::string& vkedit, const std::string& dir, int rounds) {
    fs::create_directories(dir);
    std::string tutorial = dir + "/tiny.tut";
    std::ofstream(dir + "/tiny.steps") << "key n\n";
    StartFigures best;
    best.vkedit.seconds = best.baseline.seconds = 1e30;
    for (int round = 0; round < rounds; ++round) {
        std::ofstream(tutorial, std::ios::binary)
            .write(reinterpret_cast<const char*>(text_record.data()), static_cast<std::streamsize>(text_record.size()));
        ::sync();
        ChildRun v = run_child({vkedit, tutorial}, "", {"VKEDIT_SCRIPT=" + dir + "/tiny.steps"});
        if (v.seconds < best.vkedit.seconds) best.vkedit = v;
        ::sync();
        ChildRun b = run_child({program_folder() + "/print_line"}, "");
        if (b.seconds < best.baseline.seconds) best.baseline = b;
    }
    fs::remove_all(dir);
    return best;
}

const char* verdict(bool ok) { return ok ? "ok" : "OVER"; }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write") {
        vk::bench::TutorialWriter(argv[2]).write(std::strtoul(argv[3], nullptr, 10) << 20);
        return 0;
    }
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {64, 256};
    const char* d = std::getenv("VKEDIT_BENCH_DIR");
    std::string disk = (d ? fs::path(d) : fs::temp_directory_path()) / "vkedit-ff-bench";
    std::string tmpfs = "/dev/shm/vkedit-ff-bench";
    std::string vkedit = program_folder() + "/../bin/vkedit";
    bool all_ok = true;

    std::printf("fast-forward of the whole program (Save changes at the first stop), best of 3\n");
    std::printf("%-6s %5s %7s %7s %7s %8s %8s %7s %6s %9s\n", "where", "MiB", "ff s", "safe s", "plain s",
                "ff/safe", "ff/plain", "walk s", "floor", "peak KiB");
    for (auto [where, dir] : {std::pair{"disk", disk}, std::pair{"tmpfs", tmpfs}}) {
        for (std::size_t mib : sizes) {
            CopyFigures f = measure_copies(vkedit, dir, mib, 3);
            bool on_disk = std::string(where) == "disk";
            double to_safe = f.fast_forward / f.safe_copy, to_plain = f.fast_forward / f.plain_copy;
            // The copy the target compares with, and what a replay costs at the least: the
            // walk, then the copy's own work of putting the bytes in the file.
            double copy = on_disk ? f.safe_copy : f.plain_copy;
            double floor = 1 + f.walk / copy;
            std::printf("%-6s %5zu %7.3f %7.3f %7.3f %8.2f %8.2f %7.3f %6.2f %9ld\n", where, mib, f.fast_forward,
                        f.safe_copy, f.plain_copy, to_safe, to_plain, f.walk, floor, f.max_rss_kib);
            bool ok = f.max_rss_kib < 8 * 1024 && (on_disk ? to_safe <= 1.5 : to_plain <= 2.5);
            all_ok = all_ok && ok;
        }
    }
    std::printf("targets: ff/safe <= 1.5 on disk, ff/plain <= 2.5 on tmpfs, peak < 8192 KiB\n");
    std::printf("walk: the records walked alone, from memory; floor: 1 + walk / the copy of the target\n\n");

    fs::create_directories(tmpfs);
    vk::pc::Pc pc;  // a host that does nothing: in fast-forward nothing waits
    std::printf("delay runs before a text record, fast-forward in process, best of 3\n");
    std::printf("%-28s %10s %10s\n", "tutorial", "bytes", "ns/byte");
    double short_runs = ns_per_byte(tmpfs, delay_runs(4, 1u << 20), 3);
    std::printf("%-28s %10u %10.2f\n", "runs of 4, 1 MiB", 1u << 20, short_runs);
    double of_256 = ns_per_byte(tmpfs, delay_runs(256, 4u << 20), 3);
    std::printf("%-28s %10u %10.2f\n", "runs of 256, 4 MiB", 4u << 20, of_256);
    double longest = 0;
    for (std::size_t run : {16384u, 65536u, 262144u}) {
        std::vector<std::uint8_t> b = delay_runs(run, 1);
        double ns = ns_per_byte(tmpfs, b, 3);
        longest = ns;
        std::printf("one run of %-17zu %10zu %10.2f\n", run, b.size(), ns);
    }
    std::printf("run of 262144 / runs of 4: %.2f (target <= 2: %s)\n\n", longest / short_runs,
                verdict(longest / short_runs <= 2.0));
    all_ok = all_ok && longest / short_runs <= 2.0;

    // Whole-screen rectangles: 2000 cells each, every other byte.
    std::vector<std::uint8_t> rectangles;
    while (rectangles.size() < (1u << 20)) rectangles.insert(rectangles.end(), {0x05, 0x00, 0x00, 0x50, 0x19, 0x20});
    double rect_ns = ns_per_byte(tmpfs, rectangles, 3);
    std::printf("whole-screen rectangles, 1 MiB: %.2f ns/byte, %.1f MB/s\n\n", rect_ns, 1e3 / rect_ns);
    fs::remove_all(tmpfs);

    StartFigures s = measure_start(vkedit, tmpfs, 20);
    std::printf("start-up, best of 20 (tmpfs)       ms   minor faults   peak KiB\n");
    std::printf("%-32s %7.2f %14ld %10ld\n", "vkedit on a tiny tutorial", s.vkedit.seconds * 1e3,
                s.vkedit.minor_faults, s.vkedit.max_rss_kib);
    std::printf("%-32s %7.2f %14ld %10ld\n", "a C++ program printing a line", s.baseline.seconds * 1e3,
                s.baseline.minor_faults, s.baseline.max_rss_kib);
    double start_ratio = s.vkedit.seconds / s.baseline.seconds;
    std::printf("start-up ratio %.2f (target <= 2: %s)\n", start_ratio, verdict(start_ratio <= 2.0));
    all_ok = all_ok && start_ratio <= 2.0;
    return all_ok ? 0 : 1;
}
