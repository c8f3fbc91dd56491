/*
 * Assembles the page from a template and its parts, all read from one folder, and returns it in
 * three pieces with gaps for the cast and the stops. Every part is read and checked before
 * anything is filled in, so a failure returns no partial page, only the error text. The template
 * is cut at its two gaps first, and each piece is then filled from the same list of values.
 */
#include "export/web_page.h"

#include <array>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "export/markup_text.h"

namespace vk::vktut {

namespace {

namespace fs = std::filesystem;

// `placeholder` is the text in page.html that the content of `file` replaces; `from_npm` only adds
// a hint to the error when the file cannot be read.
struct Part {
    std::string_view placeholder;
    std::string_view file;
    bool from_npm;  // the web player, which the build installs with npm
};

// clang-format off
constexpr std::array<Part, 5> parts = {{
    {"{{font}}",       "cp437.woff2",               false},
    {"{{player_css}}", "asciinema-player.css",      true},
    {"{{page_css}}",   "page.css",                  false},
    {"{{player_js}}",  "asciinema-player.min.js",   true},
    {"{{page_js}}",    "page.js",                   false},
}};
// clang-format on

std::optional<std::string> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return content;
}

// Text inside a script or style element ends at the first "</" of its closing tag.
bool closes_element(std::string_view text) {
    for (std::size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 1)) {
        std::string tag;
        // Looks at up to six characters, the length of "script"; setting bit 20h makes ASCII
        // letters lower case, so "</SCRIPT" is found too.
        for (std::size_t i = at + 2; i < text.size() && i < at + 8; ++i) {
            tag += static_cast<char>(text[i] | 0x20);
        }
        if (tag.starts_with("script") || tag.starts_with("style")) return true;
    }
    return false;
}

// Replaces each placeholder once, in one pass, so that nothing put in is read again.
std::string fill(std::string_view page, const std::vector<std::pair<std::string_view, std::string>>& values) {
    std::string out;
    for (std::size_t i = 0; i < page.size();) {
        bool replaced = false;
        for (const auto& [name, value] : values) {
            // Near the end substr returns fewer characters, which simply do not match. A name that
            // occurs several times is replaced at each place; braces that match no name are copied
            // as they are.
            if (page.substr(i, name.size()) == name) {
                out += value;
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += page[i++];
    }
    return out;
}

}  // namespace

fs::path web_files_beside(const fs::path& program) { return program.parent_path() / "web"; }

std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make 24 bits, written as four digits of 6 bits. The cast to unsigned char
        // keeps bytes from 80h up from spreading their sign into the upper bits. A short last
        // group is padded: "M" alone is 4Dh, giving digits 19 and 16 and so "TQ==".
        std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

std::optional<PageTemplate> web_page(const fs::path& web_dir, std::string_view title, std::string& error) {
    const auto page = read_whole(web_dir / "page.html");
    if (!page) {
        error = "the html format needs the page files built beside vktut: cannot read " +
                (web_dir / "page.html").string();
        return std::nullopt;
    }
    std::vector<std::pair<std::string_view, std::string>> values;
    for (const Part& part : parts) {
        auto content = read_whole(web_dir / part.file);
        if (!content) {
            error = "the html format needs the page files built beside vktut: cannot read " +
                    (web_dir / part.file).string();
            if (part.from_npm) error += " (the build installs the web player with npm when npm is there)";
            return std::nullopt;
        }
        // The font is binary, so it goes in as base64, whose digits contain no '<' and need no
        // check for closing tags.
        if (part.file == "cp437.woff2") {
            *content = base64(*content);
        } else if (closes_element(*content)) {
            error = (web_dir / part.file).string() + " cannot be put inline: it holds a closing script or style tag";
            return std::nullopt;
        }
        values.emplace_back(part.placeholder, std::move(*content));
    }
    // The cast's and the stops' JSON escape every '<', so they cannot close their script
    // elements.
    std::string shown_title;
    // The title is plain text from the caller, so it is escaped before it stands in the markup.
    append_markup_text(shown_title, title);
    values.emplace_back("{{title}}", shown_title);
    // Split first, so that nothing put in (a title, say) is taken for a place.
    const std::string_view whole = *page;
    const std::size_t cast = whole.find("{{cast}}");
    const std::size_t stops = whole.find("{{stops}}");
    // The order matters as well: with the stops first, the length `stops - cast - 8` below would
    // wrap around.
    if (cast == std::string::npos || stops == std::string::npos || stops < cast) {
        error = (web_dir / "page.html").string() + " lacks its {{cast}} and {{stops}} places";
        return std::nullopt;
    }
    PageTemplate out;
    out.before_cast = fill(whole.substr(0, cast), values);
    // 8 and 9 are the lengths of "{{cast}}" and "{{stops}}", which drop out of the pieces.
    out.before_stops = fill(whole.substr(cast + 8, stops - cast - 8), values);
    out.end = fill(whole.substr(stops + 9), values);
    return out;
}

}  // namespace vk::vktut
