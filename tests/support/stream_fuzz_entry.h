// One random byte stream through feed_byte on a fresh PC, with the checks that must hold
// for every stream: nothing outside the 4000 screen bytes changes (guard bytes around the
// screen), and the work file holds exactly the bytes fed. Used by the libFuzzer target and
// by a short seeded run among the unit tests. Command records are left out (a record-start
// byte that would begin one is fed as a filler instead), since they may step the work file
// back and ask questions.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/configuration.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "commands/editor_role.h"
#include "stream/editor_state.h"
#include "screen/video.h"
#include "stream/interpreter.h"

namespace vk::test {

inline constexpr std::uint8_t guard_byte = 0xA5;
inline constexpr std::uint32_t guard_span = 0x18000;  // beyond a 64 KiB segment either side

inline bool starts_command_record(std::uint8_t state, std::uint8_t b) {
    return state == 0 && (b == 0x09 || (b >= 0x90 && b <= 0x93));
}

// A work file in memory-backed storage where there is some, so that the sync on close
// costs nothing.
inline std::string fuzz_work_path() {
    const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/vkedit-fuzz-" + std::to_string(::getpid()) + ".$$$";
}

// Guard bytes on every side of the screen, farther than a 16-bit offset reaches; check()
// names the first one that changed.
class ScreenGuards {
public:
    explicit ScreenGuards(pc::Memory& m) : m_(m), base_(video.screen_base.linear()) {
        low_ = base_ > guard_span ? base_ - guard_span : 0;
        high_ = base_ + 4000 + guard_span < pc::memory_size ? base_ + 4000 + guard_span : pc::memory_size;
        std::memset(m.data(low_), guard_byte, base_ - low_);
        std::memset(m.data(base_ + 4000), guard_byte, high_ - (base_ + 4000));
    }
    std::string check() const {
        // Compared a block at a time against guard bytes (the fuzzer runs this every input),
        // then byte by byte within a block that differs, to name the byte.
        static const std::vector<std::uint8_t> guards(4096, guard_byte);
        for (auto [from, to] : {std::pair{low_, base_}, std::pair{base_ + 4000, high_}}) {
            const std::uint8_t* p = m_.view(from);
            for (std::uint32_t at = 0; at < to - from; at += 4096) {
                std::uint32_t n = std::min<std::uint32_t>(4096, to - from - at);
                if (std::memcmp(p + at, guards.data(), n) == 0) continue;
                for (std::uint32_t i = at; i < at + n; ++i) {
                    if (p[i] != guard_byte) {
                        return "byte outside the screen changed at linear " + std::to_string(from + i) +
                               " (screen at " + std::to_string(base_) + ")";
                    }
                }
            }
        }
        return {};
    }

private:
    const pc::Memory& m_;
    std::uint32_t base_, low_, high_;
};

// Empty when every check holds, else what went wrong.
inline std::string fuzz_stream(const std::uint8_t* data, std::size_t size,
                               const pc::PcOptions& options = {},
                               const std::string& work_path = fuzz_work_path()) {
    reset_editor_globals();
    auto pc = std::make_unique<pc::Pc>(options);
    select_screen_for_mode(options.video_mode);
    detect_multitasker();
    config.hotkey_mask = 0x0C;
    editor.fast_forward = 1;  // no step waits
    editor.skip_target = 32767;

    ScreenGuards guards(pc->memory());

    editor.work_out =
        pc::DosFile::open(work_path, pc::DosFile::Access::write, pc::DosFile::Kind::binary);
    if (!editor.work_out) return "cannot create " + work_path;
    std::string fed;
    fed.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t b = data[i];
        if (starts_command_record(editor.interpreter_state, b)) b = 0x07;
        fed.push_back(static_cast<char>(b));
        feed_byte(b);
    }

    std::string fault = guards.check();
    if (!editor.work_out->close()) fault += " work file close failed";
    editor.work_out.reset();
    std::string written;
    if (std::FILE* f = std::fopen(work_path.c_str(), "rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) written.append(buf, n);
        std::fclose(f);
    }
    std::remove(work_path.c_str());
    if (written != fed) {
        fault += " work file holds " + std::to_string(written.size()) + " bytes, " +
                 std::to_string(fed.size()) + " were fed";
    }
    reset_editor_globals();
    return fault;
}

}  // namespace vk::test
