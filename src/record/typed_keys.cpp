#include "record/typed_keys.h"

namespace vk::record {

void TypedKeys::feed(std::string_view bytes, std::vector<TypedKey>& out) {
    // One byte at a time, so each unit's bytes are known: a unit ends where the decoder
    // holds nothing back.
    std::vector<host::KeyEvent> events;
    for (char b : bytes) {
        unit_.push_back(b);
        decoder_.feed(std::string_view(&b, 1), events);
        if (!decoder_.pending()) {
            finish_unit(events, out);
            events.clear();
        }
    }
}

void TypedKeys::timeout(std::vector<TypedKey>& out) {
    if (unit_.empty()) return;
    std::vector<host::KeyEvent> events;
    decoder_.timeout(events);
    finish_unit(events, out);
}

void TypedKeys::finish_unit(const std::vector<host::KeyEvent>& events,
                            std::vector<TypedKey>& out) {
    TypedKey key;
    key.bytes.swap(unit_);
    for (const auto& e : events) {
        if (e.kind == host::KeyEvent::Kind::key) key.words.push_back(e.value);
    }
    out.push_back(std::move(key));
}

}  // namespace vk::record
