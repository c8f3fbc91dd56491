// One random byte stream through feed_byte with command records left in: markers are
// answered, commentary boxes moved and closed with keys drawn from the input itself. What
// must hold for every stream: nothing outside the 4000 screen bytes changes, the commentary
// buffer is never overrun, every wait ends, and the work file is never longer than what
// was fed. Used by the libFuzzer target and by a short seeded run among the unit tests.
// (That the work file is exactly what the rules say is checked by the planned random
// streams of the unit tests.)
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "config/configuration.h"
#include "pc/host.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "commands/editor_role.h"
#include "stream/editor_state.h"
#include "screen/video.h"
#include "stream/interpreter.h"
#include "support/stream_fuzz_entry.h"

namespace vk::test {

// Gives a key whenever the editor finds none: one drawn from the input, then Esc, then
// Space, so that every question, box and keystroke wait ends; time passes when it idles.
class AnsweringHost : public host::Host {
public:
    AnsweringHost(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void key_wait(pc::Pc& pc) override {
        static constexpr std::uint16_t choices[] = {0x1579, 0x316E, 0x011B, 0x4800, 0x5000,
                                                    0x4B00, 0x4D00, 0x3920, 0x2D78};
        std::uint16_t key = 0x011B;
        switch (turn_++ % 3) {
            case 0: key = choices[size_ ? data_[(turn_ * 7) % size_] % std::size(choices) : 0]; break;
            case 1: key = 0x011B; break;
            default: key = 0x3920; break;
        }
        pc.keyboard_event({pc::KeyboardEvent::Kind::key, key});
    }
    void idle(pc::Pc& pc) override { pc.timer_tick(); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t turn_ = 0;
};

// Empty when every check holds, else what went wrong. The first byte chooses fast-forward
// and where the screen lies; the rest is the stream.
inline std::string fuzz_records(const std::uint8_t* data, std::size_t size,
                                const std::string& work_path = fuzz_work_path()) {
    if (size == 0) return {};
    pc::PcOptions options;
    if (data[0] & 1) options.shadow_buffer = {0x9000, 0xF000};
    reset_editor_globals();
    auto pc = std::make_unique<pc::Pc>(options);
    AnsweringHost host(data + 1, size - 1);
    pc->set_host(&host);
    select_screen_for_mode(options.video_mode);
    detect_multitasker();
    config.hotkey_mask = 0x0C;
    editor.fast_forward = (data[0] & 2) ? 1 : 0;
    editor.skip_target = 32767;
    editor.fast_forward_to_end = editor.fast_forward;

    ScreenGuards guards(pc->memory());

    editor.work_out = pc::DosFile::open(work_path, pc::DosFile::Access::write, pc::DosFile::Kind::binary);
    if (!editor.work_out) return "cannot create " + work_path;
    std::string fault;
    for (std::size_t i = 1; i < size && fault.empty(); ++i) {
        feed_byte(data[i]);
        if (editor.commentary_write_pos > commentary_buffer_size) fault = "commentary buffer overrun";
    }
    if (fault.empty()) fault = guards.check();
    if (!editor.work_out->close()) fault += " work file close failed";
    editor.work_out.reset();
    long length = -1;
    if (std::FILE* f = std::fopen(work_path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        length = std::ftell(f);
        std::fclose(f);
    }
    std::remove(work_path.c_str());
    if (length < 0 || static_cast<std::size_t>(length) > size - 1) fault += " work file longer than what was fed";
    pc->set_host(nullptr);
    reset_editor_globals();
    return fault;
}

}  // namespace vk::test
