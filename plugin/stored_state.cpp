/*
 * Checks a stored string piece by piece and returns the text of the first fault found. The count's
 * value is compared with the body only after both parts have passed their own character checks.
 */
#include "plugin/stored_state.h"

#include "plugin/state_limits.h"

#include <algorithm>
#include <cstdint>

namespace zarn {

namespace {

constexpr std::string_view kAlphabet =
    ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr int kBitsPerChar = 6;
// Characters that carry kMaxStateBytes, as the framework's encoder writes them.
constexpr std::size_t kMaxBodyChars = (kMaxStateBytes * 8 + kBitsPerChar - 1) / kBitsPerChar;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

const char* storedStateFault(std::string_view stored) {
    if (!stored.empty() && stored.back() == '\0') stored.remove_suffix(1);
    // The alphabet also contains a dot, so only the first one separates count from body.
    const auto dot = stored.find('.');
    if (dot == std::string_view::npos) return "no byte count";
    const std::string_view count = stored.substr(0, dot);
    const std::string_view body = stored.substr(dot + 1);
    if (count.empty() || !std::all_of(count.begin(), count.end(), isDigit))
        return "the byte count is not a plain number";
    if (body.size() > kMaxBodyChars) return "larger than the state cap";
    if (body.find_first_not_of(kAlphabet) != std::string_view::npos)
        return "the body holds a character outside the encoding";
    // Digits accumulated only while below the cap: no overflow however long the count.
    std::uint64_t bytes = 0;
    for (const char c : count) {
        // The digits were checked above, so the subtraction gives 0 to 9.
        bytes = bytes * 10 + std::uint64_t(c - '0');
        if (bytes > kMaxStateBytes) return "the byte count exceeds the state cap";
    }
    // Compared in bits: "3.abc" claims 24 but carries 18, so it is refused, while four characters
    // carry exactly 24.
    if (bytes * 8 > std::uint64_t(body.size()) * kBitsPerChar)
        return "the byte count exceeds what the body holds";
    return nullptr;
}

} // namespace zarn
