#include "dsp/candidate_modules.h"

#include "dsp/osc_a.h"

namespace zarn {

// ---------------------------------------------------------------------------
// OscSlvC and FormantOsc
// ---------------------------------------------------------------------------

namespace {

// The formant shift register: shift left within 24 bits, feeding back 0x872B41
// when the top bit falls out.
int32 formantNext(int32 x) {
    int64 y = (int64{x} << 1) & 0xFFFFFF;
    if (x & 0x800000) y ^= 0x872B41;
    return dsp24::sext24(y);
}

// The low-pass opens with the frequency, from 6207570 towards 8304722.
int32 formantLowpass(int32 frequency) {
    const int64 d = frequency >> 3; // the sub-step increment
    if (frequency >= 0x100000) return 8304722;
    return dsp24::store(dsp24::load(6207570) + 32 * d * (int64{1} << 24) - 2048 * d * d);
}

} // namespace

// OscSlvC

void OscSlvC::reset(int startPhase) {
    history = 0;
    phase = dsp24::sext24(startPhase);
}

int32 OscSlvC::processSample(int master, int fm) {
    master = dsp24::sext24(master), fm = dsp24::sext24(fm);
    const int64 c = knobs.incrementAcc(master, fm);
    // The first half-step takes the exact increment c / 2, low bits and all.
    const int64 g = osck::sawStep(phase, dsp24::store(c >> 1), false, 0, true, c >> 1);
    const int32 out = dsp24::store(osck::withHistory(history, g >> 4));
    return knobs.mute ? 0 : out;
}

// FormantOsc

FormantOsc::FormantOsc() {
    update();
}

void FormantOsc::setParam(Param p, int value) {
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
    case Param::mute:
        mute = knob::toSwitch(value);
        break;
    case Param::timbre:
        timbre = k;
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

int32 FormantOsc::word(Param p) const {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return knob::oscFrequency(coarse, fine);
    case Param::kbt:
        return kbt ? 0x400000 : 0;
    case Param::mute:
        return mute;
    case Param::timbre:
        return timbre * 0x8000;
    case Param::pma1:
        return osck::modAmount(pma1);
    case Param::pma2:
        return osck::modAmount(pma2);
    }
    return 0;
}

int32* FormantOsc::wordSlot(Param p) {
    switch (p) {
    case Param::coarse:
    case Param::fine:
        return &freqWord;
    case Param::timbre:
        return &timbreWord;
    case Param::pma1:
        return &pma1Word;
    case Param::pma2:
        return &pma2Word;
    case Param::kbt:
    case Param::mute:
        break;
    }
    return nullptr;
}

void FormantOsc::update() {
    for (Param p : {Param::coarse, Param::timbre, Param::pma1, Param::pma2}) *wordSlot(p) = word(p);
    kbtWord = word(Param::kbt);
}

void FormantOsc::setWord(Param p, int32 w) {
    if (int32* slot = wordSlot(p)) *slot = w;
}

void FormantOsc::reset(int startPhase) {
    smooth = 0;
    noise = -0x10C929; // the pattern 0xEF36D7
    phase = dsp24::sext24(startPhase);
    frequency = 0;
    lowpass = formantLowpass(frequency);
    seed = 7711;
}

void FormantOsc::controlTick(int pitch, int mod1, int mod2, int timbreIn) {
    pitch = dsp24::sext24(pitch), mod1 = dsp24::sext24(mod1), mod2 = dsp24::sext24(mod2);
    timbreIn = dsp24::sext24(timbreIn);
    const int32 e =
        OscA::pitchExp(osck::pitchInput(pitch, kbtWord, mod1, pma1Word, mod2, pma2Word));
    frequency = dsp24::store(osck::frequencyAcc(e, freqWord));
    lowpass = formantLowpass(frequency);
    // The seed is odd, so the register never starts from zero.
    const int64 s = (int64{timbreWord} + timbreIn) & ~int64{0x7FFF};
    seed = dsp24::clampWord(s + 1);
}

int32 FormantOsc::processSample() {
    const int64 d = frequency >> 3; // the sub-step increment
    int32 out = 0;
    for (int i = 0; i < 4; ++i) {
        const int64 ph = (d + phase) * (int64{1} << 24);
        int32 v = 0;
        if (ph < dsp24::kAccMin || ph > dsp24::kAccMax) {
            noise = formantNext(seed); // the phase wrapped: a new period
        } else {
            v = dsp24::store(dsp24::load(noise) + 2 * int64{lowpass} * (int64{smooth} - noise));
            noise = formantNext(noise);
        }
        smooth = v;
        phase = dsp24::sext24(ph >> 24);
        out += v >> 2;
    }
    return mute ? 0 : out;
}

// ---------------------------------------------------------------------------
// Switches and the level adder
// ---------------------------------------------------------------------------

void LevelSwitch::setLevel(int k) {
    level = knob::clamp(k);
    levelWord = word();
}

int LevelSwitch::word() const {
    return osck::modAmount(level);
}

void LevAdd::setParams(int k, int u) {
    unipolar = u != 0;
    level = knob::clamp(k);
    offsetWord = word();
}

int LevAdd::word() const {
    if (level >= 127) return 0x200000; // full scale in both modes
    return unipolar ? level * 16384 : level * 32768 - 0x200000;
}

} // namespace zarn
