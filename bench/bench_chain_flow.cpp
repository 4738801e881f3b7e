// The whole Chain per island sample (96000 calls are one second of audio) for
// three voice set-ups, and the synthesis banks alone for their share:
//   A  per-voice synthesis, 16 voices of two OscA into the three-input mixer,
//      FilterE, an Adsr VCA, and a chorus in each output block;
//   B  shared synthesis, 32 voices of the same carrier;
//   C  per-voice synthesis, 16 voices with every source, filter and block module on;
// set-up A also with fewer notes held, none, and none on a silent input, where the
// stages of the idle voices and blocks rest; and two shipped presets as the plug-in
// comparison plays them: the default preset with 4 voices, and a per-voice preset
// with a phaser and a chorus in every block at 16 voices, playing and idle.
// "audio_s_cpu" is CPU seconds per second of audio.
#include "bench/shipped_preset.h"
#include "engine/chain.h"
#include "patch/preset.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

namespace {

using namespace zarn;

constexpr double kIslandRate = 96000.0;

// A voice-like input: two tones and a little noise, at speaking level.
std::array<int, 4096> makeSignal() {
    std::array<int, 4096> x{};
    uint32 lcg = 1;
    for (std::size_t i = 0; i < x.size(); ++i) {
        lcg = lcg * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / kIslandRate;
        const double v = 0.3 * std::sin(2 * std::numbers::pi * 187.5 * t) +
                         0.1 * std::sin(2 * std::numbers::pi * 1406.25 * t) +
                         0.02 * (static_cast<int32>(lcg) / 2147483648.0);
        x[i] = dsp24::toWord(v);
    }
    return x;
}

using Fields = std::initializer_list<std::pair<const char*, const char*>>;

Patch patchOf(Fields a, Fields b = {}) {
    Patch p = initPatch();
    for (const auto& f : {a, b})
        for (const auto& [name, value] : f) setPatchField(p, name, value);
    return p;
}

const Fields kCarrierA = {{"osc1.type", "2"},  {"osc2.type", "2"},  {"osc2.coarse", "71"},
                          {"cmix.type", "1"},  {"cmix.src1", "0"},  {"cmix.src2", "1"},
                          {"cmix.src3", "99"}, {"cf.type", "1"},    {"cf.freq", "90"},
                          {"vca.on", "1"},     {"vca.module", "0"}, {"ch.on", "1"}};

const Fields kEverything = {
    // sources
    {"osc1.type", "2"},
    {"osc2.type", "3"},
    {"slv1.type", "1"},
    {"slv2.type", "2"},
    {"slv3.type", "3"},
    {"slv4.type", "2"},
    {"noise.on", "1"},
    {"noise.hpOn", "1"},
    {"nshelf.on", "1"},
    {"spk.on", "1"},
    {"spk.trig", "0"},
    {"sub.on", "1"},
    {"sub.trig", "0"},
    {"drum.on", "1"},
    {"nkey.on", "1"},
    {"vdiv.on", "1"},
    {"sb.on", "1"},
    {"sb.mixin", "0"},
    {"cmix.type", "2"},
    {"cmix8.src1", "0"},
    {"cmix8.src2", "1"},
    {"cmix8.src3", "2"},
    {"cmix8.src4", "6"},
    {"cmix8.src5", "7"},
    {"cmix8.src6", "8"},
    {"cmix8.src7", "9"},
    {"cmix8.src8", "12"},
    // carrier processing
    {"csw.on", "1"},
    {"vuv.on", "1"},
    {"cch.on", "1"},
    {"cf.type", "7"},
    {"shelf.position", "2"},
    {"vca.on", "1"},
    {"menv.on", "1"},
    {"lfo1.on", "1"},
    {"lfo2.on", "1"},
    {"lfo2.mode", "1"},
    {"port.mode", "2"},
    // modulator path
    {"vf.type", "3"},
    {"eq.on", "1"},
    {"vsh1.on", "1"},
    {"vsh2.on", "1"},
    {"fold.on", "1"},
    {"gate.in.on", "1"},
    {"comp.in.on", "1"},
    {"ptrk.on", "1"},
    {"vpt.on", "1"},
    {"vph.on", "1"},
    {"ring.on", "1"},
    {"vsm.on", "1"},
    // output blocks
    {"oeq.on", "1"},
    {"comp.out.on", "1"},
    {"post.on", "1"},
    {"post.position", "3"},
    {"ofc.on", "1"},
    {"dry.mode", "1"},
    {"dry.source", "2"},
    {"dry.hpStages", "2"},
    {"dry.vowelOn", "1"},
    {"dry.envOn", "1"},
    {"osw.on", "1"},
    {"ogc.on", "1"},
    {"ogc.ctl", "5"},
    {"outvca.on", "1"},
    {"gate.out.on", "1"},
    {"od.on", "1"},
    {"ph.on", "1"},
    {"ch.on", "1"},
    {"omix.on", "1"},
    {"pan.on", "1"},
    {"olfo1.type", "1"},
    {"olfo2.type", "3"}};

// The keys the plug-in comparison plays, in order.
constexpr int kKeys[] = {48, 52, 55, 59, 60, 64, 67, 71, 72, 76, 79, 83, 84, 88, 91, 95};

void runChain(benchmark::State& state, const Patch& p, int notes, bool silent = false,
              bool comparisonKeys = false) {
    auto signal = makeSignal();
    if (silent) signal.fill(0);
    const auto chain = std::make_unique<Chain>();
    chain->setPatch(p);
    chain->reset(1);
    for (int i = 0; i < notes; ++i)
        chain->polyAllocator.noteOn(comparisonKeys ? kKeys[i] : 36 + 2 * i);
    std::size_t i = 0;
    for (int n = 0; n < 9600; ++n, i = (i + 1) & (signal.size() - 1))
        chain->processSample(signal[i], signal[i]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(chain->processSample(signal[i], signal[i]));
        i = (i + 1) & (signal.size() - 1);
    }
    state.counters["audio_s_cpu"] =
        benchmark::Counter(1.0 / kIslandRate, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

void BM_ChainA_PerVoice16(benchmark::State& state) {
    runChain(state, patchOf(kCarrierA, {{"arch.synthesis", "0"}, {"midi.voices", "16"}}), 16);
}
BENCHMARK(BM_ChainA_PerVoice16);

// Set-up A with range(0) notes held, on the voice (range(1) 0) or on silence (1).
void BM_ChainA_PerVoice16_Idle(benchmark::State& state) {
    runChain(state, patchOf(kCarrierA, {{"arch.synthesis", "0"}, {"midi.voices", "16"}}),
             static_cast<int>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_ChainA_PerVoice16_Idle)
    ->ArgNames({"notes", "silent"})
    ->Args({4, 0})
    ->Args({0, 0})
    ->Args({0, 1});

void BM_ChainB_Shared32(benchmark::State& state) {
    runChain(state, patchOf(kCarrierA, {{"arch.synthesis", "1"}, {"midi.voices", "32"}}), 32);
}
BENCHMARK(BM_ChainB_Shared32);

void BM_ChainC_Everything16(benchmark::State& state) {
    runChain(state, patchOf(kEverything, {{"arch.synthesis", "0"}, {"midi.voices", "16"}}), 16);
}
BENCHMARK(BM_ChainC_Everything16);

// A shipped preset's patch with its own knob settings and `voices` voices.
Patch shippedPatch(const std::string& id, int voices) {
    const Preset preset = zarn::bench::shippedPreset(id);
    Controls controls = presetControls(preset);
    controls.voices = voices;
    return makePatch(preset, controls);
}

// The default preset (Deep Vocoder) at 4 voices with range(0) notes held.
void BM_ChainPreset0_Voices4(benchmark::State& state) {
    runChain(state, shippedPatch("wp-vocoder", 4), static_cast<int>(state.range(0)), false, true);
}
BENCHMARK(BM_ChainPreset0_Voices4)->ArgName("notes")->Arg(4)->Arg(0);

// The per-voice preset of the comparison (BasicVocoder) at 16 voices with range(0)
// notes held, on the voice (range(1) 0) or on silence (1).
void BM_ChainPerVoicePreset_Voices16(benchmark::State& state) {
    runChain(state, shippedPatch("basic-vocoder", 16), static_cast<int>(state.range(0)),
             state.range(1) != 0, true);
}
BENCHMARK(BM_ChainPerVoicePreset_Voices16)
    ->ArgNames({"notes", "silent"})
    ->Args({16, 0})
    ->Args({4, 0})
    ->Args({0, 0})
    ->Args({0, 1});

// The Chain's synthesis banks alone: n banks fed a carrier per island sample,
// with the band step on every fourth sample (the analysis is not included).
void BM_ChainSynthesisBanks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto signal = makeSignal();
    VocoderAnalysis analysis;
    for (int r = 0; r < 8; ++r)
        for (int x : signal)
            if (analysis.processAudio(x)) analysis.controlTick();
    const auto banks = std::make_unique<std::array<VocoderSynthesis, 16>>();
    std::size_t i = 0;
    for (auto _ : state) {
        const bool tick = (i & 3) == 3;
        for (int k = 0; k < n; ++k)
            benchmark::DoNotOptimize((*banks)[k].processAudio(signal[i], tick));
        if (tick)
            for (int k = 0; k < n; ++k) (*banks)[k].controlTick(analysis);
        i = (i + 1) & (signal.size() - 1);
    }
    state.counters["audio_s_cpu"] =
        benchmark::Counter(1.0 / kIslandRate, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainSynthesisBanks)->Arg(1)->Arg(16);

} // namespace
