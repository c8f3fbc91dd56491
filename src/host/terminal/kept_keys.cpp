/*
 * Guesses the terminal from environment variables and looks up in a fixed table whether it keeps a
 * given key. The family found by the first function is what the second one expects.
 * TerminalFamily::other has no row, so an unknown terminal is taken to keep nothing.
 */
#include "host/terminal/kept_keys.h"

#include <cstdlib>
#include <iterator>
#include <string_view>

#include "pc/us_keyboard.h"

namespace vk::host {

namespace {

using pc::UsKey;

// A row names a key and its modifiers; the PC word is worked out at lookup. A new row also needs
// the count in the static_assert raised.
struct KeptKey {
    TerminalFamily family;
    UsKey key;
    pc::KeyMods mods;
};

// Measured with each terminal's default settings.
// clang-format off
constexpr KeptKey kept_keys[] = {
    {TerminalFamily::vte,       UsKey::F10,   {}},               // its menu
    {TerminalFamily::vte,       UsKey::F10,   {.shift = true}},  // its context menu
    {TerminalFamily::vte,       UsKey::Minus, {.ctrl = true}},   // zoom out
    {TerminalFamily::konsole,   UsKey::F1,    {.shift = true}},  // "what's this" help
    {TerminalFamily::konsole,   UsKey::Minus, {.ctrl = true}},   // zoom out
    {TerminalFamily::urxvt,     UsKey::S,     {.alt = true}},    // its search
    {TerminalFamily::alacritty, UsKey::Minus, {.ctrl = true}},   // zoom out
    {TerminalFamily::foot,      UsKey::Minus, {.ctrl = true}},   // zoom out
};
// clang-format on
static_assert(std::size(kept_keys) == 8);

// A variable that is set but empty counts as not set.
bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Accepts the name alone or followed by '-': "foot-direct" is foot, "footer" is not. Comparing the
// sizes first keeps the index in range.
bool term_is(std::string_view term, std::string_view family) {
    return term.starts_with(family) && (term.size() == family.size() || term[family.size()] == '-');
}

}  // namespace

TerminalFamily terminal_family_from_environment() {
    const char* term_value = std::getenv("TERM");
    std::string_view term = term_value ? term_value : "";
    // The order decides when several match: KONSOLE_VERSION wins over VTE_VERSION, and both win
    // over TERM.
    if (set("KONSOLE_VERSION")) return TerminalFamily::konsole;
    if (set("VTE_VERSION")) return TerminalFamily::vte;
    if (term.starts_with("rxvt")) return TerminalFamily::urxvt;
    if (term_is(term, "alacritty") || set("ALACRITTY_WINDOW_ID")) return TerminalFamily::alacritty;
    if (term_is(term, "foot") || term_is(term, "foot-extra")) return TerminalFamily::foot;
    return TerminalFamily::other;
}

bool terminal_keeps_key(TerminalFamily family, std::uint16_t word) {
    for (const KeptKey& k : kept_keys) {
        // Compares words, so a chord that gives the same word as a listed one counts as kept too.
        if (k.family == family && pc::us_key_word(k.key, k.mods) == word) return true;
    }
    return false;
}

}  // namespace vk::host
