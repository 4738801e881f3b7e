// The check on the string a host stores for the plug-in, made before the framework decodes
// it: the framework's form is a byte count, a dot, and the bytes in its own base-64
// variant, and it allocates whatever the count says.
#pragma once

#include <string_view>

namespace zarn {

// Why the stored string is refused, or nullptr when it may be decoded. A count of digits
// only, no larger than the body holds nor than the processor's state cap, and a body of
// the variant's alphabet only. One terminating NUL (as hosts store it) is allowed.
const char* storedStateFault(std::string_view stored);

} // namespace zarn
