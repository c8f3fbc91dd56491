// One tutorial through the copy loop twice, on fresh PCs: a span at a time and byte by
// byte. Both must leave the same screen (and the bytes around it), cursor, counters,
// operands and work file, and a hooked INT 10h must see the same cursor moves. Used by the
// differential unit test and by its libFuzzer target.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "pc/host.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "commands/editor_role.h"
#include "stream/editor_state.h"
#include "screen/console.h"
#include "screen/video.h"
#include "stream/copy_loop.h"
#include "stream/role.h"

namespace vk::test {

// Answers whatever the editor waits for once fast-forward has ended: a key from a fixed
// cycle (Space passes a keystroke, Esc closes a box, n and y answer a marker's question),
// and a tick whenever it idles.
class CyclingKeysHost : public host::Host {
public:
    void key_wait(pc::Pc& pc) override {
        static constexpr std::uint16_t keys[] = {0x3920, 0x011B, 0x316E, 0x1579};
        pc.keyboard_event({pc::KeyboardEvent::Kind::key, keys[turn_++ % std::size(keys)]});
    }
    void idle(pc::Pc& pc) override { pc.timer_tick(); }

private:
    std::size_t turn_ = 0;
};

struct FastForwardSetup {
    const char* name;
    std::int16_t skip_target;    // -1: to the end of the file
    bool shadow_at_segment_end;  // the screen not in one piece of host memory
    bool hooked_int10;           // every cursor move is seen
    bool plays_delays_in_automatic_keys = false;  // the player's rule instead of the editor's cut
};

// A role that plays the delays before a key while automatic keys are in force, as the
// player and the exporter do; the editor cuts them always.
class PlayingRole : public Role {
public:
    bool plays_delays_before_key() override { return !editor.single_key_mode(); }
};

struct ReplayOutcome {
    std::vector<std::uint8_t> memory;  // the 4000 screen bytes and 256 on either side
    std::string work;
    std::vector<std::uint16_t> cursor_moves;  // through a hooked INT 10h
    std::string fields;
};

inline constexpr pc::FarPtr int10_hook{0x1000, 0x0300};

inline std::string read_whole(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

inline std::string fields_of(const EditorState& e, const pc::Pc& pc) {
    std::ostringstream f;
    f << "state " << int{e.interpreter_state} << " in " << e.in_record_start << " out " << e.out_record_start
      << " ff " << int{e.fast_forward} << " keys " << e.key_count << " ignore " << int{e.ignore_delays}
      << " mode " << int{e.key_mode} << " cut " << int{e.delays_cut_before_key} << " offset " << e.screen_offset
      << " source " << e.source_offset << " count " << e.run_count << " height " << e.rect_height << " column "
      << int{e.cursor_column} << " row " << int{e.cursor_row} << " scan " << int{e.key_scan} << " console "
      << int{console.console_cursor.column} << "," << int{console.console_cursor.row} << " bios cursor "
      << pc.memory().peek_word(pc::bda::at(pc::bda::cursor_pos)) << " ticks " << pc.tick_count()
      << " input at " << e.tutorial_in->tell();
    return f.str();
}

// `folder` holds the tutorial and work file of the run.
inline ReplayOutcome replay_tutorial(const std::string& tutorial, const FastForwardSetup& setup, Feed feed,
                                     const std::string& folder) {
    reset_editor_globals();
    PlayingRole playing;
    if (setup.plays_delays_in_automatic_keys) set_role(playing);
    pc::PcOptions options;
    if (setup.shadow_at_segment_end) options.shadow_buffer = {0x9000, 0xF800};
    auto pc = std::make_unique<pc::Pc>(options);
    CyclingKeysHost host;
    pc->set_host(&host);
    select_screen_for_mode(options.video_mode);
    detect_multitasker();
    config.hotkey_mask = 0x0C;  // Ctrl-Alt, as shipped; with 0 the hotkey counts as always held
    // Characters tell the column, attributes the row.
    for (std::uint32_t i = 0; i < 4000; i += 2) {
        pc->memory().poke(video.screen_base + i, static_cast<std::uint8_t>('0' + (i / 2) % 40));
        pc->memory().poke(video.screen_base + (i + 1), static_cast<std::uint8_t>(1 + i / 160));
    }
    ReplayOutcome o;
    if (setup.hooked_int10) {
        pc::FarPtr bios = pc->vector(0x10);
        pc->register_handler(int10_hook, [&o, bios](pc::Regs& r) {
            if (r.ah() == 0x02) o.cursor_moves.push_back(r.dx);
            pc::machine().call(bios, r);
        });
        pc->set_vector(0x10, int10_hook);
    }
    std::string tutorial_path = folder + "/lesson.tut";
    std::string work_path = folder + "/lesson.$$$";
    if (std::FILE* f = std::fopen(tutorial_path.c_str(), "wb")) {
        std::fwrite(tutorial.data(), 1, tutorial.size(), f);
        std::fclose(f);
    }
    editor.tutorial_in = pc::DosFile::open(tutorial_path, pc::DosFile::Access::read, pc::DosFile::Kind::binary);
    editor.work_out = pc::DosFile::open(work_path, pc::DosFile::Access::write, pc::DosFile::Kind::binary);
    if (!editor.tutorial_in || !editor.work_out) {
        o.fields = "cannot open the files in " + folder;
        return o;
    }
    editor.fast_forward = 1;
    editor.skip_target = setup.skip_target < 0 ? 32767 : setup.skip_target;
    editor.fast_forward_to_end = setup.skip_target < 0 ? 1 : 0;

    copy_loop(feed);

    o.fields = fields_of(editor, *pc);
    o.memory.resize(4000 + 512);
    pc->memory().read(video.screen_base.linear() - 256, o.memory.data(), o.memory.size());
    if (!editor.work_out->close()) o.fields += " (the work file did not close)";
    editor.work_out.reset();
    editor.tutorial_in.reset();
    o.work = read_whole(work_path);
    std::remove(work_path.c_str());
    std::remove(tutorial_path.c_str());
    pc->set_host(nullptr);
    reset_editor_globals();
    return o;
}

// Empty when both ways agree, else what differs.
inline std::string compare_feeds(const std::string& tutorial, const FastForwardSetup& setup,
                                 const std::string& folder) {
    ReplayOutcome reference = replay_tutorial(tutorial, setup, Feed::byte_by_byte, folder);
    ReplayOutcome spans = replay_tutorial(tutorial, setup, Feed::in_spans, folder);
    std::string fault;
    if (spans.fields != reference.fields) fault += "\n  fields: " + spans.fields + "\n  byte by byte: " + reference.fields;
    for (std::size_t i = 0; i < spans.memory.size(); ++i) {
        if (spans.memory[i] != reference.memory[i]) {
            fault += "\n  screen differs first at offset " + std::to_string(static_cast<long>(i) - 256);
            break;
        }
    }
    if (spans.work != reference.work) {
        fault += "\n  work files differ (" + std::to_string(spans.work.size()) + " and " +
                 std::to_string(reference.work.size()) + " bytes)";
    }
    if (spans.cursor_moves != reference.cursor_moves) fault += "\n  cursor moves through INT 10h differ";
    return fault;
}

}  // namespace vk::test
