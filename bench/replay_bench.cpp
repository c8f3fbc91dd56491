// Fast-forward replay of a large tutorial through the copy loop, against a plain block
// copy of the same file in the same run; and the peak memory of the replay for a 1 MiB and
// a 256 MiB tutorial, which must be the same (the tutorial is a stream).
//   replay_bench [MiB]     (default 256; VKEDIT_BENCH_DIR picks the folder, default /tmp)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "commands/edit_run.h"
#include "stream/editor_state.h"
#include "screen/video.h"
#include "replay_support.h"

namespace {

using vk::bench::seconds_since;
using vk::bench::replay;
using Clock = vk::bench::Clock;

long peak_rss_kib() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The plain copy: read and write in blocks of 1 MiB, synced at the end as the work file is.
double plain_copy(const std::string& from, const std::string& to) {
    static std::vector<char> block(1u << 20);
    Clock::time_point start = Clock::now();
    int in = ::open(from.c_str(), O_RDONLY);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (ssize_t n; (n = ::read(in, block.data(), block.size())) > 0;) {
        if (::write(out, block.data(), static_cast<std::size_t>(n)) != n) std::perror("write");
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
    return seconds_since(start);
}

struct Figures {
    double copy, replay;
    long rss_kib;
};

Figures measure(const std::string& dir, std::size_t mib) {
    std::string tutorial = dir + "/replay" + std::to_string(mib) + ".tut";
    // Written by a child, so that its buffers do not count in this process's peak memory.
    pid_t writer = ::fork();
    if (writer == 0) {
        vk::bench::TutorialWriter(tutorial).write(mib << 20);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    Figures f{1e30, 1e30, 0};
    for (int round = 0; round < 3; ++round) {  // the best of three: the machine is shared
        f.copy = std::min(f.copy, plain_copy(tutorial, dir + "/copy.$$$"));
        f.replay = std::min(f.replay, replay(tutorial, dir + "/replay.$$$"));
    }
    if (std::filesystem::file_size(dir + "/replay.$$$") > std::filesystem::file_size(tutorial)) {
        std::fprintf(stderr, "replay: the work file is longer than the tutorial\n");
    }
    f.rss_kib = peak_rss_kib();
    for (const char* name : {"/copy.$$$", "/replay.$$$"}) std::filesystem::remove(dir + name);
    std::filesystem::remove(tutorial);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t big = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const char* d = std::getenv("VKEDIT_BENCH_DIR");
    std::string dir =
        d ? d : (std::filesystem::temp_directory_path() / "vkedit-replay-bench").string();
    std::filesystem::create_directories(dir);

    vk::pc::Pc pc;  // a host that does nothing: in fast-forward nothing waits
    Figures small = measure(dir, 1);
    Figures large = measure(dir, big);

    std::printf("%-10s %10s %10s %7s %12s\n", "tutorial", "copy s", "replay s", "ratio",
                "peak RSS KiB");
    for (auto [mib, f] : {std::pair{std::size_t{1}, small}, std::pair{big, large}}) {
        std::printf("%6zu MiB %10.3f %10.3f %7.2f %12ld\n", mib, f.copy, f.replay,
                    f.replay / f.copy, f.rss_kib);
    }
    double ratio = large.replay / large.copy;
    long growth = large.rss_kib - small.rss_kib;
    std::printf("replay/copy %.2f (limit 4), peak memory growth %ld KiB (limit 1024)\n", ratio,
                growth);
    return ratio <= 4.0 && growth <= 1024 ? 0 : 1;
}
