/*
 * Checks the noise register's step by itself, as a plain function from one 24-bit state to the
 * next.
 */
#include "dsp/noise_step.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

TEST(NoiseStep, FeedsBackOnlyWhenTheTopBitFallsOut) {
    EXPECT_EQ(noiseStep(0x800000), 0xD71D87u);
    EXPECT_EQ(dsp24::sext24(noiseStep(0x800000)), -0x28E279);
    EXPECT_EQ(noiseStep(0x400001), 0x800002u);
    EXPECT_EQ(noiseStep(0), 0u);
}

TEST(NoiseStep, StateOneLiesOnACycleOf2To20Minus1Steps) {
    uint32 s = 1;
    int steps = 0;
    // A 24-bit register has 2^24 states, so no cycle can outlast this limit.
    do {
        s = noiseStep(s);
        ++steps;
    } while (s != 1 && steps < (1 << 24));
    EXPECT_EQ(steps, 1048575);
}

} // namespace
} // namespace zarn
