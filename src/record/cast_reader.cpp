/*
 * Reads an asciicast stream line by line into a terminal size and timed events. Each line goes
 * through a small recursive JSON parser into a tree, whose shape is then checked before values are
 * taken from it. The header has to be read first, since its version decides where the size stands,
 * whether # lines are skipped and how event times add up. The first fault is kept in error_ with
 * its line number and ends the reading.
 */
#include "record/cast_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <variant>

#include "pc/cp437.h"

namespace vk::vktut {

namespace {

// The JSON of one line: enough of the format for a header object and event arrays.
struct Json;
using JsonObject = std::map<std::string, Json, std::less<>>;
using JsonArray = std::vector<Json>;
// The accessors give null or nothing both for a missing value and for one of another type, so a
// caller checks presence and type in one test. The map's transparent comparison lets field() look
// up a string_view without building a string.
struct Json {
    std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject> value;

    const Json* field(std::string_view name) const {
        const auto* o = std::get_if<JsonObject>(&value);
        if (!o) return nullptr;
        auto it = o->find(name);
        return it == o->end() ? nullptr : &it->second;
    }
    std::optional<double> number() const {
        if (const auto* d = std::get_if<double>(&value)) return *d;
        return std::nullopt;
    }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const JsonArray* array() const { return std::get_if<JsonArray>(&value); }
};

// Recursive descent over text that must outlive the parser. pos_ stays where a failed method left
// it, which does no harm because a failure anywhere makes parse() give nothing.
class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : s_(text) {}

    // The one value the text holds; nothing when it is no JSON.
    std::optional<Json> parse() {
        auto v = value(0);
        skip_space();
        // Text left after the value spoils the whole: {"version":2} x parses the object, then
        // stops at the x with pos_ short of the end.
        if (!v || pos_ != s_.size()) return std::nullopt;
        return v;
    }

  private:
    // Each level of nesting is a level of recursion, so this bounds the stack a line of many
    // brackets can use. The outermost value has depth 0.
    static constexpr int deepest = 64;

    void skip_space() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }
    // Space before the character is consumed even when the character does not match.
    bool take(char c) {
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // What follows the word is not looked at here: in truex the x stays behind and fails the next
    // take() or the end check in parse().
    bool word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    std::optional<Json> value(int depth) {
        if (depth > deepest) return std::nullopt;
        skip_space();
        if (pos_ >= s_.size()) return std::nullopt;
        char c = s_[pos_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            auto str = string();
            if (!str) return std::nullopt;
            return Json{std::move(*str)};
        }
        if (word("true")) return Json{true};
        if (word("false")) return Json{false};
        if (word("null")) return Json{nullptr};
        return number();
    }

    // Takes the longest run of number characters, then demands that from_chars uses all of it. So
    // 1-2 is refused, as conversion stops at the minus, and +1 is refused because from_chars takes
    // no leading plus. A value out of a double's range is refused too.
    std::optional<Json> number() {
        std::size_t start = pos_;
        while (pos_ < s_.size() &&
               std::string_view("+-0123456789.eE").find(s_[pos_]) != std::string_view::npos)
            ++pos_;
        double d = 0;
        auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, d);
        if (ec != std::errc() || end != s_.data() + pos_ || start == pos_ || !std::isfinite(d))
            return std::nullopt;
        return Json{d};
    }

    // Exactly four hex digits: 12G4 stops the conversion early and gives nothing. pos_ moves only
    // on success.
    std::optional<unsigned> hex4() {
        if (pos_ + 4 > s_.size()) return std::nullopt;
        unsigned v = 0;
        auto [end, ec] = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, v, 16);
        if (ec != std::errc() || end != s_.data() + pos_ + 4) return std::nullopt;
        pos_ += 4;
        return v;
    }

    // Expects pos_ on the opening quote. Bytes other than escapes are copied unchanged, so UTF-8
    // passes through; a text that ends before the closing quote gives nothing.
    std::optional<std::string> string() {
        ++pos_;  // the opening quote
        std::string out;
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= s_.size()) return std::nullopt;
            char e = s_[pos_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(e);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    auto u = hex4();
                    if (!u) return std::nullopt;
                    char32_t cp = *u;
                    if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(pos_, 2) == "\\u") {
                        pos_ += 2;
                        auto low = hex4();
                        if (!low) return std::nullopt;
                        if (*low >= 0xDC00 && *low < 0xE000) {
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                        } else {
                            pc::append_utf8(out, 0xFFFD);
                            cp = *low;
                        }
                    }
                    pc::append_utf8(out, cp);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // The empty array is tested first because value() refuses a closing bracket. For the same
    // reason [1,] fails: a value is demanded after each comma.
    std::optional<Json> array(int depth) {
        ++pos_;
        JsonArray items;
        if (take(']')) return Json{std::move(items)};
        do {
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            items.push_back(std::move(*v));
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return Json{std::move(items)};
    }

    std::optional<Json> object(int depth) {
        ++pos_;
        JsonObject fields;
        if (take('}')) return Json{std::move(fields)};
        do {
            skip_space();
            if (pos_ >= s_.size() || s_[pos_] != '"') return std::nullopt;
            auto name = string();
            if (!name || !take(':')) return std::nullopt;
            auto v = value(depth + 1);
            if (!v) return std::nullopt;
            // A name given twice keeps its last value.
            fields.insert_or_assign(std::move(*name), std::move(*v));
        } while (take(','));
        if (!take('}')) return std::nullopt;
        return Json{std::move(fields)};
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// A whole number from 1 to 10000. A missing field, another type or a fraction such as 80.5 gives
// nothing, and the range test before the cast keeps the conversion to int defined.
std::optional<int> size_field(const Json& object, std::string_view name) {
    const Json* f = object.field(name);
    auto n = f ? f->number() : std::nullopt;
    if (!n || *n < 1 || *n > 10000 || *n != std::floor(*n)) return std::nullopt;
    return static_cast<int>(*n);
}

}  // namespace

CastReader::CastReader(std::istream& in) : in_(in) {
    // A bad header leaves header_ false, and next() then gives no events.
    header_ = read_header();
}

// Returns false so that a caller can report and give up in one statement. line_number_ is that of
// the line last read.
bool CastReader::fail(const std::string& message) {
    error_ = "line " + std::to_string(line_number_) + ": " + message;
    return false;
}

// The next line that holds something; false at the end, or with error_ set for a line
// longer than any recorder writes.
bool CastReader::next_line(std::string_view& line) {
    for (;;) {
        if (!std::getline(in_, line_)) {
            // getline fails at the end as well as on a read fault; at a plain end error_ stays
            // empty, which is how callers tell the two apart.
            if (in_.bad()) fail("cannot be read");
            return false;
        }
        // Blank and comment lines are counted as well, so messages name the line as an editor
        // shows it.
        ++line_number_;
        if (line_.size() > longest_line) {
            return fail("a line longer than " + std::to_string(longest_line >> 20) + " MiB");
        }
        // The view points into line_ and holds only until the next getline.
        line = line_;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        // The version is still 0 while the header is sought, so a # line before the header is not
        // skipped and fails as not JSON. front() is valid because blank lines are gone by now.
        if (cast_.version == 3 && line.front() == '#') continue;  // a comment
        return true;
    }
}

bool CastReader::read_header() {
    std::string_view line;
    // A fault met by next_line keeps its own message; only a plain end is reported as empty.
    if (!next_line(line)) return error_.empty() ? fail("empty: no asciicast header") : false;
    auto json = JsonParser(line).parse();
    if (!json) return fail("not JSON");
    auto version = json->field("version");
    auto v = version ? version->number() : std::nullopt;
    // Compared as doubles, so 2.5 is refused and the cast below is exact.
    if (!v || (*v != 2 && *v != 3)) return fail("not an asciicast header of version 2 or 3");
    cast_.version = static_cast<int>(*v);
    const Json* size_from = &*json;
    // Version 3 keeps the size in a "term" object, version 2 at the top level. Without "term" the
    // pointer is null and both sizes stay empty.
    if (cast_.version == 3) size_from = json->field("term");
    auto columns =
        size_from ? size_field(*size_from, cast_.version == 3 ? "cols" : "width") : std::nullopt;
    auto rows =
        size_from ? size_field(*size_from, cast_.version == 3 ? "rows" : "height") : std::nullopt;
    if (!columns || !rows) return fail("the header gives no terminal size");
    cast_.columns = *columns;
    cast_.rows = *rows;
    return true;
}

bool CastReader::next(CastEvent& e) {
    if (!header_ || !error_.empty()) return false;
    std::string_view line;
    if (!next_line(line)) return false;
    auto json = JsonParser(line).parse();
    if (!json) return fail("not JSON");
    auto* event = std::get_if<JsonArray>(&json->value);
    // Elements after the third are ignored.
    if (!event || event->size() < 3) return fail("an event is [time, code, data]");
    auto time = (*event)[0].number();
    const std::string* code = (*event)[1].string();
    if (!time || *time < 0 || !code || code->size() != 1) {
        return fail("an event is [time, code, data]");
    }
    // Version 3 gives each event's time since the one before it. A time beyond any
    // recording's is taken as that far.
    clock_ = std::min(cast_.version == 3 ? clock_ + *time : std::max(clock_, *time), latest_time);
    // In version 3 the steps 0.5 and 0.25 give 0.5 and 0.75. In version 2 a time of 0.8 after 1.0
    // stays at 1.0, so times never run backwards.
    e.time = clock_;
    e.code = (*code)[0];
    if (auto* data = std::get_if<std::string>(&(*event)[2].value)) {
        e.data = std::move(*data);
    } else if (auto n = (*event)[2].number()) {
        // A number is taken as data whatever the code is. Clamping first keeps the conversion in
        // range, and a fraction is cut off.
        e.data = std::to_string(static_cast<long long>(std::clamp(*n, -1e9, 1e9)));  // an exit status
    } else {
        return fail("an event's data is a string");
    }
    return true;
}

CastResult read_cast(std::string_view text) {
    std::istringstream in{std::string(text)};
    CastReader reader(in);
    CastResult result;
    result.cast = reader.cast();
    CastEvent e;
    while (reader.next(e)) result.cast.events.push_back(std::move(e));
    // After a fault the events read before it are still in the result.
    result.error = reader.error();
    return result;
}

}  // namespace vk::vktut
