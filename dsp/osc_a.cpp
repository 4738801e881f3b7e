#include "dsp/osc_a.h"

#include "dsp/tables.h"

namespace zarn {

using dsp24::load;
using dsp24::sext24;
using dsp24::store;

OscA::OscA() {
    update();
}

int32 OscA::noteSignal(int key, int bend) {
    return sext24(int64{bend} + int64{key} * 0x8000 - 0x200000);
}

void OscA::setParams(int coarseKnob, int fineKnob, int kbtKnob) {
    coarse = knob::clamp(coarseKnob);
    fine = knob::clamp(fineKnob);
    kbt = knob::clamp(kbtKnob);
    update();
}

constexpr ParamRow<OscA> OscA::paramRows[] = {
    {.knob = &OscA::coarse,
     .slot = &OscA::freqWord,
     .joint = prow::both<knob::oscFrequency, &OscA::coarse, &OscA::fine>},
    {.knob = &OscA::fine,
     .slot = &OscA::freqWord,
     .joint = prow::both<knob::oscFrequency, &OscA::coarse, &OscA::fine>},
    {.knob = &OscA::kbt, .slot = &OscA::kbtWord, .law = knob::linear},
    {.knob = &OscA::pw, .slot = &OscA::pwWord, .law = knob::centred},
    {.knob = &OscA::wave, .max = 3},
    {.knob = &OscA::pma1, .slot = &OscA::pma1Word, .law = osck::modAmount},
    {.knob = &OscA::pma2, .slot = &OscA::pma2Word, .law = osck::modAmount},
    {.knob = &OscA::fma, .slot = &OscA::fmaWord, .law = osck::modAmount},
    {.knob = &OscA::pwma, .slot = &OscA::pwmaWord, .law = knob::linear},
    {.knob = &OscA::mute, .max = 1},
};

void OscA::update() {
    prow::update(paramRows, *this);
}

void OscA::setParam(Param p, int value) {
    prow::setKnob(paramRows, *this, p, value);
    update();
}

int32 OscA::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void OscA::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w);
}

void OscA::reset(int startPhase) {
    prevSync = 0;
    history = 0;
    phase = sext24(startPhase);
}

int32 OscA::processSample(int pitch, int mod1, int mod2, int pwm, int sync, int fm) {
    // Inputs are words; wrapping a wider int keeps the products in range.
    pitch = sext24(pitch), mod1 = sext24(mod1), mod2 = sext24(mod2);
    pwm = sext24(pwm), sync = sext24(sync), fm = sext24(fm);

    const int32 e =
        osck::pitchExp(osck::pitchInput(pitch, kbtWord, mod1, pma1Word, mod2, pma2Word));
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
    case saw: {
        const int64 g = osck::sawStep(phase, store(h >> 2), {.sync = edge});
        out = store(osck::withHistory(history, g >> 2) >> 2);
        break;
    }
    default: { // pulse
        const int32 width = osck::pulseWidth(pwWord, pwmaWord, pwm);
        const int64 g = osck::pulseStep(phase, store(h >> 2), width, dsp24::kMax,
                                        {.sync = edge, .syncPhase = dsp24::kMax});
        out = store(osck::withHistory(history, osck::wrap55(g) >> 1) >> 2);
        break;
    }
    }
    return mute ? 0 : out;
}

} // namespace zarn
