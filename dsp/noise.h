// Shift-register noise through a one-pole colour filter, with a level boost
// that keeps dark noise audible.
#pragma once

#include "dsp/dsp24.h"
#include "dsp/noise_step.h"

namespace zarn {

class Noise {
  public:
    Noise() { setColor(0); }

    // 0 is white; higher values are darker.
    void setColor(int color);
    // The filter words of a colour, leaving the knob alone (parameter ramps).
    void setColorWord(int color);
    void reset(unsigned seed);
    [[gnu::always_inline]] int processSample() {
        using namespace dsp24;
        state_ = noiseStep(state_);
        const int32 n = sext24(state_);
        const int64 acc = mul(n, inputGain_) + mul(lowpass_, pole_);
        lowpass_ = store(acc);
        // acc * (1 + boost / 2^18), saturating rather than wrapping.
        return store(acc + 64 * int64{boost_} * lowpass_);
    }

    uint32 state() const { return state_; }
    int32 lowpass() const { return lowpass_; }
    int32 pole() const { return pole_; }
    int32 inputGain() const { return inputGain_; }
    int boost() const { return boost_; }
    int color() const { return color_; }

  private:
    uint32 state_ = 0; // 0..0xFFFFFF
    int32 lowpass_ = 0;
    int32 pole_ = 0;
    int32 inputGain_ = 0;
    int boost_ = 0; // 4 * color^3
    int color_ = 0;
};

} // namespace zarn
