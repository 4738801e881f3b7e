// The main voice oscillator: key-tracked exponential pitch with two pitch
// modulations, linear FM, pulse-width modulation, hard sync and four
// band-limited waveforms.
#pragma once

#include "dsp/dsp24.h"
#include "dsp/osc_kernels.h"

namespace zarn {

class OscA {
  public:
    enum class Param { coarse, fine, kbt, pw, wave, pma1, pma2, fma, pwma, mute };
    // The values of the wave knob (OscB shares them).
    enum Wave : int { sine = 0, triangle = 1, saw = 2, pulse = 3 };

    OscA();

    // Pitch word of a key: 0x8000 per semitone, key 64 at 0.
    static int32 noteSignal(int key, int bend);
    // Exponential frequency factor of an accumulated pitch value (the kernel's).
    static int32 pitchExp(int64 x) { return osck::pitchExp(x); }
    static int64 div7(int64 acc, int divisor) { return osck::div7(acc, divisor); }

    void setParams(int coarse, int fine, int kbt);
    void setParam(Param p, int value);
    int32 word(Param p) const;
    // Whether o holds the same knobs and words as this; taking them from o keeps the
    // running state.
    bool sameSettings(const OscA& o) const { return Settings::same(*this, o); }
    void copySettings(const OscA& o) { Settings::copy(*this, o); }
    // Whether a word differs from its knobs' word (setWord put it there).
    bool overridden() const { return overrides != 0; }
    void setWord(Param p, int32 w);

    void reset(int startPhase);
    int32 processSample(int pitch, int mod1, int mod2, int pwm, int sync, int fm);

    // Frequency word of the last sample; slaves and the sine bank follow it.
    int32 frequency = 0;

  private:
    static const ParamRow<OscA> paramRows[10];
    void update();

    int coarse = 64;
    int fine = 64;
    int kbt = 64;
    int pw = 64;
    int wave = saw;
    int pma1 = 0;
    int pma2 = 0;
    int fma = 0;
    int pwma = 0;
    int mute = 0;

    int32 kbtWord = 0;
    int32 pma1Word = 0;
    int32 pma2Word = 0;
    int32 pwmaWord = 0;
    int32 pwWord = 0;
    int32 freqWord = 0;
    int32 fmaWord = 0;
    int32 restWidth = 0; // the pulse width without modulation, from the words

    int32 prevSync = 0;
    int32 phase = 0;
    int32 history = 0;
    osck::PitchExpCache pitchFactor;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
    // What the setters read and write.
    using Settings = prow::Settings<&OscA::coarse, &OscA::restWidth, &OscA::overrides>;
};

inline int32 OscA::processSample(int pitch, int mod1, int mod2, int pwm, int sync, int fm) {
    using dsp24::sext24, dsp24::store;
    // Inputs are words; wrapping a wider int keeps the products in range.
    pitch = sext24(pitch), mod1 = sext24(mod1), mod2 = sext24(mod2);
    pwm = sext24(pwm), sync = sext24(sync), fm = sext24(fm);

    const int32 e = pitchFactor(osck::pitchInput(pitch, kbtWord, mod1, pma1Word, mod2, pma2Word));
    const bool edge = dsp24::risingEdge(prevSync, sync);
    const int64 base = osck::frequencyAcc(e, freqWord);
    frequency = store(base);
    const int64 h = base + 4 * int64{fm} * fmaWord; // FM adds to the increment linearly

    int32 out = 0;
    switch (wave) {
    case sine: // a sync edge restarts it at its zero crossing
        if (edge) {
            phase = 0x400000;
        } else {
            phase = sext24(int64{phase} + store(2 * (h >> 2)));
            out = osck::sineOut(phase);
        }
        break;
    case triangle:
        out = osck::triangleStep(phase, history, store(h >> 3), edge);
        break;
    case saw: { // a sync edge restarts it from 0
        const int32 inc = store(h >> 2);
        const int64 g = osck::sawFrom(phase, inc, edge ? 0 : osck::advanced(phase, inc));
        out = store(osck::withHistory(history, g >> 2) >> 2);
        break;
    }
    default: { // pulse; a sync edge restarts it from the top
        const int32 width = pwm == 0 ? restWidth : osck::pulseWidth(pwWord, pwmaWord, pwm);
        const int32 inc = store(h >> 2);
        const int64 start = edge ? dsp24::load(dsp24::kMax) : osck::advanced(phase, inc);
        const int64 g = osck::pulseFrom(phase, inc, width, dsp24::kMax, start);
        out = store(osck::withHistory(history, osck::wrap55(g) >> 1) >> 2);
        break;
    }
    }
    return mute ? 0 : out;
}

} // namespace zarn
