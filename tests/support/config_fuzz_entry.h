// The checks of the fuzz target tests/fuzz/config_fuzz.cpp, run also by a seeded unit test.
// Random bytes as the configuration file. The reader may refuse the file (it
// ends the program with exit code 1), but it must never crash, read outside its text, or
// leave a value longer than its field.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "config/configuration.h"
#include "pc/pc.h"
#include "pc/program_exit.h"
#include "screen/console.h"
#include "screen/video.h"

namespace vk::fuzz {

// Reads `data` as the configuration file at `path`, on the PC that exists now. The first
// byte, when there is one, chooses the display: odd for a monochrome one.
inline void read_config_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    reset_configuration();
    config.config_path = path;
    video.monochrome_display = size > 0 ? data[0] & 1 : 0;
    console.console_cursor = {1, 25};
    try {
        read_configuration_file();
    } catch (const pc::ProgramExit& exit) {
        if (exit.code != 1) std::abort();
    }
    if (config.shell_program.size() > shell_program_capacity) std::abort();
    if (config.prompt_setting && std::strlen(config.prompt_setting) > quoted_value_capacity)
        std::abort();
}

}  // namespace vk::fuzz
