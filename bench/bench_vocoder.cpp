// One island sample of the vocoder banks: the analysis (processAudio plus its
// share of controlTick, which runs on every fourth sample) and one synthesis bank,
// on each instruction set of the band loops (the argument; 0 is the scalar
// reference, the others are skipped where the processor lacks them).
#include "dsp/vocoder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

using namespace zarn;

// A voice-like test signal: two tones and a little noise, at speaking level.
std::array<int, 4096> makeSignal(double hz) {
    std::array<int, 4096> x{};
    uint32 lcg = 1;
    for (std::size_t i = 0; i < x.size(); ++i) {
        lcg = lcg * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / 96000.0;
        const double v = 0.3 * std::sin(2 * std::numbers::pi * hz * t) +
                         0.1 * std::sin(2 * std::numbers::pi * 3.7 * hz * t) +
                         0.02 * (static_cast<int32>(lcg) / 2147483648.0);
        x[i] = dsp24::toWord(v);
    }
    return x;
}

// Sets `bank` to the benchmark's instruction set, or marks the run skipped.
template <class Bank> bool useIsa(benchmark::State& state, Bank& bank) {
    const auto isa = static_cast<VocoderIsa>(state.range(0));
    if (bank.setInstructionSet(isa)) return true;
    state.SkipWithError("instruction set not available");
    return false;
}

void isaArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("isa");
    for (int i = 0; i < kVocoderIsaCount; ++i) b->Arg(i);
}

void BM_VocoderAnalysis(benchmark::State& state) {
    const auto signal = makeSignal(220.0);
    VocoderAnalysis analysis;
    if (!useIsa(state, analysis)) return;
    std::size_t i = 0;
    for (auto _ : state) {
        if (analysis.processAudio(signal[i])) analysis.controlTick();
        i = (i + 1) & (signal.size() - 1);
        benchmark::DoNotOptimize(analysis.envelope);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VocoderAnalysis)->Apply(isaArgs);

void BM_VocoderSynthesis(benchmark::State& state) {
    const auto modulator = makeSignal(220.0);
    const auto carrier = makeSignal(110.0);
    // Envelopes from a running analysis, held fixed while the synthesis is timed.
    VocoderAnalysis analysis;
    for (int n = 0; n < 8; ++n)
        for (int x : modulator)
            if (analysis.processAudio(x)) analysis.controlTick();
    VocoderSynthesis synthesis;
    if (!useIsa(state, synthesis)) return;
    std::size_t i = 0;
    for (auto _ : state) {
        const bool tick = (i & 3) == 3;
        benchmark::DoNotOptimize(synthesis.processAudio(carrier[i], tick));
        if (tick) synthesis.controlTick(analysis);
        i = (i + 1) & (carrier.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VocoderSynthesis)->Apply(isaArgs);

// The engine's worst case: one analysis and sixteen synthesis banks.
void BM_VocoderSixteenVoices(benchmark::State& state) {
    const auto modulator = makeSignal(220.0);
    const auto carrier = makeSignal(110.0);
    VocoderAnalysis analysis;
    std::array<VocoderSynthesis, 16> voices;
    if (!useIsa(state, analysis)) return;
    for (auto& v : voices) v.setInstructionSet(analysis.instructionSet());
    std::size_t i = 0;
    for (auto _ : state) {
        const bool tick = analysis.processAudio(modulator[i]);
        int sum = 0;
        for (auto& v : voices) sum += v.processAudio(carrier[i], tick);
        if (tick) {
            analysis.controlTick();
            for (auto& v : voices) v.controlTick(analysis);
        }
        benchmark::DoNotOptimize(sum);
        i = (i + 1) & (carrier.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VocoderSixteenVoices)->Apply(isaArgs);

} // namespace
