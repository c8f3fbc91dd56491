// Fuzz target: random bytes from a terminal, split at every point (as reads of the
// terminal may split them). The decoder must never crash or hang; every key it decodes
// is a word a PC keyboard gives; shift states use only the shift bits; and how the bytes
// were split changes nothing it decodes.
#include "support/key_decoder_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::fuzz::decode_bytes(data, size);
    return 0;
}
