// A cheap pass over a saved state's XML text before the framework's parser sees it: the
// parser recurses once per element level, loops on some processing instructions and reads
// past the end of invalid UTF-8, so it is given only text of the shape the processor
// writes.
#pragma once

#include <string_view>

namespace zarn {

// True for valid UTF-8 (no NUL) within kMaxStateText, holding an optional leading XML
// declaration, then exactly one closed root element nested at most kMaxStateDepth deep,
// with only whitespace and comments around it: no other processing instruction, document
// type or declaration.
bool acceptableStateText(std::string_view text);

inline constexpr int kMaxStateDepth = 8;

} // namespace zarn
