/*
 * Looks the modulation amount up in a table; out-of-range knobs take the entry of 0 or 127.
 */
#include "dsp/osc_kernels.h"

#include "dsp/tables.h"

namespace zarn::osck {

int32 modAmount(int k) {
    return carrier_tables::kModAmount[knob::clamp(k)];
}

} // namespace zarn::osck
