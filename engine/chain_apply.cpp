// Patch application: every setting of the patch reaches its modules.
// Temporary stubs: only the voice count and the applied copy for now.
#include "engine/chain.h"

namespace zarn {

void Chain::setPatch(const Patch& p) {
    applyParams(p, false);
}

void Chain::applyParams(const Patch& p, bool force) {
    if (force || p.midiVoices != patch.midiVoices || p.archSynthesis != patch.archSynthesis)
        setVoiceCount(p.midiVoices, p.archSynthesis);
    applyArchiveParams(p, force);
    applyMoreParams(p, force);
    if (&p != &patch) patch = p;
    rampAfterApply(force);
}

void Chain::applyMorphWords(const Patch&, int, Voice&) {}

} // namespace zarn
