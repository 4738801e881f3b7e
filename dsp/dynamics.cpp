#include "dsp/dynamics.h"

#include "dsp/tables.h"

#include <bit>

namespace zarn {
namespace {

using namespace dsp24;
using vo_tables::kAmpGain;
using vo_tables::kDynAttack;
using vo_tables::kDynExp2;
using vo_tables::kDynMakeup;
using vo_tables::kDynRelease;
using vo_tables::kLevel;

constexpr int64 kLoad = int64{1} << 24; // scale of a word loaded into the accumulator

// The louder channel drives the detector unless the sidechain is switched in.
int detectorInput(int left, int right, int sidechain, bool scActive) {
    if (scActive) return sidechain;
    return magnitude(right) >= magnitude(left) ? right : left;
}

// Follows a rise of the target at once and a fall with the release; keeps the
// stored word in `state` and returns the accumulator before the store.
int64 peakFollow(int32& state, int32 releaseWord, int64 target) {
    const int64 d = target - load(state);
    const int64 a =
        d >= 0 ? load(state) + load(store(d)) : load(state) - mul(releaseWord, store(d));
    state = store(a);
    return a;
}

// Peak follower followed by a piecewise linear log2: returns
// (log2 level - 31) * 2^43, 0 at or below 2^31 (-96 dB).
[[gnu::always_inline]] inline int64 peakAndLog(int32& env, int32 releaseWord, int x) {
    const int64 a = peakFollow(env, releaseWord, magnitude(x) * kLoad);

    const int64 level = std::max(a, int64{1} << 31);
    const int shift = std::bit_width(static_cast<std::uint64_t>(level)) - 1 - 24;
    const int64 mantissa = level >> shift; // 2^24 <= mantissa < 2^25
    // Octaves above the floor in the high bits, the mantissa as the fraction.
    return (((shift - 6) * kLoad + mantissa - 2 * kLoad) << 27) >> 8;
}

// Gain 2^-x of a reduction t in the log domain, from quarter-octave segments.
[[gnu::always_inline]] inline int32 reductionGain(int64 t) {
    t = std::max<int64>(t, 0);
    const int64 idx = std::min<int64>(2 * (t >> 41), 126);
    const int64 frac = (t >> 18) & 0x7FFFFF;
    return store(load(kDynExp2[idx]) - mul(frac, kDynExp2[idx + 1]));
}

// Ratio in tenths: 1.0 to 9.5 in growing steps, then 10 to 80.
int ratioTenths(int ratio) {
    const int v = ratio <= 34 ? ratio : ratio - 35;
    const int r = v <= 9 ? v + 10 : v <= 24 ? 2 * v : 5 * v - 75;
    return ratio >= 35 ? 10 * r : r;
}

// A level in tenths of a dB below full scale (0 at full scale) as a log-domain word.
int32 levelWord(int tenths) {
    const int64 v = (int64{tenths} + 840) * (int64{1} << 19);
    return v > 503316419 ? kMax : static_cast<int32>(v / 60);
}

int floorMod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

} // namespace

// ---------------------------------------------------------------------------
// Compressor
// ---------------------------------------------------------------------------

Compressor::Compressor() {
    setDefaults(*this);
    reset();
}

// The attack and release words; the other knobs shape the gain curve.
constexpr WordRow<Compressor> Compressor::wordRows[] = {
    {&Compressor::attackWord, [](int k) { return -kDynAttack[k]; }},
    {&Compressor::releaseWord, [](int k) { return -kDynRelease[k]; }},
    // Every other knob is its own word.
    {},
    {},
    {},
    {},
    {},
    {},
    {}};

void Compressor::setParam(Param p, int value) {
    if (storeKnob(params, knobs, p, value) < 0) return;
    prow::refresh(wordRows, *this, knobs, p);
    if (p == Param::threshold || p == Param::ratio || p == Param::refLevel || p == Param::limiter)
        updateCoefficients();
}

int32 Compressor::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void Compressor::setWord(Param p, int32 w) {
    prow::setWord(wordRows, *this, p, w);
}

void Compressor::updateCoefficients() {
    const int threshold = knobs[static_cast<int>(Param::threshold)];
    const int refLevel = knobs[static_cast<int>(Param::refLevel)];
    const int r10 = ratioTenths(knobs[static_cast<int>(Param::ratio)]);
    int lim10 = 10 * knobs[static_cast<int>(Param::limiter)] - 120;

    // Makeup: the reduction that a signal at the reference level would see, in
    // tenths of a dB, as a power of two at unity 2^30.
    int64 raw = 0x800000;
    if (threshold < refLevel) {
        const int span = refLevel - threshold;
        const int d = std::clamp(10 * span - 100 * span / r10, 0, 420);
        lim10 -= d;
        const int steps = 420 - d; // sixtieths of an octave below 42 dB
        raw = kDynMakeup[floorMod(steps, 60)] >> (steps / 60);
    }

    thrWord = levelWord(10 * threshold - 300);
    limWord = levelWord(lim10);
    slopeWord = sext24(0x800000 - 0x5000000 / r10); // 1 - 1/ratio
    makeupWord = raw == 0x40000000 ? kMax : static_cast<int32>(raw >> 7);
}

Stereo Compressor::processSample(int left, int right, int sidechain) {
    const bool scActive = knobs[static_cast<int>(Param::scActive)] != 0;
    const int64 level =
        peakAndLog(env, releaseWord, detectorInput(left, right, sidechain, scActive));

    const int64 over = std::max<int64>(level - load(thrWord), 0);
    const int64 wanted = mul(slopeWord, store(over));
    const int64 overLimit = std::max<int64>(level - load(limWord), 0);

    // The limiter follows its overshoot at once and lets go with the release.
    const int64 lim = peakFollow(limEnv, releaseWord, overLimit);

    const int64 dg = wanted - load(gr);
    const int64 smoothed = load(gr) - mul(dg >= 0 ? attackWord : releaseWord, store(dg));
    gr = store(smoothed);

    // Gain in units of 2^16 = unity.
    const int32 gain = knobs[static_cast<int>(Param::bypass)]
                           ? 0x10000
                           : store(mul(makeupWord, reductionGain(std::max(lim, smoothed))));

    if (knobs[static_cast<int>(Param::scMonitor)]) return {sidechain, sidechain};
    return {storeShl(int64{left} * gain, 8), storeShl(int64{right} * gain, 8)};
}

void Compressor::reset() {
    env = 0;
    gr = 0;
    limEnv = 0;
}

// ---------------------------------------------------------------------------
// Expander
// ---------------------------------------------------------------------------

Expander::Expander() {
    setDefaults(*this);
    reset();
}

constexpr WordRow<Expander> Expander::wordRows[] = {
    {&Expander::attackWord, [](int k) { return -kDynAttack[k]; }},
    {&Expander::releaseWord, [](int k) { return -kDynRelease[k]; }},
    // Every other knob is its own word.
    {},
    {},
    {},
    {},
    {},
    {},
    {}};

void Expander::setParam(Param p, int value) {
    const int i = storeKnob(params, knobs, p, value);
    if (i < 0) return;
    const int k = knobs[i];
    // One threshold or gate step is a ninety-sixth of the 16-octave level range.
    const int32 level = std::min<int32>(static_cast<int32>((int64{k} << 23) / 96), kMax);
    prow::refresh(wordRows, *this, knobs, p);
    switch (p) {
    case Param::threshold:
        thrWord = level;
        break;
    case Param::gate:
        gateWord = level;
        break;
    case Param::ratio:
        slopeWord = sext24(0x10000 - ratioTenths(k) * 65536 / 10);
        break;
    case Param::gateHold:
        holdSamples = k == 0 ? 1 : 384 * k;
        break; // 4 ms steps
    default:
        break;
    }
}

int32 Expander::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void Expander::setWord(Param p, int32 w) {
    prow::setWord(wordRows, *this, p, w);
}

Stereo Expander::processSample(int left, int right, int sidechain) {
    const bool scActive = knobs[static_cast<int>(Param::scActive)] != 0;
    const int64 level =
        peakAndLog(env, releaseWord, detectorInput(left, right, sidechain, scActive));

    // The gate stays open for the hold time after the level was last above it.
    const int32 h = (level < load(gateWord) ? holdCount : holdSamples) - 1;
    holdCount = std::max(h, 0);
    const int64 target = h >= 0 ? 0 : load(kMax);

    // Opening is instant, closing follows the release.
    const int64 dt = target - load(gateEnv);
    const int64 gateAcc = dt < 0 ? target : load(gateEnv) - mul(releaseWord, store(dt));
    gateEnv = store(gateAcc);

    // Below the threshold the reduction grows by (ratio - 1) per octave.
    const int32 below = store(std::min<int64>(level - load(thrWord), 0));
    const int64 wanted = load(clampWord((int64{below} * slopeWord) >> 16));

    const int64 dg = wanted - load(gr);
    const int64 smoothed = load(gr) - mul(dg < 0 ? attackWord : releaseWord, store(dg));
    gr = store(smoothed);

    const int32 gain = knobs[static_cast<int>(Param::bypass)]
                           ? 0x7F0000
                           : reductionGain(std::max(gateAcc, smoothed));

    if (knobs[static_cast<int>(Param::scMonitor)]) return {sidechain, sidechain};
    return {store(mul(left, gain)), store(mul(right, gain))};
}

void Expander::reset() {
    env = 0;
    holdCount = 0;
    gr = 0;
    gateEnv = 0;
}

// ---------------------------------------------------------------------------
// Gain laws
// ---------------------------------------------------------------------------

int32 Amplifier::gainWord(int k) {
    return kAmpGain[knob::clamp(k)];
}

void Amplifier::setParam(Param p, int value) {
    if (p != Param::gain) return;
    knobValue = knob::clamp(value);
    gain = gainWord(knobValue);
}

int32 LevMult::gainWord(int k, int unipolar) {
    if (unipolar) return kLevel[knob::clamp(k)];
    if (k <= 0) return -kMax;
    if (k >= 127) return kMax;
    return k < 64 ? -kLevel[2 * (64 - k)] : kLevel[2 * k - 128];
}

} // namespace zarn
