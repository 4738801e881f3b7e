// Parameter ramps: after a patch application each of the 320 ramp slots either
// settles at once or glides towards its new word at 4096 Hz, at most 25 at a time.
// The slot table (engine/chain_slots.cpp) says what each slot stands for.
#include "engine/chain.h"

namespace zarn {

void Chain::rampAfterApply(bool force) {
    int32 targets[kRampSlots], shifts[kRampSlots];
    rampTargets(targets, shifts);
    if (force || !rampsArmed) {
        // The forced application has set every module word already; only the route
        // constants live here alone.
        ramps.clear();
        for (int s = 0; s < kRampSlots; ++s) {
            const int t = targets[s];
            rampLastTarget[s] = t;
            rampValue[s] = t;
            if (isRouteSlot(s)) rampWrite(s, t);
        }
        return;
    }
    // Only slots pending before this application can be cancelled by it.
    bool pending[kRampSlots] = {};
    for (const ParamRamp::Entry& e : ramps.entries)
        if (e.slot >= 0) pending[e.slot] = true;
    for (int s = 0; s < kRampSlots; ++s) {
        const int t = targets[s];
        const int shift = shifts[s];
        if (shift == 0) {
            // Not ramped now: settled at its target; a glide in flight stops where it is.
            if (pending[s]) ramps.cancel(s);
            rampLastTarget[s] = t;
            rampValue[s] = t;
            if (isRouteSlot(s)) rampWrite(s, t);
        } else if (t != rampLastTarget[s]) {
            rampLastTarget[s] = t;
            const ParamRamp::Displaced gone = ramps.queue(s, t, shift);
            if (gone.slot >= 0) {
                rampValue[gone.slot] = gone.target;
                rampWrite(gone.slot, gone.target);
            }
        }
    }
    // The setters have moved the words of gliding slots to their new targets; put
    // them back where their glides stand (where a block's setters did not run, they
    // stand there still).
    for (const ParamRamp::Entry& e : ramps.entries)
        if (e.slot >= 0 && !slotInBlockLeftAlone(e.slot)) rampWrite(e.slot, rampValue[e.slot]);
}

void Chain::advanceRamps() {
    ramps.step += 1;
    ramps.nextStep = ParamRamp::stepTime(ramps.step);
    for (ParamRamp::Entry& e : ramps.entries) {
        const int s = e.slot;
        if (s < 0) continue;
        const int32 v = ParamRamp::glide(rampValue[s], e.target, e.shift);
        rampValue[s] = v;
        if (v == e.target) e.slot = -1;
        rampWrite(s, v);
    }
}

} // namespace zarn
