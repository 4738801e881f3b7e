#include "engine/param_ramp.h"

namespace zarn {

void ParamRamp::clear() {
    for (Entry& e : entries) e = Entry{};
    step = 0;
    nextStep = 0;
}

ParamRamp::Displaced ParamRamp::queue(int slot, int target, int shift) {
    for (int e = kEntries - 1; e >= 0; --e) {
        if (entries[e].slot == slot) {
            entries[e].target = target; // the glide keeps its speed and position
            return {};
        }
    }
    for (Entry& e : entries) {
        if (e.slot < 0) {
            e = {slot, shift, target};
            return {};
        }
    }
    const Displaced gone{entries[0].slot, entries[0].target};
    entries[0] = {slot, shift, target};
    return gone;
}

bool ParamRamp::busy(int slot) const {
    for (const Entry& e : entries)
        if (e.slot == slot) return true;
    return false;
}

void ParamRamp::cancel(int slot) {
    for (Entry& e : entries)
        if (e.slot == slot) e.slot = -1;
}

int ParamRamp::count() const {
    int n = 0;
    for (const Entry& e : entries) n += e.slot >= 0 ? 1 : 0;
    return n;
}

} // namespace zarn
