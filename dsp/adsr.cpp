#include "dsp/adsr.h"

#include "dsp/tables.h"

namespace zarn {

using dsp24::load;
using dsp24::store;

namespace st = synth_tables;

namespace {

// Stage choice shared by both envelopes: a rising trigger or a gate that was
// off restarts the attack; a gate that is off means release, whatever else.
void chooseStage(int32& stage, int32& prevTrig, int32& prevGate, int gate, int trigger) {
    if (dsp24::risingEdge(prevTrig, trigger)) stage = 0;
    if (prevGate <= 0) stage = 0;
    if (gate <= 0) stage = 2;
    prevGate = gate;
}

// An accumulator outside the 48-bit range ends the stage at full scale.
void settle(int32& stage, int32& level, int64 acc) {
    if (acc > dsp24::kAccMax || acc < dsp24::kAccMin) {
        stage = std::min(stage + 1, 2);
        level = acc > 0 ? dsp24::kMax : dsp24::kMin;
    } else {
        level = static_cast<int32>(acc >> 24);
    }
}

// Quarter-scale (or inverted) envelope times the amplitude, scaled back by 4.
int output(int32 offset, int32 scale, int32 level, int amplitude) {
    const int64 e = store(load(offset) + 2 * int64{scale} * level);
    return store(8 * e * amplitude);
}

} // namespace

void Adsr::setParams(Shape shape, int attack, int decay, int sustain, int release, bool invert) {
    const int a = knob::clamp(attack);
    switch (shape) {
    case Shape::linear:
        stages[0] = {st::kEnvAttackLin[a] >> 1, 0, dsp24::kMax};
        break;
    case Shape::exponential:
        stages[0] = {st::kEnvAttackExpB[a], 0x400000, st::kEnvAttackExpC[a]};
        break;
    default:
        stages[0] = {st::kEnvAttackLogT[a], st::kEnvAttackLogK[a], 0};
        break;
    }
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

int Adsr::tick(int gate, int trigger, int amplitude) {
    chooseStage(stage, prevTrig, prevGate, gate, trigger);
    const Stage& r = stages[stage];
    const int64 acc = 2 * load(r.base) - 4 * int64{r.base} * r.coef +
                      2 * int64{level} * (int64{r.coef} + r.boost);
    settle(stage, level, acc);
    return output(outOffset, outScale, level, amplitude);
}

void ModEnv::setParams(int attack, int decay, int sustainKnob, int release, bool invert) {
    attackStep = st::kEnvAttackLin[knob::clamp(attack)];
    decayCoef = st::kEnvDecayCoef[knob::clamp(decay)];
    releaseCoef = st::kEnvDecayCoef[knob::clamp(release)];
    sustain = knob::linear(sustainKnob);
    outScale = invert ? -dsp24::kControlUnity : dsp24::kControlUnity;
    outOffset = invert ? dsp24::kControlUnity : 0;
}

void ModEnv::reset() {
    level = 0;
    stage = 2;
    prevTrig = 0;
    prevGate = 0;
}

int ModEnv::tick(int gate, int trigger, int amplitude) {
    chooseStage(stage, prevTrig, prevGate, gate, trigger);
    const int32 k = stage == 0 ? attackStep : stage == 1 ? decayCoef : releaseCoef;
    int64 acc;
    if (stage == 0) {
        acc = load(level) + load(k); // linear rise until it passes full scale
    } else {
        acc = 4 * int64{level} * (k >> 1);
        if (stage == 1) {
            const int64 oneMinusK = store((0x800000 - int64{k}) * (int64{1} << 24));
            acc += load(store(2 * int64{sustain} * oneMinusK));
        }
    }
    settle(stage, level, acc);
    return output(outOffset, outScale, level, amplitude);
}

} // namespace zarn
