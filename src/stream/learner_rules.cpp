/*
 * Sorts key records into stops for the learner and automatic keys, and gives an automatic key a
 * pause of its own when no delay came before it. LearnerRole receives the records, keeps its
 * KeyPace up to date and hands on to the virtual methods; the mode comes from the shared `editor`
 * at each key.
 */
#include "stream/learner_rules.h"

#include <charconv>

#include "input/key_names.h"
#include "screen/console.h"
#include "stream/editor_state.h"

namespace vk {

LearnerOptions& learner_options() {
    static LearnerOptions options;
    return options;
}

std::optional<std::uint32_t> ticks_from_text(std::string_view text) {
    std::uint32_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    // The whole text must be digits: "12x" stops short of the end, "-1" fails to parse, and 1001
    // is over the limit.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || ticks > 1000) return std::nullopt;
    return ticks;
}

std::uint32_t KeyPace::ticks_before_automatic_key(bool delays_ignored) {
    // Read before clearing, so one run of delays serves one key: of two automatic keys after a
    // delay, the first waits 0 ticks and the second the full pace.
    const bool had_delays = delays_;
    delays_ = false;
    return had_delays || delays_ignored ? 0 : learner_options().key_pace_ticks;
}

bool learner_stops_at_key() { return editor.single_key_mode(); }

void LearnerRole::delay() {
    pace_.delay_played();
    delay_tick();
}

void LearnerRole::key_stop(KeyCode key) {
    if (learner_stops_at_key()) {
        pace_.stop_passed();
        learner_key(key);
    } else {
        automatic_key(key, pace_.ticks_before_automatic_key(editor.ignore_delays != 0));
    }
}

void LearnerRole::commentary(Commentary box) {
    pace_.stop_passed();
    learner_commentary(box);
}

const char* learner_key_name(KeyCode key) {
    if (const char* name = key_name(key)) return name;
    // Only words with a zero character fall back to the key's own name; an unnamed word with a
    // character gives nullptr.
    if (key_char(key) != 0) return nullptr;
    return key_own_name(key);
}

}  // namespace vk

namespace vk {

bool show_learner_key_name(KeyCode key) {
    const char* name = learner_key_name(key);
    // A name is shown as text, never read as a format.
    status_print("%s", name ? name : "<Space?>");
    return name != nullptr;
}

}  // namespace vk
