/*
 * Turns the text of a recording into a header and a list of events, using a small strict JSON
 * parser. read_cast cuts the text at newlines and gives the header and event lines to parse_json,
 * which runs a new Parser over each. Numbers stay as text, so event times become whole
 * microseconds without passing through floating point. Errors are exceptions: the parser names the
 * position in its text, and read_cast puts the line number in front.
 */
#include "support/cast_reader.h"

#include <stdexcept>

namespace vk::test {

namespace {

// A recursive descent parser: value calls itself for members and items, and at_ is the next unread
// byte throughout. The text is a view, so it must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Exactly one value is accepted, with white space around it; "1 2" fails at the 2.
    Json document() {
        Json v = value();
        space();
        if (at_ != text_.size()) fail("text after the value");
        return v;
    }

private:
    // The position counts from 0 and is the read position at the moment of failing. hex4 steps on
    // before it checks, so there it is one past the bad digit.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + " at " + std::to_string(at_));
    }
    void space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
    }
    // Past the end this gives a zero byte, which matches no token, so callers can test for a
    // character without checking the length first.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected ") + c);
        ++at_;
    }
    // Moves on when the whole word matches and otherwise leaves at_ alone, so value can try one
    // word after another.
    bool take(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    Json value() {
        space();
        Json v;
        char c = peek();
        if (c == '{') {
            v.kind = Json::Kind::object;
            ++at_;
            space();
            if (peek() == '}') { ++at_; return v; }
            for (;;) {
                space();
                std::string key = string();
                space();
                expect(':');
                v.members.push_back({std::move(key), value()});
                space();
                // After a comma the loop demands another key, so a trailing comma as in {"a":1,}
                // is refused at the brace.
                if (peek() == ',') { ++at_; continue; }
                expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Json::Kind::array;
            ++at_;
            space();
            if (peek() == ']') { ++at_; return v; }
            for (;;) {
                v.items.push_back(value());
                space();
                if (peek() == ',') { ++at_; continue; }
                expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Json::Kind::string;
            v.text = string();
            return v;
        }
        // What follows the word is not checked here: in "truex" the word is taken, and the caller
        // then fails at the x. The false and null branches rely on what a default Json holds.
        if (take("true")) { v.kind = Json::Kind::boolean; v.boolean = true; return v; }
        if (take("false")) { v.kind = Json::Kind::boolean; return v; }
        if (take("null")) return v;
        v.kind = Json::Kind::number;
        v.text = number();
        return v;
    }

    // Checks the JSON number grammar and returns the text unconverted. A leading zero ends the
    // whole part, so "012" yields "0" and the caller fails at the 1. Since value comes here when
    // nothing else fits, the message speaks of a value.
    std::string number() {
        std::size_t start = at_;
        if (peek() == '-') ++at_;
        if (peek() == '0') {
            ++at_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9') ++at_;
        } else {
            fail("expected a value");
        }
        if (peek() == '.') {
            ++at_;
            if (!(peek() >= '0' && peek() <= '9')) fail("expected a digit");
            while (peek() >= '0' && peek() <= '9') ++at_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!(peek() >= '0' && peek() <= '9')) fail("expected a digit");
            while (peek() >= '0' && peek() <= '9') ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
    }

    unsigned hex4() {
        unsigned n = 0;
        for (int i = 0; i < 4; ++i) {
            char c = peek();
            ++at_;
            n <<= 4;
            if (c >= '0' && c <= '9') n |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') n |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') n |= static_cast<unsigned>(c - 'A' + 10);
            else fail("bad \\u escape");
        }
        return n;
    }

    // Writes one code point as UTF-8. E9h takes two bytes: C0 | 3 = C3 and 80 | 29 = A9. The
    // caller has already refused lone surrogates, and a pair reaches at most 10FFFFh, so four
    // bytes are enough.
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (at_ >= text_.size()) fail("unterminated string");
            // Unsigned, because with a signed char the bytes from 80h up would be negative and be
            // taken for control characters below. They are copied as they stand.
            auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return out;
            if (c < 0x20) fail("control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            char e = peek();
            ++at_;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (!take("\\u")) fail("lone surrogate");
                        unsigned low = hex4();
                        if (low < 0xDC00 || low > 0xDFFF) fail("bad surrogate pair");
                        // Each half carries ten bits: D83D DE00 gives 10000h + (3Dh << 10) + 200h
                        // = 1F600h.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        fail("lone surrogate");
                    }
                    utf8(out, cp);
                    break;
                }
                default: fail("bad escape");
            }
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// "12.345678" -> 12345678; a time written with more than six decimals is refused.
std::int64_t microseconds_of(const Json& number) {
    if (number.kind != Json::Kind::number || number.text.starts_with('-')) {
        throw std::runtime_error("an event time is not a number of seconds");
    }
    const std::string& t = number.text;
    std::size_t dot = t.find('.');
    std::int64_t whole = std::stoll(t.substr(0, dot));
    std::string fraction = dot == std::string::npos ? "" : t.substr(dot + 1);
    // An exponent must be refused because stoll would read "1e3" as 1. The length has to be
    // checked before the resize below, which would otherwise cut extra digits silently.
    if (fraction.size() > 6 || t.find_first_of("eE") != std::string::npos) {
        throw std::runtime_error("an event time finer than a microsecond: " + t);
    }
    // Pads on the right: "1.5" has the fraction "5", which becomes "500000", and the result is
    // 1500000. A number without a point gets six zeros.
    fraction.resize(6, '0');
    return whole * 1000000 + std::stoll(fraction);
}

}  // namespace

// With duplicate keys the first one wins. The pointer leads into members, so it holds while this
// value exists and its members are not changed.
const Json* Json::find(std::string_view key) const {
    for (const auto& [k, v] : members) {
        if (k == key) return &v;
    }
    return nullptr;
}

const Json& Json::at(std::string_view key) const {
    if (const Json* v = find(key)) return *v;
    throw std::runtime_error("no member " + std::string(key));
}

Json parse_json(std::string_view text) { return Parser(text).document(); }

// Event times come out as microseconds from the start for either way of writing them. An empty
// text ends with the missing header error.
ReadCast read_cast(std::string_view text) {
    ReadCast cast;
    bool have_header = false;
    int version = 0;
    std::int64_t time = 0;
    int line_number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // Thrown outside the try below, so this message has no line number in front.
        if (end == std::string_view::npos) throw std::runtime_error("the last line has no newline");
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;
        try {
            if (!have_header) {
                cast.header = parse_json(line);
                version = std::stoi(cast.header.at("version").text);
                have_header = true;
                continue;
            }
            // Comment lines are known to version 3 alone and count as lines in error messages. The
            // first line is always read as the header, since the version is not known before it.
            if (version == 3 && line.starts_with('#')) continue;
            Json e = parse_json(line);
            if (e.kind != Json::Kind::array || e.items.size() != 3 ||
                e.items[1].kind != Json::Kind::string || e.items[2].kind != Json::Kind::string) {
                throw std::runtime_error("an event is not [time, code, data]");
            }
            std::int64_t t = microseconds_of(e.items[0]);
            // Version 3 gives the time since the previous event, other versions the time since the
            // start. 0.5 followed by 0.25 thus becomes 500000 and 750000 in version 3 and is an
            // error elsewhere; equal times are accepted.
            if (version == 3) {
                time += t;
            } else {
                if (t < time) throw std::runtime_error("times go back");
                time = t;
            }
            cast.events.push_back({time, e.items[1].text, e.items[2].text});
        } catch (const std::exception& error) {
            throw std::runtime_error("line " + std::to_string(line_number) + ": " + error.what());
        }
    }
    if (!have_header) throw std::runtime_error("no header line");
    return cast;
}

}  // namespace vk::test
