// Prints the instruction sets of dsp/isa.h that this processor runs, narrowest first,
// one a line: the values test.sh gives ZARN_ISA to run the core tests on each.
#include "dsp/isa.h"

#include <cstdio>

int main() {
    for (zarn::isa::Set s : zarn::isa::kSets)
        if (zarn::isa::machineHas(s))
            std::printf("%.*s\n", static_cast<int>(zarn::isa::name(s).size()),
                        zarn::isa::name(s).data());
    return 0;
}
