#include "dsp/carrier_synth.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

TEST(CarrierSynth, LcgStepNeverReturnsZero) {
    const uint32 cases[][2] = {
        {0, 907633515u},
        {0x969B02E1u, 907633515u}, // the plain step would give 0
        {1, 1103947680u},
        {0xFFFFFFFFu, 711319350u}, // wraps modulo 2^32
    };
    for (const auto& c : cases) EXPECT_EQ(CarrierSynth::lcgNext(c[0]), c[1]) << std::hex << c[0];
}

TEST(CarrierSynth, PhaseIsTheTopTwentyFourBits) {
    struct Case {
        uint32 x;
        int phase;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, -1},       {0x80000000u, -0x800000}, {0x7FFFFF00u, 0x7FFFFF},
        {0x7FFFFFFFu, 0x7FFFFF}, {0x000000FFu, 0},         {0x12345678u, 0x123456},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarrierSynth::phaseFromLcg(c.x), c.phase) << std::hex << c.x;
}

} // namespace
} // namespace zarn
