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
#include "dsp/tables.h"

#include <cstdint>

namespace zarn::osck {

namespace detail {

inline constexpr std::uint64_t kMask56 = (std::uint64_t{1} << 56) - 1;
inline constexpr int64 kTop = dsp24::kMax; // the saw and pulse run between -kTop and kTop
inline constexpr int64 kWordUnit = int64{1} << 24;

// The 56-bit accumulator pattern as a signed value.
constexpr int64 sext56(std::uint64_t a) {
    const std::uint64_t sign = std::uint64_t{1} << 55;
    return static_cast<int64>((a & kMask56) ^ sign) - static_cast<int64>(sign);
}

// One non-restoring step: shift q in, then subtract the divisor from bits
// 24..55 when the old sign matches the divisor's, otherwise add it. Returns the
// next quotient bit (1 when the new partial remainder is non-negative).
constexpr unsigned divStep(std::uint64_t& a, uint32 divisor, bool divisorNegative, unsigned q) {
    const bool negative = (a >> 55) & 1;
    const std::uint64_t shifted = ((a << 1) | q) & kMask56;
    uint32 h = static_cast<uint32>(shifted >> 24);
    h = negative == divisorNegative ? h - divisor : h + divisor;
    a = ((std::uint64_t{h} << 24) | (shifted & 0xFFFFFF)) & kMask56;
    return (a >> 55) & 1 ? 0 : 1;
}

constexpr int64 negatedIf(bool negate, int64 x) {
    return negate ? -x : x;
}

constexpr int64 triangleFold(int p) {
    return dsp24::sext24(2 * (dsp24::magnitude(p) - 0x400000));
}

} // namespace detail

// `steps` non-restoring division steps of the 56-bit accumulator `acc` by the
// word `divisor`, shifting `carry` in as the first quotient bit. The quotient
// bits collect in the low bits; the result is sign-extended from bit 55.
// steps <= 0 returns acc wrapped to 56 bits.
constexpr int64 divN(int64 acc, int divisor, int steps, int carry) {
    std::uint64_t a = static_cast<std::uint64_t>(acc) & detail::kMask56;
    unsigned q = carry != 0;
    for (int i = 0; i < steps; ++i)
        q = detail::divStep(a, static_cast<uint32>(divisor), divisor < 0, q);
    return detail::sext56(a);
}

// Six-bit fraction of acc / |divisor| at bits 41..55 (2^47 is 1.0), for a word
// `divisor` and 0 <= acc <= |divisor| * 2^24: the distance to an edge within one
// step, the only range the steppers ask for. It stands for six non-restoring
// steps, which give min(63, floor(acc / 2^18 / |divisor|)) and shift the low
// byte of acc up past the fraction, to bits 48..55. A zero divisor gives 63.
constexpr int64 div7(int64 acc, int divisor) {
    const uint32 m = static_cast<uint32>(dsp24::magnitude(divisor));
    const uint32 n = static_cast<uint32>(acc >> 18); // at most 2^29
    const uint32 q = m == 0 ? 63 : std::min<uint32>(63, n / m);
    const int64 lowByte = static_cast<std::int8_t>(acc & 0xFF);
    return lowByte * (int64{1} << 48) + int64{q} * (int64{1} << 41);
}

// The bits of an accumulated pitch value that its exponential depends on:
// x / 2^32, held to -8193..8192, whose two ends stand for the limits.
constexpr int32 pitchKey(int64 x) {
    return static_cast<int32>(std::clamp<int64>(x >> 32, -8193, 8192));
}

// The exponential factor of a pitch key (65536 at 0, doubling every 12 * 128).
inline int32 pitchExpOfKey(int32 key) {
    if (key >= 8192) return 2641053; // about 64 semitones either way
    if (key < -8192) return 1625;
    const int semitone = key >> 7; // -64..63
    const int step = key & 127;    // 1/128 semitone
    const int64 factor =
        (2 * int64{synth_tables::kExpFine[step]} * synth_tables::kExpSemitone[188 + semitone]) >>
        24;
    return static_cast<int32>(std::min<int64>(factor, dsp24::kMax));
}

// Exponential frequency factor of an accumulated pitch value: 65536 at 0,
// doubling every 12 * 2^39.
inline int32 pitchExp(int64 x) {
    return pitchExpOfKey(pitchKey(x));
}

// pitchExp of the last input, for the audio-rate oscillators: their pitch
// inputs move at most once a control tick, so most samples skip the look-up.
class PitchExpCache {
  public:
    int32 operator()(int64 x) {
        const int32 k = pitchKey(x);
        if (k != key) {
            key = k;
            factor = pitchExpOfKey(k);
        }
        return factor;
    }

  private:
    int32 key = 0;
    int32 factor = pitchExpOfKey(0);
};

// The accumulator a stepper call starts from when it advances the phase by one
// half-step of `inc` (the call without sync).
constexpr int64 advanced(int phase, int inc) {
    return dsp24::load(phase) + dsp24::load(inc);
}

namespace detail {

// The saw's call in which a half-step may reach the top: the edge is rounded
// off by a division. Out of line, as it comes once a period.
[[gnu::cold, gnu::noinline]] inline int64 sawEdge(int& phase, int inc, int64 start) {
    using dsp24::magnitude;
    const int64 top = inc > 0 ? kTop : -kTop;
    const int64 step = dsp24::load(inc);
    const int64 toTop = top * kWordUnit - start;
    const int64 first = dsp24::load(dsp24::sext24(start >> 24));
    const int64 second = dsp24::wrap48(first + step);
    const int next = dsp24::sext24((first + step) >> 24);

    if (magnitude(toTop) > magnitude(step)) {
        // No wrap in the first half-step; round the edge if the second one wraps.
        phase = next;
        const int64 rest = toTop - step;
        if (magnitude(rest) >= magnitude(step)) return first + second;
        const int64 q = negatedIf(rest < 0, div7(magnitude(rest), inc));
        return first + (magnitude(q) <= magnitude(second) ? q : second);
    }

    // The first half-step reaches the top: the edge falls inside it.
    const int64 q = negatedIf(toTop < 0, div7(magnitude(toTop), inc));
    const int64 before = magnitude(q) <= magnitude(first) ? q : first;
    phase = next;
    const int64 after = (dsp24::store(q) - top) * kWordUnit;
    return before + (magnitude(after) <= magnitude(second) ? after : second);
}

// The pulse's call in which a half-step may reach the edge, out of line as
// the saw's.
[[gnu::cold, gnu::noinline]] inline int64 pulseEdge(int& phase, int inc, int width, int amp,
                                                    int64 start) {
    using dsp24::magnitude;
    const int64 step = dsp24::load(inc);
    const int64 w = dsp24::load(width);
    const int64 level = dsp24::load(amp);

    int64 edge = kTop * kWordUnit; // the next edge the phase runs into
    if (inc > 0 && phase < width) edge = w;
    if (inc < 0) edge = phase > width ? w : -kTop * kWordUnit;

    const int64 toEdge = edge - start;
    const int pw = dsp24::sext24(start >> 24);
    const int64 q48 = dsp24::wrap48(start) + step;
    const int next = dsp24::sext24(q48 >> 24);

    if (magnitude(toEdge) > magnitude(step)) {
        phase = next;
        const int64 s = w > q48 ? -level : level;
        const int64 rest = toEdge - step;
        if (magnitude(rest) >= magnitude(step)) return s + w;
        const int64 q = negatedIf(width > pw, div7(magnitude(rest), inc));
        const int64 qs = std::clamp(q, dsp24::kAccMin, kTop * kWordUnit) & ~int64{0xFFFFFF};
        return ((s + qs) >> 1) + w;
    }

    const int64 q = negatedIf(width > pw, div7(magnitude(toEdge), inc));
    const int64 r = width > next ? q - level : q + level;
    const int64 halves = int64{dsp24::store(r)} + dsp24::store(q);
    phase = next;
    return halves * (int64{1} << 23) + w;
}

} // namespace detail

// Band-limited saw rising towards the top in the direction of `inc`, two
// half-steps of `inc` per call (sawStep). sawFrom takes the accumulator the
// first half-step ends at: a sync phase, or the phase plus an exact increment.
[[gnu::always_inline]] inline int64 sawFrom(int& phase, int inc, int64 start) {
    using dsp24::magnitude;
    const int64 top = inc > 0 ? detail::kTop : -detail::kTop;
    const int64 step = dsp24::load(inc);
    const int64 toTop = top * detail::kWordUnit - start;
    if (magnitude(toTop) > magnitude(step) && magnitude(toTop - step) >= magnitude(step)) {
        // Neither half-step reaches the top.
        const int64 first = dsp24::load(dsp24::sext24(start >> 24));
        phase = dsp24::sext24((first + step) >> 24);
        return first + dsp24::wrap48(first + step);
    }
    return detail::sawEdge(phase, inc, start);
}
inline int64 sawStep(int& phase, int inc) {
    return sawFrom(phase, inc, advanced(phase, inc));
}
// With a sync from syncPhase, or an exact first half-step adding `first`.
inline int64 sawStep(int& phase, int inc, bool sync, int syncPhase, bool exact, int64 first) {
    const int64 start = sync    ? dsp24::load(syncPhase)
                        : exact ? dsp24::load(phase) + first
                                : advanced(phase, inc);
    return sawFrom(phase, inc, start);
}

// Band-limited pulse of levels +-amp around the edge `width`, two half-steps
// per call; pulseFrom starts from an accumulator as sawFrom does. The result
// carries width * 2^24, which cancels the mean level.
[[gnu::always_inline]] inline int64 pulseFrom(int& phase, int inc, int width, int amp,
                                              int64 start) {
    using dsp24::magnitude;
    const int64 step = dsp24::load(inc);
    const int64 w = dsp24::load(width);
    const int64 top = detail::kTop * detail::kWordUnit;

    int64 edge = top; // the next edge the phase runs into
    if (inc > 0 && phase < width) edge = w;
    if (inc < 0) edge = phase > width ? w : -top;

    const int64 toEdge = edge - start;
    if (magnitude(toEdge) > magnitude(step) && magnitude(toEdge - step) >= magnitude(step)) {
        // Neither half-step reaches the edge: one level all through.
        const int64 q48 = dsp24::wrap48(start) + step;
        phase = dsp24::sext24(q48 >> 24);
        const int64 level = dsp24::load(amp);
        return (w > q48 ? -level : level) + w;
    }
    return detail::pulseEdge(phase, inc, width, amp, start);
}
inline int64 pulseStep(int& phase, int inc, int width, int amp) {
    return pulseFrom(phase, inc, width, amp, advanced(phase, inc));
}
inline int64 pulseStep(int& phase, int inc, int width, int amp, bool sync, int syncPhase) {
    return pulseFrom(phase, inc, width, amp, sync ? dsp24::load(syncPhase) : advanced(phase, inc));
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
constexpr int32 pulseWidth(int32 pwWord, int32 pwmaWord, int pwm) {
    const int32 pwv = dsp24::storeShl(dsp24::load(pwWord) + 2 * int64{pwm} * pwmaWord, 3);
    return dsp24::rnd(int64{pwv} * kPulseScale);
}

// Triangle from four quarter-steps; `prev` is the previous sub-step sum.
constexpr int triangleStep(int& phase, int& prev, int inc, bool sync) {
    int p = sync ? 0x400000 : dsp24::sext24(int64{phase} + inc);
    int64 sum = detail::triangleFold(p);
    for (int i = 1; i < 4; ++i) {
        p = dsp24::sext24(int64{p} + inc);
        sum += detail::triangleFold(p);
    }
    phase = p;

    // sum / 4 rounded to a word; |sum| <= 2^25, so it never saturates.
    const int32 w = dsp24::rnd(sum * (int64{1} << 21));
    const int64 n = dsp24::load(w) + dsp24::load(prev);
    prev = w;
    return dsp24::store(n >> 2);
}

// Terms of the fifth-order sine polynomial.
struct SineTerms {
    int64 g;     // the word the polynomial runs on
    int64 cube;  // g^3 in word scale
    int64 fifth; // g^5 in word scale
};
// The powers of a word g; the fractional square of -1 saturates, as the multiplier does.
constexpr SineTerms sinePowers(int64 g) {
    const int64 sq = g == dsp24::kMin ? dsp24::kMax : (2 * g * g) >> 24;
    const int64 cube = (2 * g * sq) >> 24;
    const int64 fifth = (2 * cube * sq) >> 24;
    return {g, cube, fifth};
}
// The powers of the folded phase 2|p| - 0x800000, at most 0x7FFFFF.
constexpr SineTerms sineTerms(int phase) {
    return sinePowers(std::min<int64>(2 * dsp24::magnitude(phase) - 0x800000, dsp24::kMax));
}

// c1*g - c3*cube + c5*fifth: the polynomial for a chosen set of coefficients.
constexpr int64 sinePoly(const SineTerms& t, int64 c1, int64 c3, int64 c5) {
    return c1 * t.g - c3 * t.cube + c5 * t.fifth;
}

// -cos(pi * p / 2^23) as an accumulator peaking near +-2^47, on the terms of
// the caller's own word or of a phase.
constexpr int64 sineFull(const SineTerms& t) {
    return sinePoly(t, 26345684, 10770006, 1201490);
}
constexpr int64 sineFull(int phase) {
    return sineFull(sineTerms(phase));
}

// The same sine with the halved coefficient set, peaking near +-2^46. The set is
// the one the half-scale sines use; its last two coefficients round down.
constexpr int64 sineHalf(int phase) {
    return sinePoly(sineTerms(phase), 13172842, 5385002, 600744);
}

// The audio sine word: (P + 2^23) / 2^26, amplitude about 0x200000.
constexpr int sineOut(int phase) {
    const int64 s = (sineFull(phase) + (int64{1} << 23)) >> 26;
    return static_cast<int>(std::clamp<int64>(s, -0x200000, 0x1FFFFF));
}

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
    prow::Overrides overrides = 0;

    FmSlaveKnobs() { update(); }
    bool operator==(const FmSlaveKnobs&) const = default;

    void setParam(Param p, int value) { prow::setParam(paramRows, *this, p, value, overrides); }
    int32 word(Param p) const { return prow::word(paramRows, *this, p); }
    void setWord(Param p, int32 w) { prow::setWord(paramRows, *this, p, w, overrides); }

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
