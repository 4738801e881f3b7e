// Modules of the carrier that came later to the library: the third slave
// oscillator type, the formant oscillator, the switches and the level adder.
#pragma once

#include "dsp/dsp24.h"
#include "dsp/osc_kernels.h"

namespace zarn {

// ---------------------------------------------------------------------------
// Slave oscillator OscSlvC and the formant oscillator FormantOsc.
// ---------------------------------------------------------------------------

// Band-limited saw slave with FM: runs at `ratio` of the master frequency word
// (0x10000 is unison).
class OscSlvC {
  public:
    enum class Param { detune, fine, fma, mute };

    void setParam(Param p, int value) { knobs.setParam(p, value); }
    int32 word(Param p) const { return knobs.word(p); }
    // Whether o holds the same knobs and words as this; taking them from o keeps the
    // running state.
    bool sameSettings(const OscSlvC& o) const { return knobs == o.knobs; }
    void copySettings(const OscSlvC& o) { knobs = o.knobs; }
    // Whether a word differs from its knobs' word (setWord put it there).
    bool overridden() const { return knobs.overrides != 0; }
    void setWord(Param p, int32 w) { knobs.setWord(p, w); }

    void reset(int startPhase);
    int32 processSample(int master, int fm);

  private:
    osck::FmSlaveKnobs<Param> knobs;
    int32 phase = 0;
    int32 history = 0;
};

// A periodic filtered pseudo-random wave: every period restarts a shift
// register from a seed set by the timbre, and a one-pole low-pass smooths its
// values, so each timbre gives a fixed spectrum envelope.
class FormantOsc {
  public:
    enum class Param { coarse, fine, kbt, mute, timbre, pma1, pma2 };

    FormantOsc();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    // Whether o holds the same knobs and words as this; taking them from o keeps the
    // running state.
    bool sameSettings(const FormantOsc& o) const { return Settings::same(*this, o); }
    void copySettings(const FormantOsc& o) { Settings::copy(*this, o); }
    // Whether a word differs from its knobs' word (setWord put it there).
    bool overridden() const { return overrides != 0; }
    void setWord(Param p, int32 w);

    void reset(int startPhase);
    void controlTick(int pitch, int mod1, int mod2, int timbreIn);
    int32 processSample();

    int32 frequency = 0;

  private:
    static const ParamRow<FormantOsc> paramRows[7];
    void update();

    int coarse = 64;
    int fine = 64;
    int kbt = 1;
    int mute = 0;
    int timbre = 64;
    int pma1 = 0;
    int pma2 = 0;

    int32 kbtWord = 0;
    int32 pma1Word = 0;
    int32 pma2Word = 0;
    int32 freqWord = 0;
    int32 timbreWord = 0;

    int32 seed = 7711;
    int32 smooth = 0;        // the filter output
    int32 lowpass = 6207570; // the filter factor of `frequency`
    int32 phase = 0;
    int32 noise = 0;               // the shift-register value
    prow::Overrides overrides = 0; // words that differ from their knobs' words
    // What the setters read and write.
    using Settings =
        prow::Settings<&FormantOsc::coarse, &FormantOsc::timbreWord, &FormantOsc::overrides>;
};

// ---------------------------------------------------------------------------
// Switches and the level adder.
// They route control and audio words; none of them has running state.
// ---------------------------------------------------------------------------

// A level knob through the modulation amount law.
class LevelSwitch {
  public:
    void setLevel(int level);
    int32 word() const;
    // The level as a word: the parameter ramps move it.
    void setWord(int32 w) { levelWord = w; }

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
    int32 word() const;
    // The offset as a word: the parameter ramps move it.
    void setWord(int32 w) { offsetWord = w; }

    int32 offsetWord = 0;

  private:
    int level = 64; // no offset
    bool unipolar = false;
};

} // namespace zarn
