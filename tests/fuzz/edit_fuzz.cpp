// libFuzzer target: random byte streams cut at the stops the input's first bytes pick,
// retimed and joined. Each edit either goes through or is refused with a reason, never
// crashes; a cut that goes through keeps the stops that are to remain, a retime all. A long run by hand:
//   cmake --preset fuzz && cmake --build build/fuzz --target fuzz_edit
//   build/fuzz/bin/fuzz_edit -max_len=4000 -max_total_time=600
#include <cstdio>
#include <cstdlib>

#include "record/tutorial_edit.h"

namespace {

void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "edit fuzz: %s\n", what);
    std::abort();
}

}  // namespace

// The first byte picks the edit (each replays the stream a few times, so one edit a run
// keeps the runs quick), the next two its operands.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vk::record;
    if (size < 3) return 0;
    const std::span<const std::uint8_t> tutorial(data + 3, size - 3);
    switch (data[0] % 3) {
        case 0: {
            const auto stops = static_cast<int>(replay_stops(tutorial).stops.size());
            if (stops == 0) return 0;
            const int first = 1 + data[1] % stops;
            const int last = first + data[2] % (stops - first + 1);
            const EditResult cut = cut_stops(tutorial, first, last);
            expect(!cut.error.empty() || cut.stops == stops - (last - first + 1), "a cut kept the wrong stops");
            break;
        }
        case 1: {
            // Delays only change: nothing shown changes, so a retime is never refused.
            const EditResult faster = retime(tutorial, 0.25 + data[1] / 16.0, 1 + data[2] % 40);
            expect(faster.error.empty(), "a retime was refused");
            break;
        }
        default: {
            const std::size_t half = data[1] * tutorial.size() / 256;
            const EditResult joined = join({tutorial.first(half), tutorial.subspan(half)});
            expect(!joined.error.empty() || joined.stops == static_cast<int>(replay_stops(joined.bytes).stops.size()),
                   "a join miscounted its stops");
            break;
        }
    }
    return 0;
}
