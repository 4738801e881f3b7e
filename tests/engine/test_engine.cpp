#include "engine/engine.h"
#include "patch/patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace zarn {
namespace {

// The Chain is large: Engines live on the heap. They play the built-in Init sound
// (shared synthesis, four voices) with the output chorus on, so that the two output
// channels differ.
std::unique_ptr<Engine> makeEngine(bool hardware = false, int masterVolume = 127) {
    auto e = std::make_unique<Engine>();
    Patch patch = initPatch();
    EXPECT_TRUE(setPatchField(patch, "ch.on", "1"));
    EXPECT_TRUE(setPatchField(patch, "ch.amount", "80"));
    e->chain.setPatch(patch);
    Engine::Hardware h;
    h.hardware = hardware;
    h.masterVolume = masterVolume;
    e->setHardware(h);
    return e;
}

void midi(Engine& e, std::initializer_list<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> msg(bytes);
    e.handleMidi(msg.data(), int(msg.size()));
}

void holdNotes(Engine& e) {
    midi(e, {0x90, 48, 100});
    midi(e, {0x90, 55, 90});
    midi(e, {0x90, 60, 80});
}

// A voice-like main input (a pulse-rich 150 Hz tone in syllables with a little breath
// noise) and a plain tone on the second input.
struct Input {
    std::vector<float> main, side;
};

Input voiceInput(double rate, int n) {
    Input in{std::vector<float>(n), std::vector<float>(n)};
    std::uint32_t s = 12345;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        double v = 0;
        for (int k = 1; k * 150.0 < 4000.0; ++k) v += std::sin(2 * M_PI * 150.0 * k * t) / k;
        s = s * 1664525u + 1013904223u;
        const double breath = (double(s >> 8) / double(1 << 24) - 0.5) * 0.05;
        const double syllable = 0.5 + 0.5 * std::sin(2 * M_PI * 3.0 * t);
        in.main[i] = float(0.3 * syllable * v + breath);
        in.side[i] = float(0.25 * std::sin(2 * M_PI * 440.0 * t));
    }
    return in;
}

struct Output {
    std::vector<float> left, right;
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

double peak(const std::vector<float>& x) {
    double p = 0;
    for (float v : x) p = std::max(p, double(std::abs(v)));
    return p;
}

double rms(const std::vector<float>& x, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / (to - from));
}

TEST(Engine, PrepareAcceptsOnlySupportedRates) {
    auto e = makeEngine();
    const struct {
        double rate;
        bool ok;
    } cases[] = {
        {8000, true},
        {768000, true},
        {7999.5, true},  // rounds to 8000
        {44099.5, true}, // rounds to 44100
        {7999, false},
        {44101, false},    // 44101 / 96000 does not reduce
        {44100.5, false},  // rounds to 44101
        {768000.5, false}, // rounds past the top
        {262912, false},   // the island converter fits; the 48 kHz stage does not
        {0, false},
        {-48000, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(e->prepare(c.rate, 256), c.ok) << c.rate;
        EXPECT_EQ(e->prepared, c.ok) << c.rate;
    }
}

TEST(Engine, LatencyOfBothRoads) {
    auto e = makeEngine();
    EXPECT_EQ(e->latencySamples(false), 0);
    EXPECT_EQ(e->latencySamples(true), 0);
    const struct {
        double rate;
        int ideal, hardware;
    } cases[] = {
        {44100, 116, 143}, {48000, 108, 147}, {88200, 108, 108}, {96000, 0, 78}, {192000, 215, 228},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(e->prepare(c.rate, 512)) << c.rate;
        EXPECT_EQ(e->latencySamples(false), c.ideal) << c.rate;
        EXPECT_EQ(e->latencySamples(true), c.hardware) << c.rate;
    }
    ASSERT_FALSE(e->prepare(44101, 512));
    EXPECT_EQ(e->latencySamples(false), 0);
    EXPECT_EQ(e->latencySamples(true), 0);
}

// Instances and channels at one rate share every converter table; a table goes with
// the last Engine that uses it, whether that Engine moves to another rate or is destroyed.
TEST(Engine, InstancesAtOneRateShareTheirConverterTables) {
    const int before = ResamplerDesign::held();
    auto a = makeEngine();
    auto b = makeEngine();
    ASSERT_TRUE(a->prepare(48000, 256));
    const int at48k = ResamplerDesign::held() - before;
    ASSERT_TRUE(a->prepare(44100, 256));
    // Host to island (one table for all four converters), island to host with and
    // without the droop filter's extra samples, and the input model's two stages.
    EXPECT_EQ(ResamplerDesign::held(), before + 5);
    ASSERT_TRUE(b->prepare(44100, 512));
    EXPECT_EQ(ResamplerDesign::held(), before + 5);

    ASSERT_TRUE(a->prepare(48000, 256));
    EXPECT_EQ(ResamplerDesign::held(), before + 5 + at48k);
    b.reset();
    EXPECT_EQ(ResamplerDesign::held(), before + at48k);
    a.reset();
    EXPECT_EQ(ResamplerDesign::held(), before);
}

TEST(Engine, ConvertInput) {
    const struct {
        double x;
        std::int32_t word;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1.0, 0x7FFFFF},
        {-1.0, -0x800000},
        {0.5, 0x400000},
        {-0.5, -0x400000},
        {0.0, 0},
        {std::numeric_limits<double>::infinity(), 0x7FFFFF},
        {-std::numeric_limits<double>::infinity(), -0x800000},
        {1e300, 0x7FFFFF},
        {1.5 / 8388608.0, 2}, // halves to even
    };
    for (const auto& c : cases) EXPECT_EQ(Engine::convertInput(c.x), c.word) << c.x;
}

TEST(Engine, MaxChunkIsCapped) {
    auto e = makeEngine();
    ASSERT_TRUE(e->prepare(48000, INT_MAX));
    EXPECT_EQ(e->maxChunk, Engine::kMaxChunk);
    ASSERT_TRUE(e->prepare(48000, 0));
    EXPECT_EQ(e->maxChunk, 1);
    ASSERT_TRUE(e->prepare(48000, -5));
    EXPECT_EQ(e->maxChunk, 1);
}

// Before a successful prepare, and after a failed one, the output is silence and
// nothing runs, but MIDI still reaches the voices.
TEST(Engine, UnpreparedIsSilentAndStillHearsMidi) {
    auto fresh = makeEngine();
    auto failed = makeEngine();
    ASSERT_TRUE(failed->prepare(48000, 64));
    ASSERT_FALSE(failed->prepare(262912, 64));
    const auto in = voiceInput(48000, 64);
    for (Engine* e : {fresh.get(), failed.get()}) {
        Output out{std::vector<float>(64, 1.0f), std::vector<float>(64, 1.0f)};
        midi(*e, {0x90, 60, 100});
        const std::int64_t samples = e->chain.sampleCounter;
        e->process(in.main.data(), in.side.data(), out.left.data(), out.right.data(), 64);
        EXPECT_EQ(peak(out.left), 0.0);
        EXPECT_EQ(peak(out.right), 0.0);
        EXPECT_EQ(e->chain.sampleCounter, samples);
        const auto& voices = e->chain.polyAllocator.voices;
        EXPECT_TRUE(std::any_of(voices.begin(), voices.end(),
                                [](const auto& v) { return v.gate && v.key == 60; }));
    }
}

// Renders `in` through a fresh Engine with held notes, changing the notes at the
// block boundaries; with `randomCuts` every block arrives in pieces of 0 to 40 samples.
Output render(double rate, bool hardware, int maxBlock, bool randomCuts, const Input& in,
              int block) {
    auto e = makeEngine(hardware);
    EXPECT_TRUE(e->prepare(rate, maxBlock));
    holdNotes(*e);
    const int n = int(in.main.size());
    Output out{std::vector<float>(n), std::vector<float>(n)};
    std::mt19937 rng(std::uint32_t(rate) + hardware);
    std::uniform_int_distribution<int> piece(0, 40);
    for (int start = 0; start < n; start += block) {
        if (start == block) {
            midi(*e, {0x80, 55, 0});
            midi(*e, {0x90, 67, 100});
        }
        const int end = std::min(n, start + block);
        for (int pos = start; pos < end;) {
            const int m = randomCuts ? std::min(piece(rng), end - pos) : end - pos;
            e->process(in.main.data() + pos, in.side.data() + pos, out.left.data() + pos,
                       out.right.data() + pos, m);
            pos += m;
        }
    }
    return out;
}

class EngineDeterminism : public testing::TestWithParam<double> {};

// However a host cuts its blocks, one seed gives one output: the converters run as
// one stream and every chunk yields exactly its length of host samples.
TEST_P(EngineDeterminism, BlockCutsDoNotChangeTheOutput) {
    const double rate = GetParam();
    constexpr int kBlock = 4096;
    const auto in = voiceInput(rate, 3 * kBlock);
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware road" : "ideal road");
        const auto whole = render(rate, hardware, kBlock, false, in, kBlock);
        const auto cut = render(rate, hardware, 7, true, in, kBlock);
        EXPECT_GT(peak(whole.left), 1e-3);
        EXPECT_GT(peak(whole.right), 1e-3);
        EXPECT_TRUE(sameBits(whole.left, cut.left));
        EXPECT_TRUE(sameBits(whole.right, cut.right));
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, EngineDeterminism,
                         testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                         [](const auto& info) { return std::to_string(int(info.param)); });

TEST(Engine, BuffersMayAlias) {
    constexpr int n = 3000;
    const auto in = voiceInput(44100, n);
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware road" : "ideal road");
        auto separate = makeEngine(hardware);
        auto inPlace = makeEngine(hardware);
        auto shared = makeEngine(hardware);
        for (Engine* e : {separate.get(), inPlace.get(), shared.get()}) {
            ASSERT_TRUE(e->prepare(44100, 512));
            holdNotes(*e);
        }
        Output out{std::vector<float>(n), std::vector<float>(n)};
        separate->process(in.main.data(), in.side.data(), out.left.data(), out.right.data(), n);
        Output io = {in.main, in.side};
        inPlace->process(io.left.data(), io.right.data(), io.left.data(), io.right.data(), n);
        EXPECT_TRUE(sameBits(io.left, out.left));
        EXPECT_TRUE(sameBits(io.right, out.right));
        std::vector<float> one = in.main;
        shared->process(one.data(), in.side.data(), one.data(), one.data(), n);
        EXPECT_FALSE(sameBits(out.left, out.right));
        EXPECT_TRUE(sameBits(one, out.left));
    }
}

// Runs `n` samples of input from `at` and returns the left output.
std::vector<float> run(Engine& e, const Input& in, int at, int n) {
    std::vector<float> left(n), right(n);
    e.process(in.main.data() + at, in.side.data() + at, left.data(), right.data(), n);
    return left;
}

// A converter reset, which a second one cannot change, happens exactly when the
// hardware flag flips; the Chain runs on through it. Each road's converters sit idle
// while the other road plays, so the flips go there and back.
TEST(Engine, OnlyTheHardwareFlagResetsAndOnlyTheConverters) {
    constexpr double rate = 48000;
    constexpr int n = 2400;
    const auto in = voiceInput(rate, 4 * n);
    Engine::Hardware ideal, hardware;
    hardware.hardware = true;
    Engine::Hardware settingsOnly = hardware;
    settingsOnly.adcNoise = false;
    settingsOnly.dryDroop = false;
    settingsOnly.masterVolume = 90;

    // Plays both Engines through the same settings steps, with `extra` run on the
    // second after each step; true when they sound alike throughout.
    using Extra = void (*)(Engine&);
    auto alike = [&](std::vector<Engine::Hardware> steps, Extra extra) {
        auto a = makeEngine(), b = makeEngine();
        bool same = true;
        for (Engine* e : {a.get(), b.get()}) {
            EXPECT_TRUE(e->prepare(rate, 256));
            holdNotes(*e);
        }
        for (int i = 0; i <= int(steps.size()); ++i) {
            if (i > 0) {
                a->setHardware(steps[i - 1]);
                b->setHardware(steps[i - 1]);
                extra(*b);
            }
            same = same && sameBits(run(*a, in, i * n, n), run(*b, in, i * n, n));
        }
        return same;
    };
    const Extra resetConverters = [](Engine& e) { e.resetConverters(); };
    const Extra resetAll = [](Engine& e) { e.reset(); };
    EXPECT_TRUE(alike({hardware, ideal, hardware}, resetConverters));
    EXPECT_FALSE(alike({hardware, settingsOnly}, resetConverters));
    EXPECT_FALSE(alike({hardware, ideal, hardware}, resetAll));
}

// A reset restarts the converters, the volume ramp and the Chain from the seed: what
// came before leaves no trace, and another seed starts elsewhere.
TEST(Engine, ResetRestartsFromTheSeed) {
    constexpr double rate = 44100;
    constexpr int n = 4410;
    const auto in = voiceInput(rate, 2 * n);
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware road" : "ideal road");
        auto played = makeEngine(hardware), fresh = makeEngine(hardware),
             reseeded = makeEngine(hardware);
        for (Engine* e : {played.get(), fresh.get(), reseeded.get()})
            ASSERT_TRUE(e->prepare(rate, 512));
        holdNotes(*played);
        run(*played, in, 0, n);
        played->reset();
        reseeded->seed = 0x1234567;
        reseeded->reset();
        for (Engine* e : {played.get(), fresh.get(), reseeded.get()}) holdNotes(*e);
        const auto expected = run(*fresh, in, n, n);
        EXPECT_TRUE(sameBits(run(*played, in, n, n), expected));
        EXPECT_FALSE(sameBits(run(*reseeded, in, n, n), expected));
    }
}

// After a reset the hardware road's master volume rises from silence; on the ideal
// road the volume has no effect.
TEST(Engine, MasterVolumeFadesInAfterReset) {
    constexpr double rate = 48000;
    constexpr int settle = 14400, n = 24000;
    const auto in = voiceInput(rate, settle + n);
    auto playAndReset = [&](Engine& e) {
        EXPECT_TRUE(e.prepare(rate, 512));
        holdNotes(e);
        run(e, in, 0, settle);
        e.reset();
        holdNotes(e);
    };

    auto loud = makeEngine(false, 127);
    auto mute = makeEngine(false, 0);
    playAndReset(*loud);
    playAndReset(*mute);
    EXPECT_TRUE(sameBits(run(*loud, in, settle, n), run(*mute, in, settle, n)));

    // A twin whose ramp already stands at its target shows what full volume gives.
    auto fading = makeEngine(true, 127);
    auto steady = makeEngine(true, 127);
    playAndReset(*fading);
    playAndReset(*steady);
    steady->volumeRamp.current = steady->volumeRamp.target;
    const auto rising = run(*fading, in, settle, n);
    const auto full = run(*steady, in, settle, n);
    const int ms = int(rate / 1000);
    ASSERT_GT(rms(full, 4 * ms, 8 * ms), 1e-4);
    EXPECT_LT(rms(rising, 4 * ms, 8 * ms), 0.7 * rms(full, 4 * ms, 8 * ms));
    EXPECT_NEAR(rms(rising, 400 * ms, 500 * ms), rms(full, 400 * ms, 500 * ms),
                0.01 * rms(full, 400 * ms, 500 * ms));

    auto silent = makeEngine(true, 0);
    playAndReset(*silent);
    EXPECT_EQ(peak(run(*silent, in, settle, n)), 0.0);
}

TEST(Engine, InputClipsAreCounted) {
    constexpr int n = 2000;
    Input loud{std::vector<float>(n), std::vector<float>(n)};
    for (int i = 0; i < n; ++i) loud.main[i] = float(1.5 * std::sin(2 * M_PI * 1000.0 * i / 48000));
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware road" : "ideal road");
        auto e = makeEngine(hardware);
        ASSERT_TRUE(e->prepare(48000, 256));
        run(*e, voiceInput(48000, n), 0, n);
        EXPECT_EQ(e->inputClips, 0);
        run(*e, loud, 0, n);
        EXPECT_GT(e->inputClips, 100);
    }
}

// Every message's effect on the poly allocator, against the operations it stands for.
TEST(Engine, MidiReachesThePolyAllocator) {
    using Op = void (*)(VoiceAllocator&);
    const struct {
        std::vector<std::uint8_t> msg;
        Op expect;
    } cases[] = {
        {{0x90, 60, 100}, [](VoiceAllocator& v) { v.noteOn(60); }},
        {{0x9F, 60, 1}, [](VoiceAllocator& v) { v.noteOn(60); }},      // any channel
        {{0x90, 0xBC, 0xFF}, [](VoiceAllocator& v) { v.noteOn(60); }}, // data masked
        {{0x90, 48, 0}, [](VoiceAllocator& v) { v.noteOff(48); }},     // velocity 0
        {{0x80, 52, 64}, [](VoiceAllocator& v) { v.noteOff(52); }},
        {{0x85, 0xB0}, [](VoiceAllocator& v) { v.noteOff(48); }},
        {{0x90}, [](VoiceAllocator& v) { v.noteOff(0); }},
        {{0x80}, [](VoiceAllocator& v) { v.noteOff(0); }},
        {{0xB0, 64, 1}, [](VoiceAllocator& v) { v.sustain(true); }},
        {{0xB3, 64, 127}, [](VoiceAllocator& v) { v.sustain(true); }},
        {{0xB0, 123, 0}, [](VoiceAllocator& v) { v.allNotesOff(); }},
        {{0xB0, 120, 0}, [](VoiceAllocator& v) { v.allNotesOff(); }},
        {{0xE0, 0x00, 0x40}, [](VoiceAllocator& v) { v.pitchBend(8192); }},
        {{0xE0, 0x7F, 0x7F}, [](VoiceAllocator& v) { v.pitchBend(16383); }},
        {{0xE0, 0x05, 0x41}, [](VoiceAllocator& v) { v.pitchBend(5 + 128 * 0x41); }},
        {{0xE0, 0x7F}, [](VoiceAllocator& v) { v.pitchBend(0x7F); }},
        {{0xE0}, [](VoiceAllocator& v) { v.pitchBend(0); }},
        // Ignored: other controllers, a one-byte controller, aftertouch, program
        // change, system messages, a data byte without status, an empty message.
        {{0xB0, 7, 100}, [](VoiceAllocator&) {}},
        {{0xB0}, [](VoiceAllocator&) {}},
        {{0xA0, 48, 100}, [](VoiceAllocator&) {}},
        {{0xC0, 5}, [](VoiceAllocator&) {}},
        {{0xD0, 100}, [](VoiceAllocator&) {}},
        {{0xF0, 0x7E, 0xF7}, [](VoiceAllocator&) {}},
        {{0xF8}, [](VoiceAllocator&) {}},
        {{0x3C, 100}, [](VoiceAllocator&) {}},
        {{}, [](VoiceAllocator&) {}},
    };
    auto e = makeEngine();
    ASSERT_TRUE(e->prepare(48000, 64));
    VoiceAllocator& poly = e->chain.polyAllocator;
    poly.setNumVoices(6);
    poly.pitchBend(3000);
    for (int key : {0, 48, 52}) poly.noteOn(key);
    const VoiceAllocator start = poly;
    for (const auto& c : cases) {
        poly = start;
        VoiceAllocator expected = start;
        expected.next = nullptr;
        c.expect(expected);
        // No bytes: a null pointer, whatever size comes with it.
        e->handleMidi(c.msg.empty() ? nullptr : c.msg.data(),
                      c.msg.empty() ? 3 : int(c.msg.size()));
        SCOPED_TRACE(testing::PrintToString(c.msg));
        EXPECT_EQ(poly.bend, expected.bend);
        EXPECT_EQ(poly.sustainPedal(), expected.sustainPedal());
        EXPECT_EQ(poly.clock(), expected.clock());
        for (int v = 0; v < VoiceAllocator::kMaxVoices; ++v) {
            const auto &a = poly.voices[v], &b = expected.voices[v];
            EXPECT_EQ(a.key, b.key) << v;
            EXPECT_EQ(a.gate, b.gate) << v;
            EXPECT_EQ(a.sustained, b.sustained) << v;
            EXPECT_EQ(a.releaseStamp, b.releaseStamp) << v;
        }
    }
}

// An Engine that skips the stages at rest and one that never does (skipAtRest off)
// hear one script in the same randomly cut blocks: a long silence from reset, a voice
// with no notes, notes over both inputs, a release into a long silence, and a note
// after it. Every output word must agree. Before the first note the ideal road's
// output is exact zeros, so its output side was provably at rest and skipped; the
// input side rests in every silence. Silence comes as null inputs or as zeros.
TEST(Engine, SkippingAtRestChangesNoWord) {
    struct Road {
        double rate;
        bool hardware;
        bool adcNoise;
    };
    const Road roads[] = {{44100, false, false},
                          {48000, false, false},
                          {192000, false, false},
                          {48000, true, true},
                          {44100, true, false}};
    struct Step {
        int ms;
        bool voice, side;
        std::vector<std::uint8_t> midi; // one message, or none
        bool silentOnIdealRoad = false;
    };
    const Step script[] = {
        {500, false, false, {}, true},
        {200, true, false, {}, true},
        {200, true, true, {0x90, 48, 100}},
        {100, false, false, {0x80, 48, 0}},
        {600, false, false, {}},
        {200, true, false, {0x90, 67, 90}},
        {100, false, false, {0xB0, 123, 0}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(testing::Message() << road.rate << (road.hardware ? " hardware" : " ideal"));
        std::unique_ptr<Engine> engines[2] = {makeEngine(road.hardware), makeEngine(road.hardware)};
        engines[0]->setSkipAtRest(false);
        for (auto& e : engines) {
            Engine::Hardware h = e->hw;
            h.adcNoise = road.adcNoise;
            e->setHardware(h);
            ASSERT_TRUE(e->prepare(road.rate, 512));
        }
        ASSERT_FALSE(engines[0]->chain.skipAtRest); // kept across prepare
        std::mt19937 rng(std::uint32_t(road.rate) + road.hardware);
        std::uniform_int_distribution<int> piece(0, 700);
        const std::vector<float> zeros(700, 0.0f);
        int at = 0;
        for (const Step& step : script) {
            const int n = int(road.rate) * step.ms / 1000;
            const Input in = voiceInput(road.rate, n);
            for (auto& e : engines)
                if (!step.midi.empty()) e->handleMidi(step.midi.data(), int(step.midi.size()));
            Output out[2];
            for (auto& o : out) o = {std::vector<float>(n), std::vector<float>(n)};
            for (int pos = 0; pos < n;) {
                const int m = std::min(piece(rng), n - pos);
                const float* silence = rng() % 2 ? zeros.data() : nullptr;
                for (int k = 0; k < 2; ++k)
                    engines[k]->process(step.voice ? in.main.data() + pos : silence,
                                        step.side ? in.side.data() + pos : silence,
                                        out[k].left.data() + pos, out[k].right.data() + pos, m);
                pos += m;
            }
            ASSERT_TRUE(sameBits(out[0].left, out[1].left)) << "step at sample " << at;
            ASSERT_TRUE(sameBits(out[0].right, out[1].right)) << "step at sample " << at;
            if (step.silentOnIdealRoad && !road.hardware) {
                EXPECT_EQ(peak(out[1].left) + peak(out[1].right), 0.0) << "step at sample " << at;
            }
            at += n;
        }
    }
}

} // namespace
} // namespace zarn
