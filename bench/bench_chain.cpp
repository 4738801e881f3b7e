// Cost of the Chain's reset, which runs on every preset change, and of the ramp step.
#include "engine/chain.h"

#include "patch/patch.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

// The ramp step's share of one island sample: a compare, and every 23 or 24 samples a
// step over the pool.
void RampStepPerSample(benchmark::State& state) {
    const auto chain = std::make_unique<Chain>();
    const bool pending = state.range(0) != 0;
    if (pending) {
        // Thirty constant routes glide at once; the pool keeps 25 of them.
        Patch p;
        for (int i = 0; i < Chain::kNamedRoutes; ++i) {
            const std::string route = std::string("route.") + Chain::routeName(i);
            setPatchField(p, route + ".src", "8");
            setPatchField(p, route + ".constLevel", "127");
        }
        chain->setPatch(p);
    }
    int n = 0;
    for (auto _ : state) {
        chain->rampStep();
        ++chain->sampleCounter;
        if (pending && (++n & 1023) == 0) {
            // Back to the start before any glide ends, so the pool stays full.
            for (const ParamRamp::Entry& e : chain->ramps.entries)
                if (e.slot >= 0) chain->rampValue[e.slot] = 0;
        }
    }
    state.counters["pending"] = chain->ramps.count();
}
BENCHMARK(RampStepPerSample)->Arg(0)->Arg(1);

} // namespace
} // namespace zarn
