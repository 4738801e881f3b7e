// Percussion voice: two decaying sine resonators (the first with a downward
// pitch bend, the second detuned from it), envelope-shaped noise through a
// swept two-stage state-variable filter, and a click.
#pragma once

#include "dsp/dsp24.h"

namespace zarn {

class DrumSynth {
  public:
    enum class Param {
        osc1Pitch,
        osc2Dtune,
        osc1Decay,
        osc2Decay,
        osc1Level,
        osc2Level,
        filtFreq,
        filtRes,
        filtSwp,
        filtDcy,
        filtType, // a FilterType
        bendAmt,
        bendDecay,
        click,
        noise,
        mute,
    };

    // The values of the filter type knob.
    enum FilterType : int { lowPass = 0, bandPass = 1, highPass = 2 };

    DrumSynth();

    // Recomputes only the word of p, so words written for other Params stay.
    void setParam(Param p, int value);
    int32 word(Param p) const;
    void setWord(Param p, int32 w);
    void reset();

    // Envelopes, bend and resonators, once per control tick.
    void controlTick(int gateIn, int level, int pitch);
    // Noise, filter and click, once per island sample.
    int processSample();

  private:
    static const ParamRow<DrumSynth> paramRows[16];

    int osc1Pitch = 0;
    int osc2Dtune = 0;
    int osc1Decay = 16;
    int osc2Decay = 16;
    int osc1Level = 16;
    int osc2Level = 16;
    int filtFreq = 16;
    int filtRes = 16;
    int filtSwp = 16;
    int filtDcy = 16;
    int filtType = 0;
    int bendAmt = 16;
    int bendDecay = 16;
    int click = 16;
    int noise = 16;
    int mute = 0;

    int32 filtDecay = 0;
    int32 osc1Freq = 0;
    int32 osc1Damp = 0;
    int32 osc2Damp = 0;
    int32 osc2Gain = 0;
    int32 osc1Gain = 0;
    int32 bendGain = 0;
    int32 clickGain = 0;
    int32 bendDecayWord = 0;
    int32 osc2Ratio = 0;
    int32 noiseGain = 0;
    int32 filtFreqWord = 0;
    int32 sweepWord = 0;
    int32 filtDamp = 0; // 1 - 0.99 of the resonance word

    int32 gate = 0;
    int32 prevGate = 0;
    int32 bend = 0;
    int32 fenv = 0;
    int32 r1a = 0, r1b = 0, r1out = 0;
    int32 r2a = 0, r2b = 0, r2out = 0;
    int32 oscMix = 0;
    int32 clickAmp = 0;
    int32 lfsr = 0;
    int32 noiseState = 0;
    int32 f1a = 0, f1b = 0;
    int32 f2a = 0, f2b = 0;
    int32 clickState = 0;
    // The Params whose derived words differ from their knobs' words, one bit each.
    prow::Overrides overrides = 0;
};

} // namespace zarn
