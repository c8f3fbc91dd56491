// libFuzzer target: random byte streams through the record walker and through feed_byte,
// which must agree on where every record ends. A long run by hand:
//   cmake --preset fuzz && cmake --build build/fuzz --target fuzz_record_walk
//   build/fuzz/bin/fuzz_record_walk -max_len=20000 -max_total_time=600
#include <cstdio>
#include <cstdlib>

#include "support/record_walk_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string fault = vk::test::compare_walk_with_feed(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "record walk fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
