// Fuzz target: the vktut text form. Random text is built (or refused with line numbers,
// never a crash); what builds, dumped and built again, gives the same bytes. Random bytes
// as a tutorial are dumped, and the dump builds back to those very bytes.
#include "support/text_form_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::fuzz::text_form_bytes(data, size);
    return 0;
}
