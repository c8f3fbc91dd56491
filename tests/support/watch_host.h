// A host that stands in front of the test PC's scripted host and notes what the editor
// shows each time it looks for a key and finds none: the screen, the cursor and what the
// speaker sounds. Tests use it to see a box while it is up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/pc.h"
#include "screen/console.h"
#include "support/test_pc.h"

namespace vk::test {

struct Sight {
    std::vector<std::uint8_t> video;  // the 4000 screen bytes
    std::string screen;               // as text
    std::string cursor;               // hardware cursor, "COLUMN,ROW"
    ConsoleCursor console_cursor;
    unsigned speaker_hz = 0;
    std::size_t speaker_events = 0;   // changes heard so far

    std::string row(int r) const {
        std::size_t start = 0;
        for (int i = 1; i < r; ++i) start = screen.find('\n', start) + 1;
        return screen.substr(start, screen.find('\n', start) - start);
    }
    std::uint8_t character(int column, int r) const { return video[cell(column, r)]; }
    std::uint8_t attribute(int column, int r) const { return video[cell(column, r) + 1]; }
    static std::size_t cell(int column, int r) {
        return static_cast<std::size_t>((r - 1) * 160 + (column - 1) * 2);
    }
};

class WatchHost : public host::Host {
public:
    explicit WatchHost(TestPc& t) : t_(t) { t.pc.set_host(this); }
    ~WatchHost() override { t_.pc.set_host(&t_.host); }

    void key_wait(pc::Pc& pc) override {
        sights.push_back({t_.video_bytes(), t_.screen(), t_.cursor(), console.console_cursor,
                          pc.speaker().frequency(), t_.host.speaker.size()});
        t_.host.key_wait(pc);
    }
    void idle(pc::Pc& pc) override { t_.host.idle(pc); }
    void bios_data_read(pc::Pc& pc, std::uint16_t offset) override {
        t_.host.bios_data_read(pc, offset);
    }
    void speaker_changed(pc::Pc& pc, unsigned hz) override { t_.host.speaker_changed(pc, hz); }
    void child_starting(pc::Pc& pc) override { t_.host.child_starting(pc); }
    void child_ended(pc::Pc& pc) override { t_.host.child_ended(pc); }
    void program_ending(pc::Pc& pc, int code) override { t_.host.program_ending(pc, code); }

    // What was shown the last time the editor looked for a key.
    const Sight& last() const {
        EXPECT_FALSE(sights.empty());
        return sights.back();
    }

    std::vector<Sight> sights;

private:
    TestPc& t_;
};

// A step that does nothing but lets the editor look for a key once more.
inline void idle_pass(TestPc& t, int count = 1) {
    for (int i = 0; i < count; ++i) t.host.add_step({});
}

// Fills the screen with a pattern whose every byte differs from its neighbours, so that a
// box that leaves any trace behind shows.
inline std::vector<std::uint8_t> fill_screen_with_pattern(TestPc& t) {
    std::vector<std::uint8_t> bytes(4000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 2 == 0 ? 'a' + (i / 2) % 26 : 0x10 + (i / 2) % 0x60);
    }
    t.pc.memory().write(t.pc.display_buffer().linear(), bytes.data(), bytes.size());
    return bytes;
}

}  // namespace vk::test
