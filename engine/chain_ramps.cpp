// The parameter ramps and their slot table.
// Temporary stubs: every change snaps, nothing ramps.
#include "engine/chain.h"

namespace zarn {

int Chain::rampSlotCount() {
    return kRampSlots;
}

const char* Chain::rampSlotName(int) {
    return "";
}

int Chain::rampShift(int) const {
    return 0;
}

int Chain::rampTarget(int) const {
    return 0;
}

void Chain::rampWrite(int, int) {}

void Chain::rampAfterApply(bool force) {
    if (force || !rampsArmed) ramps.clear();
}

void Chain::advanceRamps() {
    ramps.nextStep = sampleCounter + 1;
}

int Chain::archiveRampShift(int) const {
    return 0;
}

int Chain::archiveRampTarget(int) const {
    return 0;
}

void Chain::archiveRampWrite(int, int) {}

int Chain::moreRampShift(int) const {
    return 0;
}

int Chain::moreRampTarget(int) const {
    return 0;
}

void Chain::moreRampWrite(int, int) {}

int archiveRampSlotCount() {
    return 24;
}

const char* archiveRampSlotName(int) {
    return "";
}

const char* moreRampSlotName(int) {
    return "";
}

} // namespace zarn
