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

    // Words within this distance of their target snap to it.
    static constexpr int32 kSnap = 254;

    // One glide step of a word towards its target.
    static int32 glide(int32 value, int32 target, int shift) {
        const int64 d = int64{value} - target;
        const int64 v = value - (d >> shift);
        return v - target >= -kSnap && v - target <= kSnap ? target : static_cast<int32>(v);
    }
    // The island sample at which the step after `step` falls: sixteen steps every 375
    // samples, 4096 per second at 96 kHz.
    static int64 stepTime(int64 step) { return (step * 375 + 15) / 16; }

    void clear();
    // Starts a glide, or retargets the slot's glide in flight. A full pool gives up
    // entry 0 for it and returns what that entry held.
    Displaced queue(int slot, int target, int shift);
    bool busy(int slot) const;
    void cancel(int slot);
    int count() const;
};

} // namespace zarn
