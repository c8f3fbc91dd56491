// The checks of the fuzz target tests/fuzz/export_fuzz.cpp, run also by a seeded unit test.
// `vktut export` of random tutorials. The first byte picks the format; the
// rest is the tutorial (a locked one is opened with its own password). Each export gives
// an output or an error, never a crash or a hang; a cast is well formed (a header line,
// then one JSON array a line, its times in order, every control character escaped, all of
// it UTF-8) and the same tutorial gives the same bytes again; a picture starts and ends as
// its format says. A long run by hand:
//   cmake --preset fuzz && cmake --build build/fuzz --target fuzz_export
//   build/fuzz/bin/fuzz_export -max_len=4000 -max_total_time=600
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "export/export.h"
#include "stream/format.h"

namespace vk::fuzz {

inline void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "export fuzz: %s\n", what);
    std::abort();
}

// Whether `text` is UTF-8 (no stray continuation bytes, no sequence cut short).
inline bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

inline void check_cast(const std::string& cast, bool v3) {
    expect(!cast.empty() && cast.back() == '\n', "a cast ends with a line end");
    expect(cast.starts_with(v3 ? "{\"version\": 3," : "{\"version\": 2,"), "a cast starts with its header");
    expect(is_utf8(cast), "a cast is UTF-8");
    double last = 0;
    std::size_t start = cast.find('\n') + 1;
    for (std::size_t end; start < cast.size(); start = end + 1) {
        end = cast.find('\n', start);
        const std::string line = cast.substr(start, end - start);
        expect(line.size() > 2 && line.front() == '[' && line.back() == ']', "an event is a JSON array");
        for (unsigned char c : line) expect(c >= 0x20, "a control character is escaped");
        char* after = nullptr;
        const double time = std::strtod(line.c_str() + 1, &after);
        expect(after != line.c_str() + 1 && *after == ',', "an event starts with its time");
        expect(time >= (v3 ? 0 : last), v3 ? "an interval is never negative" : "times never go back");
        last = time;
    }
}

inline void check_picture(vktut::ExportFormat format, const std::string& picture) {
    switch (format) {
        case vktut::ExportFormat::png:
            expect(picture.starts_with("\x89PNG\r\n\x1A\n") && picture.ends_with(std::string("IEND\xAE\x42\x60\x82", 8)),
                   "a PNG has its signature and its end");
            break;
        case vktut::ExportFormat::gif:
            expect(picture.starts_with("GIF89a") && picture.ends_with(";"), "a GIF has its signature and its end");
            break;
        default:
            expect(picture.find("<svg") != std::string::npos && picture.find("</svg>") != std::string::npos &&
                       is_utf8(picture),
                   "an SVG is one svg element in UTF-8");
    }
}

// The password a locked tutorial holds, so that the export goes past it.
inline std::optional<std::string> own_password(std::string_view tutorial) {
    if (tutorial.size() < 2 || static_cast<std::uint8_t>(tutorial[0]) != op::command ||
        static_cast<std::uint8_t>(tutorial[1]) != sub::password) {
        return std::nullopt;
    }
    std::string clear;
    for (std::size_t i = 2; i < tutorial.size() && tutorial[i] != '\0'; ++i) {
        clear += static_cast<char>(tutorial[i] ^ static_cast<char>(password_mask));
    }
    return clear;
}

inline void export_bytes(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return;
    static const std::string path = "/tmp/vkedit-export-fuzz-" + std::to_string(::getpid()) + ".tut";
    static const bool removed_at_exit = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removed_at_exit;
    const std::string_view tutorial(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << tutorial;

    constexpr vktut::ExportFormat formats[] = {vktut::ExportFormat::cast, vktut::ExportFormat::cast3,
                                               vktut::ExportFormat::svg, vktut::ExportFormat::png,
                                               vktut::ExportFormat::gif};
    vktut::ExportRequest request;
    request.tutorial = path;
    request.format = formats[data[0] % std::size(formats)];
    request.password = own_password(tutorial);
    request.stop = data[0] / 8 % 4;  // the end screen, or stop 1 to 3 of a picture
    const vktut::ExportResult result = vktut::export_tutorial(request);
    if (!result.error.empty()) return;
    switch (request.format) {
        case vktut::ExportFormat::cast:
        case vktut::ExportFormat::cast3: {
            check_cast(result.output, request.format == vktut::ExportFormat::cast3);
            expect(vktut::export_tutorial(request).output == result.output, "the same tutorial gives the same bytes");
            break;
        }
        default: check_picture(request.format, result.output);
    }
}

}  // namespace vk::fuzz
