/*
 * Turns raw bytes into the quoted strings and hex lists of the text form. value_list scans for
 * stretches of printable bytes, passes those to quote_text and leaves what lies between them to
 * hex_list. No state is kept between calls.
 */
#include "text_quote.h"

#include <cstdio>

#include "pc/cp437.h"

namespace vk::vktut {

namespace {

constexpr std::size_t min_run = 4;  // shorter runs read better byte by byte

bool shows_as_glyph(std::uint8_t b) {
    return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b < 0xFF);
}

void append_hex(std::string& out, std::uint8_t b) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", b);
    out += buffer;
}

}  // namespace

std::string quote_text(std::span<const std::uint8_t> bytes, bool newlines) {
    std::string out = "\"";
    for (std::uint8_t b : bytes) {
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == 0x0A && newlines) {
            // Without newlines, 0Ah falls through to the last branch and comes out as \x0A.
            out += "\\n";
        } else if (shows_as_glyph(b)) {
            pc::append_utf8(out, pc::cp437_to_unicode(b));
        } else {
            out += "\\x";
            append_hex(out, b);
        }
    }
    return out + "\"";
}

std::string hex_list(std::span<const std::uint8_t> bytes, bool compress) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = 1;
        while (compress && i + run < bytes.size() && bytes[i + run] == bytes[i]) ++run;
        if (!out.empty()) out += ' ';
        append_hex(out, bytes[i]);
        if (run >= min_run) {
            // The count is decimal and includes the byte just written: five zero bytes give 00*5.
            out += '*' + std::to_string(run);
            i += run;
        } else {
            ++i;
        }
    }
    return out;
}

std::string value_list(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Start of the bytes scanned but not yet written; they wait here so that hex_list sees them as
    // one stretch and can compress runs.
    std::size_t hex_from = 0;
    auto flush_hex = [&](std::size_t end) {
        if (end == hex_from) return;
        if (!out.empty()) out += ' ';
        out += hex_list(bytes.subspan(hex_from, end - hex_from));
    };
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = 0;
        while (i + run < bytes.size() && shows_as_glyph(bytes[i + run])) ++run;
        // A run under four is quoted only when it is the whole input: 48 69 gives "Hi", but 48 69
        // 00 stays hex.
        if (run >= min_run || (run > 0 && run == bytes.size())) {
            flush_hex(i);
            if (!out.empty()) out += ' ';
            out += quote_text(bytes.subspan(i, run));
            i += run;
            hex_from = i;
        } else {
            i += run == 0 ? 1 : run;
        }
    }
    flush_hex(bytes.size());
    return out;
}

}  // namespace vk::vktut
