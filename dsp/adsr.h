// Envelopes of the carrier synthesizer, run once per control tick. The level
// lives in full word scale; the output is a quarter of it (0x200000 full).
#pragma once

#include "dsp/dsp24.h"

#include <algorithm>

namespace zarn {

// Attack, decay, sustain, release envelope with three attack shapes. Each
// stage is one record moving the level to 2 * base * (1 - coef) + level *
// (coef + boost) per tick; the attack ends when that overflows full scale.
class Adsr {
  public:
    enum class Shape { logarithmic = 0, linear = 1, exponential = 2 };

    Adsr() { setParams(Shape::logarithmic, 0, 0, 0, 0, false); }

    void setParams(Shape shape, int attack, int decay, int sustain, int release, bool invert);
    void reset();
    int tick(int gate, int trigger, int amplitude);

  private:
    struct Stage {
        int32 base = 0;
        int32 coef = 0;
        int32 boost = 0;
    };

    Stage stages[3]; // attack, decay, release
    int32 outScale = dsp24::kControlUnity;
    int32 outOffset = 0;

    int32 level = 0;
    int32 stage = 0;
    int32 prevTrig = 0;
    int32 prevGate = 0;
};

// The simpler envelope: a linear attack, then one-pole decay and release.
class ModEnv {
  public:
    ModEnv() { setParams(0, 0, 0, 0, false); }

    void setParams(int attack, int decay, int sustain, int release, bool invert);
    void reset();
    int tick(int gate, int trigger, int amplitude);

  private:
    int32 attackStep = 0;
    int32 decayCoef = 0;
    int32 releaseCoef = 0;
    int32 sustain = 0;
    int32 outScale = dsp24::kControlUnity;
    int32 outOffset = 0;

    int32 level = 0;
    int32 stage = 2;
    int32 prevTrig = 0;
    int32 prevGate = 0;
};

// ---- the per-tick calls, inline ----

namespace env_detail {

// Stage choice shared by both envelopes: a rising trigger or a gate that was
// off restarts the attack; a gate that is off means release, whatever else.
inline void chooseStage(int32& stage, int32& prevTrig, int32& prevGate, int gate, int trigger) {
    if (dsp24::risingEdge(prevTrig, trigger)) stage = 0;
    if (prevGate <= 0) stage = 0;
    if (gate <= 0) stage = 2;
    prevGate = gate;
}

// An accumulator outside the 48-bit range ends the stage at full scale.
inline void settle(int32& stage, int32& level, int64 acc) {
    if (acc > dsp24::kAccMax || acc < dsp24::kAccMin) {
        stage = std::min(stage + 1, 2);
        level = acc > 0 ? dsp24::kMax : dsp24::kMin;
    } else {
        level = static_cast<int32>(acc >> 24);
    }
}

// Quarter-scale (or inverted) envelope times the amplitude, scaled back by 4.
inline int output(int32 offset, int32 scale, int32 level, int amplitude) {
    const int64 e = dsp24::store(dsp24::load(offset) + 2 * int64{scale} * level);
    return dsp24::store(8 * e * amplitude);
}

} // namespace env_detail

inline int Adsr::tick(int gate, int trigger, int amplitude) {
    env_detail::chooseStage(stage, prevTrig, prevGate, gate, trigger);
    const Stage& r = stages[stage];
    const int64 acc = 2 * dsp24::load(r.base) - 4 * int64{r.base} * r.coef +
                      2 * int64{level} * (int64{r.coef} + r.boost);
    env_detail::settle(stage, level, acc);
    return env_detail::output(outOffset, outScale, level, amplitude);
}

inline int ModEnv::tick(int gate, int trigger, int amplitude) {
    env_detail::chooseStage(stage, prevTrig, prevGate, gate, trigger);
    const int32 k = stage == 0 ? attackStep : stage == 1 ? decayCoef : releaseCoef;
    int64 acc;
    if (stage == 0) {
        acc = dsp24::load(level) + dsp24::load(k); // linear rise until it passes full scale
    } else {
        acc = 4 * int64{level} * (k >> 1);
        if (stage == 1) {
            const int64 oneMinusK = dsp24::store((0x800000 - int64{k}) * (int64{1} << 24));
            acc += dsp24::load(dsp24::store(2 * int64{sustain} * oneMinusK));
        }
    }
    env_detail::settle(stage, level, acc);
    return env_detail::output(outOffset, outScale, level, amplitude);
}

} // namespace zarn
