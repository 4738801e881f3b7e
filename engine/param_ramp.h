// The pool of parameter ramps in flight: at most 25 slots glide towards their
// targets at once.
#pragma once

#include "dsp/dsp24.h"

namespace zarn {

class ParamRamp {
  public:
    static constexpr int kEntries = 25;

    struct Entry {
        int32 slot = -1; // -1: free
        int32 shift = 0; // 4, 5 or 6: the glide moves 1/2^shift of the distance per step
        int32 target = 0;
    };

    // The ramp that a full pool gave up: its slot (-1 for none) and its target.
    struct Displaced {
        int32 slot = -1;
        int32 target = 0;
    };

    Entry entries[kEntries];
    int64 step = 0;     // ramp steps since the last clear
    int64 nextStep = 0; // island sample at which the next step is due

    void clear();
    Displaced queue(int slot, int target, int shift);
    bool busy(int slot) const;
    void cancel(int slot);
    int count() const;
};

} // namespace zarn
