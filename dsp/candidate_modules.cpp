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

void LevelSwitch::setLevel(int k) {
    level = knob::clamp(k);
    levelWord = word();
}

int LevelSwitch::word() const {
    return carrier_tables::kModAmount[level];
}

void LevAdd::setParams(int k, int u) {
    unipolar = u != 0;
    level = knob::clamp(k);
    offsetWord = word();
}

int LevAdd::word() const {
    if (level >= 127) return 0x200000; // full scale in both modes
    return unipolar ? level * 16384 : level * 32768 - 0x200000;
}

} // namespace zarn
