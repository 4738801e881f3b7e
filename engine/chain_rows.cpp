#include "engine/chain_rows.h"

namespace zarn::rows {
namespace {

int unresolved = 0;

} // namespace

int32 fieldOffset(FieldName field) {
    static const Patch probe{};
    const int32* at = field.named() ? patchValue(probe, field.valueIndex()) : nullptr;
    if (!at) return -1;
    return static_cast<int32>(reinterpret_cast<const char*>(at) -
                              reinterpret_cast<const char*>(&probe));
}

int unresolvedFieldNames() {
    return unresolved;
}

Resolved resolve(const Row& row) {
    Resolved r;
    for (const FieldName field : row.fields) {
        if (!field.named()) break;
        int32 offset = fieldOffset(field);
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
