#include "plugin/embedded_files.h"

#include "BinaryData.h"

#include <cstddef>

namespace zarn {

std::string embeddedFile(std::string_view fileName) {
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i) {
        const char* name = BinaryData::namedResourceList[i];
        const char* original = BinaryData::getNamedResourceOriginalFilename(name);
        if (original == nullptr || fileName != original) continue;
        int size = 0;
        const char* data = BinaryData::getNamedResource(name, size);
        // The stored trailing NUL lies outside the size.
        return data != nullptr && size > 0 ? std::string(data, std::size_t(size)) : std::string();
    }
    return {};
}

} // namespace zarn
