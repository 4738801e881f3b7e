#include "dsp/dsp24.h"

#include "dsp/tables.h"

namespace zarn::knob {

int32 oscFrequency(int coarse, int fine) {
    const int64 product =
        2 * int64{synth_tables::kFineTune[clamp(fine)]} * synth_tables::kCoarseFreq[clamp(coarse)];
    return static_cast<int32>(2 * (product >> 24));
}

int32 slaveRatio(int detune, int fine) {
    const int64 product =
        int64{carrier_tables::kDetune[clamp(detune)]} * synth_tables::kFineTune[clamp(fine)];
    return static_cast<int32>(2 * (product >> 24));
}

} // namespace zarn::knob
