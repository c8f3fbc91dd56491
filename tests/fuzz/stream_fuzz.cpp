// libFuzzer target: random byte streams through feed_byte. A long run by hand:
//   cmake --preset fuzz && cmake --build build/fuzz --target fuzz_stream
//   build/fuzz/bin/fuzz_stream -max_len=20000 -max_total_time=600
#include <cstdio>
#include <cstdlib>

#include "support/stream_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks where the screen lies: video memory, or a shadow buffer whose
    // offset is near the top of its segment.
    vk::pc::PcOptions options;
    if (size > 0 && (data[0] & 1)) options.shadow_buffer = {0x9000, 0xF000};
    if (size > 0 && (data[0] & 2)) options.video_mode = 7;
    std::string fault = vk::test::fuzz_stream(data, size, options);
    if (!fault.empty()) {
        std::fprintf(stderr, "stream fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
