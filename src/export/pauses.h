// How long a viewer who cannot press a key sees each stop: the animated GIF holds the
// screen this long at a key stop and at a commentary, and at its end before it plays
// again. All in timer ticks (18.2 a second).
#pragma once

#include <cstdint>
#include <string_view>

namespace vk::vktut {

inline constexpr std::uint64_t key_stop_pause_ticks = 18;  // about a second
inline constexpr std::uint64_t end_pause_ticks = 55;       // about 3 seconds

// A commentary: at least 2 seconds, and time to read it (about 15 characters a second).
inline std::uint64_t commentary_pause_ticks(std::string_view text) {
    constexpr std::uint64_t least = 36;
    std::uint64_t characters = 0;
    for (const char c : text) characters += c != ' ' && c != '\n';
    return least + characters * 18 / 15;
}

}  // namespace vk::vktut
