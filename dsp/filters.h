// Filters, equalisers and the vocal filter of the carrier, modulator and output
// paths. Every module runs once per island sample (96 kHz) in word arithmetic:
// words in int32, accumulators in int64, stores saturating.
//
// FilterD, FilterF, EqMid and VocalFilter derive their coefficients in a
// control step of their own, on the first processSample after reset and on
// every fourth call after that; their setters take effect at the next step.
#pragma once

#include "dsp/dsp24.h"

#include <array>

namespace zarn {

namespace filters {

// Scales the frequency word w exponentially by a modulation accumulator:
// 65536 units of acc >> 24 are one semitone. Returns an accumulator value in
// 0..2^47 - 1; results that do not fit (or would be negative) give 0x7FFFFF000000.
int64 expCoef(int32 w, int64 acc);

} // namespace filters

// Low, band and high outputs of a state-variable filter.
struct SvfOutputs {
    int32 low = 0;
    int32 band = 0;
    int32 high = 0;
    bool operator==(const SvfOutputs&) const = default;
};

// One-pole low-pass.
class FilterA {
  public:
    enum class Param { frequency };

    FilterA();
    void setParam(Param p, int value); // any Param sets the frequency
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset() { y = 0; }
    int32 processSample(int32 x);

  private:
    int frequency = 0;
    int32 pole = 0;
    int32 gain = 0;
    int32 y = 0;
};

// One-pole high-pass with unity gain at the Nyquist frequency.
class FilterB {
  public:
    enum class Param { frequency };

    FilterB();
    void setParam(Param p, int value); // any Param sets the frequency
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset() { s = 0; }
    int32 processSample(int32 x);

  private:
    int frequency = 0;
    int32 pole = 0;
    int32 gain = 0;
    int32 s = 0;
};

// State-variable filter with low, band and high outputs.
class FilterC {
  public:
    enum class Param { frequency, resonance, gainComp };
    static constexpr ParamInfo params[] = {
        {"Frequency", 127, 60}, {"Resonance", 127, 0}, {"Gain comp", 1, 1}};

    FilterC();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset() { s1 = s2 = 0; }
    SvfOutputs processSample(int32 x);

  private:
    static const WordRow<FilterC> wordRows[3];
    void update();
    void setResonanceWord(int32 r);

    std::array<int, 3> knobs{};
    int32 freqWord = 0;
    int32 damp = 0; // above a word only for setWord-made resonance words
    int32 damp2 = 0;
    int32 gainWord = 0;
    int32 s1 = 0;                  // low-pass
    int32 s2 = 0;                  // band-pass
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// State-variable filter with key tracking, frequency modulation and a cubic
// damping term.
class FilterD {
  public:
    enum class Param { frequency, kbt, resonance, freqMa };
    static constexpr ParamInfo params[] = {
        {"Frequency", 127, 60}, {"KBT", 127, 64}, {"Resonance", 127, 0}, {"Freq MA", 127, 0}};

    FilterD();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset();
    void control(int32 key, int32 mod);
    SvfOutputs processSample(int32 x, int32 key, int32 mod);

  private:
    static const WordRow<FilterD> wordRows[4];
    void update();

    std::array<int, 4> knobs{};
    int32 freqWord = 0;
    int32 kbtWord = 0;
    int32 resWord = 0;
    int32 fmaWord = 0;
    int32 inGain = 0;
    int32 coefF = 0; // control words
    int32 q2 = 0;
    int32 damp = 0;
    int32 s1 = 0;
    int32 s2 = 0;
    int count = 0;                 // processSample calls since the last control step, 0..3
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// Multi-mode 12/24 dB state-variable filter with resonance modulation.
class FilterE {
  public:
    enum class Param {
        type,
        gainComp,
        freqMa1,
        frequency,
        kbt,
        resMa,
        resonance,
        slope,
        freqMa2,
        bypass
    };
    // The values of the type and slope knobs.
    enum Type : int { lowPass = 0, bandPass = 1, highPass = 2, notch = 3 };
    enum Slope : int { db12 = 0, db24 = 1 };
    static constexpr ParamInfo params[] = {
        {"Type", 3, 0},        {"Gain comp", 1, 1}, {"Freq MA 1", 127, 0}, {"Frequency", 127, 60},
        {"KBT", 127, 64},      {"Res MA", 127, 0},  {"Resonance", 127, 0}, {"Slope", 1, 1},
        {"Freq MA 2", 127, 0}, {"Bypass", 1, 0}};

    FilterE();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset();
    int32 processSample(int32 x, int32 key, int32 mod1, int32 mod2, int32 resMod);

  private:
    static const WordRow<FilterE> wordRows[10];
    // The per-sample coefficients, a function of the words and the modulation inputs.
    struct Coefs {
        int32 g = 0;
        int32 damp = 0;
        int32 q = 0;
    };
    struct Inputs {
        int32 key = 0, mod1 = 0, mod2 = 0, resMod = 0;
        bool operator==(const Inputs&) const = default;
    };
    void update();
    Coefs coefficients(int32 key, int32 mod1, int32 mod2, int32 resMod) const;
    std::array<int32, 8> coefWords() const; // what the coefficients depend on besides inputs
    int knob(Param p) const { return knobs[static_cast<int>(p)]; }

    std::array<int, 10> knobs{};
    int32 freqWord = 0;
    int32 kbtWord = 0;
    int32 fma1Word = 0;
    int32 fma2Word = 0;
    int32 resMaWord = 0;
    int32 resWord = 0;
    int32 typeCoef = 0;
    Coefs coefs;       // of lastInputs, while fresh
    Inputs lastInputs; // a change of coefWords clears fresh
    int32 fresh = 0;
    int32 s1a = 0, s2a = 0;        // first section
    int32 s1b = 0, s2b = 0;        // second section
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// Four-pole ladder with a soft-clipped feedback input and 12/18/24 dB outputs.
class FilterF {
  public:
    enum class Param { frequency, kbt, resonance, freqMa1, freqMa2, slope, bypass };
    // The values of the slope knob.
    enum Slope : int { db12 = 0, db18 = 1, db24 = 2 };
    static constexpr ParamInfo params[] = {
        {"Frequency", 127, 60}, {"KBT", 127, 64}, {"Resonance", 127, 0}, {"Freq MA 1", 127, 0},
        {"Freq MA 2", 127, 0},  {"Slope", 2, 2},  {"Bypass", 1, 0}};

    FilterF();
    // Resonance 127 also kicks the feedback memory, starting self-oscillation.
    void setParam(Param p, int value);
    // setParam that leaves the feedback memory alone.
    void setValue(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset();
    void control(int32 key, int32 mod1, int32 mod2);
    int32 processSample(int32 x, int32 key, int32 mod1, int32 mod2);

  private:
    static const WordRow<FilterF> wordRows[7];
    static constexpr int32 kResonanceStep = 35090; // the resonance word of one knob step
    // Only resonance 127 exceeds it.
    static constexpr int32 kKickThreshold = 127 * kResonanceStep - 1;
    static_assert(kKickThreshold == 4456429);
    static constexpr int32 kKick = 0x200000;

    void update();
    int knob(Param p) const { return knobs[static_cast<int>(p)]; }

    std::array<int, 7> knobs{};
    int32 freqWord = 0;
    int32 kbtWord = 0;
    int32 resWord = 0;
    int32 fma1Word = 0;
    int32 fma2Word = 0;
    int32 pole = 0; // control word
    int32 s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    int32 fb = 0;
    int count = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// First-order shelving equaliser built on an all-pass section.
class EqShelving {
  public:
    enum class Param { freq, gain, shelving, bypass, inputLvl };
    static constexpr ParamInfo params[] = {{"Freq", 127, 60},
                                           {"Gain", 127, 64},
                                           {"Shelving", 1, 0},
                                           {"Bypass", 1, 0},
                                           {"Input Lvl", 127, 127}};

    EqShelving();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset() { z = 0; }
    int32 processSample(int32 x);

  private:
    static const WordRow<EqShelving> wordRows[5];
    void update();
    void coefficients();
    int knob(Param p) const { return knobs[static_cast<int>(p)]; }

    std::array<int, 5> knobs{};
    int32 tanWord = 0;
    int32 gainWord = 0; // gain minus one; may exceed a word
    int32 coefA = 0;
    int32 shelfGain = 0;
    int32 inWord = 0;
    int32 z = 0;                   // half the all-pass state
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

// Second-order peaking equaliser on an all-pass lattice; its coefficients glide
// towards their targets at the control rate.
class EqMid {
  public:
    enum class Param { midFreq, gain, bandwidth, bypass, inputLvl };
    static constexpr ParamInfo params[] = {{"Mid freq", 127, 60},
                                           {"Gain", 127, 64},
                                           {"Bandwidth", 127, 64},
                                           {"Bypass", 1, 0},
                                           {"Input Lvl", 127, 127}};

    EqMid();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w); // only the input level has a word of its own
    void reset();
    int32 processSample(int32 x);

  private:
    void update();
    int knob(Param p) const { return knobs[static_cast<int>(p)]; }

    std::array<int, 5> knobs{};
    int32 cosHalf = 0; // targets
    int32 negA = 0;
    int32 gainW = 0;
    int32 inWord = 0;
    int32 sm1 = 0, sm2 = 0, sm3 = 0; // smoothed words
    int32 z1 = 0, z2 = 0;
    int count = 0;
};

// Four parallel formant resonators gliding between three vowels.
class VocalFilter {
  public:
    enum class Param {
        vowel1,
        vowel2,
        vowel3,
        level,
        navigator,
        navMa,
        frequency,
        freqMa,
        resonance
    };
    static constexpr ParamInfo params[] = {
        {"Vowel 1", 8, 0},      {"Vowel 2", 8, 1},      {"Vowel 3", 8, 2},
        {"Level", 127, 100},    {"Navigator", 127, 64}, {"Nav. MA", 127, 0},
        {"Frequency", 127, 64}, {"Freq MA", 127, 0},    {"Resonance", 127, 64}};

    VocalFilter();
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset();
    void control(int32 navMod, int32 freqMod);
    int32 processSample(int32 x, int32 navMod, int32 freqMod);

  private:
    static const WordRow<VocalFilter> wordRows[9];
    static constexpr int kFormants = 4;

    void update();
    static int32 dampWord(int32 resonanceWord);
    int32 knobLevelWord() const;
    int knob(Param p) const { return knobs[static_cast<int>(p)]; }

    std::array<int, 9> knobs{};
    std::array<int32, 8> centre{}; // {frequency, gain} of each formant of vowel2
    std::array<int32, 8> delta1{}; // vowel2 - vowel1
    std::array<int32, 8> delta2{}; // vowel3 - vowel2
    int32 navWord = 0;
    int32 freqWord = 0;
    int32 navMaWord = 0;
    int32 freqMaWord = 0;
    int32 damp = 0;
    int32 levelWord = 0;
    std::array<int32, kFormants> fdamp{}; // control words
    std::array<int32, kFormants> coef{};
    std::array<int32, kFormants> amp{};
    std::array<int32, kFormants> r1{}; // resonator state
    std::array<int32, kFormants> r2{};
    int count = 0;
    prow::Overrides overrides = 0; // words that differ from their knobs' words
};

} // namespace zarn
