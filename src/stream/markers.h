// The four markers, once: what each sets, its name in the text form, the question that
// may take it out, and the editor's key and help line for it. The interpreter, the
// editor's local commands, the text form and the help screen's maker read this table.
#pragma once

#include <cstdint>
#include <string_view>

#include "stream/editor_state.h"
#include "stream/format.h"

namespace vk {

// A marker sets `mode` to `value`; one that repeats the mode in force is dropped.
struct Marker {
    std::uint8_t sub_code;
    std::uint8_t EditorState::*mode;
    std::uint8_t value;
    char key;               // the editor's local command that inserts it
    const char* text_name;  // marker NAME in the text form
    const char* question;   // asked before a marker that changes the mode stays
    const char* help;       // the help screen's line for it
};

// clang-format off
// in order of sub-code
// sub-code           mode in force               sets            key  text name        question                                   help
inline constexpr Marker markers[] = {
    {sub::use_delays,    &EditorState::ignore_delays, 0,              ')', "use-delays",    "Remove use delay marker? (y/n): ",        "use delays: from here on the recorded pauses count again"},
    {sub::ignore_delays, &EditorState::ignore_delays, 1,              '(', "ignore-delays", "Remove ignore delay marker? (y/n): ",     "ignore delays: from here on the pauses are not waited for"},
    {sub::single_key,    &EditorState::key_mode,      single_keys,    ']', "single-key",    "Remove single key marker? (y/n): ",       "single keys: from here on each key waits for a key press"},
    {sub::automatic_key, &EditorState::key_mode,      automatic_keys, '[', "auto-keys",     "Remove automatic key marker? (y/n): ",    "automatic keys: from here on the keys play by themselves"},
};
// clang-format on
static_assert(sizeof markers / sizeof markers[0] == 4);

constexpr const Marker* find_marker(std::uint8_t sub_code) {
    for (const Marker& m : markers) {
        if (m.sub_code == sub_code) return &m;
    }
    return nullptr;
}

constexpr const Marker* marker_for_key(unsigned key) {
    for (const Marker& m : markers) {
        if (static_cast<unsigned char>(m.key) == key) return &m;
    }
    return nullptr;
}

constexpr const Marker* marker_named(std::string_view name) {
    for (const Marker& m : markers) {
        if (name == m.text_name) return &m;
    }
    return nullptr;
}

}  // namespace vk
