/*
 * Tests the processor for each set and settles one choice for the whole process.
 */
#include "dsp/isa.h"

#include <cstdlib>

namespace zarn::isa {

bool machineHas(Set s) {
#ifdef ZARN_ISA_X86
    __builtin_cpu_init();
    switch (s) {
    case Set::baseline:
        return true;
    case Set::avx:
        return __builtin_cpu_supports("avx");
    case Set::avx2:
        return __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2");
    case Set::avx512:
        return __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
               __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    }
    return false;
#else
    return s == Set::baseline;
#endif
}

namespace {

Set probe() {
    Set best = Set::baseline;
    for (Set s : kSets)
        if (machineHas(s)) best = s;
    // The cap can only lower the choice: on an avx2 machine, "avx" gives avx and "avx512" leaves
    // avx2.
    if (const char* cap = std::getenv("ZARN_ISA")) {
        for (Set s : kSets)
            if (name(s) == cap && s < best) best = s;
    }
    return best;
}

} // namespace

Set widest() {
    // The static runs the probe on the first call alone; later changes to the environment go
    // unseen.
    static const Set set = probe();
    return set;
}

} // namespace zarn::isa
