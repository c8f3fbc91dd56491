/*
 * Drives an emulated PC from a test through a script host whose output is captured in memory. The
 * step methods build script lines that add() parses and hands to the host, while press_now
 * bypasses the script, and the screen readers look at the PC's display memory directly. Editor
 * state is global, so it is reset both when a TestPc is made and when it goes.
 */
#include "support/test_pc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "host/screen_text.h"
#include "commands/editor_role.h"
#include "stream/editor_state.h"

namespace vk::test {

TestHost::TestHost() : ScriptHost({}, nullptr) {
    out_ = ::open_memstream(&buffer_, &size_);
    set_output(out_);
}

// The host lets go of the stream before it is closed, and the buffer is freed last because
// open_memstream leaves it to the caller and fclose still updates it.
TestHost::~TestHost() {
    set_output(nullptr);
    std::fclose(out_);
    std::free(buffer_);
}

// The flush is what brings buffer_ and size_ up to date; the buffer may move as it grows, so a
// copy is returned.
std::string TestHost::output() {
    std::fflush(out_);
    return std::string(buffer_, size_);
}

TestPc::TestPc(pc::PcOptions options) : pc(options) {
    reset_editor_globals();
    pc.set_host(&host);
}

TestPc::~TestPc() {
    reset_editor_globals();
    pc.set_host(nullptr);
}

// A line that does not parse fails the test and returns before any of its steps is added.
void TestPc::add(std::string_view line) {
    std::vector<host::ScriptError> errors;
    auto steps = host::parse_script(line, errors);
    ASSERT_TRUE(errors.empty()) << "bad test step '" << line << "': " << (errors.empty() ? "" : errors[0].message);
    for (auto& s : steps) host.add_step(std::move(s));
}

void TestPc::key(std::string_view names) { add("key " + std::string(names)); }

// Takes key words as numbers, without going through the script parser's key names.
void TestPc::key_words(std::initializer_list<std::uint16_t> words) {
    host::ScriptStep step;
    step.kind = host::ScriptStep::Kind::key;
    step.keys.assign(words.begin(), words.end());
    host.add_step(std::move(step));
}

void TestPc::type(std::string_view text) { add("type " + std::string(text)); }
void TestPc::hold(std::string_view letters) { add(letters.empty() ? "hold" : "hold " + std::string(letters)); }
void TestPc::tick(std::uint32_t count) { add("tick " + std::to_string(count)); }

void TestPc::snap() { add("snap"); }

void TestPc::press_now(std::uint16_t word) { pc.keyboard_event({pc::KeyboardEvent::Kind::key, word}); }

std::string TestPc::screen() const { return host::screen_text(pc); }
std::string TestPc::row(int r) const { return host::screen_row_text(pc, r); }

// Column and row count from 1, with two bytes a cell and 160 a row: column 80 of row 25 is at
// offset 3840 + 158 = 3998, its attribute at 3999.
std::uint8_t TestPc::character(int column, int r) const {
    return pc.memory().peek(pc.display_buffer().linear() + static_cast<std::uint32_t>((r - 1) * 160 + (column - 1) * 2));
}

std::uint8_t TestPc::attribute(int column, int r) const {
    return pc.memory().peek(pc.display_buffer().linear() + static_cast<std::uint32_t>((r - 1) * 160 + (column - 1) * 2 + 1));
}

std::string TestPc::cursor() const { return host::cursor_text(pc); }

std::vector<std::uint8_t> TestPc::video_bytes() const {
    std::vector<std::uint8_t> bytes(4000);
    pc.memory().read(pc.display_buffer().linear(), bytes.data(), bytes.size());
    return bytes;
}

}  // namespace vk::test
