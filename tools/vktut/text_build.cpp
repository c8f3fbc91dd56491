// Reading the text form back into a tutorial byte stream.
#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <optional>

#include "pc/dos_file.h"
#include "pc/cp437.h"
#include "pc/us_keyboard.h"
#include "stream/format.h"
#include "stream/markers.h"
#include "stream/record_kinds.h"
#include "text_form.h"

namespace vk::vktut {

namespace {

using ByteList = std::vector<std::uint8_t>;

// Thrown by the parsers and handlers and caught once per line in build_tutorial, so one bad line
// is reported and the following lines are still read.
struct LineError {
    std::string message;
};

// A line whose bytes would make the tutorial 2 GiB or more: the build stops there.
struct TooLarge {};

// The bytes the tutorial may still take, set before each line, so that a line that would
// pass the limit is refused before its bytes are made.
thread_local std::size_t room_left = 0;

// Asking for exactly the room left is allowed. Handlers call this before they allocate, and
// build_tutorial calls it again with the finished size.
void need_room(std::size_t bytes) {
    if (bytes > room_left) throw TooLarge{};
}

// The text of a quoted token stays empty, so comparing text with a keyword such as "at" also turns
// down a string.
struct Token {
    bool quoted = false;
    std::string text;  // a word as written
    ByteList bytes;    // a quoted string's bytes
};

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// An empty word is not hex, so callers need no length test of their own against it.
bool all_hex(std::string_view s) {
    for (char c : s) {
        if (!is_hex_digit(c)) return false;
    }
    return !s.empty();
}

// Callers check the digits first; a conversion error is not reported here and would give 0.
unsigned hex_value(std::string_view s) {
    unsigned v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return v;
}

// One string escape after its backslash; returns the byte and moves pos behind it.
std::uint8_t read_escape(std::string_view line, std::size_t& pos) {
    if (pos >= line.size()) throw LineError{"a backslash ends the line"};
    const char c = line[pos++];
    switch (c) {
        case '\\':
            return '\\';
        case '"':
            return '"';
        case 'n':
            return 0x0A;
        case 'r':
            return 0x0D;
        case 't':
            return 0x09;
        case '0':
            return 0x00;
        case 'x':
            // The length test is needed because substr would quietly return a single digit at the
            // end of the line. Exactly two digits are taken: \x411 is the byte 41h followed by the
            // character 1.
            if (pos + 2 <= line.size() && all_hex(line.substr(pos, 2))) {
                pos += 2;
                return static_cast<std::uint8_t>(hex_value(line.substr(pos - 2, 2)));
            }
            throw LineError{"\\x needs two hex digits"};
        default:
            throw LineError{std::string("unknown escape \\") + c};
    }
}

// Expects pos on the opening quote and leaves it behind the closing one, so the tokenizer can go
// on from there.
ByteList read_string(std::string_view line, std::size_t& pos) {
    ByteList bytes;
    ++pos;  // the opening quote
    while (true) {
        if (pos >= line.size()) throw LineError{"a string has no closing quote"};
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return bytes;
        }
        if (c == '\\') {
            ++pos;
            bytes.push_back(read_escape(line, pos));
            continue;
        }
        // One character may take several bytes in the line but adds one byte to the result, so pos
        // moves by the decoded length.
        std::size_t length = 1;
        const auto code_point = pc::decode_utf8(line.substr(pos), length);
        if (!code_point) throw LineError{"a string holds bytes that are not UTF-8"};
        const auto byte = pc::glyph_to_cp437(*code_point);
        if (!byte) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer,
                          "U+%04X is no code page 437 character: write it as \\xHH",
                          static_cast<unsigned>(*code_point));
            throw LineError{buffer};
        }
        bytes.push_back(*byte);
        pos += length;
    }
}

// A # starts a comment only where a token could begin; inside a word or a string it is ordinary
// text. The same holds for a quote in the middle of a word. Carriage returns count as blanks, so
// lines ending in CR LF read like the others.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) {
            ++pos;
        }
        if (pos >= line.size() || line[pos] == '#') return tokens;
        if (line[pos] == '"') {
            tokens.push_back({.quoted = true, .text = "", .bytes = read_string(line, pos)});
            continue;
        }
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') {
            ++pos;
        }
        tokens.push_back(
            {.quoted = false, .text = std::string(line.substr(start, pos - start)), .bytes = {}});
    }
}

// A line that `vktut dump` printed starts with "OFFSET:" and the record's first bytes.
void drop_dump_columns(std::vector<Token>& tokens) {
    if (tokens.empty() || tokens[0].quoted) return;
    const std::string& first = tokens[0].text;
    if (first.size() < 2 || first.back() != ':' || !all_hex(first.substr(0, first.size() - 1))) {
        return;
    }
    // Removes the offset and the byte columns behind it: 0010: 01 00 .. text 1,1 "A" becomes text
    // 1,1 "A". Removal stops at the first word that is neither two hex digits nor two dots, so a
    // record name made of two hex digits would be lost here.
    std::size_t n = 1;
    while (n < tokens.size() && !tokens[n].quoted &&
           ((tokens[n].text.size() == 2 && all_hex(tokens[n].text)) || tokens[n].text == "..")) {
        ++n;
    }
    tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(n));
}

long parse_number(std::string_view text, long low, long high, const char* what) {
    long value = 0;
    const char* end = text.data() + text.size();
    // The number must fill the whole text. 12x stops early, an empty text has no digits and a
    // value too large for long sets the error, so all three are refused before the range test.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) {
        throw LineError{std::string(what) + " must be a number, not '" + std::string(text) + "'"};
    }
    if (value < low || value > high) {
        throw LineError{std::string(what) + " " + std::string(text) + " is outside " +
                        std::to_string(low) + " to " + std::to_string(high)};
    }
    return value;
}

// A quoted token has empty text, so it is turned down here with a message of its own.
long parse_number(const Token& t, long low, long high, const char* what) {
    if (t.quoted) throw LineError{std::string(what) + " must be a number, not a string"};
    return parse_number(std::string_view(t.text), low, high, what);
}

std::pair<long, long> parse_pair(const Token& t, char separator, long low, long high,
                                 const char* what) {
    // Splits at the first separator. A second one ends up in the right half, where parse_number
    // refuses it: 1,2,3 fails on "2,3". The values come back in the order written.
    const auto split = t.text.find(separator);
    if (t.quoted || split == std::string::npos) {
        throw LineError{std::string(what) + " must be written A" + separator + "B, not '" + t.text +
                        "'"};
    }
    const std::string_view text = t.text;
    return {parse_number(text.substr(0, split), low, high, what),
            parse_number(text.substr(split + 1), low, high, what)};
}

// Tells which half of a screen cell a record writes: characters lie at even offsets and attributes
// at odd ones.
enum class ByteKind { character, attribute, any };

// A screen position: ROW,COL for a cell (its attribute byte for attribute records) or
// @OFFSET for any byte.
std::uint16_t parse_position(const Token& t, ByteKind kind) {
    long offset = 0;
    if (!t.quoted && t.text.starts_with('@')) {
        offset = parse_number(std::string_view(t.text).substr(1), 0, 65535, "offset");
        // The @ form can name either half of a cell, so its parity is checked against the record
        // form. For text, @4 passes and @5 is refused; for color it is the other way round.
        if (kind == ByteKind::character && offset % 2 != 0) {
            throw LineError{"offset " + t.text + " is an attribute byte: use the color form"};
        }
        if (kind == ByteKind::attribute && offset % 2 == 0) {
            throw LineError{"offset " + t.text + " is a character byte: use the text form"};
        }
        return static_cast<std::uint16_t>(offset);
    }
    const auto comma = t.text.find(',');
    if (t.quoted || comma == std::string::npos) {
        throw LineError{"a position must be ROW,COL or @OFFSET, not '" + t.text + "'"};
    }
    const long row = parse_number(std::string_view(t.text).substr(0, comma), 1, 410, "row");
    const long column = parse_number(std::string_view(t.text).substr(comma + 1), 1, 80, "column");
    // Rows and columns count from 1. Position 1,3 gives offset 4 for a character and 5 for its
    // attribute; kind any takes the character byte.
    offset = (row - 1) * row_bytes + (column - 1) * 2 + (kind == ByteKind::attribute ? 1 : 0);
    // The row and column limits do not bound the sum on their own, and the cast below would wrap a
    // larger offset without notice.
    if (offset > 65535) throw LineError{"position " + t.text + " lies beyond offset 65535"};
    return static_cast<std::uint16_t>(offset);
}

// Hex bytes (HH), repeated hex bytes (HH*N) and quoted strings, one after the other.
ByteList parse_bytes(std::span<const Token> tokens) {
    // The size first, so that a line of many long runs is refused before it is made.
    std::size_t size = 0;
    // This pass only sizes the result. A malformed count is taken as 1 or clamped into range here,
    // and the second loop reports it properly.
    for (const Token& t : tokens) {
        const auto star = t.text.find('*');
        long repeat = 1;
        if (!t.quoted && star != std::string::npos) {
            std::from_chars(t.text.data() + star + 1, t.text.data() + t.text.size(), repeat);
        }
        size += t.quoted ? t.bytes.size() : static_cast<std::size_t>(std::clamp(repeat, 1L, largest_repeat));
    }
    need_room(size);
    ByteList bytes;
    for (const Token& t : tokens) {
        if (t.quoted) {
            bytes.insert(bytes.end(), t.bytes.begin(), t.bytes.end());
            continue;
        }
        const std::string_view text = t.text;
        const auto star = text.find('*');
        // Without a star, substr runs to the end, so the whole word must then be the two hex
        // digits.
        const std::string_view hex = text.substr(0, star);
        if (hex.size() != 2 || !all_hex(hex)) {
            throw LineError{"'" + t.text + "' is not a byte: write two hex digits or a string"};
        }
        // The repeat count is decimal while the byte is hex: 20*10 gives ten bytes of 20h.
        long repeat = 1;
        if (star != std::string_view::npos) {
            repeat = parse_number(text.substr(star + 1), 1, largest_repeat, "repeat count");
        }
        bytes.insert(bytes.end(), static_cast<std::size_t>(repeat),
                     static_cast<std::uint8_t>(hex_value(hex)));
    }
    return bytes;
}

std::uint8_t parse_byte(const Token& t) {
    // Going through parse_bytes lets a byte be written as 41 or as "A". An empty string, a longer
    // one or 41*2 fails the size test.
    const ByteList bytes = parse_bytes(std::span(&t, 1));
    if (bytes.size() != 1) throw LineError{"one byte is wanted here"};
    return bytes[0];
}

// The count leaves out the record's name, which build_tutorial has already taken off.
void want_args(std::span<const Token> args, std::size_t count, const char* form) {
    if (args.size() != count) throw LineError{std::string("write it as: ") + form};
}

// The high byte goes first, in the order in which the splitter's states put an offset or a move
// count together.
void put_word(ByteList& out, unsigned word) {
    out.push_back(static_cast<std::uint8_t>(word >> 8));
    out.push_back(static_cast<std::uint8_t>(word));
}

// The reverse of count_or_256 in the splitter. Callers must have checked 1 to 256 already, since a
// count of 0 would come out as 256.
std::uint8_t count_byte(long count) {
    return static_cast<std::uint8_t>(count == 256 ? 0 : count);
}

ByteList run_record(std::uint8_t opcode, std::uint16_t offset, ByteList data) {
    // Empty data cannot be stored, because a count byte of 0 means 256. With 256 bytes the count
    // byte is 0; with one more it would wrap to 1 and the rest would be read as new records.
    if (data.empty() || data.size() > 256) {
        throw LineError{"a run holds 1 to 256 bytes, not " + std::to_string(data.size())};
    }
    ByteList out{opcode};
    put_word(out, offset);
    out.push_back(count_byte(static_cast<long>(data.size())));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A name of several words may stand in one string or as bare words, which are joined by single
// spaces. Mixing the two is refused, and so is a string among several arguments.
std::uint16_t key_word(std::span<const Token> args) {
    std::string name;
    if (args.size() == 1 && args[0].quoted) {
        name.assign(args[0].bytes.begin(), args[0].bytes.end());
    } else {
        for (const Token& t : args) {
            if (t.quoted) throw LineError{"write a key name in quotes or without them"};
            name += (name.empty() ? "" : " ") + t.text;
        }
    }
    // Catches both a missing argument and an empty string.
    if (name.empty()) throw LineError{"a key name is missing"};
    const auto word = pc::key_word_for_name(name);
    if (!word) throw LineError{"'" + name + "' is no key name (or four hex digits)"};
    return *word;
}

// This makes three bytes, and the size estimate in typing counts on that.
ByteList keystroke(std::uint16_t word) {
    return {op::keystroke, static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

using Args = std::span<const Token>;
using Handler = std::function<ByteList(Args)>;

// Writes the opcode, the offset, the count and the fill byte. The horizontal and vertical forms
// differ only in the opcode, and their character and color forms only in the parity that kind
// demands of the offset.
ByteList fill_record(std::uint8_t opcode, Args a, ByteKind kind, const char* form) {
    want_args(a, 3, form);
    const std::uint16_t offset = parse_position(a[0], kind);
    const long count = parse_number(a[1], 1, 256, "count");
    ByteList out{opcode};
    put_word(out, offset);
    out.push_back(count_byte(count));
    out.push_back(parse_byte(a[2]));
    return out;
}

ByteList rect_record(Args a, ByteKind kind, const char* form) {
    want_args(a, 3, form);
    const std::uint16_t offset = parse_position(a[0], kind);
    // Either side may be 256, which is stored as 0. The width goes out first, as it is written.
    const auto [width, height] = parse_pair(a[1], 'x', 1, 256, "size");
    ByteList out{op::rectangle};
    put_word(out, offset);
    out.push_back(count_byte(width));
    out.push_back(count_byte(height));
    out.push_back(parse_byte(a[2]));
    return out;
}

// "use-delays, ignore-delays, ...": the markers' names in the text form.
std::string marker_names(const char* between) {
    std::string names;
    for (const Marker& m : markers) names += (names.empty() ? "" : between) + std::string(m.text_name);
    return names;
}

ByteList delay_records(Args a) {
    if (a.size() > 1) throw LineError{"write it as: delay [COUNT]"};
    const long n = a.empty() ? 1 : parse_number(a[0], 1, largest_repeat, "delay count");
    // The room is checked before the list is made, so a huge count near the size limit allocates
    // nothing.
    need_room(static_cast<std::size_t>(n));
    return ByteList(static_cast<std::size_t>(n), op::delay);
}

ByteList typing(Args a) {
    const char* form = "type \"TEXT\" [delay COUNT]";
    if (a.empty() || !a[0].quoted || (a.size() != 1 && a.size() != 3)) {
        throw LineError{std::string("write it as: ") + form};
    }
    ByteList pause;
    if (a.size() == 3) {
        if (a[1].text != "delay") throw LineError{std::string("write it as: ") + form};
        // Only the count is passed on, so the delay record's own range and messages apply to the
        // pause after each character.
        pause = delay_records(a.subspan(2));
    }
    // Five bytes are the keystroke's three plus the cursor character's two. For "AB" with delay 2
    // that makes 2 * (5 + 2) = 14 bytes.
    need_room(a[0].bytes.size() * (5 + pause.size()));
    ByteList out;
    for (std::uint8_t c : a[0].bytes) {
        // The space is looked up by the name Space, the other characters by themselves. Codes
        // outside 20h to 7Eh skip the lookup and are refused.
        const std::string name = c == ' ' ? "Space" : std::string(1, static_cast<char>(c));
        const auto word = c >= ' ' && c < 0x7F ? pc::key_word_for_name(name) : std::nullopt;
        if (!word) throw LineError{"type takes printable ASCII only; use key and char"};
        const ByteList key = keystroke(*word);
        out.insert(out.end(), key.begin(), key.end());
        out.push_back(op::cursor_character);
        out.push_back(c);
        out.insert(out.end(), pause.begin(), pause.end());
    }
    return out;
}

// The text has no length field and ends at its first 00, which is why a 00 inside it is refused:
// the splitter would take the next four bytes as the box.
ByteList commentary(Args a) {
    const char* form = "commentary WIDTHxHEIGHT at ROW,COL \"TEXT\"";
    if (a.size() != 4 || a[1].text != "at" || !a[3].quoted) {
        throw LineError{std::string("write it as: ") + form};
    }
    const auto [width, height] = parse_pair(a[0], 'x', 0, 255, "box size");
    const auto [row, column] = parse_pair(a[2], ',', 0, 255, "box position");
    ByteList out{op::command, sub::commentary};
    for (std::uint8_t b : a[3].bytes) {
        if (b == 0) throw LineError{"a commentary text cannot hold \\x00"};
        out.push_back(b);
    }
    out.push_back(0);
    // The position is written row first but stored column first. A box 20x5 at 3,10 ends the
    // record with 14 05 0A 03, the four tail bytes that the splitter counts.
    for (long v : {width, height, column, row}) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

ByteList password(Args a) {
    if (a.size() != 1 || !a[0].quoted) throw LineError{"write it as: password \"CLEAR TEXT\""};
    ByteList out{op::command, sub::password};
    for (std::uint8_t c : a[0].bytes) {
        // The bytes are stored under an XOR mask. A character equal to the mask would become 00,
        // which ends the record early, so it is refused instead of cutting the password short.
        const auto stored = static_cast<std::uint8_t>(c ^ password_mask);
        if (stored == 0) throw LineError{"a password character would be stored as 00"};
        out.push_back(stored);
    }
    out.push_back(0);
    return out;
}

// The stored bytes as dump shows them, so that a dump builds back without the password.
ByteList masked_password(Args a) {
    const ByteList stored = parse_bytes(a);
    if (std::find(stored.begin(), stored.end(), 0) != stored.end()) {
        throw LineError{"a stored password byte cannot be 00: 00 ends the record"};
    }
    // The layout matches that of password, but the bytes go in as given, because they already
    // carry the mask.
    ByteList out{op::command, sub::password};
    out.insert(out.end(), stored.begin(), stored.end());
    out.push_back(0);
    return out;
}

// The table is built on the first call and then shared. A handler gets the tokens behind the
// record's name and either returns the line's complete bytes or throws, so it has no partial
// result to undo.
const std::map<std::string, Handler, std::less<>>& handlers() {
    static const std::map<std::string, Handler, std::less<>> table = {
        {"delay", delay_records},
        {"text",
         [](Args a) {
             // Needs a position and at least one data token. The data may mix strings and hex
             // bytes, and run_record checks their total length.
             if (a.size() < 2) throw LineError{"write it as: text ROW,COL \"TEXT\""};
             return run_record(op::text_run, parse_position(a[0], ByteKind::character),
                               parse_bytes(a.subspan(1)));
         }},
        {"color",
         [](Args a) {
             if (a.size() < 2) throw LineError{"write it as: color ROW,COL HH..."};
             return run_record(op::text_run, parse_position(a[0], ByteKind::attribute),
                               parse_bytes(a.subspan(1)));
         }},
        {"cursor",
         [](Args a) {
             want_args(a, 1, "cursor ROW,COL");
             // Written row first from 1, stored column first from 0: cursor 2,5 gives the operand
             // bytes 04 01. The limit of 256 is what still fits in a byte after the subtraction.
             const auto [row, column] = parse_pair(a[0], ',', 1, 256, "cursor position");
             return ByteList{op::cursor, static_cast<std::uint8_t>(column - 1),
                             static_cast<std::uint8_t>(row - 1)};
         }},
        {"hline",
         [](Args a) {
             return fill_record(op::horizontal_run, a, ByteKind::character,
                                "hline ROW,COL COUNT \"C\"");
         }},
        {"hcolor",
         [](Args a) {
             return fill_record(op::horizontal_run, a, ByteKind::attribute,
                                "hcolor ROW,COL COUNT HH");
         }},
        {"vline",
         [](Args a) {
             return fill_record(op::vertical_run, a, ByteKind::character,
                                "vline ROW,COL COUNT \"C\"");
         }},
        {"vcolor",
         [](Args a) {
             return fill_record(op::vertical_run, a, ByteKind::attribute,
                                "vcolor ROW,COL COUNT HH");
         }},
        {"rect",
         [](Args a) {
             return rect_record(a, ByteKind::character, "rect ROW,COL WIDTHxHEIGHT \"C\"");
         }},
        {"rectcolor",
         [](Args a) {
             return rect_record(a, ByteKind::attribute, "rectcolor ROW,COL WIDTHxHEIGHT HH");
         }},
        {"move",
         [](Args a) {
             const char* form = "move COUNT from POSITION to POSITION";
             if (a.size() != 5 || a[1].text != "from" || a[3].text != "to") {
                 throw LineError{std::string("write it as: ") + form};
             }
             ByteList out{op::block_move};
             // The destination is stored before the source, the reverse of the written order.
             // Either may be an odd or an even offset. The byte count is a full word here, so 0
             // stays 0.
             put_word(out, parse_position(a[4], ByteKind::any));
             put_word(out, parse_position(a[2], ByteKind::any));
             put_word(out, static_cast<unsigned>(parse_number(a[0], 0, 65535, "byte count")));
             return out;
         }},
        {"filler",
         [](Args a) {
             want_args(a, 2, "filler OPCODE HH");
             const std::uint8_t opcode = parse_byte(a[0]);
             // Asks the splitter itself, so a byte that starts a longer or a shorter record cannot
             // be written as a filler of two bytes.
             if (!is_filler_start(opcode)) {
                 throw LineError{"'" + a[0].text + "' does not start a filler record"};
             }
             return ByteList{opcode, parse_byte(a[1])};
         }},
        {"char",
         [](Args a) {
             want_args(a, 1, "char \"C\"");
             return ByteList{op::cursor_character, parse_byte(a[0])};
         }},
        {"data",
         [](Args a) {
             ByteList data = parse_bytes(a);
             // The same bounds as for a run, for the same reason: the count byte has no way to say
             // 0.
             if (data.empty() || data.size() > 256) {
                 throw LineError{"a data block holds 1 to 256 bytes, not " +
                                 std::to_string(data.size())};
             }
             ByteList out{op::data_block, count_byte(static_cast<long>(data.size()))};
             out.insert(out.end(), data.begin(), data.end());
             return out;
         }},
        {"key", [](Args a) { return keystroke(key_word(a)); }},
        {"type", typing},
        {"password", password},
        {"password-masked", masked_password},
        {"marker",
         [](Args a) {
             // The joined form string lives until this call has returned or thrown, which is long
             // enough because want_args copies it into its message.
             want_args(a, 1, ("marker " + marker_names("|")).c_str());
             // A quoted name is treated as unknown, since its text is empty.
             const Marker* marker = a[0].quoted ? nullptr : marker_named(a[0].text);
             if (!marker) throw LineError{"'" + a[0].text + "' is no marker: " + marker_names(", ")};
             return ByteList{op::command, marker->sub_code};
         }},
        {"commentary", commentary},
        {"command",
         [](Args a) {
             want_args(a, 1, "command HH");
             const std::uint8_t code = parse_byte(a[0]);
             // In the splitter FA and FD open records that run on to a 00, so a bare two-byte
             // command with either code would swallow the lines after it.
             if (code >= sub::password) {
                 throw LineError{
                     "sub-codes FA to FF have forms of their own (password, marker, "
                     "commentary)"};
             }
             return ByteList{op::command, code};
         }},
        {"hex",
         [](Args a) {
             if (a.empty()) throw LineError{"write it as: hex HH..."};
             // The bytes go in unchecked. They may hold several records or leave one open, which
             // check_record_starts reports if a later line runs into it.
             return parse_bytes(a);
         }},
    };
    return table;
}

// Hand-written lines may start inside a record that an earlier line left open.
void check_record_starts(BuildResult& result,
                         const std::vector<std::pair<int, std::size_t>>& lines) {
    // The lines are in order of rising offset, and the records arrive in that order too, so one
    // pass with a single index is enough.
    std::size_t next = 0;  // the first line not yet checked
    int open_line = 0;
    auto at_record = [&](const Record& r) {
        // Records end in order; a line before this record's start began inside an earlier one.
        for (; next < lines.size() && lines[next].second <= r.offset; ++next) {
            if (lines[next].second == r.offset) {
                open_line = lines[next].first;
            } else {
                result.warnings.push_back({lines[next].first, "these bytes continue the record left open on line " +
                                                                  std::to_string(open_line) +
                                                                  ", so they do not read as written"});
            }
        }
    };
    RecordWalker walker;
    walker.walk(result.bytes, at_record);
    walker.finish(at_record);
    Record end;
    end.offset = result.bytes.size();
    at_record(end);
}

}  // namespace

// Each line passes through the tokenizer, the removal of dump columns and its handler, and its
// bytes are appended only when all of that has worked. After an error the result therefore holds
// the good lines only, and callers have to look at errors before using bytes.
BuildResult build_tutorial(std::string_view text) {
    BuildResult result;
    std::vector<std::pair<int, std::size_t>> line_starts;
    int number = 0;
    constexpr auto largest = static_cast<std::size_t>(pc::DosFile::largest_position);
    for (std::size_t pos = 0; pos < text.size();) {
        // A last line without a line end makes find return npos, which min turns into the end of
        // the text. pos then lands one past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so that messages name the line as an
        // editor shows it.
        ++number;
        try {
            std::vector<Token> tokens = tokenize(line);
            drop_dump_columns(tokens);
            if (tokens.empty()) continue;
            // A string cannot name a record, so it takes the same path as an unknown name.
            const auto it = tokens[0].quoted ? handlers().end() : handlers().find(tokens[0].text);
            if (it == handlers().end()) {
                throw LineError{"'" + tokens[0].text + "' is not a record (see vktut --help)"};
            }
            // Set anew for each line, before the handler runs, because the handlers measure
            // against it. The min keeps the subtraction from wrapping.
            room_left = largest - std::min(largest, result.bytes.size());
            const ByteList bytes = it->second(std::span(tokens).subspan(1));
            // Some handlers check only their data or nothing at all, so opcodes, offsets and
            // terminators are counted here.
            need_room(bytes.size());
            // A line such as type "" gives no bytes. Listing it would put two lines at one offset
            // and break the assumption that each listed line owns a byte.
            if (!bytes.empty()) line_starts.emplace_back(number, result.bytes.size());
            result.bytes.insert(result.bytes.end(), bytes.begin(), bytes.end());
        } catch (const LineError& e) {
            result.errors.push_back({number, e.message});
        } catch (const TooLarge&) {
            // Positions in a tutorial are signed 32-bit numbers.
            result.errors.push_back(
                {number, "the tutorial would reach 2 GiB here (a tutorial must stay below 2 GiB)"});
            // Unlike a LineError this ends the build, so mistakes in later lines go unreported.
            break;
        }
    }
    // Run only without errors: the bytes of a failed line are absent, so later offsets and record
    // boundaries would be wrong and the warnings misleading.
    if (result.errors.empty()) check_record_starts(result, line_starts);
    return result;
}

}  // namespace vk::vktut
