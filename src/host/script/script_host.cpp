#include "host/script/script_host.h"

#include "host/screen_text.h"
#include "pc/pc.h"
#include "pc/program_exit.h"

namespace vk::host {

namespace {
// Without a multitasker the editor's timer waits spin on the tick word; this many reads of
// it stand for one tick of virtual time there.
constexpr unsigned reads_per_tick = 16;
}  // namespace

ScriptHost::ScriptHost(std::vector<ScriptStep> steps, std::FILE* out)
    : steps_(steps.begin(), steps.end()), out_(out) {}

// Key, hold and snap steps are carried out one at a time, each when the editor finds no
// key; a tick step at the next wait of any kind.
void ScriptHost::key_wait(pc::Pc& pc) {
    key_wait_since_idle_ = true;
    key_wait_since_tick_read_ = true;
    if (steps_.empty()) {
        // One look that finds nothing may just be the editor emptying the buffer; looking
        // again, or idling after it, is waiting.
        if (starved_) end_of_script();
        starved_ = true;
        return;
    }
    run_step(pc);
}

void ScriptHost::end_of_script() {
    std::fputs("vkedit: script ended while the editor waits for a key\n", stderr);
    throw pc::ProgramExit{3};
}

void ScriptHost::run_step(pc::Pc& pc) {
    ScriptStep& step = steps_.front();
    switch (step.kind) {
        case ScriptStep::Kind::key:
            // A buffer holds 15 keys; the rest of the step waits for room.
            while (keys_delivered_ < step.keys.size() && !pc.keyboard_buffer_full()) {
                pc.keyboard_event({pc::KeyboardEvent::Kind::key, step.keys[keys_delivered_++]});
            }
            if (keys_delivered_ < step.keys.size()) return;
            keys_delivered_ = 0;
            break;
        case ScriptStep::Kind::hold:
            pc.keyboard_event({pc::KeyboardEvent::Kind::shift_keys, step.shift_bits});
            break;
        case ScriptStep::Kind::tick:
            for (std::uint32_t i = 0; i < step.ticks; ++i) pc.timer_tick();
            break;
        case ScriptStep::Kind::snap:
            snap(pc, "=== snap", step.attributes);
            break;
    }
    steps_.pop_front();
}

bool ScriptHost::run_tick_step(pc::Pc& pc) {
    if (steps_.empty() || steps_.front().kind != ScriptStep::Kind::tick) return false;
    run_step(pc);
    return true;
}

void ScriptHost::pass_time(pc::Pc& pc) {
    tick_reads_ = 0;
    pc.timer_tick();
}

// A time-slice release with no key looked for since the last one: the editor waits only
// for the timer, so virtual time moves on to the next tick.
void ScriptHost::idle(pc::Pc& pc) {
    if (starved_) end_of_script();
    bool waiting_for_keys = key_wait_since_idle_;
    key_wait_since_idle_ = false;
    if (run_tick_step(pc) || waiting_for_keys) return;
    pass_time(pc);
}

void ScriptHost::bios_data_read(pc::Pc& pc, std::uint16_t offset) {
    if (offset != pc::bda::tick_count) return;
    if (run_tick_step(pc)) return;
    if (pc.options().multitasker) return;
    if (key_wait_since_tick_read_) {
        key_wait_since_tick_read_ = false;
        tick_reads_ = 0;
        return;
    }
    if (++tick_reads_ >= reads_per_tick) pass_time(pc);
}

void ScriptHost::speaker_changed(pc::Pc&, unsigned hz) {
    if (!out_) return;
    if (hz == 0) {
        std::fputs("speaker off\n", out_);
    } else {
        std::fprintf(out_, "speaker %u Hz\n", hz);
    }
}

void ScriptHost::progress(pc::Pc&, std::string_view text) {
    if (!out_) return;
    std::fprintf(out_, "progress %.*s\n", static_cast<int>(text.size()), text.data());
}

void ScriptHost::snap(pc::Pc& pc, const char* heading, bool attributes) {
    if (!out_) return;
    std::fprintf(out_, "%s\n%scursor %s\ntick %u\n", heading, screen_text(pc).c_str(),
                 cursor_text(pc).c_str(), pc.tick_count());
    if (attributes) std::fprintf(out_, "attributes\n%s", screen_attributes_text(pc).c_str());
    std::fflush(out_);
}

void ScriptHost::last_words(pc::Pc&, std::string_view text) {
    if (!out_) return;
    std::fprintf(out_, "last words %.*s\n", static_cast<int>(text.size()), text.data());
}

void ScriptHost::program_ending(pc::Pc& pc, int) {
    snap(pc, "=== snap at end");
    for (const ScriptStep& step : steps_) {
        std::fprintf(stderr, "vkedit: script step left over, line %d: %s\n", step.line, step.text.c_str());
    }
}

}  // namespace vk::host
