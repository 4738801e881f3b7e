/*
 * Keeps the oscillator's knobs and the words derived from them in step, with one table of rows
 * behind the setters. Paths that may change a width word end by refreshing restWidth, which
 * processSample reads when pwm is 0. Resetting touches running state only and leaves the settings
 * alone.
 */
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
    // Key 76 without bend gives 12 * 0x8000 = 0x60000; sums beyond 24 bits wrap.
    return sext24(int64{bend} + int64{key} * 0x8000 - 0x200000);
}

void OscA::setParams(int coarseKnob, int fineKnob, int kbtKnob) {
    coarse = knob::clamp(coarseKnob);
    fine = knob::clamp(fineKnob);
    kbt = knob::clamp(kbtKnob);
    update();
}

// coarse and fine share freqWord, so both rows compute it from the pair; changing one keeps the
// other's part.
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
    // With modulation 0 the pwmaWord term vanishes, so the result follows pwWord alone.
    restWidth = osck::pulseWidth(pwWord, pwmaWord, 0);
}

void OscA::setParam(Param p, int value) {
    if (prow::setParam(paramRows, *this, p, value, overrides))
        restWidth = osck::pulseWidth(pwWord, pwmaWord, 0);
}

int32 OscA::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void OscA::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
    restWidth = osck::pulseWidth(pwWord, pwmaWord, 0);
}

void OscA::reset(int startPhase) {
    prevSync = 0;
    history = 0;
    phase = sext24(startPhase);
    pitchFactor = {}; // a reset oscillator holds no trace of what it played
}

} // namespace zarn
