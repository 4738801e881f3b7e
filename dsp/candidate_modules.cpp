#include "dsp/candidate_modules.h"

#include "dsp/osc_kernels.h"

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

// The low-pass opens with the frequency, from 6207570 towards 0.99.
int32 formantLowpass(int32 frequency) {
    const int64 d = frequency >> 3; // the sub-step increment
    if (frequency >= 0x100000) return dsp24::q23(0.99);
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
    const int64 g = osck::sawFrom(phase, dsp24::store(c >> 1), dsp24::load(phase) + (c >> 1));
    const int32 out = dsp24::store(osck::withHistory(history, g >> 4));
    return knobs.mute ? 0 : out;
}

// FormantOsc

FormantOsc::FormantOsc() {
    update();
}

constexpr ParamRow<FormantOsc> FormantOsc::paramRows[] = {
    {.knob = &FormantOsc::coarse,
     .slot = &FormantOsc::freqWord,
     .joint = prow::both<knob::oscFrequency, &FormantOsc::coarse, &FormantOsc::fine>},
    {.knob = &FormantOsc::fine,
     .slot = &FormantOsc::freqWord,
     .joint = prow::both<knob::oscFrequency, &FormantOsc::coarse, &FormantOsc::fine>},
    {.knob = &FormantOsc::kbt, .max = 1, .law = osck::keyTrackSwitch},
    {.knob = &FormantOsc::mute, .max = 1},
    {.knob = &FormantOsc::timbre,
     .slot = &FormantOsc::timbreWord,
     .law = [](int k) { return k * 0x8000; }},
    {.knob = &FormantOsc::pma1, .slot = &FormantOsc::pma1Word, .law = osck::modAmount},
    {.knob = &FormantOsc::pma2, .slot = &FormantOsc::pma2Word, .law = osck::modAmount},
};

void FormantOsc::update() {
    prow::update(paramRows, *this);
    kbtWord = word(Param::kbt); // a switch: setWord leaves it alone
}

void FormantOsc::setParam(Param p, int value) {
    if (prow::setParam(paramRows, *this, p, value, overrides))
        kbtWord = word(Param::kbt); // a switch: setWord leaves it alone
}

int32 FormantOsc::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void FormantOsc::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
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
    frequency = osck::pitchFrequency(pitch, mod1, mod2, {kbtWord, pma1Word, pma2Word, freqWord});
    timbreIn = dsp24::sext24(timbreIn);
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

int32 LevelSwitch::word() const {
    return osck::modAmount(level);
}

void LevAdd::setParams(int k, int u) {
    unipolar = u != 0;
    level = knob::clamp(k);
    offsetWord = word();
}

int32 LevAdd::word() const {
    if (level >= 127) return dsp24::kControlUnity; // full scale in both modes
    return unipolar ? level * 16384 : level * 32768 - dsp24::kControlUnity;
}

} // namespace zarn
