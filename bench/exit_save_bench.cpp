// "Save changes" from the exit menu at the first stop of a 256 MiB tutorial, against the
// plain fast-forward replay of the same file: both run the copy loop without a wait to
// the end, so they should take the same time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "host/script/script_host.h"
#include "input/timing.h"
#include "pc/dos_file.h"
#include "pc/pc.h"
#include "commands/edit_run.h"
#include "commands/editor_role.h"
#include "stream/editor_state.h"

namespace {

using vk::editor;
using vk::pc::DosFile;

constexpr std::size_t tutorial_size = 256u << 20;

// A stop as a recorded session has them: a key, its echo, a line of text, a pause, a bar.
std::vector<std::uint8_t> one_stop() {
    std::vector<std::uint8_t> b = {0x0F, 0x1E, 0x61, 0x0A, 0x61, 0x00, 0x00, 0x01, 0x00, 0xA0, 20};
    for (int i = 0; i < 20; ++i) b.push_back(static_cast<std::uint8_t>('A' + i));
    b.insert(b.end(), {0x03, 0x0F, 0x00, 0x50, 0x70});
    return b;
}

std::string bench_dir() {
    const char* d = std::getenv("VKEDIT_BENCH_DIR");
    std::string dir = d ? d : (std::filesystem::temp_directory_path() / "vkedit-bench").string();
    std::filesystem::create_directories(dir);
    return dir;
}

const std::string& tutorial_path() {
    static const std::string path = bench_dir() + "/big256.tut";
    if (!std::filesystem::exists(path) || std::filesystem::file_size(path) != tutorial_size) {
        std::vector<std::uint8_t> stop = one_stop();
        std::vector<std::uint8_t> block;
        while (block.size() + stop.size() <= (1u << 20))
            block.insert(block.end(), stop.begin(), stop.end());
        block.resize(1u << 20, 0x07);  // the rest of each MiB: filler records 07 07
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < tutorial_size >> 20; ++i) {
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size()));
        }
    }
    return path;
}

std::vector<vk::host::ScriptStep> steps_of(const char* text) {
    std::vector<vk::host::ScriptError> errors;
    return vk::host::parse_script(text, errors);
}

// One edit run over a fresh copy of the big tutorial: `save_at_first_stop` gives Alt-X 2 y
// there; otherwise the run starts in the fast-forward that a replay to the end uses.
class EditRun {
  public:
    explicit EditRun(bool save_at_first_stop)
        : host_(save_at_first_stop ? steps_of("hold A\nhold\nkey Alt-X\nkey 2\nkey y\n")
                                   : std::vector<vk::host::ScriptStep>{},
                nullptr) {
        pc_.set_host(&host_);
        vk::reset_editor_globals();
        vk::detect_multitasker();
        vk::config.hotkey_mask = 0x08;
        std::string dir = bench_dir();
        vk::config.help_path = dir + "/vkedit.HLP";
        std::ofstream(vk::config.help_path) << "Local commands\r\n";
        std::string copy = dir + "/run.tut";
        std::filesystem::copy_file(tutorial_path(), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        editor.tutorial_name = copy;
        editor.work_name = dir + "/run.$$$";
        editor.backup_name = dir + "/run.bak";
        editor.tutorial_in = DosFile::open(copy, DosFile::Access::read, DosFile::Kind::binary);
        editor.work_out =
            DosFile::open(editor.work_name, DosFile::Access::write, DosFile::Kind::binary);
        if (!save_at_first_stop) {
            editor.fast_forward = 1;
            editor.fast_forward_to_end = 1;
            editor.skip_target = 32767;
        }
    }
    ~EditRun() { pc_.set_host(nullptr); }

    void run() {
        vk::copy_loop();
        vk::finish_edit();
    }

  private:
    vk::pc::Pc pc_;
    vk::host::ScriptHost host_;
};

void run_benchmark(benchmark::State& state, bool save_at_first_stop) {
    tutorial_path();
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = std::make_unique<EditRun>(save_at_first_stop);
        state.ResumeTiming();
        edit->run();
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tutorial_size));
}

void BM_PlainFastForward(benchmark::State& state) {
    run_benchmark(state, false);
}
void BM_ExitMenuSave(benchmark::State& state) {
    run_benchmark(state, true);
}

BENCHMARK(BM_PlainFastForward)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExitMenuSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
