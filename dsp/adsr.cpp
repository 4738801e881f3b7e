/*
 * Converts knob settings into the words that the inline tick functions run on, and returns both
 * envelopes to rest. The setters leave level and stage alone, so new settings act on a sounding
 * note from its next tick.
 */
#include "dsp/adsr.h"

#include "dsp/tables.h"

namespace zarn {

namespace st = synth_tables;

void Adsr::setParams(Shape shape, int attack, int decay, int sustain, int release, bool invert) {
    const int a = knob::clamp(attack);
    switch (shape) {
    case Shape::linear:
        // tick adds twice the base, hence half the table step here; the boost of nearly one
        // carries the level over.
        stages[0] = {st::kEnvAttackLin[a] >> 1, 0, dsp24::kMax};
        break;
    case Shape::exponential:
        stages[0] = {st::kEnvAttackExpB[a], 0x400000, st::kEnvAttackExpC[a]};
        break;
    default:
        stages[0] = {st::kEnvAttackLogT[a], st::kEnvAttackLogK[a], 0};
        break;
    }
    // Decay settles at 2 * base, hence the halved sustain.
    stages[1] = {knob::linear(sustain) >> 1, st::kEnvDecayCoef[knob::clamp(decay)], 0};
    stages[2] = {0, st::kEnvDecayCoef[knob::clamp(release)], 0};
    outScale = invert ? -dsp24::kControlUnity : dsp24::kControlUnity;
    outOffset = invert ? dsp24::kControlUnity : 0;
}

void Adsr::reset() {
    level = 0;
    stage = 0;
    prevTrig = 0;
    prevGate = 0;
}

void ModEnv::setParams(int attack, int decay, int sustainKnob, int release, bool invert) {
    attackStep = st::kEnvAttackLin[knob::clamp(attack)];
    decayCoef = st::kEnvDecayCoef[knob::clamp(decay)];
    releaseCoef = st::kEnvDecayCoef[knob::clamp(release)];
    sustain = knob::linear(sustainKnob);
    outScale = invert ? -dsp24::kControlUnity : dsp24::kControlUnity;
    // Inverted, the output rests at full scale and falls to 0 as the level rises.
    outOffset = invert ? dsp24::kControlUnity : 0;
}

void ModEnv::reset() {
    level = 0;
    stage = 2;
    prevTrig = 0;
    prevGate = 0;
}

} // namespace zarn
