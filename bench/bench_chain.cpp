// Cost of the Chain's reset, which runs on every preset change.
#include "engine/chain.h"

#include "patch/patch.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zarn {
namespace {

void ChainReset(benchmark::State& state) {
    const auto chain = std::make_unique<Chain>();
    chain->setPatch(initPatch());
    uint32 seed = CarrierSynth::kDefaultSeed;
    for (auto _ : state) {
        chain->reset(seed++);
        benchmark::DoNotOptimize(chain->voices[0].lfoStart[0]);
    }
}
BENCHMARK(ChainReset)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zarn
