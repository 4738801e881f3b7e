// The one noise sequence of the system: a 24-bit Galois shift register.
// Noise, RndPulsGen and DrumSynth each run it on their own state word.
#pragma once

#include "dsp/dsp24.h"

namespace zarn {

// One step: shift left within 24 bits, and feed the taps back when the bit
// that falls out (bit 23) was set. State 1 lies on a cycle of 2^20 - 1 steps,
// as do most states (three short cycles of 5 exist); 0 stays 0.
constexpr uint32 noiseStep(uint32 state) {
    const uint32 next = (state << 1) & 0xFFFFFF;
    return (state & 0x800000) != 0 ? next ^ 0xD71D87 : next;
}

} // namespace zarn
