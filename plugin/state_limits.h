// Bounds on the processor's saved state, shared by the processor and the LV2 entry layer.
#pragma once

#include <cstddef>

namespace zarn {

// The state text (the XML the processor writes) is refused above this size.
inline constexpr std::size_t kMaxStateText = 256 * 1024;
// The binary state: a magic word and the text's length, then the text.
inline constexpr std::size_t kStateHeaderBytes = 8;
inline constexpr std::size_t kMaxStateBytes = kStateHeaderBytes + kMaxStateText;

} // namespace zarn
