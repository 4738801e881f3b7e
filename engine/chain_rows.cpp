#include "engine/chain_rows.h"

namespace zarn::rows {
namespace {

int unresolved = 0;

} // namespace

int32 fieldOffset(std::string_view name) {
    static const Patch probe{};
    const int index = patchValueIndex(name);
    if (index < 0 || name.find('[') != std::string_view::npos) return -1; // a gain stage term
    const int32* at = patchValue(probe, index);
    if (!at) return -1;
    return static_cast<int32>(reinterpret_cast<const char*>(at) -
                              reinterpret_cast<const char*>(&probe));
}

int unresolvedFieldNames() {
    return unresolved;
}

Resolved resolve(const Row& row) {
    Resolved r;
    for (const std::string_view name : row.fields) {
        if (name.empty()) break;
        int32 offset = fieldOffset(name);
        if (offset < 0) {
            // Reads the first field instead, so a bad name never reads outside the patch.
            ++unresolved;
            offset = 0;
        }
        r.offset[static_cast<std::size_t>(r.count++)] = offset;
    }
    return r;
}

} // namespace zarn::rows
