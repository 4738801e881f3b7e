// Store and rounding of the accumulator for the inner loops of the filters and effects:
// the same words as dsp24::store and dsp24::rnd, with one test for both bounds, since
// their accumulators rarely saturate and the shorter test keeps many stores cheap.
#pragma once

#include "dsp/dsp24.h"

#include <algorithm>
#include <cstdint>

namespace zarn::dsp24 {

// store(acc).
[[gnu::always_inline]] inline int32 storeOne(int64 acc) {
    constexpr auto kSpan =
        static_cast<std::uint64_t>(kAccMax) - static_cast<std::uint64_t>(kAccMin);
    if (static_cast<std::uint64_t>(acc) - static_cast<std::uint64_t>(kAccMin) > kSpan) [[unlikely]]
        return acc > 0 ? kMax : kMin;
    return static_cast<int32>(acc >> 24);
}

// rnd(acc).
[[gnu::always_inline]] inline int32 rndOne(int64 acc) {
    constexpr auto kSpan =
        static_cast<std::uint64_t>(kAccMax) - static_cast<std::uint64_t>(kAccMin);
    if (static_cast<std::uint64_t>(acc) - static_cast<std::uint64_t>(kAccMin) > kSpan) [[unlikely]]
        return acc > 0 ? kMax : kMin;
    const int64 r = acc + (int64{1} << 23);
    const int64 word = (r & 0xFFFFFF) == 0 ? (r >> 24) & ~int64{1} : r >> 24; // halves to even
    return static_cast<int32>(std::min<int64>(word, kMax)); // kAccMax rounds up to 2^23
}

} // namespace zarn::dsp24
