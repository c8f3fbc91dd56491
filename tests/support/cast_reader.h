// Reads asciicast v2 and v3 files with a strict JSON reader of its own, so that tests
// check what vktut writes against the format rather than against vktut's writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk::test {

struct Json {
    struct Member;
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    std::string text;  // a string's value, or a number as written
    std::vector<Json> items;
    std::vector<Member> members;  // a pair would need Json complete here

    const Json* find(std::string_view key) const;  // null when absent
    const Json& at(std::string_view key) const;    // throws when absent
};

struct Json::Member {
    std::string key;
    Json value;
};

// Throws std::runtime_error on anything that is not one JSON value.
Json parse_json(std::string_view text);

struct ReadEvent {
    std::int64_t microseconds = 0;  // since the start, in both versions
    std::string code;
    std::string data;
};

struct ReadCast {
    Json header;
    std::vector<ReadEvent> events;
};

// Throws std::runtime_error, naming the line, on a malformed cast.
ReadCast read_cast(std::string_view text);

}  // namespace vk::test
