// The screen planner as it was first written (slow and plain), to check the fast one by.
#pragma once

#include <cstdint>
#include <vector>

#include "record/frame.h"

namespace vk::test {

// What record::append_screen_changes appends, found by walking every choice.
void reference_screen_changes(std::vector<std::uint8_t>& out, const record::Cells& from,
                              const record::Cells& to, bool whole,
                              const std::vector<bool>* skip_characters = nullptr);

}  // namespace vk::test
