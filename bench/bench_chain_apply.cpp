// Patch application: the incremental path that a MIDI morph event takes (one morph word
// changed, so every oscillator and slave block is re-applied on all voices), an
// unchanged patch, and the forced application of every setting.
#include "engine/chain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zarn {
namespace {

void BM_SetPatchOneMorphWord(benchmark::State& st) {
    const auto chain = std::make_unique<Chain>();
    Patch a = initPatch();
    a.morphWords[0] = {patchValueIndex("route.osc1.pwm.amount"), 1228800};
    Patch b = a;
    b.morphWords[0].word = 1245184;
    chain->setPatch(a);
    bool flip = false;
    for (auto _ : st) {
        flip = !flip;
        chain->setPatch(flip ? b : a);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPatchOneMorphWord);

void BM_SetPatchUnchanged(benchmark::State& st) {
    const auto chain = std::make_unique<Chain>();
    const Patch p = initPatch();
    chain->setPatch(p);
    for (auto _ : st) {
        chain->setPatch(p);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPatchUnchanged);

void BM_ForcedApplication(benchmark::State& st) {
    const auto chain = std::make_unique<Chain>();
    chain->setPatch(initPatch());
    for (auto _ : st) {
        chain->applyParams(chain->patch, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ForcedApplication);

} // namespace
} // namespace zarn
