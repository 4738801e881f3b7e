#include "dsp/osc_kernels.h"

#include "dsp/tables.h"

#include <cstdlib>

namespace zarn::osck {
namespace {

using std::uint64_t;

constexpr uint64_t kMask56 = (uint64_t{1} << 56) - 1;
constexpr int64 kTop = dsp24::kMax; // the saw and pulse run between -kTop and kTop
constexpr int64 kWordUnit = int64{1} << 24;

// The 56-bit accumulator pattern as a signed value.
int64 sext56(uint64_t a) {
    const uint64_t sign = uint64_t{1} << 55;
    return static_cast<int64>((a & kMask56) ^ sign) - static_cast<int64>(sign);
}

// One non-restoring step: shift q in, then subtract the divisor from bits
// 24..55 when the old sign matches the divisor's, otherwise add it. Returns the
// next quotient bit (1 when the new partial remainder is non-negative).
unsigned divStep(uint64_t& a, uint32 divisor, bool divisorNegative, unsigned q) {
    const bool negative = (a >> 55) & 1;
    const uint64_t shifted = ((a << 1) | q) & kMask56;
    uint32 h = static_cast<uint32>(shifted >> 24);
    h = negative == divisorNegative ? h - divisor : h + divisor;
    a = ((uint64_t{h} << 24) | (shifted & 0xFFFFFF)) & kMask56;
    return (a >> 55) & 1 ? 0 : 1;
}

int64 negatedIf(bool negate, int64 x) {
    return negate ? -x : x;
}

int64 triangleFold(int p) {
    return dsp24::sext24(2 * (dsp24::magnitude(p) - 0x400000));
}

} // namespace

int64 divN(int64 acc, int divisor, int steps, int carry) {
    uint64_t a = static_cast<uint64_t>(acc) & kMask56;
    unsigned q = carry != 0;
    for (int i = 0; i < steps; ++i) q = divStep(a, static_cast<uint32>(divisor), divisor < 0, q);
    return sext56(a);
}

int64 div7(int64 acc, int divisor) {
    uint64_t a = static_cast<uint64_t>(acc) & kMask56;
    const bool divisorNegative = (divisor >> 23) & 1; // the sign of a 24-bit word
    unsigned q = 0;
    for (int i = 0; i < 6; ++i) q = divStep(a, static_cast<uint32>(divisor), divisorNegative, q);
    a = ((a << 1) | q) & kMask56; // the sixth quotient bit, without an add
    return sext56((a & 0x7FFF) << 41);
}

int32 pitchExp(int64 x) {
    constexpr int64 kLimit = int64{1} << 45; // about 64 semitones either way
    if (x >= kLimit) return 2641053;
    if (x < -kLimit) return 1625;
    const int semitone = static_cast<int>(x >> 39);     // -64..63
    const int step = static_cast<int>((x >> 32) & 127); // 1/128 semitone
    const int64 factor =
        (2 * int64{synth_tables::kExpFine[step]} * synth_tables::kExpSemitone[188 + semitone]) >>
        24;
    return static_cast<int32>(std::min<int64>(factor, dsp24::kMax));
}

int64 sawStep(int& phase, int inc, StepOptions o) {
    const bool sync = o.sync, useExt = o.exact;
    const int syncPhase = o.syncPhase;
    const int64 ext = o.first;
    const int64 top = inc > 0 ? kTop : -kTop;
    const int64 step = dsp24::load(inc);
    const int64 p = sync ? dsp24::load(syncPhase) : dsp24::load(phase) + (useExt ? ext : step);
    const int64 toTop = top * kWordUnit - p;
    const int64 first = dsp24::load(dsp24::sext24(p >> 24));
    const int64 second = dsp24::wrap48(first + step);
    const int next = dsp24::sext24((first + step) >> 24);

    if (dsp24::magnitude(toTop) > dsp24::magnitude(step)) {
        // No wrap in the first half-step; round the edge if the second one wraps.
        phase = next;
        const int64 rest = toTop - step;
        if (dsp24::magnitude(rest) >= dsp24::magnitude(step)) return first + second;
        const int64 q = negatedIf(rest < 0, div7(dsp24::magnitude(rest), inc));
        return first + (dsp24::magnitude(q) <= dsp24::magnitude(second) ? q : second);
    }

    // The first half-step reaches the top: the edge falls inside it.
    const int64 q = negatedIf(toTop < 0, div7(dsp24::magnitude(toTop), inc));
    const int64 before = dsp24::magnitude(q) <= dsp24::magnitude(first) ? q : first;
    phase = next;
    const int64 after = (dsp24::store(q) - top) * kWordUnit;
    return before + (dsp24::magnitude(after) <= dsp24::magnitude(second) ? after : second);
}

int64 pulseStep(int& phase, int inc, int width, int amp, StepOptions o) {
    const bool sync = o.sync;
    const int syncPhase = o.syncPhase;
    const int64 step = dsp24::load(inc);
    const int64 w = dsp24::load(width);
    const int64 level = dsp24::load(amp);

    int64 edge = kTop * kWordUnit; // the next edge the phase runs into
    if (inc > 0 && phase < width) edge = w;
    if (inc < 0) edge = phase > width ? w : -kTop * kWordUnit;

    const int64 p = sync ? dsp24::load(syncPhase) : dsp24::load(phase) + step;
    const int64 toEdge = edge - p;
    const int pw = dsp24::sext24(p >> 24);
    const int64 q48 = dsp24::wrap48(p) + step;
    const int next = dsp24::sext24(q48 >> 24);

    if (dsp24::magnitude(toEdge) > dsp24::magnitude(step)) {
        phase = next;
        const int64 s = w > q48 ? -level : level;
        const int64 rest = toEdge - step;
        if (dsp24::magnitude(rest) >= dsp24::magnitude(step)) return s + w;
        const int64 q = negatedIf(width > pw, div7(dsp24::magnitude(rest), inc));
        const int64 qs = std::clamp(q, dsp24::kAccMin, kTop * kWordUnit) & ~int64{0xFFFFFF};
        return ((s + qs) >> 1) + w;
    }

    const int64 q = negatedIf(width > pw, div7(dsp24::magnitude(toEdge), inc));
    const int64 r = width > next ? q - level : q + level;
    const int64 halves = int64{dsp24::store(r)} + dsp24::store(q);
    phase = next;
    return halves * (int64{1} << 23) + w;
}

int triangleStep(int& phase, int& prev, int inc, bool sync) {
    int p = sync ? 0x400000 : dsp24::sext24(int64{phase} + inc);
    int64 sum = triangleFold(p);
    for (int i = 1; i < 4; ++i) {
        p = dsp24::sext24(int64{p} + inc);
        sum += triangleFold(p);
    }
    phase = p;

    // sum / 4 rounded to a word; |sum| <= 2^25, so it never saturates.
    const int32 w = dsp24::rnd(sum * (int64{1} << 21));
    const int64 n = dsp24::load(w) + dsp24::load(prev);
    prev = w;
    return dsp24::store(n >> 2);
}

SineTerms sinePowers(int64 g) {
    const int64 sq = g == dsp24::kMin ? dsp24::kMax : (2 * g * g) >> 24;
    const int64 cube = (2 * g * sq) >> 24;
    const int64 fifth = (2 * cube * sq) >> 24;
    return {g, cube, fifth};
}

SineTerms sineTerms(int phase) {
    return sinePowers(std::min<int64>(2 * dsp24::magnitude(phase) - 0x800000, dsp24::kMax));
}

int64 sineFull(int phase) {
    return sineFull(sineTerms(phase));
}

int64 sineFull(const SineTerms& t) {
    return sinePoly(t, 26345684, 10770006, 1201490);
}

int64 sineHalf(int phase) {
    return sinePoly(sineTerms(phase), 13172842, 5385002, 600744);
}

int sineOut(int phase) {
    const int64 s = (sineFull(phase) + (int64{1} << 23)) >> 26;
    return static_cast<int>(std::clamp<int64>(s, -0x200000, 0x1FFFFF));
}

int32 modAmount(int k) {
    return carrier_tables::kModAmount[knob::clamp(k)];
}

} // namespace zarn::osck
