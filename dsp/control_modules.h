// Control-rate sources of the carrier synthesizer: the LFOs, the portamento
// glides, the attack-decay envelope and a few small control utilities. All of
// them run once per control tick (24000 Hz); control words use 0x200000 as
// their "on" level and the LFOs swing between -0x200000 and 0x200000.
#pragma once

#include "dsp/dsp24.h"

namespace zarn {

// LFO with three rate ranges, exponential rate modulation, a phase offset and
// a restart on a rising sync input.
class LfoA {
  public:
    enum class Param { rate, range, wave, rateMod, mono, rateMod2, phase, mute };

    LfoA() { words(); }

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void words();
    void reset(int startPhase);

    int tick(int rateModIn, int rateMod2In, int sync);

    int32 rateOut = 0; // rate word of the last tick: the master rate of slave LFOs

  private:
    static const ParamRow<LfoA> paramRows[8];
    int rate = 0;
    int range = 0;
    int wave = 0;
    int rateMod = 0;
    int rateMod2 = 0;
    int phase = 64; // no offset
    int mute = 0;

    int32 rateBase = 0;
    int32 rateModWord = 0;
    int32 rateMod2Word = 0;
    int32 phaseOffset = 0;

    int32 phaseAcc = 0;
    int32 prevSync = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// The simpler LFO: no phase offset and no sync.
class LfoC {
  public:
    enum class Param { rate, range, wave, rateMod, mono, mute };

    LfoC() { words(); }

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void words();
    void reset(int startPhase);

    int tick(int rateModIn);

    int32 rateOut = 0;

  private:
    static const ParamRow<LfoC> paramRows[6];
    int rate = 0;
    int range = 0;
    int wave = 0;
    int rateMod = 0;
    int mute = 0;

    int32 rateBase = 0;
    int32 rateModWord = 0;

    int32 phaseAcc = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// An LFO that runs at a master rate word times a detune ratio; kinds 1 to 3
// turn it into a 48-bit saw, sine or triangle oscillator.
class LfoSlave {
  public:
    enum class Param { rate = 0, phase = 1, wave = 2, mute = 4 }; // 3 has no effect

    LfoSlave() { words(); }

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void words();
    void reset(int startPhase);

    int tick(int masterRate, int sync);

    // What the slave makes of its phase; set before reset.
    enum Kind : int32 { lfo = 0, saw = 1, sine = 2, triangle = 3 };
    int32 kind = lfo;

  private:
    static const ParamRow<LfoSlave> paramRows[5];
    int rate = 64; // unison with the master
    int phase = 64;
    int wave = 0;
    int mute = 0;

    int32 ratioWord = 0;
    int32 phaseOffset = 0;

    int64 phaseAcc = 0; // 24-bit for kind 0, 48-bit otherwise
    int32 prevSync = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// Attack-decay envelope: a linear rise that turns into an exponential decay
// once it passes full scale, optionally also when the gate goes off.
class AdEnv {
  public:
    enum class Param { attack, decay, decayOnGateOff };

    void setParam(Param p, int value);
    void reset();
    int tick(int gate, int amplitude);

  private:
    static const ParamRow<AdEnv> paramRows[3];
    int32 attack = 0;
    int32 decay = 0;
    int decayOnGateOff = 0;

    int32 level = 0;
    int32 prevGate = 0;
    int32 stage = 1; // decay: at level 0 it stays silent until a gate rises
};

// Glide towards the target of the previous tick; jumps there when disabled.
class PortamentoA {
  public:
    PortamentoA() { setTime(0); }

    void setTime(int time);
    int32 word() const;
    // The glide coefficient as a word: the parameter ramps move it.
    void setWord(int32 w) { coef = w; }
    void reset();
    int tick(int target, int enable);

    int32 coef = 0; // per-tick glide coefficient

  private:
    int32 time = 0;
    int32 prevTarget = 0;
    int64 acc = 0; // 48-bit
};

// Glide towards the current target; jumps to it on the tick after the gate rises.
class PortamentoB {
  public:
    PortamentoB() { setTime(0); }

    void setTime(int time);
    int32 word() const;
    void setWord(int32 w) { coef = w; }
    void reset();
    int tick(int target, int gateIn);

    int32 coef = 0;

  private:
    int32 time = 0;
    int64 acc = 0;      // 48-bit
    int32 gate = 0;     // gate input of the previous tick
    int32 prevGate = 0; // the one before
};

// Two control inputs, each with a level and an optional inversion.
class ControlMixer {
  public:
    enum class Param { invert1, level1, invert2, level2, linear };

    ControlMixer() { words(); }

    void setParam(Param p, int value);
    int levelWord(int knob) const;
    int tick(int a, int b) const;

  private:
    static const ParamRow<ControlMixer> paramRows[5];
    void words();

    int invert1 = 0;
    int level1 = 0;
    int invert2 = 0;
    int level2 = 0;
    int linear = 0;

    int32 word1 = 0;
    int32 word2 = 0;
};

// Divides a clock given as sign changes of its input: high for divider + 1
// changes, low for the next divider + 1.
class ClkDiv {
  public:
    void setDivider(int divider);
    void reset();
    int tick(int x, int resetIn);

  private:
    int divider = 0;
    int counter = 0;
    int lastSign = -1; // a resting input of 0 counts as negative
    int32 prevReset = 0;
};

// Quantises a control value to the pitch intervals of the harmonic series.
class PartialGen {
  public:
    PartialGen() { setRange(0); }

    void setRange(int range);
    int tick(int x) const;

  private:
    int32 range = 0;
};

// Random gate: the noise register's top bit, advanced at a rate set by density.
class RndPulsGen {
  public:
    void setDensity(int density);
    void reset();
    int tick();

  private:
    // Top bit set, so the output starts low; any non-zero state runs (0 would stick).
    static constexpr uint32 kSeed = 0x800000;

    int density = 0;
    uint32 lfsr = kSeed;
    int32 phase = 0;
};

} // namespace zarn
