// Kernels shared by the audio oscillators: one-bit division steps, the
// band-limited saw, pulse and triangle steppers, the sine polynomial, the
// exponential pitch input, the modulation amount law and the knob block of the
// slaves with FM.
//
// The steppers advance a 24-bit phase by two (saw, pulse) or four (triangle)
// sub-steps per call and round each discontinuity off with a six-bit division,
// so the edges fall between samples instead of on them.
#pragma once

#include "dsp/dsp24.h"

namespace zarn::osck {

// `steps` non-restoring division steps of the 56-bit accumulator `acc` by the
// word `divisor`, shifting `carry` in as the first quotient bit. The quotient
// bits collect in the low bits; the result is sign-extended from bit 55.
// steps <= 0 returns acc wrapped to 56 bits.
int64 divN(int64 acc, int divisor, int steps, int carry);

// Six-bit fraction acc / |divisor| placed at bits 41..55 (2^47 is 1.0).
// For acc = x * 2^24 with 0 <= x <= |divisor| this is min(63, 64x/|divisor|) * 2^41.
int64 div7(int64 acc, int divisor);

// Exponential frequency factor of an accumulated pitch value: 65536 at 0,
// doubling every 12 * 2^39.
int32 pitchExp(int64 x);

// How a stepper call starts; the defaults advance the phase by the increment.
struct StepOptions {
    bool sync = false; // start from syncPhase instead
    int syncPhase = 0;
    bool exact = false; // saw only: the first half-step adds the accumulator `first`
    int64 first = 0;
};

// Band-limited saw rising towards the top in the direction of `inc`, two
// half-steps of `inc` per call.
int64 sawStep(int& phase, int inc, StepOptions options = {});
inline int64 sawStep(int& phase, int inc, bool sync, int syncPhase, bool exact, int64 first) {
    return sawStep(phase, inc,
                   {.sync = sync, .syncPhase = syncPhase, .exact = exact, .first = first});
}

// Band-limited pulse of levels +-amp around the edge `width`, two half-steps
// per call. The result carries width * 2^24, which cancels the mean level.
int64 pulseStep(int& phase, int inc, int width, int amp, StepOptions options = {});
inline int64 pulseStep(int& phase, int inc, int width, int amp, bool sync, int syncPhase) {
    return pulseStep(phase, inc, width, amp, {.sync = sync, .syncPhase = syncPhase});
}

// The pulse kernel's result as the 55-bit value its callers halve.
constexpr int64 wrap55(int64 g) {
    const int64 sign = int64{1} << 54;
    return ((g & ((int64{1} << 55) - 1)) ^ sign) - sign;
}

// Adds the previous kernel output to this one (the saw and pulse leave each
// edge spread over two samples) and keeps this one as the new history.
constexpr int64 withHistory(int& history, int64 a) {
    const int64 sum = dsp24::load(history) + a;
    history = dsp24::store(a);
    return sum;
}

// 0.98 in Q24: the pulse widths stop short of full scale so that the narrowest
// pulse still has both levels in it.
inline constexpr int32 kPulseScale = dsp24::q24(0.98);
static_assert(kPulseScale == 16441672);

// Width of the pulse edge from the centred width word and the modulation,
// scaled by 0.98 (convergently rounded).
inline int32 pulseWidth(int32 pwWord, int32 pwmaWord, int pwm) {
    const int32 pwv = dsp24::storeShl(dsp24::load(pwWord) + 2 * int64{pwm} * pwmaWord, 3);
    return dsp24::rnd(int64{pwv} * kPulseScale);
}

// Triangle from four quarter-steps; `prev` is the previous sub-step sum.
int triangleStep(int& phase, int& prev, int inc, bool sync);

// Terms of the fifth-order sine polynomial.
struct SineTerms {
    int64 g;     // the word the polynomial runs on
    int64 cube;  // g^3 in word scale
    int64 fifth; // g^5 in word scale
};
// The powers of a word g; the fractional square of -1 saturates, as the multiplier does.
SineTerms sinePowers(int64 g);
// The powers of the folded phase 2|p| - 0x800000, at most 0x7FFFFF.
SineTerms sineTerms(int phase);

// c1*g - c3*cube + c5*fifth: the polynomial for a chosen set of coefficients.
constexpr int64 sinePoly(const SineTerms& t, int64 c1, int64 c3, int64 c5) {
    return c1 * t.g - c3 * t.cube + c5 * t.fifth;
}

// -cos(pi * p / 2^23) as an accumulator peaking near +-2^47.
int64 sineFull(int phase);
// The same coefficient set on terms of the caller's own word.
int64 sineFull(const SineTerms& t);

// The same sine with the halved coefficient set, peaking near +-2^46. The set is
// the one the half-scale sines use; its last two coefficients round down.
int64 sineHalf(int phase);

// The audio sine word: (P + 2^23) / 2^26, amplitude about 0x200000.
int sineOut(int phase);

// Accumulated pitch input of the key-tracked oscillators:
// 4 * pitch * kbtWord + 2 * (mod1 * pma1Word + mod2 * pma2Word).
constexpr int64 pitchInput(int pitch, int kbtWord, int mod1, int pma1Word, int mod2, int pma2Word) {
    return 4 * int64{pitch} * kbtWord + 2 * (int64{mod1} * pma1Word + int64{mod2} * pma2Word);
}

// E * freqWord * 2^8: the frequency accumulator whose store is `frequency`.
constexpr int64 frequencyAcc(int expFactor, int freqWord) {
    return int64{expFactor} * freqWord * 256;
}

// The frequency word of the control-rate oscillators (OscB, MasterOsc,
// FormantOsc): their pitch law on a pitch and two pitch modulations, wrapped to words.
struct PitchWords {
    int32 kbt, pma1, pma2, freq;
};
inline int32 pitchFrequency(int pitch, int mod1, int mod2, PitchWords w) {
    using dsp24::sext24;
    const int64 x = pitchInput(sext24(pitch), w.kbt, sext24(mod1), w.pma1, sext24(mod2), w.pma2);
    return dsp24::store(frequencyAcc(pitchExp(x), w.freq));
}

// The modulation amount law of the oscillators' FM, pitch and level knobs:
// kModAmount of the knob, clamped to 0..127.
int32 modAmount(int k);

// Key tracking as a switch: on is the word of a tracking knob at 64, a semitone per key.
constexpr int32 keyTrackSwitch(int on) {
    return on ? knob::linear(64) : 0;
}

// Knobs and words of the slaves with FM (OscSlvC, OscSlvE), for the owner's
// enumeration `Param` { detune, fine, fma, mute }: the ratio to the master word
// (0x10000 is unison) and the FM amount.
template <class Param> struct FmSlaveKnobs {
    int detune = 64;
    int fine = 64;
    int fma = 0;
    int mute = 0;

    int32 ratio = 0;
    int32 fmaWord = 0;

    FmSlaveKnobs() { update(); }

    void setParam(Param p, int value) {
        prow::setKnob(paramRows, *this, p, value);
        update();
    }
    int32 word(Param p) const { return prow::word(paramRows, *this, p); }
    void setWord(Param p, int32 w) { prow::setWord(paramRows, *this, p, w); }

    // ratio * master * 2^7 + 2 * fm * fmaWord: the slave's phase increment as
    // an accumulator.
    int64 incrementAcc(int master, int fm) const {
        return int64{ratio} * master * 128 + 2 * int64{fm} * fmaWord;
    }

  private:
    static const ParamRow<FmSlaveKnobs> paramRows[4];
    void update() { prow::update(paramRows, *this); }
};

template <class Param>
constexpr ParamRow<FmSlaveKnobs<Param>> FmSlaveKnobs<Param>::paramRows[] = {
    {.knob = &FmSlaveKnobs::detune,
     .slot = &FmSlaveKnobs::ratio,
     .joint = prow::both<knob::slaveRatio, &FmSlaveKnobs::detune, &FmSlaveKnobs::fine>},
    {.knob = &FmSlaveKnobs::fine,
     .slot = &FmSlaveKnobs::ratio,
     .joint = prow::both<knob::slaveRatio, &FmSlaveKnobs::detune, &FmSlaveKnobs::fine>},
    {.knob = &FmSlaveKnobs::fma, .slot = &FmSlaveKnobs::fmaWord, .law = modAmount},
    {.knob = &FmSlaveKnobs::mute, .max = 1},
};

} // namespace zarn::osck
