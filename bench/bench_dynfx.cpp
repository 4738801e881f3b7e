// One island sample of the compressor, the stereo chorus and the phaser, each
// with its control step on every fourth sample as in the output chain.
#include "dsp/dynamics.h"
#include "dsp/effects.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

namespace {

using namespace zarn;

// A loud two-tone signal that keeps the compressor working.
std::array<int, 4096> makeSignal() {
    // The length must stay a power of two, because the benchmarks wrap their index with size() - 1
    // as a mask. The 4096 samples hold about 9.4 periods of the 220 Hz tone, so the signal jumps a
    // little at each wrap.
    std::array<int, 4096> x{};
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / 96000.0;
        // The amplitudes add up to 0.7 at most, which leaves headroom below full scale.
        x[i] = dsp24::toWord(0.5 * std::sin(2 * std::numbers::pi * 220.0 * t) +
                             0.2 * std::sin(2 * std::numbers::pi * 1370.0 * t));
    }
    return x;
}

void BM_Compressor(benchmark::State& state) {
    const auto signal = makeSignal();
    Compressor comp;
    comp.setParam(Compressor::Param::threshold, 10);
    comp.setParam(Compressor::Param::ratio, 30);
    std::size_t i = 0;
    for (auto _ : state) {
        const int x = signal[i];
        benchmark::DoNotOptimize(comp.processSample(x, x, 0));
        i = (i + 1) & (signal.size() - 1);
    }
    // One item is one sample, so the reported rate divided by 96000 tells how many times faster
    // than real time the call runs: 9.6 million items per second is 100 times.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Compressor);

void BM_Expander(benchmark::State& state) {
    const auto signal = makeSignal();
    Expander exp;
    exp.setParam(Expander::Param::threshold, 60);
    exp.setParam(Expander::Param::gate, 20);
    std::size_t i = 0;
    for (auto _ : state) {
        const int x = signal[i];
        benchmark::DoNotOptimize(exp.processSample(x, x, 0));
        i = (i + 1) & (signal.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Expander);

void BM_StereoChorus(benchmark::State& state) {
    const auto signal = makeSignal();
    // Built outside the loop, so its state carries on from one iteration to the next; no parameter
    // is set, so it runs with what the constructor gives it.
    StereoChorus chorus(0x5EED12);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chorus.processSample(signal[i]));
        i = (i + 1) & (signal.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StereoChorus);

void BM_Phaser(benchmark::State& state) {
    const auto signal = makeSignal();
    Phaser phaser;
    phaser.setParam(Phaser::Param::lfo, 1);
    phaser.setParam(Phaser::Param::peaks, 5);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(phaser.processSample(signal[i], 0x100000, 0));
        i = (i + 1) & (signal.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Phaser);

// Sixteen phasers, as the sixteen output blocks of per-voice synthesis run them: one
// call per phaser against one batch call. Items are island samples (16 phaser calls).
constexpr int kBlocks = 16;

std::array<Phaser, kBlocks> makePhasers() {
    std::array<Phaser, kBlocks> ph;
    for (int j = 0; j < kBlocks; ++j) {
        ph[j].setParam(Phaser::Param::lfo, 1);
        ph[j].setParam(Phaser::Param::peaks, 5);
        // Rates run from 40 to 55, so that the sixteen phasers do not all share one setting.
        ph[j].setParam(Phaser::Param::rate, 40 + j);
    }
    return ph;
}

void BM_Phaser16_Single(benchmark::State& state) {
    const auto signal = makeSignal();
    auto ph = makePhasers();
    std::size_t i = 0;
    for (auto _ : state) {
        int32 x[kBlocks];
        // Phaser j reads 37 * j samples ahead, so each gets a different input word: at i = 4000,
        // phaser 3 reads index 4111 & 4095 = 15.
        for (int j = 0; j < kBlocks; ++j)
            x[j] = ph[j].processSample(signal[(i + 37 * j) & (signal.size() - 1)], 0x100000, 0);
        benchmark::DoNotOptimize(x);
        i = (i + 1) & (signal.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Phaser16_Single);

// The first range(0) of the sixteen in one batch call, as when only some blocks sound.
void BM_Phaser16_Each(benchmark::State& state, Phaser::Lanes lanes) {
    // This must come before the first processEach call: a processor without the requested
    // instructions then reports a skipped run instead of trying to execute them.
    if (!Phaser::lanesAvailable(lanes)) {
        state.SkipWithError("not on this processor");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const auto signal = makeSignal();
    auto ph = makePhasers();
    // The batch call takes pointers, so ph has to stay in place for the whole loop. All sixteen
    // are filled, though only the first n are used.
    Phaser* ptr[kBlocks];
    for (int j = 0; j < kBlocks; ++j) ptr[j] = &ph[j];
    // The same 0x100000 and 0 that BM_Phaser16_Single passes to each phaser, here as one array
    // entry per phaser, so that the two timings compare like with like.
    int32 cf[kBlocks];
    int32 sp[kBlocks] = {};
    for (int32& c : cf) c = 0x100000;
    std::size_t i = 0;
    for (auto _ : state) {
        int32 x[kBlocks];
        for (int j = 0; j < n; ++j) x[j] = signal[(i + 37 * j) & (signal.size() - 1)];
        Phaser::processEach(lanes, ptr, n, x, cf, sp);
        benchmark::DoNotOptimize(x);
        i = (i + 1) & (signal.size() - 1);
    }
    // An item is still one island sample whatever n is, so with 4 phasers one item covers 4
    // phasers' work; allow for n when comparing different arguments.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Phaser16_Each, portable, Phaser::Lanes::portable)
    ->ArgName("phasers")
    ->Arg(16)
    ->Arg(4)
    ->Arg(2)
    ->Arg(1);
BENCHMARK_CAPTURE(BM_Phaser16_Each, avx512, Phaser::Lanes::avx512)
    ->ArgName("phasers")
    ->Arg(16)
    ->Arg(4)
    ->Arg(2)
    ->Arg(1);

} // namespace
