// The ramp pool.
// Temporary stubs: the pool holds nothing yet.
#include "engine/param_ramp.h"

namespace zarn {

void ParamRamp::clear() {
    for (Entry& e : entries) e = Entry{};
    step = 0;
    nextStep = 0;
}

ParamRamp::Displaced ParamRamp::queue(int, int, int) {
    return {};
}

bool ParamRamp::busy(int) const {
    return false;
}

void ParamRamp::cancel(int) {}

int ParamRamp::count() const {
    return 0;
}

} // namespace zarn
