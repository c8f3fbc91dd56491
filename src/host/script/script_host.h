// A virtual PC for tests and batch runs: keys, shift keys and ticks come from a script,
// time is virtual, and snaps and speaker changes go to an output stream.
#pragma once

#include <cstdio>
#include <deque>

#include "pc/host.h"
#include "host/script/script.h"

namespace vk::host {

class ScriptHost : public Host {
public:
    // Snaps and speaker lines go to `out` (nowhere when it is null).
    ScriptHost(std::vector<ScriptStep> steps, std::FILE* out);

    void key_wait(pc::Pc& pc) override;
    void idle(pc::Pc& pc) override;
    void bios_data_read(pc::Pc& pc, std::uint16_t offset) override;
    void speaker_changed(pc::Pc& pc, unsigned hz) override;
    void progress(pc::Pc& pc, std::string_view text) override;
    void last_words(pc::Pc& pc, std::string_view text) override;
    void program_ending(pc::Pc& pc, int exit_code) override;

    void set_output(std::FILE* out) { out_ = out; }
    void add_step(ScriptStep step) { steps_.push_back(std::move(step)); }
    std::size_t steps_left() const { return steps_.size(); }

private:
    void run_step(pc::Pc& pc);
    bool run_tick_step(pc::Pc& pc);
    void pass_time(pc::Pc& pc);
    void snap(pc::Pc& pc, const char* heading, bool attributes = false);
    [[noreturn]] static void end_of_script();

    std::deque<ScriptStep> steps_;
    std::size_t keys_delivered_ = 0;   // of the key step at the front
    bool starved_ = false;             // looked for a key with no step left
    bool key_wait_since_idle_ = false;
    bool key_wait_since_tick_read_ = false;
    unsigned tick_reads_ = 0;
    std::FILE* out_;
};

}  // namespace vk::host
