// Bit-exact fingerprints of every module class: a fixed stimulus at a few knob
// settings, hashed over the output words and over word(p) of every Param. A
// change of one unit in any rounding changes a hash; a refactoring that keeps
// the arithmetic keeps them all.
#include "dsp/adsr.h"
#include "dsp/candidate_modules.h"
#include "dsp/carrier_synth.h"
#include "dsp/control_modules.h"
#include "dsp/drum_synth.h"
#include "dsp/dynamics.h"
#include "dsp/effects.h"
#include "dsp/env_follower.h"
#include "dsp/filters.h"
#include "dsp/noise.h"
#include "dsp/osc_a.h"
#include "dsp/oscillators.h"
#include "dsp/vocoder.h"
#include "dsp/voice_allocator.h"

#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zarn {
namespace {

using uint64 = std::uint64_t;

// FNV-1a over the 8 bytes of each value.
struct Hash {
    // Starting state of the hash. Each fingerprint builds its own Hash, so a value depends only on
    // its own module and setting, not on the cases before it.
    uint64 h = 0xcbf29ce484222325u;
    // Takes int64, so a narrower signed argument is sign-extended first: 5 feeds the bytes 05 00
    // 00 and so on, -1 feeds eight FF bytes. The width of the caller's type therefore does not
    // affect the result.
    void operator()(int64 v) {
        for (int b = 0; b < 8; ++b) {
            // Bytes are taken by shifting, lowest first, so the hash does not depend on the byte
            // order of the host. The product below is unsigned and wraps modulo 2^64.
            h ^= static_cast<uint64>(v >> (8 * b)) & 0xFFu;
            h *= 0x100000001b3u;
        }
    }
    // The order is part of the fingerprint: swapping the channels changes the hash unless both
    // words are equal.
    void operator()(Stereo s) {
        (*this)(s.left);
        (*this)(s.right);
    }
    // As for Stereo, reordering these three lines would change the expected value of every case
    // that hashes an SvfOutputs.
    void operator()(SvfOutputs o) {
        (*this)(o.low);
        (*this)(o.band);
        (*this)(o.high);
    }
};

// The knob settings: 0 leaves the defaults, 1 asks below every range, 2 above
// every range, 3 a spread of values; 4 and 5 are 2 and 3 with the mute and
// bypass switches off, and 5 then writes every word by setWord; 6 and 7 set
// every knob to 1 and 2 (switches off), reaching the middle selector values.
constexpr int kSettings = 8;
// Long enough for the gate to open three times and the key to take six values. Stimulus multiplies
// n by 0x2F011 in a signed int, which holds up to n = 11154, so a larger count needs wider
// arithmetic there. Any change of the count also changes the expected values of the cases that use
// run.
constexpr int kSamples = 3000;

// Setting 0 reaches the default branch too and gets the values of setting 3. Most cases therefore
// guard the call with setting > 0; VoiceAllocator does not, so its settings 0 and 3 agree.
constexpr int knobValue(int setting, int i) {
    switch (setting) {
    case 1:
        return -7;
    case 2:
    case 4:
        return 1000;
    case 6:
        return 1;
    case 7:
        return 2;
    default:
        // Spreads neighbouring knobs over 0 to 127: i = 0, 1, 2, 3, 4 gives 11, 48, 85, 122, 31.
        return (37 * i + 11) % 128;
    }
}

// Distinct positive words for setWord: 0x40000, 0x71000, 0xA2000 and so on. The largest index used
// is 23, in the sine bank, giving 0x4A7000, still below 0x7FFFFF.
constexpr int32 writtenWord(int i) {
    return 0x40000 + i * 0x31000;
}

// A fixed stimulus: a saw and shift-register noise at full scale, control words
// in +-0x200000, a gate that opens and closes, and a sync square.
struct Stimulus {
    uint32 lfsr = 0x123456;
    // Counts the samples produced. next() computes its signals from the old value and increments
    // last, so a step sees n from 1 to kSamples and s.n == 1 marks the first sample.
    int n = 0;
    int32 audio = 0, audio2 = 0, ctrl = 0, ctrl2 = 0, gate = 0, sync = 0, key = 0;
    // Every signal is a function of n or of the generator state, with no outside source, so each
    // run sees the same sequence. Changing any formula here changes the fingerprints of all
    // modules that read that signal.
    void next() {
        // A linear congruential step that wraps modulo 2^32. The low bits of such a generator
        // repeat quickly, so the next line drops the lowest eight.
        lfsr = lfsr * 1103515245u + 12345u;
        const int32 noise = dsp24::sext24(lfsr >> 8);
        // Adds 0x9137 per sample and wraps at 24 bits, which gives a period of about 451 samples.
        const int32 saw = dsp24::sext24(n * 0x9137);
        // Halving both parts leaves room for their sum; the int64 operand makes the addition
        // itself 64 bits wide before the clamp.
        audio = dsp24::clampWord(int64{saw} / 2 + noise / 2);
        // The same kind of ramp as saw, but faster: about 87 samples per period.
        audio2 = dsp24::sext24(n * 0x2F011);
        // A quarter of the saw with the low eight bits cleared. For n = 1 the saw is 0x9137, a
        // quarter is 0x244D, and the control word is 0x2400.
        ctrl = (saw >> 2) & ~0xFF;
        ctrl2 = noise >> 2;
        // Open for samples 0 to 699, closed to 1399, open to 2099, closed to 2799, then open to
        // the end.
        gate = (n / 700) % 2 == 0 ? 0x200000 : 0;
        // Changes sign every 97 samples, so a full cycle takes 194. It is never zero after the
        // first next().
        sync = (n / 97) % 2 == 0 ? 0x100 : -0x100;
        // The product is taken before the remainder, so the note number climbs by 7 every 500
        // samples: 40, 47, 54, 61, 68, 75. The remainder by 48 would first matter at sample 3500.
        key = OscA::noteSignal(40 + (n / 500) * 7 % 48, 0);
        ++n;
    }
};

// Sets the knobs of a module with a Param enumeration of n entries (the
// switches `off` to 0 on settings 4 and 5), hashes word(p) for each and one
// beyond, and on setting 5 writes every word.
template <class M> void knobs(M& m, int n, int setting, Hash& h, const std::vector<int>& off) {
    using P = typename M::Param;
    // Setting 0 skips the calls altogether, so the module is measured exactly as constructed.
    if (setting > 0)
        for (int i = 0; i < n; ++i) m.setParam(static_cast<P>(i), knobValue(setting, i));
    // Must follow the loop above, which has just given these same entries a knob value.
    if (setting >= 4)
        for (int i : off) m.setParam(static_cast<P>(i), 0);
    // Runs to n inclusive, so word() is also asked for an enumerator past the last one and has to
    // return a repeatable value for it.
    for (int i = 0; i <= n; ++i) h(m.word(static_cast<P>(i)));
    // Comes after the hashing, so the written words show only through the output samples. The
    // words hashed on setting 5 are those made by setParam.
    if (setting == 5)
        for (int i = 0; i < n; ++i) m.setWord(static_cast<P>(i), writtenWord(i));
}

// For modules that are given knob values only: nothing is hashed here and no switch is cleared.
// Settings 4 and 5 then repeat 2 and 3, which is why their expected values come in equal pairs.
template <class M> void knobsNoWord(M& m, int n, int setting) {
    using P = typename M::Param;
    if (setting > 0)
        for (int i = 0; i < n; ++i) m.setParam(static_cast<P>(i), knobValue(setting, i));
}

// Runs `step` for every stimulus sample; it hashes what it produces.
template <class Step> void run(Hash& h, Step step) {
    // A fresh stimulus per run, so every module and setting starts at the same sample.
    Stimulus s;
    for (int i = 0; i < kSamples; ++i) {
        s.next();
        // The tick flag is set on the first sample and on every fourth after it, that is for s.n =
        // 1, 5, 9 and so on, 750 times per run. A step that does control work on ticks before
        // audio has thus done it once before its first output.
        step(s, i % 4 == 0, h);
    }
}

using Fingerprint = std::function<uint64(int setting)>;

// Builds the fingerprint function of a module whose Param has n entries. M must be default
// constructible and offer setParam, word and setWord; off lists the Param indices that are cleared
// on settings 4 and 5.
template <class M, class Step>
Fingerprint paramModule(int n, Step step, std::vector<int> off = {}) {
    // Captures by value, since the returned function is stored in a Case and called long after the
    // arguments are gone.
    return [n, step, off](int setting) {
        Hash h;
        // A new module for each call, so no state leaks from one setting into the next.
        M m;
        // Knobs go first: a reset made inside the step on sample 1 then happens with the
        // parameters already in place.
        knobs(m, n, setting, h, off);
        run(h, [&](const Stimulus& s, bool tick, Hash& hh) { step(m, s, tick, hh); });
        return h.h;
    };
}

// One row of the table: the name printed on a mismatch, the function that computes a hash, and the
// hash wanted for each setting.
struct Case {
    const char* name;
    Fingerprint fingerprint;
    // Indexed by setting, so entry 3 belongs to setting 3.
    std::array<uint64, kSettings> expected;
};

// Builds the whole table on each call. Nothing is computed yet: the fingerprints run when the test
// calls them, and since they share no state the order of the rows does not matter.
std::vector<Case> cases() {
    using S = const Stimulus&;
    std::vector<Case> c;
    // Takes the function by value and moves it into the row.
    auto add = [&](const char* name, Fingerprint f, std::array<uint64, kSettings> e) {
        c.push_back({name, std::move(f), e});
    };

    // Oscillators.
    add("OscA",
        paramModule<OscA>(10,
                          [](OscA& m, S s, bool, Hash& h) {
                              // Runs once, after the knobs are set and before the first output.
                              if (s.n == 1) m.reset(0x123456);
                              // The frequency member is hashed in a separate statement after the
                              // call, so it is read with the state that processSample left. A
                              // pitch error shows there even if the output word happens to agree.
                              h(m.processSample(s.key, s.ctrl, s.ctrl2, s.ctrl, s.sync, s.audio2));
                              h(m.frequency);
                          },
                          {9}),
        {0xd5f84e842d1ccf6eu, 0x37fe96fa74c46085u, 0x77f15629fe66cfc7u, 0x8864c6a23642a555u,
         0xe538ff709ee75e47u, 0x31ac91a805dab8e0u, 0x40470d88b4371b6bu, 0xf950185d4ef9489eu});
    add("OscB",
        paramModule<OscB>(9,
                          [](OscB& m, S s, bool tick, Hash& h) {
                              if (s.n == 1) m.reset(-0x200000);
                              // Control work goes before the sample. Sample 1 is a tick, so the
                              // oscillator has had a controlTick before it first produces audio;
                              // moving this line down would change the hash.
                              if (tick) m.controlTick(s.key, s.ctrl, s.ctrl2, s.ctrl);
                              h(m.processSample(s.audio2));
                              h(m.frequency);
                          },
                          {8}),
        {0x1d97f2792b5433bau, 0x3d5890862fa8eabfu, 0x637ba2a5f8e6460eu, 0xd519c91386b9a843u,
         0x234af65b5b85c96fu, 0xc95f6eb997b87a64u, 0x69159821d7def84bu, 0x3dc628330da2be18u});
    add("OscC",
        paramModule<OscC>(6,
                          [](OscC& m, S s, bool, Hash& h) {
                              if (s.n == 1) m.reset(0x7FFFFF);
                              // The offset shifts the last input to the range -0x100000 to
                              // 0x2FFFFF, so it is mostly but not always positive.
                              h(m.processSample(s.key, s.ctrl, s.audio2, s.ctrl2 + 0x100000));
                              h(m.frequency);
                          },
                          {5}),
        {0x3520703efc10ee40u, 0x2c9f848566a859feu, 0x75ef0a5a8f4fd3a7u, 0x00995fec6d4ad6ccu,
         0x0b190c0c166007d4u, 0x8fb9795615c716a9u, 0xef1219697ce7010bu, 0x228c8189dc0915e8u});
    // Here controlTick runs on every sample and the tick flag is ignored. No switch is listed, so
    // setting 4 repeats setting 2, while setting 5 still differs from 3 through the written words.
    add("MasterOsc",
        paramModule<MasterOsc>(
            5, [](MasterOsc& m, S s, bool, Hash& h) { h(m.controlTick(s.key, s.ctrl, s.ctrl2)); }),
        {0x229bb9ba99337579u, 0xc0546ac21ba4d195u, 0xb8c7b107b57995f0u, 0xe842113cbb8d6767u,
         0xb8c7b107b57995f0u, 0x7dbbc2ac4d58914eu, 0xcf8d4ba610062e31u, 0x3e2afcdddec36fd5u});
    add("OscSlvB",
        paramModule<OscSlvB>(5,
                             [](OscSlvB& m, S s, bool, Hash& h) {
                                 if (s.n == 1) m.reset(0x345678);
                                 // The first input sweeps from -0x20000 up to 0x5FFE0 with the
                                 // saw, so the module is also driven through zero and below it.
                                 h(m.processSample(0x20000 + (s.ctrl >> 3), s.ctrl2));
                             },
                             {4}),
        {0xac67b6173a5de3f4u, 0x7e0b307f9e3f5811u, 0xce57bd7868172769u, 0x0fdd14a58aec997fu,
         0x15df5cc1eebaa878u, 0xdcc8356aaa0b1b59u, 0x474b3277293cc1f8u, 0x5cadbe9eca0f45e3u});
    add("OscSlvC",
        paramModule<OscSlvC>(4,
                             [](OscSlvC& m, S s, bool, Hash& h) {
                                 if (s.n == 1) m.reset(-0x345678);
                                 h(m.processSample(0x20000 + (s.ctrl >> 3), s.audio2));
                             },
                             {3}),
        {0x56bf699756fc9ac6u, 0x137c05e5ca59cbadu, 0x3cfa9c0dbeb562f9u, 0x6b6f61e7eba57b48u,
         0xf51e860b335b0cc2u, 0x849b3c184f9fb0e6u, 0x91c270b733ad1578u, 0x560f31f8a7634522u});
    add("OscSlvE",
        paramModule<OscSlvE>(4,
                             [](OscSlvE& m, S s, bool, Hash& h) {
                                 // No reset in this case: the module starts from its constructed
                                 // state, and its phase is hashed after each sample along with the
                                 // output.
                                 h(m.processSample(0x20000 + (s.ctrl >> 3), s.audio2));
                                 h(m.phase);
                             },
                             {3}),
        {0x3822551d5f5ce58cu, 0xa7ef98b0b8e250beu, 0x359caa286a9c4757u, 0x0acaf40f0aabebf3u,
         0x919a493765a8f998u, 0x4196048acb597275u, 0x4d77ec1428d0663au, 0x53939503063b331fu});
    add("OscSlvFM",
        paramModule<OscSlvFM>(5,
                              [](OscSlvFM& m, S s, bool, Hash& h) {
                                  if (s.n == 1) m.reset(0x11111);
                                  h(m.processSample(0x20000 + (s.ctrl >> 3), s.audio2, s.sync));
                              },
                              {4}),
        {0x6b1c395c7ed2b7b9u, 0xf52c6f588605f3e8u, 0x77d1bb72ccdb7278u, 0x98359caa09ba4c79u,
         0x1f0fcb8f426bf1e3u, 0xad62aea4f89e74e0u, 0x95fa07de4e337134u, 0xd62e8eaa4fa2dcc6u});
    add("SpectralOsc",
        paramModule<SpectralOsc>(10,
                                 [](SpectralOsc& m, S s, bool tick, Hash& h) {
                                     if (s.n == 1) m.reset(0x222222);
                                     if (tick) m.controlTick(s.key, s.ctrl, s.ctrl2, s.ctrl);
                                     h(m.processSample(s.audio2));
                                     h(m.frequency);
                                 },
                                 {9}),
        {0x61fd8c3536f035eeu, 0x007740704f20951au, 0x7a3dca20065f9c25u, 0x3691a6d7567a7041u,
         0xdb35a5342ccd74adu, 0xa9fcdfece5ae3372u, 0xa4c26a1594b42047u, 0x7ed6d72e69e5e7c6u});
    // The switch to clear is entry 3 here, not the last entry as in the oscillators above.
    add("FormantOsc",
        paramModule<FormantOsc>(7,
                                [](FormantOsc& m, S s, bool tick, Hash& h) {
                                    if (s.n == 1) m.reset(0x333333);
                                    if (tick) m.controlTick(s.key, s.ctrl, s.ctrl2, s.ctrl);
                                    h(m.processSample());
                                    h(m.frequency);
                                },
                                {3}),
        {0xc432465291928f60u, 0x33f8dd7a9a1dceefu, 0xc64fc854b7a7d1b3u, 0xaae9dc99ffb6ed36u,
         0x3779c76693e13b64u, 0x96553e40781e31b4u, 0xbb844deb867d6909u, 0xdd0ae4e2b6c9887cu});
    // Written out by hand because setParam, word and setWord take a partial index as well, which
    // the generic helper does not pass.
    add("OscSineBank",
        [](int setting) {
            Hash h;
            OscSineBank m;
            using P = OscSineBank::Param;
            for (int k = 0; k < OscSineBank::kPartials; ++k) {
                // Knobs are numbered across partials as 4 * k + i, so each gets its own value:
                // partial 2, entry 3 is number 11, which on setting 3 is (37 * 11 + 11) % 128 =
                // 34.
                for (int i = 0; i < 4; ++i) {
                    if (setting > 0)
                        m.setParam(static_cast<P>(i), k, knobValue(setting, 4 * k + i));
                    h(m.word(static_cast<P>(i), k));
                }
                // The word of mute was hashed above before being cleared, unlike in knobs(), so on
                // setting 4 the switch shows only in the output.
                if (setting >= 4) m.setParam(P::mute, k, 0);
                if (setting == 5)
                    for (int i = 0; i < 4; ++i)
                        m.setWord(static_cast<P>(i), k, writtenWord(4 * k + i));
            }
            // Includes zero and both ends of the 24-bit range, 0x7FFFFF and -0x800000.
            const int phases[6] = {0, 0x100000, -0x200000, 0x7FFFFF, 5, -0x800000};
            m.reset(phases);
            const int gains[6] = {0x200000, 0x100000, 0, 0x7FFFFF, -0x200000, 0x80000};
            // Odd samples pass the gain array and even ones a null pointer, so both ways of
            // calling the bank are measured, switching at every sample. The array outlives the
            // calls because run returns before it goes out of scope.
            run(h, [&](S s, bool, Hash& hh) {
                hh(m.processSample(0x20000 + (s.ctrl >> 3), s.ctrl2, s.sync,
                                   s.n % 2 ? gains : nullptr));
            });
            return h.h;
        },
        {0xdad814f91e7c2c4du, 0x8e3d3b45dc2eef4bu, 0x323c736035252bdbu, 0x3febf9f6ee483a00u,
         0x7cb84fc8b1d52e38u, 0xb377c0c6faef0f0bu, 0xa3311d6aaf963814u, 0xbb1be66150d1aed4u});
    add("Noise",
        [](int setting) {
            Hash h;
            Noise m;
            if (setting > 0) m.setColor(knobValue(setting, 0));
            // Setting 5 first sets the colour to 11 and then the colour word to 68. Both happen
            // before the hashing below, so the values derived from the word are part of this
            // fingerprint.
            if (setting == 5) m.setColorWord(knobValue(setting, 5));
            // These four values are hashed once, ahead of the audio, so a change in how they are
            // computed shows up even where the noise itself would hide it.
            h(m.lowpass());
            h(m.pole());
            h(m.inputGain());
            h(m.boost());
            // The seed is the same on all settings, so differences between them come from the
            // colour alone.
            m.reset(0xABCDEFu);
            run(h, [&](S, bool, Hash& hh) { hh(m.processSample()); });
            return h.h;
        },
        {0xaaf2d068b69a16cbu, 0xaaf2d068b69a16cbu, 0x1fb0dca922dcde47u, 0x9423bffdd610460au,
         0x1fb0dca922dcde47u, 0x132d32cea137a15fu, 0x8fb507a0c26f9b28u, 0x277c6b3120397984u});
    add("CarrierSynth",
        [](int setting) {
            Hash h;
            CarrierSynth m;
            CarrierSynth::Params p;
            if (setting > 0) {
                // The fourth value is reduced to a remainder by 4: setting 3 gives 122 % 4 = 2 and
                // setting 2 gives 1000 % 4 = 0. The last member is false on setting 1 and true
                // from 2 on.
                p = {knobValue(setting, 0), knobValue(setting, 1),
                     knobValue(setting, 2), knobValue(setting, 3) % 4,
                     knobValue(setting, 4), knobValue(setting, 5),
                     knobValue(setting, 6), knobValue(setting, 7),
                     knobValue(setting, 8), setting >= 2};
                m.setParams(p);
                // From 2 voices on setting 1 to 8 on setting 7. Settings 2 and 4 have equal knob
                // values but differ in voice count and seed, so their hashes differ too.
                m.setNumVoices(setting + 1);
            }
            m.reset(CarrierSynth::kDefaultSeed + setting);
            run(h, [&](S s, bool tick, Hash& hh) {
                // Starts notes on samples 1, 601, 1201, 1801 and 2401 with keys 31, 71, 41, 81 and
                // 51. It precedes controlTick, so the first note is already known to the allocator
                // on the first tick.
                if (s.n % 600 == 1) m.allocator.noteOn(30 + s.n % 70);
                if (s.n % 900 == 3) m.allocator.noteOff(30 + (s.n - 600) % 70);
                if (tick) m.controlTick();
                hh(m.processSample());
            });
            return h.h;
        },
        {0xba2479c0a22df9f7u, 0x8fed60f1e1889625u, 0x9859c2062964e4e3u, 0xd7de659000abe0e0u,
         0x1d58105346774718u, 0xf931651400142f34u, 0xf0eeae1fe3b3693cu, 0xc6c334d097dab666u});

    // Control sources.
    add("LfoA",
        paramModule<LfoA>(8,
                          [](LfoA& m, S s, bool tick, Hash& h) {
                              if (s.n == 1) m.reset(0x7654);
                              // Runs and is hashed on ticks only, which gives 750 output values;
                              // between ticks the module is not called.
                              if (tick) h(m.tick(s.ctrl, s.ctrl2, s.sync));
                          },
                          {7}),
        {0x4973d5716cdbd33eu, 0x003c9414870ccf33u, 0x577c5aea026c5e99u, 0xf96be4a409357469u,
         0xf31d97dafd9fd5c1u, 0x58a059a3490cd419u, 0x243121364b6daca8u, 0x39a9861084e93560u});
    add("LfoC",
        paramModule<LfoC>(6,
                          [](LfoC& m, S s, bool tick, Hash& h) {
                              if (s.n == 1) m.reset(-0x7654);
                              if (tick) h(m.tick(s.ctrl));
                          },
                          {5}),
        {0x1a7974871d0b0368u, 0x1a7974871d0b0368u, 0xb56a187b24dc46bau, 0xee931c68a3d48f6fu,
         0xb5b7d8cd96b6e742u, 0x76b6d9041a0cf6efu, 0x66685799869bd220u, 0xa7496281defee7e3u});
    add("LfoSlave",
        paramModule<LfoSlave>(5,
                              [](LfoSlave& m, S s, bool tick, Hash& h) {
                                  if (s.n == 1) m.reset(0x400000);
                                  // The first input moves between -0x60000 and 0x9FFC0, again
                                  // crossing zero.
                                  if (tick) h(m.tick(0x20000 + (s.ctrl >> 2), s.sync));
                              },
                              {4}),
        {0x64f2fc9a097b95a2u, 0x8510d963a3627c2eu, 0xf2130352973d1ea9u, 0xe6fd98a788f997e8u,
         0x983612d4c27033e9u, 0x68916b1cf06452d8u, 0x6bfa4f844ae6c973u, 0xf9529c0d66e51f3au});
    add("DrumSynth",
        paramModule<DrumSynth>(16,
                               [](DrumSynth& m, S s, bool tick, Hash& h) {
                                   if (s.n == 1) m.reset();
                                   // The second argument falls slowly from 0x1FFFFF as n grows, so
                                   // each gate opening meets a slightly different level. With 3000
                                   // samples the mask never cuts anything off.
                                   if (tick)
                                       m.controlTick(s.gate, 0x200000 - (s.n & 0xFFFF), s.ctrl);
                                   h(m.processSample());
                               },
                               {15}),
        {0x6e07779f8f1d8eceu, 0x8389b724ea0fced3u, 0xc0a1934c3907dfb5u, 0x3a6b4a813270eb78u,
         0xe191710ec142a8bfu, 0xc347fae4b39814beu, 0xe14f82841786e089u, 0x06f8b19996c3fe74u});
    add("AdEnv",
        [](int setting) {
            Hash h;
            AdEnv m;
            // Three knobs and no word to hash, so the output alone decides this fingerprint.
            knobsNoWord(m, 3, setting);
            run(h, [&](S s, bool tick, Hash& hh) {
                if (tick) hh(m.tick(s.gate, 0x200000 - (s.n & 0xFFFF)));
            });
            return h.h;
        },
        {0x8fd2d52206136edbu, 0x8fd2d52206136edbu, 0x64b3fd1848b7945au, 0xfdf6942a21cd4140u,
         0x64b3fd1848b7945au, 0xfdf6942a21cd4140u, 0x2b06fa122fabe3e7u, 0x77c75b7d8cfa2a88u});
    add("ControlMixer",
        [](int setting) {
            Hash h;
            ControlMixer m;
            knobsNoWord(m, 5, setting);
            // Samples the level table at 15 positions from 0 to 126, beyond the few levels that
            // the knob settings reach.
            for (int k = 0; k < 128; k += 9) h(m.levelWord(k));
            // Called for every sample rather than on ticks, so the inputs are seen at full rate.
            run(h, [&](S s, bool, Hash& hh) { hh(m.tick(s.ctrl, s.ctrl2)); });
            return h.h;
        },
        {0x64f16ebb07f2cc5cu, 0x64f16ebb07f2cc5cu, 0xb66f7381ee401813u, 0x41ff7422bc810f11u,
         0xb66f7381ee401813u, 0x41ff7422bc810f11u, 0xfd3763561ca23364u, 0x5d69787c8dd03069u});
    add("Adsr",
        [](int setting) {
            Hash h;
            Adsr m;
            // Knob 3 is passed whole and the time-like neighbours are divided by 4 with
            // truncation: setting 3 gives 48 / 4 = 12, 85 / 4 = 21, 122 and 31 / 4 = 7. The final
            // flag is true on setting 5 only, the single difference from setting 3.
            if (setting > 0)
                m.setParams(
                    static_cast<Adsr::Shape>(knobValue(setting, 0) % 3 + (setting == 1 ? 0 : 0)),
                    knobValue(setting, 1) / 4, knobValue(setting, 2) / 4, knobValue(setting, 3),
                    knobValue(setting, 4) / 4, setting == 5);
            run(h, [&](S s, bool tick, Hash& hh) {
                if (tick)
                    hh(m.tick(s.gate, s.n % 1000 == 400 ? 0x200000 : 0, 0x200000 - (s.n & 0xFFF)));
            });
            return h.h;
        },
        {0x752315c62140fa05u, 0x752315c62140fa05u, 0x4644143556c52377u, 0x05bc4bf3180d7033u,
         0x4644143556c52377u, 0x2f354ebab54d5aa2u, 0xcb550a0111f29da3u, 0x3ae2c02e16279d63u});
    add("ModEnv",
        [](int setting) {
            Hash h;
            ModEnv m;
            // Uses knob numbers 1 to 4 with the same scaling as the Adsr case, so both envelopes
            // get the same numbers; there is no shape argument here.
            if (setting > 0)
                m.setParams(knobValue(setting, 1) / 4, knobValue(setting, 2) / 4,
                            knobValue(setting, 3), knobValue(setting, 4) / 4, setting == 5);
            run(h, [&](S s, bool tick, Hash& hh) {
                if (tick)
                    hh(m.tick(s.gate, s.n % 1000 == 400 ? 0x200000 : 0, 0x200000 - (s.n & 0xFFF)));
            });
            return h.h;
        },
        {0xfdc4b7c08ad68915u, 0xfdc4b7c08ad68915u, 0x1d418a290f4fb427u, 0x2f2603f090fc29b8u,
         0x1d418a290f4fb427u, 0xbec9ff145b4082ecu, 0x04f9ad4e1a56bd1bu, 0x78a0a4dde7d1e888u});
    // Two modules share one hash, so a mismatch here does not tell which of them changed.
    add("Portamento",
        [](int setting) {
            Hash h;
            PortamentoA a;
            PortamentoB b;
            if (setting > 0) {
                a.setTime(knobValue(setting, 0));
                b.setTime(knobValue(setting, 1));
            }
            h(a.word());
            h(b.word());
            run(h, [&](S s, bool tick, Hash& hh) {
                // Neither module advances between ticks, and nothing is hashed there.
                if (!tick) return;
                // The key changes at samples 500, 1500 and 2000 with the gate open and at 1000 and
                // 2500 with it closed, so both situations occur in one run.
                hh(a.tick(s.key, s.gate));
                hh(b.tick(s.key, s.gate));
            });
            return h.h;
        },
        {0x965f17b1bfb7b025u, 0x965f17b1bfb7b025u, 0x12d23be70b762d99u, 0x58cc548e9d27fa28u,
         0x12d23be70b762d99u, 0x58cc548e9d27fa28u, 0x17e5ac7c318ed93bu, 0x7f7f3170a11c88cau});
    add("ClkDivPartialRnd",
        [](int setting) {
            Hash h;
            ClkDiv d;
            PartialGen g;
            RndPulsGen r;
            if (setting > 0) {
                // The remainder by 9 keeps the divider small: 11 becomes 2 and 1000 becomes 1. A
                // negative knob stays negative, so setting 1 passes -7.
                d.setDivider(knobValue(setting, 0) % 9);
                g.setRange(knobValue(setting, 1));
                r.setDensity(knobValue(setting, 2));
            }
            run(h, [&](S s, bool tick, Hash& hh) {
                if (!tick) return;
                // The three modules do not feed each other; only the order of their values in the
                // hash ties them together.
                hh(d.tick(s.sync, s.n % 2000 == 1000 ? 0x200000 : 0));
                hh(g.tick(s.ctrl));
                hh(r.tick());
            });
            return h.h;
        },
        {0xedcb744bc6599c65u, 0xedcb744bc6599c65u, 0x8bd70bd1355c2b6du, 0x2a9c42a2af58280du,
         0x8bd70bd1355c2b6du, 0x2a9c42a2af58280du, 0x6200cff8d51b6365u, 0x1eb0005e96268b00u});
    add("EnvFollowerSmooth",
        [](int setting) {
            Hash h;
            EnvFollower e;
            Smooth sm;
            if (setting > 0) {
                e.setParams(knobValue(setting, 0), knobValue(setting, 1));
                sm.setTime(knobValue(setting, 2));
            }
            h(e.word(false));
            h(e.word(true));
            h(sm.word());
            // Replaces both words after they were hashed, with 0x40000 and 0x71000. They act on
            // the output only, and Smooth keeps the time set above.
            if (setting == 5) {
                e.setWord(false, writtenWord(0));
                e.setWord(true, writtenWord(1));
            }
            run(h, [&](S s, bool tick, Hash& hh) {
                // The follower runs at every sample, Smooth on ticks, so their values interleave
                // as four of the first to one of the second.
                hh(e.processSample(s.audio));
                if (tick) hh(sm.tick(s.ctrl));
            });
            return h.h;
        },
        {0x55b26b23ce06b1dau, 0x55b26b23ce06b1dau, 0x1f4ef54c787b34aeu, 0x7f7ad2fdaf5fa58eu,
         0x1f4ef54c787b34aeu, 0x1793d1ba615c3984u, 0xe2db7de714d8424fu, 0xf15aaba442f7d3cbu});
    add("SwitchesAndGains",
        [](int setting) {
            Hash h;
            LevelSwitch l;
            LevAdd a;
            Amplifier amp;
            LevMult lm;
            // No stimulus is needed: the setters and their words are checked directly at 45
            // positions from -3 to 129, so both sides of 0 to 127 are covered. The step of 3 makes
            // the parity of k alternate, which toggles the flags below.
            for (int k = -3; k < 131; k += 3) {
                l.setLevel(k);
                a.setParams(k, k & 1);
                amp.setParam(Amplifier::Param::gain, k);
                // The only use of setting in this case. It flips the flag for each k, so all even
                // settings share one hash and all odd ones the other.
                lm.set(k, (k + setting) & 1);
                h(l.word());
                h(l.levelWord);
                h(a.word());
                h(a.offsetWord);
                h(amp.word());
                h(Amplifier::gainWord(k));
                h(lm.word());
            }
            return h.h;
        },
        {0x4c99bbc550e3538au, 0x4b256e7684dc3c72u, 0x4c99bbc550e3538au, 0x4b256e7684dc3c72u,
         0x4c99bbc550e3538au, 0x4b256e7684dc3c72u, 0x4c99bbc550e3538au, 0x4b256e7684dc3c72u});
    add("VoiceAllocator",
        [](int setting) {
            Hash h;
            VoiceAllocator m;
            // No guard for setting 0, so it uses the spread values: 11 % 9 = 2 voices and a bend
            // range of 48, the same as settings 3 and 5.
            m.setNumVoices(knobValue(setting, 0) % 9);
            m.setBendRange(knobValue(setting, 1));
            run(h, [&](S s, bool, Hash& hh) {
                // The periods 37, 53, 401 and 97 are primes, so the events meet in many different
                // orders. When several fall on one sample, the order of these lines decides which
                // acts first.
                if (s.n % 37 == 0) m.noteOn(20 + (s.n * 7) % 90);
                if (s.n % 53 == 0) m.noteOff(20 + (s.n * 3) % 90);
                if (s.n % 401 == 0) m.sustain((s.n / 401) % 2 == 0);
                // ctrl2 spans -0x200000 to 0x1FFFFF, so the shift gives a bend from -8192 to 8191.
                if (s.n % 97 == 0) m.pitchBend(s.ctrl2 >> 8);
                if (s.n % 1500 == 1499) m.allNotesOff();
                // Stands after the events, which must happen on every sample; only the snapshot
                // below is limited to every 37th, 81 in all.
                if (s.n % 37 != 0) return;
                hh(m.bend);
                hh(m.lowestKey());
                for (const VoiceAllocator::VoiceSlot& v : m.voices) {
                    hh(v.key);
                    // Packs three flags into one number; with 0 or 1 in each, gate and sustain
                    // together give 5, and no two combinations collide.
                    hh(v.gate + 2 * v.retrigger + 4 * v.sustained);
                    hh(static_cast<int64>(v.startStamp));
                    hh(static_cast<int64>(v.releaseStamp));
                }
            });
            return h.h;
        },
        {0x0a6cb5f8da129003u, 0x872f9e0bfd2538afu, 0xad98c98bc9f1a56eu, 0x0a6cb5f8da129003u,
         0xad98c98bc9f1a56eu, 0x0a6cb5f8da129003u, 0x223ea4cfd2d59375u, 0x1ed542f4c6fee817u});

    // Vocoder banks.
    add("Vocoder",
        [](int setting) {
            Hash h;
            Vocoder m;
            std::array<int, 16> map{};
            // Values run from 0 to 16. As 5 and 17 have no common factor, the 16 entries are all
            // different and one value is left out. Setting 1 starts 3, 8, 13, 1 and omits 15.
            for (int j = 0; j < 16; ++j) map[j] = (j * 5 + setting * 3) % 17;
            if (setting > 0) {
                m.setBandMap(map);
                m.synthesis.setLevel(knobValue(setting, 0));
                // Emphasis is off on setting 3 only, so 3 and 5 differ in this as well as in the
                // band map.
                m.analysis.setEmphasis(setting != 3);
            }
            h(m.synthesis.levelWord());
            run(h, [&](S s, bool, Hash& hh) {
                hh(m.processSample(s.audio, s.audio2));
                // The analysis envelopes are sampled every 64 samples, so a change inside the
                // analysis is caught even if the synthesis output masks it.
                if (s.n % 64 == 0)
                    for (int32 e : m.analysis.envelope) hh(e);
            });
            return h.h;
        },
        {0xfbacc54f315d6174u, 0x01ff9da809bd880bu, 0xfa8f2b9492b68f57u, 0x60b368efdfb38df4u,
         0x6cf0ee8d551856dbu, 0x5827d19d5e33f80cu, 0xe130f61cbb9dccf9u, 0x46d2047fe9df18adu});

    // Filters.
    add("FilterA",
        paramModule<FilterA>(1,
                             [](FilterA& m, S s, bool, Hash& h) { h(m.processSample(s.audio)); }),
        {0x533a27d60cf38c64u, 0x533a27d60cf38c64u, 0xc2cf5a4e20cbebf8u, 0x1b2cc218639a3ce9u,
         0xc2cf5a4e20cbebf8u, 0x7831b4735630f3dau, 0xa7f7e46e2644b657u, 0xfe42d1da2b889388u});
    add("FilterB",
        paramModule<FilterB>(1,
                             [](FilterB& m, S s, bool, Hash& h) { h(m.processSample(s.audio)); }),
        {0xfe576a21c80eafadu, 0xfe576a21c80eafadu, 0x1147079d19eadc90u, 0x33d2d1d75167d739u,
         0x1147079d19eadc90u, 0x3dbcdfbd4654e2fcu, 0x527093ac3aff40c2u, 0x1f1577c913198b49u});
    add("FilterC",
        paramModule<FilterC>(3,
                             [](FilterC& m, S s, bool, Hash& h) { h(m.processSample(s.audio)); }),
        {0x24c7e57906b541e7u, 0xbe968829b0915386u, 0x47ece5e54f59f8f5u, 0x9404b2093e11b90cu,
         0x47ece5e54f59f8f5u, 0xa0885643f0b44521u, 0x370e54f8c3487756u, 0x64acebfe164d2a72u});
    add("FilterD",
        paramModule<FilterD>(
            4, [](FilterD& m, S s, bool, Hash& h) { h(m.processSample(s.audio, s.key, s.ctrl)); }),
        {0x4c90dc317259a6f2u, 0x72fcea149d5a65d2u, 0x0569311a242c720eu, 0x456fc0285cc58119u,
         0x0569311a242c720eu, 0xb2143655a2caae1eu, 0xd3624033d9b01da6u, 0x3b4bead52638b805u});
    add("FilterE",
        paramModule<FilterE>(10,
                             [](FilterE& m, S s, bool, Hash& h) {
                                 // The same control word feeds the third and the fifth input,
                                 // while the noise feeds the fourth.
                                 h(m.processSample(s.audio, s.key, s.ctrl, s.ctrl2, s.ctrl));
                             },
                             {9}),
        {0x5c92d9e91b9b2962u, 0x435555155f9bb03cu, 0xdc0ed1a974e9df28u, 0xe631365b85e521a5u,
         0x447539cef97ae2c0u, 0xb1290639191f6e0fu, 0x7329aaf5f833150cu, 0x4bca9eb46460b03fu});
    add("FilterF",
        paramModule<FilterF>(7,
                             [](FilterF& m, S s, bool, Hash& h) {
                                 h(m.processSample(s.audio, s.key, s.ctrl, s.ctrl2));
                             },
                             {6}),
        {0x180eb8c017bac3c4u, 0xffb7acb483c8801eu, 0xe6749257fd06660eu, 0x2d558c5aa856f5fdu,
         0x59a3b0c25b978c38u, 0xde2aeed444109a1cu, 0xf2384a647a100446u, 0x4bf0fd172a936686u});
    // Entry 3 is cleared on settings 4 and 5; entry 4 after it keeps its knob value.
    add("EqShelving",
        paramModule<EqShelving>(
            5, [](EqShelving& m, S s, bool, Hash& h) { h(m.processSample(s.audio)); }, {3}),
        {0x688abc016083320bu, 0x73c76a39b3c3c199u, 0x8521b9e23c5701f9u, 0x3a724f2bb2240652u,
         0x1a16d48ec53042c3u, 0xa331dba823feb50eu, 0x9b94361d1954b71cu, 0x5cfdd37066723424u});
    add("EqMid",
        paramModule<EqMid>(5, [](EqMid& m, S s, bool, Hash& h) { h(m.processSample(s.audio)); },
                           {3}),
        {0xd03ef9cedc8c7583u, 0x9da61f8d11fd89e5u, 0x3ad6727428d0556du, 0x99003b27d8a5e470u,
         0xa4ec683ba5d055d5u, 0x0465fd3307ecd2efu, 0x71ebfc00c9aae69au, 0x3c756f28fd80b4e1u});
    add("VocalFilter",
        paramModule<VocalFilter>(9, [](VocalFilter& m, S s, bool,
                                       Hash& h) { h(m.processSample(s.audio, s.ctrl, s.ctrl2)); }),
        {0x12e8086772fbf01fu, 0xca492aeedc2cb7a5u, 0x08f78199df6c12ecu, 0xb1b0d0ee865f9109u,
         0x08f78199df6c12ecu, 0x6f12d07e8868ff90u, 0xaf5e59b61888159du, 0x87194459248ad317u});

    // Dynamics and effects.
    add("Compressor",
        paramModule<Compressor>(9,
                                [](Compressor& m, S s, bool, Hash& h) {
                                    // Two entries, 7 and 8, are cleared together on settings 4 and
                                    // 5, so their separate effects are not told apart here.
                                    h(m.processSample(s.audio, s.audio2, s.ctrl));
                                },
                                {7, 8}),
        {0x32a2570218db9115u, 0x0eca213c387a3556u, 0xde6fc0e6b673bca6u, 0x7bc87bc56ef57e89u,
         0x411d2c0cc8f6fee0u, 0xe6aa6ca114d5d61du, 0x28fba70784141f87u, 0xb33472b603fc8615u});
    add("Expander",
        paramModule<Expander>(9,
                              [](Expander& m, S s, bool, Hash& h) {
                                  // The multiplication binds tighter than the shift, so the shift
                                  // is 0, 3, 6, 9 and then 0 again, changing every 500 samples.
                                  // The input drops by a factor of 8 each time, from full scale to
                                  // 1/512, and then jumps back, which moves the level both ways.
                                  h(m.processSample(s.audio >> (s.n / 500 % 4) * 3, s.audio2 >> 4,
                                                    s.ctrl));
                              },
                              {7, 8}),
        {0x65bdadabc5f90548u, 0x95aee6bd2b19d011u, 0x9e2c2c2805bb3275u, 0xf35dd1766aa9b883u,
         0x41eb30cdfe9aa935u, 0xea000d23c0a90c3du, 0xd0003f06912f4defu, 0x9790e27762515710u});
    add("StereoChorus",
        paramModule<StereoChorus>(3,
                                  [](StereoChorus& m, S s, bool tick, Hash& h) {
                                      if (s.n == 1) m.reset(0x5EEDu);
                                      h(m.processSample(s.audio));
                                      // Control work follows the sample here, so its effect is
                                      // first heard one sample later and the first output comes
                                      // from the state left by reset. Moving it ahead of
                                      // processSample would change the hash.
                                      if (tick) m.controlTick();
                                  },
                                  {2}),
        {0xaf1db31aa8ded7d4u, 0x16752473692d3d51u, 0xc3c0abf7fc5e4e30u, 0x3153f2c64eddcd88u,
         0x465bfd216e1d9d04u, 0x566c49b61bc95565u, 0xfdd46ff3472972ecu, 0x398a75966b964916u});
    add("Phaser",
        paramModule<Phaser>(
            11, [](Phaser& m, S s, bool, Hash& h) { h(m.processSample(s.audio, s.ctrl, s.ctrl2)); },
            {8}),
        {0x60d5e049d5915bf4u, 0x9444429d8ef5e7dbu, 0x24986b37a2e7f07au, 0x2270cd0cbfadfa0bu,
         0x297bcea2acee3d3eu, 0x4cc2df8043febb07u, 0x694aa1759b342deeu, 0xbf1ddb5c60b9c8dfu});
    add("Overdrive",
        paramModule<Overdrive>(
            2, [](Overdrive& m, S s, bool, Hash& h) { h(m.processSample(s.audio, s.ctrl)); }),
        {0x773afea4bafb5cb2u, 0x773afea4bafb5cb2u, 0x605968a361d81d25u, 0xa2371656527b1e80u,
         0x605968a361d81d25u, 0x0738c61034bac94cu, 0x5f01be464bd58c90u, 0x2504379cc7b8f4e0u});
    add("RingMod",
        paramModule<RingMod>(2, [](RingMod& m, S s, bool,
                                   Hash& h) { h(m.processSample(s.audio, s.audio2, s.ctrl)); }),
        {0xa3c0fbfb9f8f9923u, 0xaeae15282c6f2e5cu, 0xe6532467e5817aa2u, 0xc0d999adaff96d87u,
         0xe6532467e5817aa2u, 0xa1974539f85533deu, 0xb7597327c311d0c1u, 0xe8f7d3cd0efc31f2u});
    add("WaveWrap",
        paramModule<WaveWrap>(
            2, [](WaveWrap& m, S s, bool, Hash& h) { h(m.processSample(s.audio, s.ctrl)); }),
        {0xef1aa5411003446au, 0xef1aa5411003446au, 0xe0e50fb0d92e6bdeu, 0x2082861088c78c4cu,
         0xe0e50fb0d92e6bdeu, 0xa722921936116c55u, 0x91076d685a597479u, 0xd26c2d7a4cc77b11u});
    // Settings 0, 2 and 4 share one value: the defaults behave like a request above the range.
    add("Mixer3",
        paramModule<Mixer3>(3, [](Mixer3& m, S s, bool,
                                  Hash& h) { h(m.processSample(s.audio, s.audio2, s.ctrl)); }),
        {0x8f7c8cae79744aedu, 0x06d619c67ceae8a5u, 0x8f7c8cae79744aedu, 0x3a4febe283b80186u,
         0x8f7c8cae79744aedu, 0x91ae6587df8ac192u, 0x7e007cd6308b6e22u, 0x6df489ad0baffcbdu});
    add("Mixer8",
        paramModule<Mixer8>(9,
                            [](Mixer8& m, S s, bool, Hash& h) {
                                // Eight inputs of different level and shape, so mixing up two
                                // channels shows. Inputs 0 and 4 are exact opposites and cancel
                                // wherever their gains are equal.
                                const int in[8] = {s.audio,  s.audio2, s.ctrl, s.ctrl2,
                                                   -s.audio, s.gate,   s.sync, s.key};
                                h(m.processSample(in));
                            }),
        {0x5baaced4ae7b7252u, 0xe2ee0338df49bc65u, 0x60389122b2d0739bu, 0x033c4d0a3def5a55u,
         0x60389122b2d0739bu, 0x8bde64624440b84du, 0xec7315e13f23f922u, 0x7f657da7f204ef75u});
    // On setting 1 the value equals that of RingMod on the same setting: the hashed words of both
    // modules agree there.
    add("XFade",
        paramModule<XFade>(
            2, [](XFade& m, S s, bool, Hash& h) { h(m.processSample(s.audio, s.audio2, s.ctrl)); }),
        {0x03ac57cb5b19bcc9u, 0xaeae15282c6f2e5cu, 0x30248397b28c2365u, 0x188657df53574214u,
         0x30248397b28c2365u, 0xd85a52a5c1f5c21fu, 0xce08a90aba230de4u, 0xf4161c7f47b9f1d6u});
    add("Pan",
        paramModule<Pan>(2,
                         [](Pan& m, S s, bool, Hash& h) { h(m.processSample(s.audio, s.ctrl)); }),
        {0xffe3af7693c15749u, 0x882685dedb486a7fu, 0xcf7a013f63dad078u, 0x7a98ad13cc6986aau,
         0xcf7a013f63dad078u, 0x64a17b9263b6fa2eu, 0x45bb4ce4f1348e4fu, 0x7004f56bc4cb840eu});
    return c;
}

// Runs every case at all settings and goes on after a mismatch, so one run reports every module
// that changed.
TEST(Fingerprints, EveryModuleKeepsItsOutputWordsAndParamWords) {
    std::string actual;
    for (const Case& c : cases()) {
        std::array<uint64, kSettings> got{};
        // Each call builds its module and stimulus anew, so the settings could be run in any
        // order.
        for (int s = 0; s < kSettings; ++s) got[s] = c.fingerprint(s);
        EXPECT_EQ(got, c.expected) << c.name;
        // The comparison is repeated to collect all eight hashes of a changed module, also those
        // that still match, as a complete row in the notation of the table.
        if (got != c.expected) {
            actual += c.name;
            actual += ":";
            for (uint64 g : got) {
                // Holds 22 characters: a space, 0x, 16 digits, u, a comma and the terminating
                // null.
                char word[24];
                std::snprintf(word, sizeof word, " 0x%016" PRIx64 "u,", g);
                actual += word;
            }
            actual += "\n";
        }
    }
    // The test has already failed by now; this adds one message with all changed rows together
    // instead of scattering them over the single failures.
    if (!actual.empty()) ADD_FAILURE() << "fingerprints now:\n" << actual;
}

} // namespace
} // namespace zarn
