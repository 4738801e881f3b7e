// Envelopes of the carrier synthesizer, run once per control tick. The level
// lives in full word scale; the output is a quarter of it (0x200000 full).
#pragma once

#include "dsp/dsp24.h"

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

} // namespace zarn
