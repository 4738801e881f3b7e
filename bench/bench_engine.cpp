// The whole audio road per host sample (conversion, the Chain, conversion back) on
// both roads, and the cost of preparing the Engine, which a host pays on every rate
// or block-size change.
#include "engine/engine.h"
#include "patch/patch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 256;

void midi(zarn::Engine& e, std::uint8_t status, std::uint8_t a, std::uint8_t b) {
    const std::uint8_t msg[3] = {status, a, b};
    e.handleMidi(msg, 3);
}

// The built-in Init sound (shared synthesis, four voices) on the given road.
std::unique_ptr<zarn::Engine> initEngine(double rate, bool hardware) {
    auto e = std::make_unique<zarn::Engine>();
    e->chain.setPatch(zarn::initPatch());
    zarn::Engine::Hardware h;
    h.hardware = hardware;
    e->setHardware(h);
    e->prepare(rate, kBlock);
    return e;
}

// The same with a chord held over a voice-like input, as a player would use it.
std::unique_ptr<zarn::Engine> playingEngine(double rate, bool hardware) {
    auto e = initEngine(rate, hardware);
    for (int key : {48, 55, 60, 64}) midi(*e, 0x90, std::uint8_t(key), 100);
    return e;
}

std::vector<float> voice(double rate, int n) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) {
        double v = 0;
        for (int k = 1; k <= 20; ++k) v += std::sin(2 * M_PI * 150.0 * k * i / rate) / k;
        x[i] = float(0.3 * v);
    }
    return x;
}

// Times one block per iteration, walking through the input (null: silence) so that the
// signal keeps changing across iterations; reports the cost per host sample.
void timeBlocks(benchmark::State& state, zarn::Engine& e, const std::vector<float>* in) {
    const int n = in != nullptr ? int(in->size()) : kBlock;
    std::vector<float> left(kBlock), right(kBlock);
    int pos = 0;
    for (auto _ : state) {
        e.process(in != nullptr ? in->data() + pos : nullptr, nullptr, left.data(), right.data(),
                  kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        pos = (pos + kBlock) % n;
    }
    state.counters["per_sample"] =
        benchmark::Counter(double(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void EngineProcess(benchmark::State& state) {
    const double rate = double(state.range(0));
    auto e = playingEngine(rate, state.range(1) != 0);
    const auto in = voice(rate, int(rate) / kBlock * kBlock); // a second of input
    timeBlocks(state, *e, &in);
}

// The same sound with no notes held, over the voice or over silence: what an idle
// instance costs, with the converters and the Chain skipping what is at rest.
void EngineIdle(benchmark::State& state) {
    const double rate = double(state.range(0));
    auto e = initEngine(rate, state.range(1) != 0);
    const int n = int(rate) / kBlock * kBlock;
    const auto in = voice(rate, n);
    const std::vector<float>* input = state.range(2) == 0 ? nullptr : &in;
    // Past the start, so that the filters have settled as they would in a session.
    std::vector<float> left(kBlock), right(kBlock);
    for (int pos = 0; pos < n; pos += kBlock)
        e->process(input != nullptr ? input->data() + pos : nullptr, nullptr, left.data(),
                   right.data(), kBlock);
    timeBlocks(state, *e, input);
}

// 8000 Hz is the lowest supported rate; 44112 Hz has the longest prototypes of all.
// Each pass comes from 96000 Hz, which needs no tables, so that the rate's tables are
// designed anew rather than kept from the pass before.
void EnginePrepare(benchmark::State& state) {
    const double rate = double(state.range(0));
    auto e = std::make_unique<zarn::Engine>();
    for (auto _ : state) {
        state.PauseTiming();
        e->prepare(zarn::RateConverter::kIslandRate, 4096);
        state.ResumeTiming();
        benchmark::DoNotOptimize(e->prepare(rate, 4096));
    }
}

} // namespace

BENCHMARK(EngineProcess)
    ->ArgNames({"rate", "hardware"})
    ->Args({44100, 0})
    ->Args({44100, 1})
    ->Args({48000, 0})
    ->Args({48000, 1});
BENCHMARK(EngineIdle)
    ->ArgNames({"rate", "hardware", "voice"})
    ->Args({48000, 0, 1})
    ->Args({48000, 0, 0})
    ->Args({48000, 1, 1})
    ->Args({48000, 1, 0});
BENCHMARK(EnginePrepare)->Arg(8000)->Arg(44100)->Arg(44112)->Unit(benchmark::kMillisecond);
