// How long a viewer who cannot press a key sees each stop: the cast (for players that do
// not wait) and the animated GIF hold the screen this long at a key stop and at a
// commentary, the GIF also at its end before it plays again. All in timer ticks (18.2 a
// second).
#pragma once

#include <cstdint>
#include <string_view>

namespace vk::vktut {

inline constexpr std::uint64_t key_stop_pause_ticks = 18;  // about a second
inline constexpr std::uint64_t least_reading_ticks = 36;   // about 2 seconds
inline constexpr std::uint64_t end_pause_ticks = 55;       // about 3 seconds

// The pauses at the stops, as shipped or as the command line sets them.
struct StopPauses {
    std::uint64_t key_ticks = key_stop_pause_ticks;
    std::uint64_t least_commentary_ticks = least_reading_ticks;
    std::uint64_t ticks_for_15_characters = 18;  // about 15 characters a second

    // A commentary: the least, and time to read it.
    std::uint64_t commentary_ticks(std::string_view text) const {
        std::uint64_t characters = 0;
        for (const char c : text) characters += c != ' ' && c != '\n';
        return least_commentary_ticks + characters * ticks_for_15_characters / 15;
    }
};

inline std::uint64_t commentary_pause_ticks(std::string_view text) { return StopPauses{}.commentary_ticks(text); }

}  // namespace vk::vktut
