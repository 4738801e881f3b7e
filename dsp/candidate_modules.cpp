#include "dsp/candidate_modules.h"

#include "dsp/tables.h"

namespace zarn {

// ---------------------------------------------------------------------------
// OscSlvC and FormantOsc
// ---------------------------------------------------------------------------

// (oscillator definitions go here)

// ---------------------------------------------------------------------------
// Switches and the level adder
// ---------------------------------------------------------------------------

// (switch definitions go here)

} // namespace zarn
