// Host-rate conversion costs: the ideal and hardware roads per host sample (one
// channel), and the design time of a converter pair, which a host pays on every
// rate change.
#include "engine/converters.h"
#include "engine/resampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kBlock = 256;

std::vector<double> testSignal() {
    std::vector<double> x(kBlock);
    for (int i = 0; i < kBlock; ++i) x[i] = 0.5 * std::sin(0.05 * i);
    return x;
}

void IdealRoad(benchmark::State& state) {
    const double rate = double(state.range(0));
    zarn::RateConverter in, out;
    in.prepare(rate, 0);
    out.prepare(rate, 0);
    const auto x = testSignal();
    std::vector<double> island(8 * kBlock + 16), y(kBlock);
    for (auto _ : state) {
        const int n = in.toIsland(x.data(), kBlock, island.data());
        out.toHostBlock(island.data(), n, y.data(), kBlock);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void HardwareRoad(benchmark::State& state) {
    const double rate = double(state.range(0));
    zarn::AdcModel adc;
    zarn::DacModel dac;
    zarn::RateConverter out;
    adc.prepare(rate, kBlock);
    adc.noise = true;
    dac.prepare();
    dac.setMasterVolume(127);
    out.prepare(rate, 6);
    const auto x = testSignal();
    std::vector<std::int32_t> words(adc.maxIslandSamples(kBlock));
    std::vector<double> island(words.size()), y(kBlock);
    for (auto _ : state) {
        const int n = adc.process(x.data(), kBlock, words.data());
        dac.process(words.data(), n, island.data(), nullptr);
        out.toHostBlock(island.data(), n, y.data(), kBlock);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Both roads' output side fed nothing but zero words, as when the Chain is silent:
// the filters are at rest and only their bookkeeping runs.
void SilentOutput(benchmark::State& state) {
    const double rate = double(state.range(0));
    const bool hardware = state.range(1) != 0;
    zarn::DacModel dac;
    zarn::RateConverter out;
    dac.prepare();
    dac.setMasterVolume(127);
    out.prepare(rate, hardware ? zarn::DacModel::kTaps / 2 : 0);
    const int n = int(std::int64_t{zarn::RateConverter::kIslandRate} * kBlock / std::int64_t(rate));
    const std::vector<std::int32_t> words(n + 2, 0);
    std::vector<double> island(words.size(), 0.0), y(kBlock);
    for (auto _ : state) {
        if (hardware) dac.process(words.data(), n, island.data(), nullptr);
        out.toHostBlock(island.data(), n, y.data(), kBlock);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// 44112 Hz has the longest prototypes of all supported rates (about 461000 taps).
void Prepare(benchmark::State& state) {
    const double rate = double(state.range(0));
    for (auto _ : state) {
        zarn::RateConverter in, out;
        zarn::AdcModel adc;
        benchmark::DoNotOptimize(in.prepare(rate, 0));
        benchmark::DoNotOptimize(out.prepare(rate, 6));
        benchmark::DoNotOptimize(adc.prepare(rate, 4096));
    }
}

} // namespace

BENCHMARK(IdealRoad)->Arg(44100)->Arg(48000)->Arg(96000);
BENCHMARK(HardwareRoad)->Arg(44100)->Arg(48000)->Arg(96000);
BENCHMARK(SilentOutput)
    ->ArgNames({"rate", "hardware"})
    ->Args({44100, 0})
    ->Args({48000, 0})
    ->Args({48000, 1});
BENCHMARK(Prepare)->Arg(44100)->Arg(44112)->Arg(192000)->Unit(benchmark::kMillisecond);
