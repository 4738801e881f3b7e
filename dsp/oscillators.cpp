/*
 * Turns knob settings into 24-bit words and, from those words, steps oscillator phases and
 * computes samples. Row tables tie knobs to the words derived from them, so the sample code mostly
 * reads finished words and takes only switches such as mute and wave straight from the knob. OscB,
 * MasterOsc and SpectralOsc work out their frequency in controlTick, which has to run before their
 * output follows a new pitch; OscC does it in each sample, and the slaves scale a master word
 * passed in per sample. Sums run in 64-bit accumulators whose word sits 24 bits up: store
 * saturates on the way back, while sext24 lets a phase wrap around its 2^24 cycle.
 */
#include "dsp/oscillators.h"

#include "dsp/tables.h"

namespace zarn {

using dsp24::load;
using dsp24::sext24;
using dsp24::store;

namespace {

// Scales a pulse width by 0.98 (floored) so that the narrowest pulse keeps both levels.
int32 scaledWidth(int64 width) {
    return static_cast<int32>((width * osck::kPulseScale) >> 24);
}

} // namespace

// ---------------------------------------------------------------------------
// OscB
// ---------------------------------------------------------------------------

OscB::OscB() {
    // The word fields start at 0 in the header, so they have to be derived from the default knobs
    // before the first sample.
    update();
}

// Coarse and fine name the same slot and the same joint law, because freqWord depends on the pair
// and a change of either must rebuild it from both. Wave and mute have no slot: processSample
// reads those knobs directly. The rows stand in the order of Param, and the header fixes their
// number, so a new parameter touches both places.
constexpr ParamRow<OscB> OscB::paramRows[] = {
    {.knob = &OscB::coarse,
     .slot = &OscB::freqWord,
     .joint = prow::both<knob::oscFrequency, &OscB::coarse, &OscB::fine>},
    {.knob = &OscB::fine,
     .slot = &OscB::freqWord,
     .joint = prow::both<knob::oscFrequency, &OscB::coarse, &OscB::fine>},
    {.knob = &OscB::kbt, .slot = &OscB::kbtWord, .law = knob::linear},
    {.knob = &OscB::wave, .max = 3},
    {.knob = &OscB::pma1, .slot = &OscB::pma1Word, .law = osck::modAmount},
    {.knob = &OscB::pma2, .slot = &OscB::pma2Word, .law = osck::modAmount},
    {.knob = &OscB::fma, .slot = &OscB::fmaWord, .law = osck::modAmount},
    {.knob = &OscB::pwma, .slot = &OscB::pwmaWord, .law = knob::linear},
    {.knob = &OscB::mute, .max = 1},
};

void OscB::update() {
    prow::update(paramRows, *this);
}

void OscB::setParam(Param p, int value) {
    prow::setParam(paramRows, *this, p, value, overrides);
}

int32 OscB::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void OscB::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
}

// Clears frequency and width as well as the phase, so without FM the phase stands still until the
// next controlTick supplies a pitch.
void OscB::reset(int startPhase) {
    history = 0;
    frequency = 0;
    width = 0;
    phase = sext24(startPhase);
}

void OscB::controlTick(int pitch, int mod1, int mod2, int pwm) {
    frequency = osck::pitchFrequency(pitch, mod1, mod2, {kbtWord, pma1Word, pma2Word, freqWord});
    // With no PWM input or a zero amount the width is 0, the same value reset leaves.
    width = scaledWidth(dsp24::storeShl(int64{sext24(pwm)} * pwmaWord, 4));
}

int32 OscB::processSample(int fm) {
    using dsp24::sext24, dsp24::store;
    fm = sext24(fm);
    // Frequency enters at half weight: 2^23 is half of the accumulator's unit of 2^24. FM is added
    // before the shifts below, so it scales along with the pitch for each waveform.
    const int64 c = int64{frequency} * (int64{1} << 23) + 2 * int64{fm} * fmaWord; // OscA's H / 2
    int32 out = 0;
    // The kernels take different fractions of the frequency word as their step. For a frequency of
    // 0x100000 without FM, the sine moves by 0x80000, the saw and pulse get 0x40000 and the
    // triangle gets 0x20000. The shifts belong to the kernels and can't be exchanged between
    // cases.
    switch (wave) {
    case OscA::sine:
        // The step comes before the output, so this sine is read at the new phase; OscC and the
        // sine slaves read the old one. The increment saturates in store, but the phase sum wraps.
        phase = sext24(int64{phase} + store(c));
        out = osck::sineOut(phase);
        break;
    case OscA::triangle:
        out = osck::triangleStep(phase, history, store(c >> 2), false);
        break;
    case OscA::saw: {
        const int64 g = osck::sawStep(phase, store(c >> 1));
        out = store(osck::withHistory(history, g >> 2) >> 2);
        break;
    }
    default: { // pulse
        const int64 g = osck::pulseStep(phase, store(c >> 1), width, dsp24::kMax);
        out = store(osck::withHistory(history, osck::wrap55(g) >> 1) >> 2);
        break;
    }
    }
    // Mute acts only on the result. Phase and history have already moved on, so an unmuted
    // oscillator resumes where it would have been.
    return mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// OscC
// ---------------------------------------------------------------------------

OscC::OscC() {
    update();
}

constexpr ParamRow<OscC> OscC::paramRows[] = {
    {.knob = &OscC::coarse,
     .slot = &OscC::freqWord,
     .joint = prow::both<knob::oscFrequency, &OscC::coarse, &OscC::fine>},
    {.knob = &OscC::fine,
     .slot = &OscC::freqWord,
     .joint = prow::both<knob::oscFrequency, &OscC::coarse, &OscC::fine>},
    {.knob = &OscC::kbt, .max = 1},
    {.knob = &OscC::pma1, .slot = &OscC::pma1Word, .law = osck::modAmount},
    {.knob = &OscC::fma, .slot = &OscC::fmaWord, .law = osck::modAmount},
    {.knob = &OscC::mute, .max = 1},
};

void OscC::update() {
    prow::update(paramRows, *this);
}

void OscC::setParam(Param p, int value) {
    prow::setParam(paramRows, *this, p, value, overrides);
}

int32 OscC::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void OscC::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
}

// The pitch cache goes back to its initial state along with the phase. The frequency field keeps
// its last value until the next sample rewrites it.
void OscC::reset(int startPhase) {
    phase = sext24(startPhase);
    pitchFactor = {};
}

int32 OscC::processSample(int pitch, int mod, int fm, int amp) {
    using dsp24::load, dsp24::sext24, dsp24::store;
    pitch = sext24(pitch), mod = sext24(mod), fm = sext24(fm), amp = sext24(amp);
    // Key tracking is a plain switch here: the pitch enters at unity or not at all. The doubled
    // product of two words lines up with the loaded pitch, so both can be summed in one
    // accumulator.
    const int64 x = (kbt ? load(pitch) : 0) + 2 * int64{mod} * pma1Word;
    const int32 e = pitchFactor(x);
    const int32 s = dsp24::rnd(osck::sineFull(phase)); // from the phase before the step
    const int64 base = osck::frequencyAcc(e, freqWord);
    // The published word leaves out the linear FM, which is added only to the phase step below.
    frequency = store(base);
    // Half the frequency per sample, as in OscB's sine; the FM product is taken four times so that
    // after the halving it has OscB's depth as well. Phase and step are summed before the single
    // shift, so the step is not rounded separately.
    phase = sext24((load(phase) + ((base + 4 * int64{fm} * fmaWord) >> 1)) >> 24);
    // A fractional multiply: amp 0x400000 (one half) with s 0x600000 gives 0x300000.
    return mute ? 0 : store(2 * int64{amp} * s);
}

// ---------------------------------------------------------------------------
// MasterOsc
// ---------------------------------------------------------------------------

MasterOsc::MasterOsc() {
    update();
}

// The key-tracking switch gets a word here, unlike OscC's, because controlTick passes it to the
// same pitchFrequency that takes OscB's continuous amount.
constexpr ParamRow<MasterOsc> MasterOsc::paramRows[] = {
    {.knob = &MasterOsc::coarse,
     .slot = &MasterOsc::freqWord,
     .joint = prow::both<knob::oscFrequency, &MasterOsc::coarse, &MasterOsc::fine>},
    {.knob = &MasterOsc::fine,
     .slot = &MasterOsc::freqWord,
     .joint = prow::both<knob::oscFrequency, &MasterOsc::coarse, &MasterOsc::fine>},
    {.knob = &MasterOsc::kbt, .max = 1, .slot = &MasterOsc::kbtWord, .law = osck::keyTrackSwitch},
    {.knob = &MasterOsc::pma1, .slot = &MasterOsc::pma1Word, .law = osck::modAmount},
    {.knob = &MasterOsc::pma2, .slot = &MasterOsc::pma2Word, .law = osck::modAmount},
};

void MasterOsc::update() {
    prow::update(paramRows, *this);
}

void MasterOsc::setParam(Param p, int value) {
    prow::setParam(paramRows, *this, p, value, overrides);
}

int32 MasterOsc::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void MasterOsc::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
}

// Keeps no phase, so there is nothing to reset; the result depends only on the inputs and the
// current words.
int32 MasterOsc::controlTick(int pitch, int mod1, int mod2) {
    frequency = osck::pitchFrequency(pitch, mod1, mod2, {kbtWord, pma1Word, pma2Word, freqWord});
    return frequency;
}

// ---------------------------------------------------------------------------
// OscSlvB
// ---------------------------------------------------------------------------

OscSlvB::OscSlvB() {
    update();
}

constexpr ParamRow<OscSlvB> OscSlvB::paramRows[] = {
    {.knob = &OscSlvB::detune,
     .slot = &OscSlvB::ratio,
     .joint = prow::both<knob::slaveRatio, &OscSlvB::detune, &OscSlvB::fine>},
    {.knob = &OscSlvB::fine,
     .slot = &OscSlvB::ratio,
     .joint = prow::both<knob::slaveRatio, &OscSlvB::detune, &OscSlvB::fine>},
    {.knob = &OscSlvB::pw, .slot = &OscSlvB::pwWord, .law = knob::centred},
    {.knob = &OscSlvB::pwma, .slot = &OscSlvB::pwmaWord, .law = knob::linear},
    {.knob = &OscSlvB::mute, .max = 1},
};

void OscSlvB::update() {
    prow::update(paramRows, *this);
    // restWidth depends on pwWord and pwmaWord, so it must be rebuilt after either changes;
    // setParam and setWord do the same. It lies within the Settings range, so copySettings carries
    // it over without a rebuild.
    restWidth = osck::pulseWidth(pwWord, pwmaWord, 0);
}

void OscSlvB::setParam(Param p, int value) {
    if (prow::setParam(paramRows, *this, p, value, overrides))
        restWidth = osck::pulseWidth(pwWord, pwmaWord, 0);
}

int32 OscSlvB::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void OscSlvB::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
    restWidth = osck::pulseWidth(pwWord, pwmaWord, 0);
}

void OscSlvB::reset(int startPhase) {
    history = 0;
    phase = sext24(startPhase);
}

int32 OscSlvB::processSample(int master, int pwm) {
    using dsp24::sext24;
    master = sext24(master), pwm = sext24(pwm);
    // At the unison ratio 0x10000 the step is a quarter of the master word, the fraction OscB
    // gives the same pulse kernel: master 0x100000 yields 0x40000.
    const int32 inc = dsp24::storeShl(int64{ratio} * master, 6);
    // The unmodulated width is the common case and comes from the stored value; it equals what
    // pulseWidth would return for a pwm of 0.
    const int32 width = pwm == 0 ? restWidth : osck::pulseWidth(pwWord, pwmaWord, pwm);
    const int64 g = osck::pulseStep(phase, inc, width, dsp24::kMax);
    const int32 out = dsp24::store(osck::withHistory(history, g >> 3));
    return mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// OscSlvE
// ---------------------------------------------------------------------------

int32 OscSlvE::processSample(int master, int fm) {
    using dsp24::sext24;
    master = sext24(master), fm = sext24(fm);
    const int32 out = osck::sineOut(phase); // from the phase before the step
    // The increment is saturated to a word first, then the sum wraps. The phase is public and may
    // be set from outside between samples.
    phase = sext24(int64{phase} + dsp24::store(knobs.incrementAcc(master, fm)));
    return knobs.mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// OscSlvFM
// ---------------------------------------------------------------------------

OscSlvFM::OscSlvFM() {
    update();
}

// The ratio word, negated; the low range lies three octaves down.
int32 OscSlvFM::ratioWord(const OscSlvFM& m) {
    const int64 ratio = knob::slaveRatio(m.detune, m.fine);
    // Unison, 0x10000 from the ratio law, becomes 0x40000 in the normal range and 0x8000 in the
    // low one, a factor of eight.
    const int64 r = m.lowRange ? ratio / 2 : 4 * ratio;
    // The sign makes room for the full limit: -0x800000 fits a signed 24-bit word, +0x800000 does
    // not. processSample subtracts the product to restore the direction.
    return static_cast<int32>(-std::min<int64>(r, 0x800000));
}

constexpr ParamRow<OscSlvFM> OscSlvFM::paramRows[] = {
    {.knob = &OscSlvFM::detune, .slot = &OscSlvFM::ratio, .joint = ratioWord},
    {.knob = &OscSlvFM::fine, .slot = &OscSlvFM::ratio, .joint = ratioWord},
    {.knob = &OscSlvFM::lowRange, .max = 1},
    {.knob = &OscSlvFM::fma, .slot = &OscSlvFM::fmaWord, .law = osck::modAmount},
    {.knob = &OscSlvFM::mute, .max = 1},
};

void OscSlvFM::update() {
    prow::update(paramRows, *this);
}

void OscSlvFM::setParam(Param p, int value) {
    prow::setParam(paramRows, *this, p, value, overrides);
}

int32 OscSlvFM::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void OscSlvFM::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
}

void OscSlvFM::reset(int startPhase) {
    fmPrev = 0;
    prevSync = 0;
    phase = sext24(startPhase);
}

int32 OscSlvFM::processSample(int master, int mod, int sync) {
    master = sext24(master), mod = sext24(mod), sync = sext24(sync);
    // The increment plus the change of the modulation: phase modulation.
    const int64 f = 2 * int64{mod} * fmaWord;
    // Because ratio is negative, subtracting its product moves the phase forward; at unison
    // (-0x40000) the step is half the master word. fmPrev must still hold the previous sample's
    // modulation here, so it is updated only afterwards.
    const int32 inc = dsp24::storeShl(f - load(fmPrev) - 2 * int64{ratio} * master, 4);
    fmPrev = store(f);

    const osck::SineTerms t = osck::sineTerms(phase); // a quarter-scale sine of the old phase
    const int32 out = dsp24::rnd(osck::sinePoly(t, 6586420, 2692502, 300372));

    // A sync edge replaces the step instead of adding to it, and puts the phase a quarter of the
    // way through the cycle. The output was already taken from the old phase, so the jump is heard
    // one sample later.
    if (dsp24::risingEdge(prevSync, sync))
        phase = 0x400000;
    else
        phase = sext24(int64{phase} + inc);
    return mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// SpectralOsc
// ---------------------------------------------------------------------------

SpectralOsc::SpectralOsc() {
    update();
}

constexpr ParamRow<SpectralOsc> SpectralOsc::paramRows[] = {
    {.knob = &SpectralOsc::coarse,
     .slot = &SpectralOsc::freqWord,
     .joint = prow::both<knob::oscFrequency, &SpectralOsc::coarse, &SpectralOsc::fine>},
    {.knob = &SpectralOsc::fine,
     .slot = &SpectralOsc::freqWord,
     .joint = prow::both<knob::oscFrequency, &SpectralOsc::coarse, &SpectralOsc::fine>},
    {.knob = &SpectralOsc::shape, .slot = &SpectralOsc::shapeWord, .law = knob::quarter},
    {.knob = &SpectralOsc::partials, .max = 1, .law = [](int k) { return k ? 0x400000 : 0; }},
    {.knob = &SpectralOsc::pma1, .slot = &SpectralOsc::pma1Word, .law = osck::modAmount},
    {.knob = &SpectralOsc::pma2, .slot = &SpectralOsc::pma2Word, .law = osck::modAmount},
    {.knob = &SpectralOsc::fma, .slot = &SpectralOsc::fmaWord, .law = osck::modAmount},
    {.knob = &SpectralOsc::shapeMod, .slot = &SpectralOsc::shapeModWord, .law = knob::linear},
    // Negative: the pitch term is subtracted.
    {.knob = &SpectralOsc::kbt, .max = 1, .law = [](int k) { return k ? dsp24::kMin : 0; }},
    {.knob = &SpectralOsc::mute, .max = 1},
};

void SpectralOsc::update() {
    prow::update(paramRows, *this);
    // Words that setWord leaves alone.
    kbtWord = word(Param::kbt);
    partialWord = word(Param::partials);
}

// Kbt and partials have no slot in the rows, yet the audio code reads kbtWord and partialWord, so
// both copies are refreshed whenever a change is reported.
void SpectralOsc::setParam(Param p, int value) {
    if (prow::setParam(paramRows, *this, p, value, overrides)) {
        kbtWord = word(Param::kbt);
        partialWord = word(Param::partials);
    }
}

int32 SpectralOsc::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void SpectralOsc::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
}

void SpectralOsc::reset(int startPhase) {
    amount = 0;
    frequency = 0;
    phase = sext24(startPhase);
}

void SpectralOsc::controlTick(int pitch, int mod1, int mod2, int shapeIn) {
    pitch = sext24(pitch), mod1 = sext24(mod1), mod2 = sext24(mod2), shapeIn = sext24(shapeIn);
    // With key tracking on, kbtWord is -2^23, so the term becomes pitch * 2^24: exactly the pitch
    // at unity, which the largest positive word could not reach.
    const int64 x = 2 * (int64{mod1} * pma1Word + int64{mod2} * pma2Word - int64{pitch} * kbtWord);
    const int32 e = osck::pitchExp(x);
    const int64 shapeAcc = load(shapeWord) + 2 * int64{shapeIn} * shapeModWord;
    // Negative shapes are cut to 0 and the rest is taken four times: a shape word of 0x100000
    // gives 0x400000, and 0x200000 or more is held at full scale.
    const int64 h = std::min<int64>(std::max<int64>(0, shapeAcc) >> 22, dsp24::kMax);

    const int64 base = osck::frequencyAcc(e, freqWord);
    frequency = store(base);
    // The amount falls linearly to 0 as the frequency word rises to 2^21 (6 kHz).
    const int64 room = load(dsp24::kMax) - 4 * base;
    // At a frequency word of 2^20 about half of the room is left, so the amount is about h / 2;
    // from 2^21 upwards the room is negative and only the plain sine remains. The last branch
    // holds the factor at full scale.
    if (room < 0)
        amount = 0;
    else if (room < dsp24::kAccMax)
        amount = static_cast<int32>(((room >> 24) * h) >> 23);
    else
        amount = static_cast<int32>((h * dsp24::kMax) >> 23);
}

int32 SpectralOsc::processSample(int fm) {
    fm = sext24(fm);
    const int32 p = phase;
    // Advances by half the frequency word plus FM, truncated once; everything below uses the old
    // phase p.
    phase = sext24((load(p) + int64{frequency} * (int64{1} << 23) + 2 * int64{fm} * fmaWord) >> 24);

    // With partials on, the second sine runs a quarter cycle ahead at the same rate. With it off,
    // it runs at twice the rate: half a cycle later it has the same value while c has changed
    // sign, so the output changes sign too and only odd harmonics remain.
    const int32 second = partials ? sext24(int64{p} + partialWord) : sext24(2 * int64{p});
    const int64 f = store(osck::sineFull(second));
    const int64 c = osck::sineHalf(p) >> 24;

    // 0.25 * (1 + a^2 - 2a * f): the divisor that sets the harmonic series.
    const int64 a = amount;
    // The bracket can reach 4 (a near 1, f near -1), and the factor of 0.25 brings that down to
    // full scale. With a at 0, d is 0x200000.
    const int32 d = store(((int64{1} << 46) + a * a - 2 * a * f) >> 1);

    // 256 * |c| / d in twelve division steps, limited to 2047.
    const int64 mag = dsp24::magnitude(c);
    // The division works on the magnitude and the sign is put back afterwards. With a at 0 and c
    // at its half-scale peak of 2^22, q is 512 and the output 0x200000. The quotient has whole
    // steps only, so the output moves in steps of 4096.
    const int64 q = osck::divN(mag << 21, d, 12, 0) & 0xFFF;
    const int32 out = static_cast<int32>(c < 0 ? -q * 4096 : q * 4096);
    return mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// OscSineBank
// ---------------------------------------------------------------------------

OscSineBank::OscSineBank() {
    for (Partial& k : partial) prow::update(partialRows, k);
}

// These rows describe a single Partial, so each partial has its own words and override flags, and
// the setters pick the element before using them.
constexpr ParamRow<OscSineBank::Partial> OscSineBank::partialRows[] = {
    {.knob = &Partial::detune,
     .slot = &Partial::ratio,
     .joint = prow::both<knob::slaveRatio, &Partial::detune, &Partial::fine>},
    {.knob = &Partial::fine,
     .slot = &Partial::ratio,
     .joint = prow::both<knob::slaveRatio, &Partial::detune, &Partial::fine>},
    {.knob = &Partial::level, .slot = &Partial::levelWord, .law = osck::modAmount},
    {.knob = &Partial::mute, .max = 1},
};

void OscSineBank::setParam(Param p, int index, int value) {
    if (index < 0 || index >= kPartials) return;
    prow::setParam(partialRows, partial[index], p, value, partial[index].overrides);
}

int32 OscSineBank::word(Param p, int index) const {
    if (index < 0 || index >= kPartials) return 0;
    return prow::word(partialRows, partial[index], p);
}

void OscSineBank::setWord(Param p, int index, int32 w) {
    if (index < 0 || index >= kPartials) return;
    prow::setWord(partialRows, partial[index], p, w, partial[index].overrides);
}

void OscSineBank::reset(const int (&startPhases)[kPartials]) {
    for (int i = 0; i < kPartials; ++i) partial[i].phase = sext24(startPhases[i]);
    prevSync = 0;
}

int32 OscSineBank::processSample(int master, int base, int sync, const int* partialGains) {
    master = sext24(master), base = sext24(base), sync = sext24(sync);
    int32 old[kPartials];
    for (int i = 0; i < kPartials; ++i) {
        Partial& k = partial[i];
        old[i] = k.phase;
        // At a ratio of 0x10000 the step is half the master word. Muted partials are stepped too
        // and so keep their place.
        k.phase = sext24(int64{k.phase} + ((int64{master} * k.ratio) >> 17));
    }
    // Runs after the stepping loop so that the sync position wins over the step just made.
    if (dsp24::risingEdge(prevSync, sync))
        for (Partial& k : partial) k.phase = 0x400000;

    // The output still comes from the phases before the step (and the sync).
    int64 acc = int64{base} * (int64{1} << 23);
    for (int i = 0; i < kPartials; ++i) {
        const Partial& k = partial[i];
        if (k.mute) continue;
        const int32 s = store(osck::sineHalf(old[i])); // a half-scale word
        // Missing gains act like a gain of 0x200000 for each partial, since 2 * s * 2^21 >> 24 is
        // s >> 2.
        const int64 out = partialGains ? store(2 * int64{s} * sext24(partialGains[i])) : s >> 2;
        acc += 2 * out * k.levelWord;
    }
    // The base went in at half weight, and this doubling returns it at unity. The partials are
    // summed in 64 bits and brought back to a word only here, so sums beyond a word on the way can
    // still cancel.
    return dsp24::storeShl(acc, 1);
}

} // namespace zarn
