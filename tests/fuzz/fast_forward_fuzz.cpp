// libFuzzer target: random tutorials through the copy loop a span at a time and byte by
// byte, which must agree. A long run by hand:
//   cmake --preset fuzz && cmake --build build/fuzz --target fuzz_fast_forward
//   build/fuzz/bin/fuzz_fast_forward -max_len=200000 -max_total_time=600
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/fast_forward_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks where fast-forward ends, how the screen and INT 10h stand, and
    // whether the delays before a key are played.
    vk::test::FastForwardSetup setup{"fuzz", -1, false, false};
    if (data[0] & 1) setup.skip_target = static_cast<std::int16_t>(data[0] >> 3);
    setup.shadow_at_segment_end = (data[0] & 2) != 0;
    setup.hooked_int10 = (data[0] & 4) != 0;
    setup.plays_delays_in_automatic_keys = (data[0] & 0x80) != 0;
    static const std::string folder = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string f = std::string(base) + "/vkedit-ff-fuzz-" + std::to_string(::getpid());
        ::mkdir(f.c_str(), 0700);
        return f;
    }();
    std::string fault = vk::test::compare_feeds(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), setup, folder);
    if (!fault.empty()) {
        std::fprintf(stderr, "fast-forward fuzz:%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
