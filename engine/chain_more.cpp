// The more group of patch fields.
// Temporary stubs until the group is applied.
#include "engine/chain.h"

namespace zarn {

void Chain::applyMoreParams(const Patch&, bool) {}

void Chain::resetMore() {}

} // namespace zarn
