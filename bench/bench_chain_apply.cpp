// Patch application: the incremental path that a MIDI morph event takes (one morph word
// changed, so every oscillator and slave block is re-applied on all voices), an
// unchanged patch, and the forced application of every setting; and the events as the
// processor meets them on shipped presets: a morph message, a knob move and a preset
// change's take-over (the new patch, then the reset with its forced application).
#include "bench/shipped_preset.h"
#include "engine/chain.h"
#include "patch/preset.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zarn {
namespace {

using bench::shippedPreset;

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

// A preset whose morph follows cc1 (onto an oscillator's pitch amount and an LFO rate).
constexpr const char* kMorphPreset = "try-chordvoc";

// One cc1 message: the morph moves, the processor makes the patch and applies it.
void BM_MorphEvent(benchmark::State& st) {
    const Preset preset = shippedPreset(kMorphPreset);
    Controls controls = presetControls(preset);
    const auto chain = std::make_unique<Chain>();
    chain->setPatch(makePatch(preset, controls));
    int step = 0;
    for (auto _ : st) {
        controls.morph = (++step * 37) & 127;
        chain->setPatch(makePatch(preset, controls));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MorphEvent);

// One performance knob moved: arg 5 is the filter cutoff (five filters on every voice),
// arg 2 an oscillator's coarse tune (its whole block on every voice).
void BM_KnobMove(benchmark::State& st) {
    const Preset preset = shippedPreset(kMorphPreset);
    Controls controls = presetControls(preset);
    const auto knob = static_cast<std::size_t>(st.range(0));
    const auto chain = std::make_unique<Chain>();
    chain->setPatch(makePatch(preset, controls));
    int step = 0;
    for (auto _ : st) {
        controls.knobs[knob] = (++step * 37) & 127;
        chain->setPatch(makePatch(preset, controls));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KnobMove)->Arg(5)->Arg(2);

// A preset change's work in its block: the take-over applies the new preset's patch
// and resets the Chain, whose forced application writes every setting again.
void BM_PresetChange(benchmark::State& st) {
    const auto playing = [](const Preset& preset) {
        return makePatch(preset, presetControls(preset));
    };
    const Patch a = playing(shippedPreset(kMorphPreset));
    const Patch b = playing(shippedPreset("squares"));
    const auto chain = std::make_unique<Chain>();
    chain->setPatch(a);
    uint32 seed = CarrierSynth::kDefaultSeed;
    bool flip = false;
    for (auto _ : st) {
        flip = !flip;
        chain->setPatch(flip ? b : a);
        chain->reset(seed++);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresetChange)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zarn
