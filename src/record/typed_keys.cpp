#include "record/typed_keys.h"

#include "input/key_names.h"
#include "pc/pc.h"
#include "pc/us_keyboard.h"

namespace vk::record {

namespace {

// The word as the standard keyboard service hands it out; a word that only the extended
// service returns is kept when the key-name table names it (Ctrl-Up, Ctrl-Down).
// The terminal's cursor and editing keys stand for the PC's grey ones. With Shift the
// decoder gives the Num Lock-off keypad's digit (Shift+Up 4838, "<8>"); the PC's keyboard
// service hands out Shift with a grey key as the plain key (4800), which is what a
// learner presses at the stop.
std::uint16_t without_shift_of_grey_key(std::uint16_t word) {
    using pc::UsKey;
    constexpr UsKey grey[] = {UsKey::PadHome, UsKey::PadUp,   UsKey::PadPgUp, UsKey::PadLeft, UsKey::PadRight,
                              UsKey::PadEnd,  UsKey::PadDown, UsKey::PadPgDn, UsKey::PadIns,  UsKey::PadDel};
    for (const UsKey key : grey) {
        if (pc::us_key_word(key, {true, false, false}) == word) return *pc::us_key_word(key, {});
    }
    return word;
}

std::optional<std::uint16_t> recorded_word(std::uint16_t word) {
    word = without_shift_of_grey_key(word);
    if (auto standard = pc::standard_key_word(word)) return standard;
    if (key_name(word)) return word;
    return std::nullopt;
}

}  // namespace

void TypedKeys::feed(std::string_view bytes, std::vector<TypedKey>& out) {
    // One byte at a time, so each unit's bytes are known: a unit ends where the decoder
    // holds nothing back.
    std::vector<host::KeyEvent> events;
    for (char b : bytes) {
        unit_.push_back(b);
        if (report_left_ > 0) {
            if (--report_left_ == 0) finish_unit({}, out, false);
            continue;
        }
        decoder_.feed(std::string_view(&b, 1), events);
        if (!decoder_.pending()) {
            finish_unit(events, out, true);
            events.clear();
        }
    }
}

void TypedKeys::timeout(std::vector<TypedKey>& out) {
    if (unit_.empty()) return;
    std::vector<host::KeyEvent> events;
    if (report_left_ == 0) decoder_.timeout(events);
    report_left_ = 0;
    finish_unit(events, out, false);
}

void TypedKeys::finish_unit(const std::vector<host::KeyEvent>& events, std::vector<TypedKey>& out,
                            bool more_may_follow) {
    if (more_may_follow && unit_ == "\x1B[M" && events.empty()) {
        report_left_ = 3;  // button, column and row follow as bytes
        return;
    }
    TypedKey key;
    key.bytes.swap(unit_);
    for (const auto& e : events) {
        if (e.kind != host::KeyEvent::Kind::key) continue;
        if (auto word = recorded_word(e.value)) key.words.push_back(*word);
    }
    out.push_back(std::move(key));
}

}  // namespace vk::record
