// Level followers and smoothing for control words.
#pragma once

#include "dsp/dsp24.h"

namespace zarn {

// Peak follower: an instant-attack peak with a fixed slow decay, then smoothed
// towards that peak with separate attack and release coefficients. Runs per
// island sample.
class EnvFollower {
  public:
    EnvFollower() { setParams(0, 0); }

    void setAttack(int attack);
    void setRelease(int release);
    void setParams(int attack, int release);
    int32 word(bool release) const;
    void setWord(bool release, int32 w);
    void reset();
    int processSample(int x);

    int32 out = 0; // the envelope word

  private:
    static constexpr int32 kPeakDecay = -10054;

    void words();

    int32 peakDecay = kPeakDecay;
    int32 attackWord = 0; // negative coefficients, as the tables hold them
    int32 releaseWord = 0;
    int32 peak = 0;
    int attack = 0;
    int release = 0;
};

// One-pole smoother: y moves by coef * (x - y) per tick.
class Smooth {
  public:
    Smooth() { setTime(0); }

    void setTime(int time);
    int32 word() const;
    // The smoothing coefficient as a word: the parameter ramps move it.
    void setWord(int32 w) { coef = w; }
    void reset();
    int tick(int x);

    int32 coef = 0;

  private:
    int32 y = 0;
    int time = 0;
};

} // namespace zarn
