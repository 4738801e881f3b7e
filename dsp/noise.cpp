#include "dsp/noise.h"

#include "dsp/tables.h"

namespace zarn {

void Noise::setColor(int color) {
    color_ = knob::clamp(color);
    setColorWord(color_);
}

void Noise::setColorWord(int color) {
    color = knob::clamp(color);
    pole_ = carrier_tables::kNoiseColor[127 - color];
    inputGain_ = (dsp24::kMax - pole_) >> 2; // DC gain of about a quarter
    boost_ = 4 * color * color * color;
}

void Noise::reset(unsigned seed) {
    state_ = seed & 0xFFFFFF;
    lowpass_ = 0;
}

int Noise::processSample() {
    using namespace dsp24;
    state_ = noiseStep(state_);
    const int32 n = sext24(state_);
    const int64 acc = mul(n, inputGain_) + mul(lowpass_, pole_);
    lowpass_ = store(acc);
    // acc * (1 + boost / 2^18), saturating rather than wrapping.
    return store(acc + 64 * int64{boost_} * lowpass_);
}

} // namespace zarn
