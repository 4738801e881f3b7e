// The per-sample flow, the voice carrier, the output blocks and the control tick.
// Temporary stubs: silence, with the sample and control clocks running.
#include "engine/chain.h"

namespace zarn {

std::uint64_t Chain::processSample(int32, int32) {
    rampStep();
    sampleCounter += 1;
    controlPhase = (controlPhase + 1) & 3;
    return 0;
}

int Chain::voiceCarrier(int) {
    return 0;
}

int Chain::slaveMaster(const SlaveParams&, const Voice&) const {
    return 0;
}

int Chain::carrierVca(int, const Voice&) const {
    return 0;
}

std::uint64_t Chain::outputChain(OutBlocks&, const Voice&, int, int, int, int) {
    return 0;
}

void Chain::controlTick() {}

void Chain::tickOutputLfos() {}

int Chain::lfoMaster(const LfoParams&, const Voice&) const {
    return 0;
}

} // namespace zarn
