// Fuzz target: `vktut export` of random tutorials. The first byte picks the format; the
// rest is the tutorial (a locked one is opened with its own password). Each export gives
// an output or an error, never a crash or a hang; a cast is well formed (a header line,
// then one JSON array a line, its times in order, every control character escaped, all of
// it UTF-8) and the same tutorial gives the same bytes again; a picture starts and ends as
// its format says. A long run by hand:
//   cmake --preset fuzz && cmake --build build/fuzz --target fuzz_export
//   build/fuzz/bin/fuzz_export -max_len=4000 -max_total_time=600
#include "support/export_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::fuzz::export_bytes(data, size);
    return 0;
}
