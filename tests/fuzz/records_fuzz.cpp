// libFuzzer target: random byte streams with command records through feed_byte, questions
// and boxes answered from the input. A long run by hand:
//   cmake --preset fuzz && cmake --build build/fuzz --target fuzz_records
//   build/fuzz/bin/fuzz_records -max_len=20000 -max_total_time=600
#include <cstdio>
#include <cstdlib>

#include "support/records_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string fault = vk::test::fuzz_records(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "records fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
