// An asciicast recording as a tutorial: its output through the recorder's terminal
// emulation and record writer, its typed input as keystroke records where a key has a PC
// key word.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace vk::vktut {

struct ImportResult {
    std::vector<std::uint8_t> bytes;
    int keys = 0;
    int unmapped_keys = 0;  // typed keys with no PC key word: not recorded
    std::string error;      // empty when the recording became a tutorial
};

// The recording is read as it goes: memory stays flat, however long it is.
ImportResult import_cast(std::istream& cast, double idle_limit_seconds);
ImportResult import_cast(std::string_view cast_text, double idle_limit_seconds);

}  // namespace vk::vktut

namespace vk::vktut {

// `vktut import`: reads the recording, writes the tutorial (by default the recording's
// name with .tut), reports on standard error; the exit code.
int import_command(const std::string& cast_path, const std::string* tutorial_path,
                   const std::string* idle_limit, bool force);

}  // namespace vk::vktut
