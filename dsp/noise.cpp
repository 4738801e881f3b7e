/*
 * Derives the filter words from the colour knob and seeds the shift register.
 */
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
    // A seed with its low 24 bits clear holds the register at 0.
    state_ = seed & 0xFFFFFF;
    lowpass_ = 0;
}

} // namespace zarn
