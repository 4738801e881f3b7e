// Output-path effects (chorus, phaser, overdrive, ring modulator, wave wrapper)
// and the per-sample mixers, crossfader and panner of the signal path.
//
// The chorus, phaser and overdrive run their control step on the first sample
// after reset and on every fourth sample after that (24000 Hz).
#pragma once

#include "dsp/dsp24.h"
#include "dsp/store_one.h"

#include <iterator>
#include <utility>

namespace zarn {

// Weights of a crossfade position word and its modulation, shared by the ring
// modulator, XFade and Pan. Outside the 48-bit range one side takes everything.
namespace effects_detail {
struct Crossfade {
    int side; // -1: all first input, +1: all second input, 0: the weights below
    int32 first;
    int32 second;
};

inline Crossfade crossfade(int32 position, int32 modWord, int mod) {
    using namespace dsp24;
    const int64 d = 8 * (load(position) + mul(modWord, mod));
    if (d > kAccMax) return {1, 0, 0};
    if (d < kAccMin) return {-1, 0, 0};
    const int64 w = d >> 24;
    const int32 first = static_cast<int32>((0x800000 - w) >> 1);
    return {0, first == 0x800000 ? kMax : first, static_cast<int32>((w + 0x800000) >> 1)};
}

} // namespace effects_detail

// Four taps on a modulated delay line: taps 0 and 1 make the left channel, 2 and 3
// (a quarter of an LFO cycle later) the right.
class StereoChorus {
  public:
    enum class Param { detune, amount, bypass };
    static constexpr ParamInfo params[] = {
        {"detune", 127, 64}, {"amount", 127, 64}, {"bypass", 1, 0}};

    // A delay in whole samples and a 1/32-sample interpolation row.
    struct Tap {
        int32 offset = 0;
        int32 row = 0;
    };

    explicit StereoChorus(uint32 state = 0);

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    Stereo processSample(int x);
    void controlTick();
    int32 readTap(Tap tap) const;
    void reset(uint32 state);

    // Whether the delay line holds only zeros: then processSample(0) gives {0, 0}
    // and changes only what restSample changes.
    bool atRest() const;
    // processSample(0) on a chorus at rest: the LFO and the write position move on.
    void restSample() {
        // The taps read only zeros here: they follow the LFO when the line is read again.
        if (controlDue(count)) {
            lfoPhase = static_cast<int32>((int64{lfoPhase} + rateWord) & 0xFFFFFF);
            tapsBehind = 1;
        }
        writePos = (writePos - 1) & (kLength - 1);
    }
    // Places the taps that restSample left behind the LFO: due before the first
    // processSample after restSample.
    void wake();

  private:
    static const WordRow<StereoChorus> wordRows[3];
    static constexpr int kLength = 256;
    static constexpr int kMirror = 3; // lets four consecutive words be read at any position

    void setWet(int32 w);
    // The taps of the LFO's phase.
    void placeTaps();

    int knobs[std::size(params)] = {};
    int32 rateWord = 0;
    int32 wetWord = 0;
    int32 dryWord = 0;

    int32 line[kLength + kMirror] = {};
    int writePos = 0;
    int32 lfoPhase = 0;
    Tap taps[4] = {};
    // 1 when restSample moved the LFO on without placing the taps (an int: the
    // chorus stays free of padding bytes, so equal choruses compare equal bytes).
    int tapsBehind = 0;
    int count = 0;
};

// Six state-variable all-pass stages swept by an LFO and a modulation input, with
// feedback; the output is taken after `peaks` + 1 stages.
class Phaser {
  public:
    enum class Param {
        rate,
        lfo,
        cfMod,
        centerFreq,
        spreadMod,
        feedback,
        peaks,
        spread,
        bypass,
        depth,
        inputLevel,
    };
    static constexpr ParamInfo params[] = {
        {"rate", 127, 60},         {"lfo", 1, 0},
        {"cf_mod", 127, 0},        {"center_freq", 127, 64},
        {"spread_mod", 127, 0},    {"feedback", 127, 64},
        {"peaks", 5, 0},           {"spread", 127, 64},
        {"bypass", 1, 0},          {"depth", 127, 64},
        {"input_level", 127, 127},
    };

    // The words that a feedback word gives: loop gain and the dry/wet balance.
    struct Feedback {
        int32 gain;
        int32 dryMix;
        int32 wetMix;
    };
    static Feedback feedbackWords(int w);

    Phaser();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    int processSample(int x, int cfMod, int spreadMod);
    void controlTick(int cfMod, int spreadMod);
    void reset();

    // Whether every stage state and the fed-back output are zero: then
    // processSample(0, ...) gives 0 and changes only what restSample changes.
    bool atRest() const;
    // processSample(0, cfMod, spreadMod) on a phaser at rest: the LFO moves on. Inline,
    // as most samples pass no control tick.
    void restSample(int cfMod, int spreadMod) {
        if (controlDue(count)) passTick(cfMod, spreadMod);
    }
    // Places the stages of the last control tick that restSample passed: due before
    // the first processSample after restSample (the setters do it themselves).
    void wake();

    // processSample on n distinct phasers: x[i] = ph[i]->processSample(x[i], cfMod[i],
    // spreadMod[i]) for each i in turn, the same words. One phaser's stages wait on each
    // other; the stages of a few phasers side by side keep the processor busy.
    static void processEach(Phaser* const* ph, int n, int32* x, const int32* cfMod,
                            const int32* spreadMod);

    // The kernels behind processEach: the portable one interleaves four phasers; the
    // AVX-512 one runs eight in the 64-bit lanes of a vector. processEach takes the
    // AVX-512 one where isa::usable allows it; lanesAvailable says what the processor runs.
    enum class Lanes { portable, avx512 };
    static bool lanesAvailable(Lanes lanes);
    static void processEach(Lanes lanes, Phaser* const* ph, int n, int32* x, const int32* cfMod,
                            const int32* spreadMod);

  private:
    friend struct PhaserLanes;

    static constexpr int kStages = 6;
    static constexpr int kSideBySide = 4;

    // The stage frequency and damping of a control tick at LFO phase `phase`.
    void placeStages(int32 phase, int cfMod, int spreadMod);
    // The control tick of restSample: the LFO moves on, the stages are placed later.
    void passTick(int cfMod, int spreadMod);
    // Every word from its knob.
    void update();

    template <int K>
    static void processGroup(Phaser* const* ph, int32* x, const int32* cfMod,
                             const int32* spreadMod);

    static int32 (*const laws[11])(int);

    int knobs[std::size(params)] = {};
    int32 words[std::size(params)] = {}; // derived word per Param; unused for the switches
    Feedback fb = {};

    int32 lfoPhase = 0;
    int32 coefA = 0; // stage frequency
    int32 damp = 0;  // stage damping: the spread less its frequency correction
    int32 st1[kStages] = {};
    int32 st2[kStages] = {};
    int32 lastOut = 0;
    // The last control tick that restSample passed without placing the stages.
    struct Behind {
        int32 phase = 0;
        int32 cfMod = 0;
        int32 spreadMod = 0;
        int32 due = 0;
    } behind;
    int count = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// Drive-dependent polynomial shaper: a soft clip at low drive that becomes a fold
// at the clip level as the drive rises.
class Overdrive {
  public:
    enum class Param { overdriveMod, overdrive };
    static constexpr ParamInfo params[] = {{"overdrive_mod", 127, 0}, {"overdrive", 127, 0}};

    Overdrive();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    int processSample(int x, int mod);
    void controlTick(int mod);
    void reset();

  private:
    static const WordRow<Overdrive> wordRows[2];
    int knobs[std::size(params)] = {};
    int32 driveWord = 0;
    int32 modWord = 0;

    int32 clipLevel = dsp24::kMax; // always positive
    int32 driveNow = 0;
    int32 cubicGain = 4096;
    int count = 0;
};

// Ring modulation crossfaded against the dry signal by depth and its modulation.
class RingMod {
  public:
    enum class Param { depthMod, depth };
    static constexpr ParamInfo params[] = {{"depth_mod", 127, 0}, {"depth", 127, 64}};

    RingMod();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    int processSample(int x, int modulator, int depthMod) const;

  private:
    static const WordRow<RingMod> wordRows[2];
    int knobs[std::size(params)] = {};
    int32 depthModWord = 0;
    int32 depthWord = 0;
};

// Gain followed by a triangle fold at a quarter of full scale.
class WaveWrap {
  public:
    enum class Param { wrapMod, wrap };
    static constexpr ParamInfo params[] = {{"wrap_mod", 127, 0}, {"wrap", 127, 0}};

    WaveWrap();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    int processSample(int x, int mod) const;

  private:
    static const WordRow<WaveWrap> wordRows[2];
    int knobs[std::size(params)] = {};
    int32 wrapModWord = 0;
    int32 wrapWord = 0;
};

// Three inputs at kLevel levels, convergently rounded.
class Mixer3 {
  public:
    enum class Param { level1, level2, level3 };
    static constexpr ParamInfo params[] = {
        {"level1", 127, 127}, {"level2", 127, 127}, {"level3", 127, 127}};

    Mixer3();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    int processSample(int a, int b, int c) const;

  private:
    int knobs[std::size(params)] = {};
    int32 levels[3] = {};
};

// Eight inputs at kLevel levels, optionally halved after the rounding.
class Mixer8 {
  public:
    enum class Param { level1, level2, level3, level4, level5, level6, level7, level8, minus6db };
    static constexpr ParamInfo params[] = {
        {"level1", 127, 100}, {"level2", 127, 100}, {"level3", 127, 100},
        {"level4", 127, 100}, {"level5", 127, 100}, {"level6", 127, 100},
        {"level7", 127, 100}, {"level8", 127, 100}, {"minus6db", 1, 1},
    };

    Mixer8();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    int processSample(const int* in) const;

  private:
    int knobs[std::size(params)] = {};
    int32 levels[8] = {};
};

// Two inputs crossfaded by a centred position and its modulation.
class XFade {
  public:
    enum class Param { mod, crossfade };
    static constexpr ParamInfo params[] = {{"mod", 127, 0}, {"crossfade", 127, 64}};

    // Gains of a plain linear crossfade at knob k (first, second).
    static std::pair<int32, int32> gains(int k);

    XFade();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    int processSample(int a, int b, int mod) const;
    // The two steps of processSample, for many input pairs at one modulation.
    effects_detail::Crossfade weights(int mod) const {
        return effects_detail::crossfade(xfWord, modWord, mod);
    }
    static int mix(const effects_detail::Crossfade& w, int a, int b);

  private:
    static const WordRow<XFade> wordRows[2];
    int knobs[std::size(params)] = {};
    int32 modWord = 0;
    int32 xfWord = 0;
};

// Mono to stereo with a linear pan law: the two gains add up to one.
class Pan {
  public:
    enum class Param { panMod, pan };
    static constexpr ParamInfo params[] = {{"pan_mod", 127, 0}, {"pan", 127, 64}};

    Pan();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    Stereo processSample(int x, int mod) const;

  private:
    static const WordRow<Pan> wordRows[2];
    int knobs[std::size(params)] = {};
    int32 panModWord = 0;
    int32 panWord = 0;
};

// The per-sample kernels of the stateless modules, inline in their callers.

inline int RingMod::processSample(int x, int modulator, int depthMod) const {
    using namespace dsp24;
    // Inputs are words; clamping keeps the ring product inside the accumulator for any int.
    const int32 dry = clampWord(x);
    const int64 ring = 8 * int64{dry} * clampWord(modulator); // four times the usual product gain
    const effects_detail::Crossfade w =
        effects_detail::crossfade(depthWord, depthModWord, depthMod);
    if (w.side > 0) return rnd(mul(store(ring), kMax));
    if (w.side < 0) return rnd(mul(dry, kMax));
    return rnd(2 * (int64{w.second} * store(ring)) + mul(dry, w.first));
}

inline int WaveWrap::processSample(int x, int mod) const {
    using namespace dsp24;
    const int64 k = (load(wrapWord) + mul(sext24(mod), wrapModWord)) * 1024;
    // Gain 4 (0x80000) up to 64 (full scale).
    int32 gain = 0x80000;
    if ((k >> 8) > kAccMax)
        gain = kMax;
    else if ((k >> 8) > (int64{1} << 43) - 1)
        gain = sext24(k >> 32);

    const int64 d = int64{sext24(x)} * gain;
    const int32 wrapped = sext24(d >> 17);
    // Every other wrap of the amplified signal runs backwards: a triangle fold.
    const int64 s = magnitude(128 * d) - (int64{1} << 47);
    const int64 folded = ((s >> 48) & 1) != 0 ? wrapped : -int64{wrapped};
    return static_cast<int32>(folded >> 2);
}

[[gnu::always_inline]] inline int Mixer3::processSample(int a, int b, int c) const {
    using namespace dsp24;
    return rnd(mul(a, levels[0]) + mul(b, levels[1]) + mul(c, levels[2]));
}

inline int Mixer8::processSample(const int* in) const {
    using namespace dsp24;
    int64 acc = 0;
    for (int i = 0; i < 8; ++i) acc += mul(in[i], levels[i]);
    int32 r = rnd(acc);
    if (knobs[8]) r >>= 1; // after the rounding
    return r;
}

[[gnu::always_inline]] inline int XFade::mix(const effects_detail::Crossfade& w, int a, int b) {
    using namespace dsp24;
    if (w.side > 0) return rnd(mul(b, kMax));
    if (w.side < 0) return rnd(mul(a, kMax));
    return rnd(mul(b, w.second) + mul(a, w.first));
}

inline int XFade::processSample(int a, int b, int mod) const {
    return mix(weights(mod), a, b);
}

inline Stereo Pan::processSample(int x, int mod) const {
    using namespace dsp24;
    const effects_detail::Crossfade w = effects_detail::crossfade(panWord, panModWord, mod);
    if (w.side > 0) return {0, store(mul(x, kMax))};
    if (w.side < 0) return {store(mul(x, kMax)), 0};
    return {store(mul(x, w.first)), store(mul(x, w.second))};
}

} // namespace zarn
