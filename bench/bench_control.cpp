// Per-call cost of the control sources, a mixer and the drum voice.
#include "dsp/adsr.h"
#include "dsp/control_modules.h"
#include "dsp/drum_synth.h"
#include "dsp/effects.h"

#include <benchmark/benchmark.h>

namespace zarn {
namespace {

void AdsrControlTick(benchmark::State& state) {
    Adsr env;
    env.setParams(Adsr::Shape::exponential, 40, 60, 90, 60, false);
    int t = 0;
    for (auto _ : state) {
        // Of each 1024 ticks, 700 have the gate high and 324 low. As t goes up before the test,
        // the first high stretch is t = 1 to 699.
        const int gate = (++t & 1023) < 700 ? 0x200000 : 0; // run through every stage
        benchmark::DoNotOptimize(env.tick(gate, 0, 0x200000));
    }
}
BENCHMARK(AdsrControlTick);

void LfoAControlTick(benchmark::State& state) {
    LfoA lfo;
    lfo.setParam(LfoA::Param::range, 2);
    lfo.setParam(LfoA::Param::rate, 80);
    lfo.setParam(LfoA::Param::rateMod, 64);
    int mod = 0;
    for (auto _ : state) {
        // The mask keeps mod in 0 to 0x3FFFFF, which the call recentres around zero. The step is
        // odd, so all 4194304 values come up before one repeats.
        mod = (mod + 4099) & 0x3FFFFF;
        benchmark::DoNotOptimize(lfo.tick(mod - 0x200000, 0, 0));
    }
}
BENCHMARK(LfoAControlTick);

void Mixer3Sample(benchmark::State& state) {
    Mixer3 mix;
    mix.setParam(Mixer3::Param::level1, 100);
    mix.setParam(Mixer3::Param::level2, 90);
    mix.setParam(Mixer3::Param::level3, 80);
    int a = 0;
    for (auto _ : state) {
        a = (a + 0x12345) & 0xFFFFFF; // a moving full-range word
        // The first two inputs span the signed 24-bit range and always add up to -1: a = 74565
        // gives -8314043, 8314042 and, for the third, 37282.
        benchmark::DoNotOptimize(mix.processSample(a - 0x800000, 0x7FFFFF - a, a >> 1));
    }
}
BENCHMARK(Mixer3Sample);

void DrumSynthSample(benchmark::State& state) {
    DrumSynth drum;
    drum.setParam(DrumSynth::Param::noise, 100);
    drum.setParam(DrumSynth::Param::filtType, 1);
    // Both control ticks come before the loop, so that processSample is timed alone.
    drum.controlTick(0x200000, 0x200000, 0);
    drum.controlTick(0x200000, 0x200000, 0);
    for (auto _ : state) benchmark::DoNotOptimize(drum.processSample());
}
BENCHMARK(DrumSynthSample);

void DrumSynthControlTick(benchmark::State& state) {
    DrumSynth drum;
    int t = 0;
    for (auto _ : state) {
        // The first argument goes from zero to 0x200000 once in every 256 calls.
        drum.controlTick((++t & 255) < 128 ? 0x200000 : 0, 0x200000, 0x10000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrumSynthControlTick);

} // namespace
} // namespace zarn
