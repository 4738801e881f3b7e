// What one more instance costs a host: an Engine built and prepared at a host rate, in
// time and in heap bytes it holds, as the first instance in the process and as a second
// one beside a running first. 44112 Hz has the longest converter prototypes of all.
#include "engine/engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <malloc.h>
#include <memory>

namespace {

constexpr int kBlock = 256;

// Heap bytes in use, in the arenas and in blocks mapped on their own.
std::int64_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return std::int64_t(m.uordblks) + std::int64_t(m.hblkhd);
}

std::unique_ptr<zarn::Engine> instance(double rate) {
    auto e = std::make_unique<zarn::Engine>();
    e->prepare(rate, kBlock);
    return e;
}

void Instantiate(benchmark::State& state) {
    const double rate = double(state.range(0));
    const auto first = state.range(1) != 0 ? instance(rate) : nullptr;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::int64_t before = heapInUse();
        const auto start = std::chrono::steady_clock::now();
        auto e = instance(rate);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize(e.get());
    }
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(Instantiate)
    ->ArgNames({"rate", "second"})
    ->Args({44100, 0})
    ->Args({44100, 1})
    ->Args({44112, 0})
    ->Args({44112, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
