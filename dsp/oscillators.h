// Oscillators that share OscA's pitch law and kernels: OscB (pitch at the
// control rate), OscC (the ring modulator's sine), MasterOsc (a frequency word
// only), the pulse, sine and phase-modulation slaves, SpectralOsc and the
// six-partial sine bank.
//
// Every class exposes its current frequency word as `frequency` (slaves take
// theirs from a master each sample). Per-sample inputs are words.
#pragma once

#include "dsp/dsp24.h"
#include "dsp/osc_a.h"

namespace zarn {

// The OscA waveforms with the pitch computed on the control tick and only
// linear FM at the audio rate; the pulse width comes from the PWM input alone.
class OscB {
  public:
    enum class Param { coarse, fine, kbt, wave, pma1, pma2, fma, pwma, mute };

    OscB();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    // Whether o holds the same knobs and words as this; taking them from o keeps the
    // running state.
    bool sameSettings(const OscB& o) const { return Settings::same(*this, o); }
    void copySettings(const OscB& o) { Settings::copy(*this, o); }
    // Whether a word differs from its knobs' word (setWord put it there).
    bool overridden() const { return overrides != 0; }
    void setWord(Param p, int32 w);

    void reset(int startPhase);
    void controlTick(int pitch, int mod1, int mod2, int pwm);
    int32 processSample(int fm);

    int32 frequency = 0;

  private:
    static const ParamRow<OscB> paramRows[9];
    void update();

    int coarse = 64;
    int fine = 64;
    int kbt = 64;
    int wave = OscA::saw;
    int pma1 = 0;
    int pma2 = 0;
    int fma = 0;
    int pwma = 0;
    int mute = 0;

    int32 kbtWord = 0;
    int32 pma1Word = 0;
    int32 pma2Word = 0;
    int32 pwmaWord = 0;
    int32 freqWord = 0;
    int32 fmaWord = 0;

    int32 width = 0;
    int32 phase = 0;
    int32 history = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
    // What the setters read and write.
    using Settings = prow::Settings<&OscB::coarse, &OscB::fmaWord, &OscB::overrides>;
};

// A full-scale sine with one pitch modulation, linear FM and an amplitude input.
class OscC {
  public:
    enum class Param { coarse, fine, kbt, pma1, fma, mute };

    OscC();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    void reset(int startPhase);
    int32 processSample(int pitch, int mod, int fm, int amp);

    int32 frequency = 0;

  private:
    static const ParamRow<OscC> paramRows[6];
    void update();

    int coarse = 64;
    int fine = 64;
    int kbt = 1;
    int pma1 = 0;
    int fma = 0;
    int mute = 0;

    int32 pma1Word = 0;
    int32 freqWord = 0;
    int32 fmaWord = 0;

    int32 phase = 0;
    osck::PitchExpCache pitchFactor;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// No audio: a frequency word on the control tick for slaves and slave LFOs.
class MasterOsc {
  public:
    enum class Param { coarse, fine, kbt, pma1, pma2 };

    MasterOsc();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    // Whether o holds the same knobs and words as this; taking them from o keeps the
    // running state.
    bool sameSettings(const MasterOsc& o) const { return Settings::same(*this, o); }
    void copySettings(const MasterOsc& o) { Settings::copy(*this, o); }
    // Whether a word differs from its knobs' word (setWord put it there).
    bool overridden() const { return overrides != 0; }
    void setWord(Param p, int32 w);

    // Returns the new `frequency`.
    int32 controlTick(int pitch, int mod1, int mod2);

    int32 frequency = 0;

  private:
    static const ParamRow<MasterOsc> paramRows[5];
    void update();

    int coarse = 64;
    int fine = 64;
    int kbt = 1;
    int pma1 = 0;
    int pma2 = 0;

    int32 kbtWord = 0;
    int32 pma1Word = 0;
    int32 pma2Word = 0;
    int32 freqWord = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
    // What the setters read and write.
    using Settings =
        prow::Settings<&MasterOsc::coarse, &MasterOsc::freqWord, &MasterOsc::overrides>;
};

// Band-limited pulse slave with pulse-width modulation. Ratio 0x10000 is unison.
class OscSlvB {
  public:
    enum class Param { detune, fine, pw, pwma, mute };

    OscSlvB();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    // Whether o holds the same knobs and words as this; taking them from o keeps the
    // running state.
    bool sameSettings(const OscSlvB& o) const { return Settings::same(*this, o); }
    void copySettings(const OscSlvB& o) { Settings::copy(*this, o); }
    // Whether a word differs from its knobs' word (setWord put it there).
    bool overridden() const { return overrides != 0; }
    void setWord(Param p, int32 w);

    void reset(int startPhase);
    int32 processSample(int master, int pwm);

  private:
    static const ParamRow<OscSlvB> paramRows[5];
    void update();

    int detune = 64;
    int fine = 64;
    int pw = 64;
    int pwma = 0;
    int mute = 0;

    int32 ratio = 0;
    int32 pwWord = 0;
    int32 pwmaWord = 0;
    int32 restWidth = 0; // the pulse width without modulation, from the words

    int32 phase = 0;
    int32 history = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
    // What the setters read and write.
    using Settings = prow::Settings<&OscSlvB::detune, &OscSlvB::restWidth, &OscSlvB::overrides>;
};

// Sine slave with FM. It has no reset: the Chain writes `phase` directly.
class OscSlvE {
  public:
    enum class Param { detune, fine, fma, mute };

    void setParam(Param p, int value) { knobs.setParam(p, value); }
    int32 word(Param p) const { return knobs.word(p); }
    // Whether o holds the same knobs and words as this; taking them from o keeps the
    // running state.
    bool sameSettings(const OscSlvE& o) const { return knobs == o.knobs; }
    void copySettings(const OscSlvE& o) { knobs = o.knobs; }
    // Whether a word differs from its knobs' word (setWord put it there).
    bool overridden() const { return knobs.overrides != 0; }
    void setWord(Param p, int32 w) { knobs.setWord(p, w); }

    int32 processSample(int master, int fm);

    int32 phase = 0;

  private:
    osck::FmSlaveKnobs<Param> knobs;
};

// Sine slave with phase modulation, hard sync and a low range three octaves
// down. Complete, though the plug-in does not use it.
class OscSlvFM {
  public:
    enum class Param { detune, fine, lowRange, fma, mute };

    OscSlvFM();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    void reset(int startPhase);
    int32 processSample(int master, int mod, int sync);

  private:
    static const ParamRow<OscSlvFM> paramRows[5];
    static int32 ratioWord(const OscSlvFM& m);
    void update();

    int detune = 64;
    int fine = 64;
    int lowRange = 0;
    int fma = 0;
    int mute = 0;

    int32 ratio = 0; // negated
    int32 fmaWord = 0;

    int32 fmPrev = 0;
    int32 phase = 0;
    int32 prevSync = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// Divides a sine by 1 + a^2 - 2a * (a second sine), giving a geometric series
// of harmonics (all, or odd only) set by the shape amount a. The amount falls
// with rising pitch so that high notes stay band-limited.
class SpectralOsc {
  public:
    enum class Param { coarse, fine, shape, partials, pma1, pma2, fma, shapeMod, kbt, mute };

    SpectralOsc();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    // Whether o holds the same knobs and words as this; taking them from o keeps the
    // running state.
    bool sameSettings(const SpectralOsc& o) const { return Settings::same(*this, o); }
    void copySettings(const SpectralOsc& o) { Settings::copy(*this, o); }
    // Whether a word differs from its knobs' word (setWord put it there).
    bool overridden() const { return overrides != 0; }
    void setWord(Param p, int32 w);

    void reset(int startPhase);
    void controlTick(int pitch, int mod1, int mod2, int shapeIn);
    int32 processSample(int fm);

    int32 frequency = 0;

  private:
    static const ParamRow<SpectralOsc> paramRows[10];
    void update();

    int coarse = 64;
    int fine = 64;
    int shape = 64;
    int partials = 1;
    int pma1 = 0;
    int pma2 = 0;
    int fma = 0;
    int shapeMod = 0;
    int kbt = 1;
    int mute = 0;

    int32 kbtWord = 0;
    int32 pma1Word = 0;
    int32 pma2Word = 0;
    int32 fmaWord = 0;
    int32 shapeModWord = 0;
    int32 shapeWord = 0;
    int32 freqWord = 0;
    int32 partialWord = 0;

    int32 phase = 0;
    int32 amount = 0;              // the effective shape amount
    prow::Overrides overrides = 0; // words that differ from their knobs' words
    // What the setters read and write.
    using Settings =
        prow::Settings<&SpectralOsc::coarse, &SpectralOsc::partialWord, &SpectralOsc::overrides>;
};

// Six sine partials at their own ratios of a master frequency, with a level
// and a mute each and one hard sync for all.
class OscSineBank {
  public:
    enum class Param { detune, fine, level, mute };
    static constexpr int kPartials = 6;

    OscSineBank();
    // A partial outside 0..5 is ignored (word returns 0).
    void setParam(Param p, int partial, int value);
    int32 word(Param p, int partial) const;
    void setWord(Param p, int partial, int32 w);

    void reset(const int (&startPhases)[kPartials]);
    // partialGains is null or six words.
    int32 processSample(int master, int base, int sync, const int* partialGains);

  private:
    struct Partial {
        int detune = 64;
        int fine = 64;
        int level = 100;
        int mute = 0;
        int32 ratio = 0;
        int32 levelWord = 0;
        prow::Overrides overrides = 0; // words that differ from their knobs' words
        int32 phase = 0;
    };

    static const ParamRow<Partial> partialRows[4];

    Partial partial[kPartials];
    int32 prevSync = 0;
};

} // namespace zarn
