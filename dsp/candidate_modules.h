// Modules of the carrier that came later to the library: the third slave
// oscillator type, the formant oscillator, the switches and the level adder.
#pragma once

#include "dsp/dsp24.h"

namespace zarn {

// ---------------------------------------------------------------------------
// Slave oscillator OscSlvC and the formant oscillator FormantOsc.
// ---------------------------------------------------------------------------

// (oscillator classes go here)

// ---------------------------------------------------------------------------
// Switches and the level adder.
// They route control and audio words; none of them has running state.
// ---------------------------------------------------------------------------

// A level knob through the modulation amount law.
class LevelSwitch {
  public:
    void setLevel(int level);
    int word() const;

    int32 levelWord = 0;

  private:
    int level = 0;
};

class Switch4 : public LevelSwitch {};
class Switch14 : public LevelSwitch {};

// A constant offset: bipolar -0x200000..0x200000, or unipolar 0..0x200000.
class LevAdd {
  public:
    void setParams(int level, int unipolar);
    int word() const;

    int32 offsetWord = 0;

  private:
    int level = 64; // no offset
    bool unipolar = false;
};

} // namespace zarn
