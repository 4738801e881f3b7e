// The files compiled into the plug-in: "shipped.txt" and the factory documents.
#pragma once

#include <string>
#include <string_view>

namespace zarn {

// The text of an embedded file by its source file name; empty when there is none.
std::string embeddedFile(std::string_view fileName);

} // namespace zarn
