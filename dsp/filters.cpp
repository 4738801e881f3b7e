#include "dsp/filters.h"

#include "dsp/store_one.h"
#include "dsp/tables.h"

namespace zarn {

using namespace dsp24;
namespace vt = vo_tables;

namespace {

constexpr int32 kUnity = 0x800000; // 1.0, one past kMax

// Resonance words of FilterD (reaching full scale) and FilterE (reaching 0x200000).
constexpr int32 resonanceWordD(int r) {
    return r == 127 ? kMax : r * 65536 + 0xFFFF;
}
constexpr int32 resonanceWordE(int r) {
    return knob::quarter(r);
}

constexpr int64 clampAcc(int64 acc) {
    return std::clamp(acc, kAccMin, kAccMax);
}

// Frequency modulation of the key-tracked filters in the accumulator: every
// product of a word and an int32 is at most 2^54, so the sum cannot overflow.
constexpr int64 modAcc(int32 kbt, int32 key, int32 fma1, int32 mod1, int32 fma2 = 0,
                       int32 mod2 = 0) {
    return clampAcc(8 * (int64{kbt} * key + int64{fma1} * mod1 + int64{fma2} * mod2));
}

// Coefficient division of the equalisers: the quotient truncated toward zero,
// its low 32 bits shifted right by 8. A zero denominator (reachable only through
// setWord) saturates by the sign of the numerator instead of dividing.
int32 divideCoef(int64 num, int64 den) {
    if (den == 0) return num > 0 ? kMax : (num < 0 ? kMin : 0);
    return static_cast<int32>(static_cast<uint32>(num / den)) >> 8;
}

} // namespace

namespace filters {

int64 expCoef(int32 w, int64 acc) {
    constexpr int64 kSaturated = load(kMax);
    const int32 x = clampWord(acc >> 24);
    const int32 m = store(mul(w, vt::kExpFine[(x >> 9) & 127]));
    const int64 r = int64{m} * vt::kExpSemitone[128 + (x >> 16)];
    if (r < 0 || r > (kAccMax >> 13)) return kSaturated;
    return r << 13;
}

} // namespace filters

using filters::expCoef;

// ---------------------------------------------------------------------------
// FilterA, FilterB: one-pole sections on kFilterPole.
// ---------------------------------------------------------------------------

FilterA::FilterA() {
    setParam(Param::frequency, 0);
}

void FilterA::setParam(Param, int value) {
    frequency = knob::clamp(value);
    setWord(Param::frequency, vt::kFilterPole[frequency]);
}

int32 FilterA::word(Param p) const {
    return p == Param::frequency ? vt::kFilterPole[frequency] : 0;
}

void FilterA::setWord(Param p, int32 w) {
    if (p != Param::frequency) return;
    pole = prow::written(w);
    gain = kMax - pole;
}

int32 FilterA::processSample(int32 x) {
    y = rnd(mul(pole, y) + mul(gain, x));
    return y;
}

FilterB::FilterB() {
    setParam(Param::frequency, 0);
}

void FilterB::setParam(Param, int value) {
    frequency = knob::clamp(value);
    setWord(Param::frequency, vt::kFilterPole[frequency]);
}

int32 FilterB::word(Param p) const {
    return p == Param::frequency ? vt::kFilterPole[frequency] : 0;
}

void FilterB::setWord(Param p, int32 w) {
    if (p != Param::frequency) return;
    pole = prow::written(w);
    gain = (pole + kMax) >> 1;
}

int32 FilterB::processSample(int32 x) {
    const int64 in = mul(gain, x);
    const int32 out = store(load(s) + in);
    s = store(mul(pole, out) - in);
    return out;
}

// ---------------------------------------------------------------------------
// FilterC: state-variable filter.
// ---------------------------------------------------------------------------

FilterC::FilterC() {
    setDefaults(*this);
    update();
}

void FilterC::update() {
    freqWord = vt::kSvfFreq[knobs[0]];
    setResonanceWord(knob::linear(knobs[1]));
    overrides = 0;
}

void FilterC::setParam(Param p, int value) {
    // A knob set again to what it holds changes nothing unless setWord overrode a word.
    if (prow::knobNeedsUpdate(params, knobs, p, value, overrides)) update();
}

void FilterC::setResonanceWord(int32 r) {
    damp = static_cast<int32>(kMax - 2 * ((int64{r} * dsp24::q23(0.99)) >> 24));
    damp2 = static_cast<int32>(2 * ((int64{damp} * damp) >> 24));
    gainWord = store(mul(freqWord, damp2));
}

// The words of word(); setWord recomputes the damping words from them.
constexpr WordRow<FilterC> FilterC::wordRows[] = {
    {.law = [](int k) { return vt::kSvfFreq[k]; }}, {.law = knob::linear}, {}, // gainComp
};

int32 FilterC::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void FilterC::setWord(Param p, int32 w) {
    if (p == Param::frequency) {
        freqWord = prow::written(w);
        gainWord = store(mul(freqWord, damp2));
    } else if (p == Param::resonance) {
        setResonanceWord(prow::written(w));
    } else {
        return;
    }
    // The damping words follow the resonance word alone, which is not kept: its bit
    // says whether the word they were made from is the knob's.
    prow::markOverride(overrides, static_cast<int>(p), prow::written(w) != word(p));
}

SvfOutputs FilterC::processSample(int32 x) {
    const int64 in = knobs[2] ? mul(x, damp) : load(x);
    const int64 lpAcc = load(s1) + mul(freqWord, s2);
    const int32 low = storeOne(lpAcc);
    const int32 hp = storeOne(in + mul(s2, gainWord) - lpAcc - 2 * mul(s2, damp2));
    const int32 band = s2;
    s1 = low;
    s2 = storeOne(load(s2) + mul(freqWord, hp));
    return {low, band, hp};
}

// ---------------------------------------------------------------------------
// FilterD: key-tracked state-variable filter with a cubic damping term.
// ---------------------------------------------------------------------------

FilterD::FilterD() {
    setDefaults(*this);
    update();
    reset();
}

constexpr WordRow<FilterD> FilterD::wordRows[] = {
    {&FilterD::freqWord, [](int k) { return vt::kSvfFreq[k]; }},
    {&FilterD::kbtWord, knob::linear},
    {&FilterD::resWord, resonanceWordD},
    {&FilterD::fmaWord, knob::linear},
};

void FilterD::update() {
    prow::update(wordRows, *this, knobs);
    inGain = kMax - (resWord >> 1);
    overrides = 0;
}

void FilterD::setParam(Param p, int value) {
    // A knob set again to what it holds changes no word unless setWord overrode one;
    // every other word is already its knob's.
    const bool moved = prow::knobMoved(params, knobs, p, value);
    if (paramIndex(params, p) < 0 || !(moved || overrides != 0)) return;
    prow::updateChanged(wordRows, *this, knobs, p, moved, overrides);
    inGain = kMax - (resWord >> 1);
}

int32 FilterD::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void FilterD::setWord(Param p, int32 w) {
    if (!prow::setWord(wordRows, *this, p, w)) return;
    if (p == Param::resonance) inGain = kMax - (resWord >> 1);
    prow::noteOverride(wordRows, *this, knobs, p, overrides);
}

void FilterD::reset() {
    coefF = q2 = damp = 0;
    s1 = s2 = 0;
    count = 0;
}

void FilterD::control(int32 key, int32 mod) {
    const int64 acc = modAcc(kbtWord, key, fmaWord, mod);
    coefF = store(expCoef(freqWord, acc));
    q2 = store(mul(resWord, resWord));
    const int64 a = kMax - resWord;
    damp = store(a * (int64{1} << 24) - coefF * a);
}

SvfOutputs FilterD::processSample(int32 x, int32 key, int32 mod) {
    if (controlDue(count)) control(key, mod);

    const int64 lpAcc = load(s1) + mul(coefF, s2);
    const int32 low = storeOne(lpAcc);
    const int32 t = storeOne(-mul(damp, s2));

    // Cubic term t^3; the product is formed wrapping, as the 56-bit machine does.
    const int64 t2 = storeOne(mul(t, t));
    const auto k = static_cast<int64>(static_cast<std::uint64_t>(t2 * t) << 18);
    const int64 k8 = k >> 8;
    const int32 cube = k8 > kAccMax ? kMax : (k8 < kAccMin ? kMin : static_cast<int32>(k >> 32));

    const int32 uw = rndOne(load(t) + mul(q2, cube));
    const int32 hp = storeOne(uw * (int64{1} << 25) - lpAcc + mul(inGain, x));
    s1 = low;
    s2 = storeOne(load(s2) + mul(coefF, hp));
    return {low, s2, hp};
}

// ---------------------------------------------------------------------------
// FilterE: multi-mode 12/24 dB state-variable filter.
// ---------------------------------------------------------------------------

FilterE::FilterE() {
    setDefaults(*this);
    update();
}

constexpr WordRow<FilterE> FilterE::wordRows[] = {
    {}, // type
    {}, // gainComp
    {&FilterE::fma1Word, knob::linear},
    {&FilterE::freqWord, [](int k) { return vt::kSvfFreq[k]; }},
    {&FilterE::kbtWord, knob::linear},
    {&FilterE::resMaWord, knob::linear},
    {&FilterE::resWord, resonanceWordE},
    {}, // slope
    {&FilterE::fma2Word, knob::linear},
    {}, // bypass
};

std::array<int32, 8> FilterE::coefWords() const {
    return {freqWord,  kbtWord, fma1Word, fma2Word,
            resMaWord, resWord, typeCoef, knob(Param::slope)};
}

namespace {
// The damping scale of a filter type.
int32 typeCoefOf(int type) {
    return type == FilterE::notch ? dsp24::q23(0.5) : dsp24::q23(0.99);
}
} // namespace

void FilterE::update() {
    const auto before = coefWords();
    prow::update(wordRows, *this, knobs);
    typeCoef = typeCoefOf(knob(Param::type));
    overrides = 0;
    if (coefWords() != before) fresh = 0;
}

void FilterE::setParam(Param p, int value) {
    // A knob set again to what it holds changes no word unless setWord overrode one;
    // every other word is already its knob's.
    const bool moved = prow::knobMoved(params, knobs, p, value);
    if (paramIndex(params, p) < 0 || !(moved || overrides != 0)) return;
    const auto before = coefWords();
    prow::updateChanged(wordRows, *this, knobs, p, moved, overrides);
    typeCoef = typeCoefOf(knob(Param::type));
    if (coefWords() != before) fresh = 0;
}

int32 FilterE::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void FilterE::setWord(Param p, int32 w) {
    const auto before = coefWords();
    prow::setWord(wordRows, *this, p, w);
    prow::noteOverride(wordRows, *this, knobs, p, overrides);
    if (coefWords() != before) fresh = 0;
}

void FilterE::reset() {
    s1a = s2a = s1b = s2b = 0;
    coefs = {};
    lastInputs = {};
    fresh = 0;
}

FilterE::Coefs FilterE::coefficients(int32 key, int32 mod1, int32 mod2, int32 resMod) const {
    const int64 facc = modAcc(kbtWord, key, fma1Word, mod1, fma2Word, mod2);
    const int64 coef = expCoef(freqWord, facc);

    const int32 r = store(4 * (load(resWord) + mul(resMaWord, resMod)));
    const int32 damp = store(load(kMax) - mul(typeCoef, r)); // 1 - typeCoef * R

    // Clearing bit 0 lies below the stored bits, so g is the coefficient as it is.
    const int32 g = store(coef & ~int64{1});
    const int32 g2 = store(coef >> 1);

    int64 a = 0;
    if (knob(Param::slope) == db24)
        a = int64{damp} * dsp24::q23(1.8); // 1.8 damp
    else
        a = damp == kMin ? load(kMax) : mul(damp, damp);
    return {g, damp, store(a - mul(g2, a >> 24))};
}

int32 FilterE::processSample(int32 x, int32 key, int32 mod1, int32 mod2, int32 resMod) {
    // The modulation inputs mostly move at the control rate: their coefficients are
    // formed again only when one of them changes.
    const Inputs in{key, mod1, mod2, resMod};
    if (!(in == lastInputs) || !fresh) {
        coefs = coefficients(key, mod1, mod2, resMod);
        lastInputs = in;
        fresh = 1;
    }
    const int32 g = coefs.g;
    const int32 damp = coefs.damp;
    const int32 q = coefs.q;
    const bool cascade = knob(Param::slope) == db24;

    const int type = knob(Param::type);
    auto select = [type](int64 lpAcc, int64 bpAcc, int32 hp) {
        switch (type) {
        case lowPass:
            return lpAcc;
        case bandPass:
            return bpAcc;
        case highPass:
            return load(hp);
        default: // notch
            return lpAcc + load(hp);
        }
    };

    // First section: runs always, heard only in the 24 dB cascade.
    const int64 lpA = load(s1a) + mul(g, s2a);
    const int32 hpA = storeOne(load(x) - 2 * mul(q, s2a) - lpA);
    const int64 bpA = load(s2a) + mul(g, hpA);
    s1a = storeOne(lpA);
    s2a = storeOne(bpA);
    const int64 outA = cascade ? select(lpA, bpA, hpA) : load(x);
    const int32 i = storeOne(outA >> 1);

    const int64 in2 = knob(Param::gainComp) ? mul(i, damp) : load(i);
    const int64 lpB = load(s1b) + mul(g, s2b);
    const int32 hpB = storeOne(2 * (in2 - mul(q, s2b)) - lpB);
    const int64 bpB = load(s2b) + mul(g, hpB);
    s1b = storeOne(lpB);
    s2b = storeOne(bpB);

    if (knob(Param::bypass)) return x;
    return storeOne(select(lpB, bpB, hpB));
}

// ---------------------------------------------------------------------------
// FilterF: four-pole ladder.
// ---------------------------------------------------------------------------

FilterF::FilterF() {
    setDefaults(*this);
    update();
    reset();
}

constexpr WordRow<FilterF> FilterF::wordRows[] = {
    {&FilterF::freqWord, [](int k) { return vt::kLadderFreq[k]; }},
    {&FilterF::kbtWord, knob::linear},
    {&FilterF::resWord, [](int k) { return k * kResonanceStep; }},
    {&FilterF::fma1Word, knob::linear},
    {&FilterF::fma2Word, knob::linear},
    {}, // slope
    {}, // bypass
};

void FilterF::update() {
    prow::update(wordRows, *this, knobs);
    overrides = 0;
}

void FilterF::setParam(Param p, int value) {
    setValue(p, value);
    if (p == Param::resonance && resWord > kKickThreshold) fb = kKick;
}

void FilterF::setValue(Param p, int value) {
    // A knob set again to what it holds changes no word unless setWord overrode one.
    const bool moved = prow::knobMoved(params, knobs, p, value);
    if (paramIndex(params, p) >= 0 && (moved || overrides != 0))
        prow::updateChanged(wordRows, *this, knobs, p, moved, overrides);
}

int32 FilterF::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void FilterF::setWord(Param p, int32 w) {
    if (!prow::setWord(wordRows, *this, p, w)) return;
    if (p == Param::resonance && resWord > kKickThreshold) fb = kKick;
    prow::noteOverride(wordRows, *this, knobs, p, overrides);
}

void FilterF::reset() {
    fb = 0;
    pole = kMax;
    count = 0;
    s1 = s2 = s3 = s4 = 0;
}

void FilterF::control(int32 key, int32 mod1, int32 mod2) {
    const int64 acc = modAcc(kbtWord, key, fma1Word, mod1, fma2Word, mod2);
    const int64 e = expCoef(freqWord, acc);

    // e^-g by its cubic series, g = e as a fraction.
    const int32 h = static_cast<int32>((-e) >> 24); // -g
    const int32 g2 = rnd(mul(h, h));
    const int32 g3 = rnd(mul(g2, h)); // -g^3
    const int64 sum = load(kMax) - e + g2 * (int64{1} << 23) + int64{2796202} * g3;
    constexpr int64 kOneThird = 0x2AAAAAFFFFFF;
    pole = sum <= kOneThird ? 0x2AAAAB : store(sum);
}

int32 FilterF::processSample(int32 x, int32 key, int32 mod1, int32 mod2) {
    if (controlDue(count)) control(key, mod1, mod2);

    // Feedback input through the cubic soft clip (25/64)(u - u^3/3).
    const int64 in = load(x) - 16 * int64{fb} * resWord;
    int32 shaped = 0;
    if (in > kAccMax)
        shaped = 0x215556;
    else if (in < kAccMin)
        shaped = -0x215556;
    else {
        const int64 u = in >> 24;
        const int64 u2 = store(mul(u, u));
        const int64 u3 = mul(u2, u) >> 24;
        shaped = rnd(6553600 * u - 2184532 * u3);
    }

    // One accumulator runs down the ladder; 0.6 of the old first and second
    // states feed forward between the poles.
    const int64 p = pole;
    int64 a = load(shaped);
    a += mul(p, s1) - mul(p, shaped);
    const int32 y1 = store(a);
    a += int64{10066330} * s1;
    const int32 t1 = store(a);
    a += mul(p, s2) - mul(p, t1);
    const int32 y2 = store(a);
    a += int64{10066330} * s2;
    const int32 t2 = store(a);
    a += mul(p, s3) - mul(p, t2);
    const int32 y3 = store(a);
    a += mul(p, s4) - mul(p, y3);
    const int32 y4 = store(a);
    s1 = y1;
    s2 = y2;
    s3 = y3;
    s4 = y4;

    if (knob(Param::bypass)) return x;
    fb = y4;
    switch (knob(Param::slope)) {
    case db12:
        return t2;
    case db18:
        return y3;
    default: // db24
        return y4;
    }
}

// ---------------------------------------------------------------------------
// EqShelving: first-order shelf on an all-pass section.
// ---------------------------------------------------------------------------

EqShelving::EqShelving() {
    setDefaults(*this);
    update();
}

void EqShelving::update() {
    tanWord = word(Param::freq);
    gainWord = word(Param::gain);
    inWord = word(Param::inputLvl);
    coefficients();
    overrides = 0;
}

// All-pass coefficient (t - 1)/(t + 1): a cut moves the corner by the gain so
// that boost and cut mirror each other.
void EqShelving::coefficients() {
    const int64 t = tanWord;
    const int64 gw = gainWord;
    int64 num = 0;
    int64 den = 0;
    if (gw > 0) {
        num = ((t - kUnity) >> 1) * (int64{1} << 32);
        den = t + kUnity;
    } else {
        const int64 g = gw + kUnity;
        if (knob(Param::shelving)) {
            const int64 m = 2 * ((t * g) >> 24);
            num = (m - kUnity) * (int64{1} << 31);
            den = m + kUnity;
        } else {
            num = ((t - g) >> 1) * (int64{1} << 32);
            den = t + g;
        }
    }
    coefA = divideCoef(num, den);
    shelfGain = gainWord >> 3;
}

void EqShelving::setParam(Param p, int value) {
    // A knob set again to what it holds changes nothing unless setWord overrode a word.
    if (prow::knobNeedsUpdate(params, knobs, p, value, overrides)) update();
}

// The words of word(); setWord recomputes the all-pass coefficient from them.
constexpr WordRow<EqShelving> EqShelving::wordRows[] = {
    {.law = [](int k) { return vt::kEqTan[k]; }},
    {.law = [](int k) { return vt::kEqGain[k]; }},
    {}, // shelving
    {}, // bypass
    {.law = [](int k) { return vt::kLevel[k]; }},
};

int32 EqShelving::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void EqShelving::setWord(Param p, int32 w) {
    switch (p) {
    case Param::freq:
        tanWord = prow::written(w);
        coefficients();
        break;
    case Param::gain: // gain minus one may exceed a word; the coefficient math is wide
        gainWord = w;
        coefficients();
        break;
    case Param::inputLvl:
        inWord = prow::written(w);
        break;
    default:
        return;
    }
    const int32 held = p == Param::freq ? tanWord : p == Param::gain ? gainWord : inWord;
    prow::markOverride(overrides, static_cast<int>(p), held != word(p));
}

int32 EqShelving::processSample(int32 x) {
    const int32 xin = store(mul(x, inWord));
    const int64 apAcc = z * (int64{1} << 25) + mul(xin, coefA);
    const int32 ap = store(apAcc);
    z = store((load(xin) - mul(coefA, ap)) >> 1);
    if (knob(Param::bypass)) return xin;
    // Off: xin + ap is the low band (a low shelf); on: xin - ap the high band.
    const int32 sh =
        knob(Param::shelving) ? store(load(xin) - load(ap)) : store(load(xin) + load(ap));
    return store(load(xin) + 8 * int64{shelfGain} * sh);
}

// ---------------------------------------------------------------------------
// EqMid: peaking equaliser on an all-pass lattice.
// ---------------------------------------------------------------------------

EqMid::EqMid() {
    setDefaults(*this);
    reset();
}

void EqMid::update() {
    const int64 s = vt::kEqSin[knob(Param::midFreq)];
    const int64 gw = vt::kEqGain[knob(Param::gain)];
    const int bw = knob(Param::bandwidth);
    const int64 b = bw == 0 ? kMax : (128 - bw) * 65536;
    const int64 d = 4 * ((s * b) >> 24);
    int64 num = 0;
    int64 den = 0;
    if (gw > 0) {
        num = (d - kUnity) * (int64{1} << 31);
        den = d + kUnity;
    } else {
        const int64 g = gw + kUnity;
        num = ((d - g) >> 1) * (int64{1} << 32);
        den = d + g;
    }
    negA = -divideCoef(num, den);
    cosHalf = static_cast<int32>((2 * ((s * s) >> 24) - kUnity) >> 1);
    gainW = static_cast<int32>(gw >> 3);
    inWord = vt::kLevel[knob(Param::inputLvl)];
}

void EqMid::setParam(Param p, int value) {
    if (storeKnob(params, knobs, p, value) >= 0) update();
}

int32 EqMid::word(Param p) const {
    if (paramIndex(params, p) < 0) return 0;
    return p == Param::inputLvl ? vt::kLevel[knob(p)] : knob(p);
}

void EqMid::setWord(Param p, int32 w) {
    if (p == Param::inputLvl) inWord = prow::written(w);
}

void EqMid::reset() {
    z1 = z2 = 0;
    sm1 = sm2 = sm3 = 0;
    count = 0;
}

int32 EqMid::processSample(int32 x) {
    if (controlDue(count)) {
        // One-pole glide towards the targets at the control rate.
        auto glide = [](int32 target, int32 sm) {
            return store(int64{target} * 98302 + int64{sm} * 16678912);
        };
        sm1 = glide(cosHalf, sm1);
        sm2 = glide(negA, sm2);
        sm3 = glide(gainW, sm3);
    }

    const int32 xin = store(mul(x, inWord));
    const int32 f = store(load(sm1) + mul(sm1, sm2));
    const int32 ap = rnd(z1 * (int64{1} << 25) + mul(sm2, xin));
    z1 = store(load(z2) + mul(f, xin) - mul(f, ap));
    z2 = store((load(xin) - mul(sm2, ap)) >> 1);
    if (knob(Param::bypass)) return xin;
    const int32 band = store(load(xin) - load(ap));
    return store(load(xin) + 8 * int64{sm3} * band);
}

// ---------------------------------------------------------------------------
// VocalFilter: four formant resonators between three vowels.
// ---------------------------------------------------------------------------

VocalFilter::VocalFilter() {
    setDefaults(*this);
    reset();
}

int32 VocalFilter::dampWord(int32 resonanceWord) {
    const int64 l = kMax - 2 * (((int64{resonanceWord} + 20018269) * 2877226) >> 24);
    return static_cast<int32>(2 * ((4 * l * l) >> 24));
}

// The level and the resonance drive derived words of their own (half the level,
// the damping), set by hand.
constexpr WordRow<VocalFilter> VocalFilter::wordRows[] = {
    {}, // vowel1
    {}, // vowel2
    {}, // vowel3
    {.law = [](int k) { return vt::kLevel[k]; }},
    {&VocalFilter::navWord, knob::centred},
    {&VocalFilter::navMaWord, knob::linear},
    {&VocalFilter::freqWord, knob::centred},
    {&VocalFilter::freqMaWord, knob::linear},
    {.law = [](int k) { return k == 127 ? dsp24::q23(0.5) : k * 32768; }},
};

void VocalFilter::update() {
    const auto row = [](int vowel) {
        return &vt::kVowelFormants[static_cast<std::size_t>(vowel) * 8];
    };
    const int32* v1 = row(knob(Param::vowel1));
    const int32* v2 = row(knob(Param::vowel2));
    const int32* v3 = row(knob(Param::vowel3));
    for (int i = 0; i < 8; ++i) {
        centre[i] = v2[i];
        delta1[i] = v2[i] - v1[i];
        delta2[i] = v3[i] - v2[i];
    }
    prow::update(wordRows, *this, knobs);
    damp = dampWord(word(Param::resonance));
    levelWord = knobLevelWord();
    overrides = 0;
}

void VocalFilter::setParam(Param p, int value) {
    // A knob set again to what it holds changes no word unless setWord overrode one.
    if (prow::knobNeedsUpdate(params, knobs, p, value, overrides)) update();
}

int32 VocalFilter::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void VocalFilter::setWord(Param p, int32 w) {
    const auto note = [this](Param q, bool overridden) {
        prow::markOverride(overrides, static_cast<int>(q), overridden);
    };
    if (p == Param::level) {
        levelWord = prow::written(w) >> 1;
        note(p, levelWord != knobLevelWord());
    } else if (p == Param::resonance) {
        damp = dampWord(prow::written(w));
        note(p, damp != dampWord(word(Param::resonance)));
    } else {
        prow::setWord(wordRows, *this, p, w);
        prow::noteOverride(wordRows, *this, knobs, p, overrides);
    }
}

int32 VocalFilter::knobLevelWord() const {
    return vt::kLevel[knob(Param::level)] >> 1;
}

void VocalFilter::reset() {
    count = 0;
    r1.fill(0);
    r2.fill(0);
    fdamp.fill(5033165);
    coef.fill(574452);
    amp.fill(0x200000);
}

void VocalFilter::control(int32 navMod, int32 freqMod) {
    // Frequency shift: 2^42 accumulator units a semitone, 2^35 a fine step.
    const int64 facc = clampAcc(8 * (load(freqWord) + mul(freqMaWord, freqMod)));
    const int32 m =
        store(2 * int64{vt::kExpSemitone[188 + (facc >> 42)]} * vt::kExpFine[(facc >> 35) & 127]);

    // Navigator position n: -1 reaches vowel1, 0 is vowel2, +1 reaches vowel3.
    const int64 e = load(navWord) + mul(navMaWord, navMod);
    const int32 n = clampWord((8 * e) >> 24);
    const auto& delta = e < 0 ? delta1 : delta2;

    for (int k = 0; k < kFormants; ++k) {
        const int32 fk = store(load(centre[2 * k]) + mul(n, delta[2 * k]));
        const int32 gk = store(load(centre[2 * k + 1]) + mul(n, delta[2 * k + 1]));
        fdamp[k] = damp;
        coef[k] = store(int64{m} * fk * 256);
        amp[k] = store(mul(levelWord, gk));
    }
}

int32 VocalFilter::processSample(int32 x, int32 navMod, int32 freqMod) {
    if (controlDue(count)) control(navMod, freqMod);

    std::array<int64, kFormants> lpAcc{};
    std::array<int64, kFormants> bpAcc{};
    for (int k = 0; k < kFormants; ++k) {
        lpAcc[k] = load(r1[k]) + mul(coef[k], r2[k]);
        const int32 hp = store(mul(amp[k], x) - mul(fdamp[k], r2[k]) - lpAcc[k]);
        r1[k] = store(lpAcc[k]);
        bpAcc[k] = load(r2[k]) + mul(coef[k], hp);
        r2[k] = store(bpAcc[k]);
    }

    // The first formant is heard through its low-pass, the others through their
    // band-passes; the partial sums saturate on the way.
    auto lim = [](int64 a) { return std::clamp(a, kAccMin, load(kMax)) & ~int64{0xFFFFFF}; };
    int64 a = lim(lpAcc[0]);
    a = lim(a + bpAcc[1]);
    a = lim(a + bpAcc[2]);
    return store(a + bpAcc[3]);
}

} // namespace zarn
