// The x86 instruction sets that the band-parallel kernels are built for (the vocoder
// banks, the phaser batch, the resampler's dot products), narrowest first, and the one
// probe that picks among them. Each kernel family takes the widest set it has that is
// not wider than `isa::widest()`.
//
// The one override: the environment variable ZARN_ISA ("baseline", "avx", "avx2" or
// "avx512") caps the choice, so that the tests run every kernel on a machine that has
// the wider sets. It only narrows: a set the processor lacks is never chosen, and an
// unknown name changes nothing.
#pragma once

#include <string_view>

// Compilers that build the x86 kernels: the target regions below and the vector
// extensions and intrinsics they use.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZARN_ISA_X86 1
#endif

// Code between ZARN_TARGET_BEGIN("avx2") and ZARN_TARGET_END is compiled for that set
// on top of the baseline; it may run only where `isa::machineHas` says so.
#define ZARN_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define ZARN_TARGET_BEGIN(set)                                                                     \
    ZARN_PRAGMA(clang attribute push(__attribute__((target(set))), apply_to = function))
#define ZARN_TARGET_END ZARN_PRAGMA(clang attribute pop)
#else
#define ZARN_TARGET_BEGIN(set) ZARN_PRAGMA(GCC push_options) ZARN_PRAGMA(GCC target(set))
#define ZARN_TARGET_END ZARN_PRAGMA(GCC pop_options)
#endif

namespace zarn::isa {

// Each set includes the ones before it. avx512 is AVX-512 F with VL (the 256-bit forms
// of its shifts, masks and permutes).
enum class Set { baseline, avx, avx2, avx512 };
inline constexpr Set kSets[] = {Set::baseline, Set::avx, Set::avx2, Set::avx512};
inline constexpr std::string_view kNames[] = {"baseline", "avx", "avx2", "avx512"};

constexpr std::string_view name(Set s) {
    return kNames[static_cast<int>(s)];
}

// Whether this processor runs `s`.
bool machineHas(Set s);

// The widest set the processor has, capped by ZARN_ISA; read once.
Set widest();

inline bool usable(Set s) {
    return s <= widest();
}

} // namespace zarn::isa
