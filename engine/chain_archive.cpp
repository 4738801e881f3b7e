// The archive group of patch fields.
// Temporary stubs until the group is applied.
#include "engine/chain.h"

namespace zarn {

bool archiveMixerMorphWord(const Patch&, int, int&) {
    return false;
}

void Chain::applyArchiveParams(const Patch&, bool) {}

void Chain::resetArchive() {}

} // namespace zarn
