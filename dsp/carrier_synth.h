// Start phases of every oscillator of the system, drawn from a seed.
#pragma once

#include "dsp/dsp24.h"

namespace zarn {

class CarrierSynth {
  public:
    static constexpr uint32 kDefaultSeed = 0x5EED1234;

    // 32-bit linear congruential step that never returns 0.
    static uint32 lcgNext(uint32 x) {
        const uint32 y = x * 196314165u + 907633515u;
        return y != 0 ? y : 907633515u;
    }
    // The top 24 bits of a generator value as a start phase.
    static int phaseFromLcg(uint32 x) { return dsp24::sext24(x >> 8); }
};

} // namespace zarn
