// Stereo dynamics (compressor with limiter, downward expander with gate) and the
// two gain laws of the gain stages.
//
// The dynamics work in a logarithmic level domain: 2^43 accumulator units (2^19
// word units) are one octave of level, 0 is the floor at about -96 dB and a
// full-scale signal sits 16 octaves above it.
#pragma once

#include "dsp/dsp24.h"

#include <iterator>

namespace zarn {

class Compressor {
  public:
    enum class Param {
        attack,
        release,
        threshold,
        ratio,
        refLevel,
        limiter,
        scActive,
        scMonitor,
        bypass,
    };
    static constexpr ParamInfo params[] = {
        {"Attack", 127, 0},  {"Release", 127, 20},  {"Threshold", 42, 20},
        {"Ratio", 66, 20},   {"Ref Level", 42, 30}, {"Limiter", 24, 12},
        {"SC Active", 1, 0}, {"SC Monitor", 1, 0},  {"Bypass", 1, 0},
    };

    Compressor();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    Stereo processSample(int left, int right, int sidechain);
    void reset();

  private:
    static const WordRow<Compressor> wordRows[9];
    void updateCoefficients();

    int knobs[std::size(params)] = {};

    int32 attackWord = 0;
    int32 releaseWord = 0;
    int32 thrWord = 0;
    int32 limWord = 0;
    int32 slopeWord = 0;
    int32 makeupWord = 0;

    int32 env = 0;
    int32 gr = 0;
    int32 limEnv = 0;
};

class Expander {
  public:
    enum class Param {
        attack,
        release,
        threshold,
        ratio,
        gate,
        gateHold,
        scActive,
        scMonitor,
        bypass,
    };
    static constexpr ParamInfo params[] = {
        {"Attack", 127, 0},  {"Release", 127, 20}, {"Threshold", 84, 24},
        {"Ratio", 66, 20},   {"Gate", 72, 0},      {"Gate Hold", 127, 0},
        {"SC Active", 1, 0}, {"SC Monitor", 1, 0}, {"Bypass", 1, 0},
    };

    Expander();

    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);

    Stereo processSample(int left, int right, int sidechain);
    void reset();

  private:
    static const WordRow<Expander> wordRows[9];
    int knobs[std::size(params)] = {};

    int32 attackWord = 0;
    int32 releaseWord = 0;
    int32 holdSamples = 1;
    int32 slopeWord = 0;
    int32 thrWord = 0;
    int32 gateWord = 0;

    int32 env = 0;
    int32 holdCount = 0;
    int32 gr = 0;
    int32 gateEnv = 0;
};

// Gain law of the gain stages' amplifier kind: 2^(k/32) from -24 dB, unity 0x80000.
class Amplifier {
  public:
    enum class Param { gain };

    static int32 gainWord(int knob);

    Amplifier() { setParam(Param::gain, 0); }
    void setParam(Param p, int value);
    int32 word() const { return gain; }

  private:
    int knobValue = 0;
    int32 gain = 0;
};

// Level law of the gain stages' multiplier kind, unipolar or centred on knob 64.
class LevMult {
  public:
    static int32 gainWord(int knob, int unipolar);

    void set(int knob, int unipolar) { gain = gainWord(knob, unipolar); }
    int32 word() const { return gain; }

  private:
    int32 gain = 0;
};

} // namespace zarn
