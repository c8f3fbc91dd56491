// The recorder's work per timer tick: the emulation's screen read out as a frame, and the
// record writer planning the records for typical changes. A tick is 55 ms; these take a
// small part of it.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "record/emulation.h"
#include "record/record_writer.h"

namespace {

using vk::record::Frame;

Frame listing(int first) {
    vk::record::Emulation e(25, 80, nullptr);
    std::string out = "\x1B[H";
    for (int row = 0; row < 25; ++row) {
        out += "\x1B[" + std::to_string(row + 1) + ";1H\x1B[3" + std::to_string(row % 8) + "mline " +
               std::to_string(first + row) + " of a listing with some words on it";
    }
    e.write(out);
    return e.frame();
}

// A frame after another: the records for the change, from a writer that has shown `from`.
void plan(benchmark::State& state, const Frame& from, const Frame& to) {
    vk::record::RecordWriter shown(36);
    shown.finish(from);
    for (auto _ : state) {
        vk::record::RecordWriter w = shown;
        w.finish(to);
        benchmark::DoNotOptimize(w.bytes().data());
    }
}

void ScrollOneLine(benchmark::State& state) {
    plan(state, listing(1), listing(2));
}
BENCHMARK(ScrollOneLine);

void ScatteredCells(benchmark::State& state) {
    Frame from = listing(1), to = from;
    std::mt19937 rng(1);
    for (int i = 0; i < 200; ++i) to.cells[rng() % 4000] = static_cast<std::uint8_t>(rng());
    plan(state, from, to);
}
BENCHMARK(ScatteredCells);

void FirstFrame(benchmark::State& state) {
    Frame f = listing(1);
    for (auto _ : state) {
        vk::record::RecordWriter w(36);
        w.finish(f);
        benchmark::DoNotOptimize(w.bytes().data());
    }
}
BENCHMARK(FirstFrame);

void ReadFrame(benchmark::State& state) {
    vk::record::Emulation e(25, 80, nullptr);
    for (int i = 0; i < 30; ++i) e.write("\x1B[1;32mcolour\x1B[0m text \u2500\u2502 caf\u00E9\r\n");
    for (auto _ : state) benchmark::DoNotOptimize(e.frame());
}
BENCHMARK(ReadFrame);

}  // namespace

BENCHMARK_MAIN();
