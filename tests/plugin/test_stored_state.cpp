// The entry layer's check on the string a host stores, at its edges: what the framework
// would decode without allocating beyond the state cap.
#include "plugin/state_limits.h"
#include "plugin/stored_state.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn {
namespace {

// Characters that hold the given bytes, as the framework's encoder writes them.
std::string body(std::size_t bytes) {
    return std::string((bytes * 8 + 5) / 6, 'A');
}

std::string stored(std::size_t count, const std::string& chars) {
    return std::to_string(count) + "." + chars;
}

TEST(StoredState, TakesWhatTheBodyHoldsUpToTheCap) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"the encoder's own length", stored(100, body(100)), true},
        {"with the host's NUL", stored(100, body(100)) + std::string(1, '\0'), true},
        {"a longer body", stored(3, body(100)), true},
        {"leading zeros", "0003." + body(3), true},
        {"nothing", stored(0, ""), true},
        {"exactly the cap", stored(kMaxStateBytes, body(kMaxStateBytes)), true},
        {"one byte past the body", stored(101, body(100)), false},
        {"one byte past the cap", stored(kMaxStateBytes + 1, body(kMaxStateBytes + 1)), false},
        {"a body past the cap", stored(3, body(kMaxStateBytes + 1)), false},
        {"two NULs", stored(1, body(1)) + std::string(2, '\0'), false},
        {"a count of 40 digits", std::string(40, '1') + "." + body(3), false},
        {"a sign", "-0." + body(1), false},
        {"a space in the body", stored(1, "A A"), false},
        {"a second dot is of the alphabet", stored(1, "A.A"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storedStateFault(c.text) == nullptr, c.accepted) << c.name;
}

} // namespace
} // namespace zarn
