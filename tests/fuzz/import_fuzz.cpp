// Fuzz target: `vktut import`. Random text as a cast gives a tutorial or an error, never a
// crash or a hang; with a valid header in front, the same bytes are the recorded output
// (cut into events at each newline), so the fuzzer reaches the emulation and the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/cast_import.h"

namespace {

// A JSON string of any bytes (the cast reader takes bytes above 7Fh as they stand).
std::string quoted(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string cast;
    if (data[0] & 1) {
        cast.assign(rest);
    } else {
        // The bytes' size comes from the second byte.
        int columns = 2 + data[1] % 79, rows = 2 + (data[1] >> 3) % 24;
        cast = "{\"version\": 2, \"width\": " + std::to_string(columns) + ", \"height\": " +
               std::to_string(rows) + "}\n";
        double time = 0;
        while (!rest.empty()) {
            std::size_t end = rest.find('\n');
            std::string_view piece = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
            rest.remove_prefix(piece.size());
            time += 0.03 * static_cast<double>(piece.size() % 7);
            const char* code = piece.size() % 5 == 4 ? "i" : "o";
            cast += "[" + std::to_string(time) + ", \"" + code + "\", " + quoted(piece) + "]\n";
        }
    }
    vk::vktut::ImportResult r = vk::vktut::import_cast(cast, 0.5);
    if (r.error.empty() && r.bytes.empty()) std::abort();  // a tutorial has its first screen
    return 0;
}
