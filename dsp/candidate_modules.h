// Modules of the carrier that came later to the library: the third slave
// oscillator type, the formant oscillator, the switches and the level adder.
#pragma once

#include "dsp/dsp24.h"

namespace zarn {

// ---------------------------------------------------------------------------
// Slave oscillator OscSlvC and the formant oscillator FormantOsc.
// ---------------------------------------------------------------------------

// (oscillator classes go here)

// ---------------------------------------------------------------------------
// Switches and the level adder.
// They route control and audio words; none of them has running state.
// ---------------------------------------------------------------------------

// (switch classes go here)

} // namespace zarn
