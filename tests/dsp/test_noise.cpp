/*
 * Checks a noise source in which a 24-bit shift register feeds a lowpass, whose output is boosted
 * by an amount that grows with the cube of the colour and then limited to 24 bits. Each
 * processSample() call steps the register once; state() and lowpass() then show the inside of the
 * chain for comparison with the output. reset() loads the register and leaves a colour set before
 * it in force.
 */
#include "dsp/noise.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zarn {
namespace {

TEST(Noise, RegisterFromStateOneHasPeriodTwoToTheTwentyMinusOne) {
    Noise noise;
    noise.reset(1);
    long steps = 0;
    // The step limit ends the loop if state 1 never comes back; the count is then 1048576 and the
    // check below fails.
    do {
        noise.processSample();
        ++steps;
    } while (noise.state() != 1 && steps <= 1048575);
    EXPECT_EQ(steps, 1048575);
}

TEST(Noise, TopBitFeedsBackThroughTheTaps) {
    struct Case {
        unsigned seed;
        uint32 next;
    };
    const Case cases[] = {
        {0x800000, 0xD71D87}, // bit 23 set: shifted out, taps applied
        {0x400000, 0x800000}, // plain shift
        {0x000001, 0x000002},
        {0xFFFFFF, 0x28E279}, // 0xFFFFFE ^ 0xD71D87
    };
    for (const auto& c : cases) {
        Noise noise;
        noise.reset(c.seed);
        noise.processSample();
        EXPECT_EQ(noise.state(), c.next) << std::hex << c.seed;
    }
    EXPECT_EQ(dsp24::sext24(0xD71D87), -0x28E279);
}

TEST(Noise, ResetKeepsTheLowBitsAndAZeroRegisterStaysSilent) {
    Noise noise;
    noise.reset(0x12345678);
    EXPECT_EQ(noise.state(), 0x345678u);

    // The low 24 bits of these seeds are zero, so the register loads 0. Shifting 0 drops no set
    // bit, so the taps are never applied and it cannot leave that state.
    for (unsigned seed : {0u, 0x1000000u, 0xFF000000u}) {
        noise.setColor(0);
        noise.reset(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(noise.processSample(), 0) << std::hex << seed;
        EXPECT_EQ(noise.state(), 0u);
    }
}

TEST(Noise, ColourWordsAtTheExtremes) {
    using carrier_tables::kNoiseColor;
    // The pole is read from the table backwards, at 127 - color, and the boost is 4 * color^3:
    // knob 64 reads entry 63 and gives 1048576.
    struct Case {
        int color;
        int stored;
        int32 pole;
        int boost;
    };
    const Case cases[] = {
        {0, 0, kNoiseColor[127], 0},           {-5, 0, kNoiseColor[127], 0},
        {127, 127, kNoiseColor[0], 8193532},   {200, 127, kNoiseColor[0], 8193532},
        {64, 64, kNoiseColor[63], 4 * 262144},
    };
    for (const auto& c : cases) {
        Noise noise;
        noise.setColor(c.color);
        EXPECT_EQ(noise.color(), c.stored) << c.color;
        EXPECT_EQ(noise.pole(), c.pole) << c.color;
        EXPECT_EQ(noise.inputGain(), (0x7FFFFF - c.pole) >> 2) << c.color;
        EXPECT_EQ(noise.boost(), c.boost) << c.color;
    }
    EXPECT_EQ(kNoiseColor[127], 2265686);
    EXPECT_EQ(kNoiseColor[0], 8382021);
}

TEST(Noise, SetColorWordLeavesTheKnobAlone) {
    Noise noise;
    noise.setColor(10);
    // The word is clamped like the knob, 200 to 127 and -1 to 0.
    noise.setColorWord(200);
    EXPECT_EQ(noise.color(), 10);
    EXPECT_EQ(noise.pole(), carrier_tables::kNoiseColor[0]);
    EXPECT_EQ(noise.boost(), 8193532);
    noise.setColorWord(-1);
    EXPECT_EQ(noise.color(), 10);
    EXPECT_EQ(noise.boost(), 0);
}

TEST(Noise, BoostScalesTheFilteredNoise) {
    // Output = filtered noise * (1 + 4 * color^3 / 2^18), apart from truncation.
    struct Case {
        int color;
        double gain;
    };
    const Case cases[] = {{0, 1.0}, {32, 1.5}, {64, 5.0}, {100, 1.0 + 4e6 / 262144}};
    for (const auto& c : cases) {
        Noise noise;
        noise.setColor(c.color);
        noise.reset(1);
        for (int i = 0; i < 20000; ++i) {
            const int out = noise.processSample();
            const int lp = noise.lowpass();
            if (c.color == 0) {
                ASSERT_EQ(out, lp);
            }
            // Small values are skipped because truncation is too large a share of them for the 0.1
            // % tolerance.
            if (std::abs(lp) > 20000) {
                ASSERT_NEAR(double(out) / lp, c.gain, 0.001 * c.gain) << c.color;
            }
        }
    }
}

TEST(Noise, WhiteNoiseHasAQuarterOfFullScaleAtMost) {
    Noise noise;
    noise.reset(1);
    int peak = 0;
    for (int i = 0; i < 100000; ++i) peak = std::max(peak, std::abs(noise.processSample()));
    // A quarter of full scale is 0x200000; the accepted peak lies between one eighth and three
    // eighths.
    EXPECT_GT(peak, 0x100000);
    EXPECT_LT(peak, 0x300000);
}

TEST(Noise, DarkNoiseSaturatesInsteadOfWrapping) {
    // 0x35F4FB lies on a five-step cycle of the register whose values average
    // +0.36: the filter settles near +0.09 and the boost drives it past full scale.
    for (int color : {96, 127}) {
        Noise noise;
        // At colour 96 the gain is 1 + 13.5, which takes 0.09 to about 1.3; at 127 it is about
        // 32.3, giving 2.9.
        noise.setColor(color);
        noise.reset(0x35F4FB);
        for (int i = 0; i < 20000; ++i) noise.processSample();
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(noise.processSample(), dsp24::kMax) << color;
            ASSERT_GT(noise.lowpass(), 0x80000);
        }
    }
}

} // namespace
} // namespace zarn
