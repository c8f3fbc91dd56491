// The checks of the fuzz target tests/fuzz/text_form_fuzz.cpp, run also by a seeded unit test.
// The vktut text form. Random text is built (or refused with line numbers,
// never a crash); what builds, dumped and built again, gives the same bytes. Random bytes
// as a tutorial are dumped, and the dump builds back to those very bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "vktut/text_form.h"

namespace vk::fuzz {

inline void round_trip(std::span<const std::uint8_t> bytes) {
    std::string text = vktut::dump_text(bytes);
    vktut::BuildResult again = vktut::build_tutorial(text);
    if (!again.errors.empty()) std::abort();
    if (!std::equal(again.bytes.begin(), again.bytes.end(), bytes.begin(), bytes.end())) std::abort();
}

inline void text_form_bytes(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vktut::BuildResult built = vktut::build_tutorial(text);
    for (const vktut::TextProblem& p : built.errors) {
        if (p.line < 1 || p.message.empty()) std::abort();
    }
    if (built.errors.empty()) round_trip(built.bytes);
    round_trip({data, size});
}

}  // namespace vk::fuzz
