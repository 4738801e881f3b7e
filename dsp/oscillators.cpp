#include "dsp/oscillators.h"

#include "dsp/tables.h"

namespace zarn {

using dsp24::load;
using dsp24::sext24;
using dsp24::store;

namespace {

// Scales a pulse width by 0.98 so that the narrowest pulse keeps both levels.
int32 scaledWidth(int64 width) {
    return static_cast<int32>((width * 16441672) >> 24);
}

} // namespace

// ---------------------------------------------------------------------------
// OscB
// ---------------------------------------------------------------------------

OscB::OscB() {
    update();
}

void OscB::setParam(Param p, int value) {
    const int k = knob::clamp(value);
    switch (p) {
    case Param::coarse:
        coarse = k;
        break;
    case Param::fine:
        fine = k;
        break;
    case Param::kbt:
        kbt = k;
        break;
    case Param::wave:
        wave = knob::clamp(value, 3);
        break;
    case Param::pma1:
        pma1 = k;
        break;
    case Param::pma2:
        pma2 = k;
        break;
    case Param::fma:
        fma = k;
        break;
    case Param::pwma:
        pwma = k;
        break;
    case Param::mute:
        mute = knob::toSwitch(value);
        break;
    }
    update();
}

int32 OscB::word(Param p) const {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return knob::oscFrequency(coarse, fine);
    case Param::kbt:
        return knob::linear(kbt);
    case Param::wave:
        return wave;
    case Param::pma1:
        return osck::modAmount(pma1);
    case Param::pma2:
        return osck::modAmount(pma2);
    case Param::fma:
        return osck::modAmount(fma);
    case Param::pwma:
        return knob::linear(pwma);
    case Param::mute:
        return mute;
    }
    return 0;
}

int32* OscB::wordSlot(Param p) {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return &freqWord;
    case Param::kbt:
        return &kbtWord;
    case Param::pma1:
        return &pma1Word;
    case Param::pma2:
        return &pma2Word;
    case Param::fma:
        return &fmaWord;
    case Param::pwma:
        return &pwmaWord;
    case Param::wave:
    case Param::mute:
        break;
    }
    return nullptr;
}

void OscB::update() {
    for (Param p : {Param::coarse, Param::kbt, Param::pma1, Param::pma2, Param::fma, Param::pwma})
        *wordSlot(p) = word(p);
}

void OscB::setWord(Param p, int32 w) {
    if (int32* slot = wordSlot(p)) *slot = w;
}

void OscB::reset(int startPhase) {
    history = 0;
    frequency = 0;
    width = 0;
    phase = sext24(startPhase);
}

void OscB::controlTick(int pitch, int mod1, int mod2, int pwm) {
    pitch = sext24(pitch), mod1 = sext24(mod1), mod2 = sext24(mod2), pwm = sext24(pwm);
    const int32 e =
        OscA::pitchExp(osck::pitchInput(pitch, kbtWord, mod1, pma1Word, mod2, pma2Word));
    frequency = store(osck::frequencyAcc(e, freqWord));
    width = scaledWidth(dsp24::storeShl(int64{pwm} * pwmaWord, 4));
}

int32 OscB::processSample(int fm) {
    fm = sext24(fm);
    const int64 c = int64{frequency} * (int64{1} << 23) + 2 * int64{fm} * fmaWord; // OscA's H / 2
    int32 out = 0;
    switch (wave) {
    case 0:
        phase = sext24(int64{phase} + store(c));
        out = osck::sineOut(phase);
        break;
    case 1:
        out = osck::triangleStep(phase, history, store(c >> 2), false);
        break;
    case 2: {
        const int64 g = osck::sawStep(phase, store(c >> 1), false, 0, false, 0);
        out = store(osck::withHistory(history, g >> 2) >> 2);
        break;
    }
    default: {
        const int64 g =
            osck::pulseStep(phase, store(c >> 1), width, dsp24::kMax, false, dsp24::kMax);
        out = store(osck::withHistory(history, osck::wrap55(g) >> 1) >> 2);
        break;
    }
    }
    return mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// OscC
// ---------------------------------------------------------------------------

OscC::OscC() {
    update();
}

void OscC::setParam(Param p, int value) {
    const int k = knob::clamp(value);
    switch (p) {
    case Param::coarse:
        coarse = k;
        break;
    case Param::fine:
        fine = k;
        break;
    case Param::kbt:
        kbt = knob::toSwitch(value);
        break;
    case Param::pma1:
        pma1 = k;
        break;
    case Param::fma:
        fma = k;
        break;
    case Param::mute:
        mute = knob::toSwitch(value);
        break;
    }
    update();
}

int32 OscC::word(Param p) const {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return knob::oscFrequency(coarse, fine);
    case Param::kbt:
        return kbt;
    case Param::pma1:
        return osck::modAmount(pma1);
    case Param::fma:
        return osck::modAmount(fma);
    case Param::mute:
        return mute;
    }
    return 0;
}

int32* OscC::wordSlot(Param p) {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return &freqWord;
    case Param::pma1:
        return &pma1Word;
    case Param::fma:
        return &fmaWord;
    case Param::kbt:
    case Param::mute:
        break;
    }
    return nullptr;
}

void OscC::update() {
    for (Param p : {Param::coarse, Param::pma1, Param::fma}) *wordSlot(p) = word(p);
}

void OscC::setWord(Param p, int32 w) {
    if (int32* slot = wordSlot(p)) *slot = w;
}

void OscC::reset(int startPhase) {
    phase = sext24(startPhase);
}

int32 OscC::processSample(int pitch, int mod, int fm, int amp) {
    pitch = sext24(pitch), mod = sext24(mod), fm = sext24(fm), amp = sext24(amp);
    const int64 x = (kbt ? load(pitch) : 0) + 2 * int64{mod} * pma1Word;
    const int32 e = OscA::pitchExp(x);
    const int32 s = dsp24::rnd(osck::sineFull(phase)); // from the phase before the step
    const int64 base = osck::frequencyAcc(e, freqWord);
    frequency = store(base);
    phase = sext24((load(phase) + ((base + 4 * int64{fm} * fmaWord) >> 1)) >> 24);
    return mute ? 0 : store(2 * int64{amp} * s);
}

// ---------------------------------------------------------------------------
// MasterOsc
// ---------------------------------------------------------------------------

MasterOsc::MasterOsc() {
    update();
}

void MasterOsc::setParam(Param p, int value) {
    const int k = knob::clamp(value);
    switch (p) {
    case Param::coarse:
        coarse = k;
        break;
    case Param::fine:
        fine = k;
        break;
    case Param::kbt:
        kbt = knob::toSwitch(value);
        break;
    case Param::pma1:
        pma1 = k;
        break;
    case Param::pma2:
        pma2 = k;
        break;
    }
    update();
}

int32 MasterOsc::word(Param p) const {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return knob::oscFrequency(coarse, fine);
    case Param::kbt:
        return kbt ? 0x400000 : 0;
    case Param::pma1:
        return osck::modAmount(pma1);
    case Param::pma2:
        return osck::modAmount(pma2);
    }
    return 0;
}

int32* MasterOsc::wordSlot(Param p) {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return &freqWord;
    case Param::kbt:
        return &kbtWord;
    case Param::pma1:
        return &pma1Word;
    case Param::pma2:
        return &pma2Word;
    }
    return nullptr;
}

void MasterOsc::update() {
    for (Param p : {Param::coarse, Param::kbt, Param::pma1, Param::pma2}) *wordSlot(p) = word(p);
}

void MasterOsc::setWord(Param p, int32 w) {
    if (int32* slot = wordSlot(p)) *slot = w;
}

int32 MasterOsc::controlTick(int pitch, int mod1, int mod2) {
    pitch = sext24(pitch), mod1 = sext24(mod1), mod2 = sext24(mod2);
    const int32 e =
        OscA::pitchExp(osck::pitchInput(pitch, kbtWord, mod1, pma1Word, mod2, pma2Word));
    frequency = store(osck::frequencyAcc(e, freqWord));
    return frequency;
}

// ---------------------------------------------------------------------------
// OscSlvB
// ---------------------------------------------------------------------------

OscSlvB::OscSlvB() {
    update();
}

void OscSlvB::setParam(Param p, int value) {
    const int k = knob::clamp(value);
    switch (p) {
    case Param::detune:
        detune = k;
        break;
    case Param::fine:
        fine = k;
        break;
    case Param::pw:
        pw = k;
        break;
    case Param::pwma:
        pwma = k;
        break;
    case Param::mute:
        mute = knob::toSwitch(value);
        break;
    }
    update();
}

int32 OscSlvB::word(Param p) const {
    switch (p) {
    case Param::detune:
    case Param::fine:
        return knob::slaveRatio(detune, fine);
    case Param::pw:
        return knob::centred(pw);
    case Param::pwma:
        return knob::linear(pwma);
    case Param::mute:
        return mute;
    }
    return 0;
}

int32* OscSlvB::wordSlot(Param p) {
    switch (p) {
    case Param::detune:
    case Param::fine:
        return &ratio;
    case Param::pw:
        return &pwWord;
    case Param::pwma:
        return &pwmaWord;
    case Param::mute:
        break;
    }
    return nullptr;
}

void OscSlvB::update() {
    for (Param p : {Param::detune, Param::pw, Param::pwma}) *wordSlot(p) = word(p);
}

void OscSlvB::setWord(Param p, int32 w) {
    if (int32* slot = wordSlot(p)) *slot = w;
}

void OscSlvB::reset(int startPhase) {
    history = 0;
    phase = sext24(startPhase);
}

int32 OscSlvB::processSample(int master, int pwm) {
    master = sext24(master), pwm = sext24(pwm);
    const int32 inc = dsp24::storeShl(int64{ratio} * master, 6);
    const int32 width = osck::pulseWidth(pwWord, pwmaWord, pwm);
    const int64 g = osck::pulseStep(phase, inc, width, dsp24::kMax, false, dsp24::kMax);
    const int32 out = store(osck::withHistory(history, g >> 3));
    return mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// OscSlvE
// ---------------------------------------------------------------------------

int32 OscSlvE::processSample(int master, int fm) {
    master = sext24(master), fm = sext24(fm);
    const int32 out = osck::sineOut(phase); // from the phase before the step
    phase = sext24(int64{phase} + store(knobs.incrementAcc(master, fm)));
    return knobs.mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// OscSlvFM
// ---------------------------------------------------------------------------

OscSlvFM::OscSlvFM() {
    update();
}

void OscSlvFM::setParam(Param p, int value) {
    const int k = knob::clamp(value);
    switch (p) {
    case Param::detune:
        detune = k;
        break;
    case Param::fine:
        fine = k;
        break;
    case Param::lowRange:
        lowRange = knob::toSwitch(value);
        break;
    case Param::fma:
        fma = k;
        break;
    case Param::mute:
        mute = knob::toSwitch(value);
        break;
    }
    update();
}

int32 OscSlvFM::word(Param p) const {
    switch (p) {
    case Param::detune:
    case Param::fine: {
        const int64 ratio = knob::slaveRatio(detune, fine);
        const int64 r = lowRange ? ratio / 2 : 4 * ratio;
        return static_cast<int32>(-std::min<int64>(r, 0x800000));
    }
    case Param::lowRange:
        return lowRange;
    case Param::fma:
        return osck::modAmount(fma);
    case Param::mute:
        return mute;
    }
    return 0;
}

int32* OscSlvFM::wordSlot(Param p) {
    switch (p) {
    case Param::detune:
    case Param::fine:
        return &ratio;
    case Param::fma:
        return &fmaWord;
    case Param::lowRange:
    case Param::mute:
        break;
    }
    return nullptr;
}

void OscSlvFM::update() {
    for (Param p : {Param::detune, Param::fma}) *wordSlot(p) = word(p);
}

void OscSlvFM::setWord(Param p, int32 w) {
    if (int32* slot = wordSlot(p)) *slot = w;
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
    const int32 inc = dsp24::storeShl(f - load(fmPrev) - 2 * int64{ratio} * master, 4);
    fmPrev = store(f);

    const osck::SineTerms t = osck::sineTerms(phase); // a quarter-scale sine of the old phase
    const int32 out = dsp24::rnd(osck::sinePoly(t, 6586420, 2692502, 300372));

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

void SpectralOsc::setParam(Param p, int value) {
    const int k = knob::clamp(value);
    switch (p) {
    case Param::coarse:
        coarse = k;
        break;
    case Param::fine:
        fine = k;
        break;
    case Param::shape:
        shape = k;
        break;
    case Param::partials:
        partials = knob::toSwitch(value);
        break;
    case Param::pma1:
        pma1 = k;
        break;
    case Param::pma2:
        pma2 = k;
        break;
    case Param::fma:
        fma = k;
        break;
    case Param::shapeMod:
        shapeMod = k;
        break;
    case Param::kbt:
        kbt = knob::toSwitch(value);
        break;
    case Param::mute:
        mute = knob::toSwitch(value);
        break;
    }
    update();
}

int32 SpectralOsc::word(Param p) const {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return knob::oscFrequency(coarse, fine);
    case Param::shape:
        return shape == 127 ? 0x200000 : shape * 16384;
    case Param::partials:
        return partials ? 0x400000 : 0;
    case Param::pma1:
        return osck::modAmount(pma1);
    case Param::pma2:
        return osck::modAmount(pma2);
    case Param::fma:
        return osck::modAmount(fma);
    case Param::shapeMod:
        return knob::linear(shapeMod);
    case Param::kbt:
        return kbt ? dsp24::kMin : 0; // negative: the pitch term is subtracted
    case Param::mute:
        return mute;
    }
    return 0;
}

int32* SpectralOsc::wordSlot(Param p) {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return &freqWord;
    case Param::shape:
        return &shapeWord;
    case Param::pma1:
        return &pma1Word;
    case Param::pma2:
        return &pma2Word;
    case Param::fma:
        return &fmaWord;
    case Param::shapeMod:
        return &shapeModWord;
    case Param::partials:
    case Param::kbt:
    case Param::mute:
        break;
    }
    return nullptr;
}

void SpectralOsc::update() {
    for (Param p :
         {Param::coarse, Param::shape, Param::pma1, Param::pma2, Param::fma, Param::shapeMod})
        *wordSlot(p) = word(p);
    kbtWord = word(Param::kbt);
    partialWord = word(Param::partials);
}

void SpectralOsc::setWord(Param p, int32 w) {
    if (int32* slot = wordSlot(p)) *slot = w;
}

void SpectralOsc::reset(int startPhase) {
    amount = 0;
    frequency = 0;
    phase = sext24(startPhase);
}

void SpectralOsc::controlTick(int pitch, int mod1, int mod2, int shapeIn) {
    pitch = sext24(pitch), mod1 = sext24(mod1), mod2 = sext24(mod2), shapeIn = sext24(shapeIn);
    const int64 x = 2 * (int64{mod1} * pma1Word + int64{mod2} * pma2Word - int64{pitch} * kbtWord);
    const int32 e = OscA::pitchExp(x);
    const int64 shapeAcc = load(shapeWord) + 2 * int64{shapeIn} * shapeModWord;
    const int64 h = std::min<int64>(std::max<int64>(0, shapeAcc) >> 22, dsp24::kMax);

    const int64 base = osck::frequencyAcc(e, freqWord);
    frequency = store(base);
    // The amount falls linearly to 0 as the frequency word rises to 2^21 (6 kHz).
    const int64 room = load(dsp24::kMax) - 4 * base;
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
    phase = sext24((load(p) + int64{frequency} * (int64{1} << 23) + 2 * int64{fm} * fmaWord) >> 24);

    const int32 second = partials ? sext24(int64{p} + partialWord) : sext24(2 * int64{p});
    const int64 f = store(osck::sineFull(second));
    const int64 c = osck::sineHalf(p) >> 24;

    // 0.25 * (1 + a^2 - 2a * f): the divisor that sets the harmonic series.
    const int64 a = amount;
    const int32 d = store(((int64{1} << 46) + a * a - 2 * a * f) >> 1);

    // 256 * |c| / d in twelve division steps, limited to 2047.
    const int64 mag = dsp24::magnitude(c);
    const int64 q = osck::divN(mag << 21, d, 12, 0) & 0xFFF;
    const int32 out = static_cast<int32>(c < 0 ? -q * 4096 : q * 4096);
    return mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// OscSineBank
// ---------------------------------------------------------------------------

OscSineBank::OscSineBank() {
    for (Partial& k : partial) update(k);
}

int32 OscSineBank::lawWord(const Partial& k, Param p) {
    switch (p) {
    case Param::detune:
    case Param::fine:
        return knob::slaveRatio(k.detune, k.fine);
    case Param::level:
        return osck::modAmount(k.level);
    case Param::mute:
        return k.mute;
    }
    return 0;
}

int32* OscSineBank::wordSlot(Partial& k, Param p) {
    switch (p) {
    case Param::detune:
    case Param::fine:
        return &k.ratio;
    case Param::level:
        return &k.levelWord;
    case Param::mute:
        break;
    }
    return nullptr;
}

void OscSineBank::update(Partial& k) {
    k.ratio = lawWord(k, Param::detune);
    k.levelWord = lawWord(k, Param::level);
}

void OscSineBank::setParam(Param p, int index, int value) {
    if (index < 0 || index >= kPartials) return;
    Partial& k = partial[index];
    switch (p) {
    case Param::detune:
        k.detune = knob::clamp(value);
        break;
    case Param::fine:
        k.fine = knob::clamp(value);
        break;
    case Param::level:
        k.level = knob::clamp(value);
        break;
    case Param::mute:
        k.mute = knob::toSwitch(value);
        break;
    }
    update(k);
}

int32 OscSineBank::word(Param p, int index) const {
    if (index < 0 || index >= kPartials) return 0;
    return lawWord(partial[index], p);
}

void OscSineBank::setWord(Param p, int index, int32 w) {
    if (index < 0 || index >= kPartials) return;
    if (int32* slot = wordSlot(partial[index], p)) *slot = w;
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
        k.phase = sext24(int64{k.phase} + ((int64{master} * k.ratio) >> 17));
    }
    if (dsp24::risingEdge(prevSync, sync))
        for (Partial& k : partial) k.phase = 0x400000;

    // The output still comes from the phases before the step (and the sync).
    int64 acc = int64{base} * (int64{1} << 23);
    for (int i = 0; i < kPartials; ++i) {
        const Partial& k = partial[i];
        if (k.mute) continue;
        const int32 s = store(osck::sineHalf(old[i])); // a half-scale word
        const int64 out = partialGains ? store(2 * int64{s} * sext24(partialGains[i])) : s >> 2;
        acc += 2 * out * k.levelWord;
    }
    return dsp24::storeShl(acc, 1);
}

} // namespace zarn
