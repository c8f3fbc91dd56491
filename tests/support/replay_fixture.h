// A test PC with a work file and a screen painted in a known pattern, for feeding bytes
// through the interpreter and comparing the screen byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "stream/editor_state.h"
#include "screen/video.h"
#include "stream/interpreter.h"
#include "support/files.h"
#include "support/test_pc.h"

namespace vk::test {

using Bytes = std::vector<std::uint8_t>;
using Screen = std::vector<std::uint8_t>;  // the 4000 screen bytes

// Characters tell the column, attributes the row, so moves and misplaced writes show.
inline Screen pattern_screen() {
    Screen s(4000);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        s[i] = static_cast<std::uint8_t>('0' + (i / 2) % 40);
        s[i + 1] = static_cast<std::uint8_t>(1 + i / 160);
    }
    return s;
}

// The offsets where two screens differ, for a failure message.
inline std::string screen_difference(const Screen& got, const Screen& want) {
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < want.size() && shown < 12; ++i) {
        if (got[i] != want[i]) {
            out << " @" << i << " (row " << i / 160 + 1 << " col " << (i % 160) / 2 + 1
                << (i % 2 ? " attr" : " char") << "): got " << std::hex << int{got[i]} << " want "
                << int{want[i]} << std::dec << ";";
            ++shown;
        }
    }
    return out.str();
}

inline std::string as_string(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

inline void PrintTo(const Bytes& b, std::ostream* os) {
    *os << std::hex;
    for (std::uint8_t x : b) *os << int{x} << ' ';
    *os << std::dec;
}

class ReplayTest : public ::testing::Test {
  public:
    explicit ReplayTest(pc::PcOptions options = {}) : tpc(options) {
        work_path = dir / "lesson.$$$";
        editor.work_out =
            pc::DosFile::open(work_path, pc::DosFile::Access::write, pc::DosFile::Kind::binary);
        detect_multitasker();
        config.hotkey_mask = 0x0C;  // Ctrl-Alt, as shipped; with 0 the hotkey counts as always held
    }

    void paint(const Screen& s) {
        tpc.pc.memory().write(video.screen_base.linear(), s.data(), s.size());
    }
    Screen screen_bytes() const {
        Screen s(4000);
        tpc.pc.memory().read(video.screen_base.linear(), s.data(), s.size());
        return s;
    }
    void feed(const Bytes& bytes) {
        for (std::uint8_t b : bytes) feed_byte(b);
    }
    // Closes the work file and gives its contents.
    std::string work_file() {
        EXPECT_TRUE(editor.work_out->close());
        editor.work_out.reset();
        return read_file(work_path);
    }
    TestPc tpc;
    TempDir dir;
    std::string work_path;
};

}  // namespace vk::test
