// A fresh PC with a scripted host and fresh editor globals, for tests that run the editor's
// code in-process. Keys, shift keys and ticks are queued as script steps and reach the PC
// through INT 9 and INT 8 when the editor looks for a key or waits.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/script/script_host.h"
#include "pc/pc.h"

namespace vk::test {

class TestHost : public host::ScriptHost {
public:
    // Snaps go to a memory stream that output() reads.
    TestHost();
    ~TestHost() override;
    std::string output();
    void speaker_changed(pc::Pc&, unsigned hz) override { speaker.push_back(hz); }
    void child_starting(pc::Pc&) override { ++children; }
    std::vector<unsigned> speaker;  // every change heard: a frequency, or 0 for off
    int children = 0;

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* out_ = nullptr;
};

class TestPc {
public:
    explicit TestPc(pc::PcOptions options = {});
    ~TestPc();

    pc::Pc& machine() { return pc; }

    // Script steps, carried out as the editor waits.
    void key(std::string_view names);            // "a Space F1 48E0"
    void key_words(std::initializer_list<std::uint16_t> words);
    void type(std::string_view text);
    void hold(std::string_view letters);         // "" releases
    void tick(std::uint32_t count);
    void snap();                                 // the screen into output()
    std::string output() { return host.output(); }
    std::size_t steps_left() const { return host.steps_left(); }

    // Puts a key straight into the BIOS buffer now, through INT 9.
    void press_now(std::uint16_t word);

    std::string screen() const;                  // 25 lines of text
    std::string row(int row) const;              // one row, trailing blanks dropped
    std::uint8_t character(int column, int row) const;
    std::uint8_t attribute(int column, int row) const;
    std::string cursor() const;                  // "COLUMN,ROW" of the hardware cursor
    std::vector<std::uint8_t> video_bytes() const;  // the 4000 screen bytes

    pc::Pc pc;
    TestHost host;

private:
    void add(std::string_view line);
};

}  // namespace vk::test
