/*
 * Checks the 24-bit fixed-point helpers against exact expected words, with inputs chosen at the
 * range limits, on ties and below zero. A word is a fraction scaled by 2^23, and an accumulator
 * holds a word shifted up by 24 bits. From there store drops the low 24 bits by flooring, while
 * rnd sends ties to the even neighbour, and both clip to the word range.
 */
#include "dsp/dsp24.h"

#include <gtest/gtest.h>

#include <limits>

namespace zarn {
namespace {

using namespace dsp24;

TEST(Dsp24, ToWordRoundsHalfToEvenAndSaturates) {
    struct Case {
        double x;
        int32 word;
    };
    const Case cases[] = {
        {1.0, 8388607},
        {-1.0, -8388608},
        {0.5 / 8388608, 0},
        {1.5 / 8388608, 2},
        {2.5 / 8388608, 2},
        {-0.5 / 8388608, 0},
        {1e9, kMax},
        {-1e9, kMin},
        {0.25, 0x200000},
        {std::numeric_limits<double>::infinity(), kMax},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(toWord(c.x), c.word) << c.x;
}

TEST(Dsp24, WordToDoubleSignExtends) {
    EXPECT_EQ(toDouble(0x7FFFFF), 8388607.0 / 8388608.0);
    EXPECT_EQ(toDouble(-0x800000), -1.0);
    EXPECT_EQ(toDouble(0x800000), -1.0); // bit 23 set in an unextended pattern
}

TEST(Dsp24, Sext24WrapsToLow24Bits) {
    EXPECT_EQ(sext24(0x7FFFFF), 0x7FFFFF);
    EXPECT_EQ(sext24(0x800000), -0x800000);
    EXPECT_EQ(sext24(0x7FFFFF + 1), -0x800000);
    EXPECT_EQ(sext24(-1), -1);
    EXPECT_EQ(sext24(0x1234567), 0x234567);
}

TEST(Dsp24, StoreSaturatesAndFloors) {
    const int64 p47 = int64{1} << 47;
    struct Case {
        int64 acc;
        int32 word;
    };
    const Case cases[] = {
        {p47 - 1, 0x7FFFFF},
        {p47, 0x7FFFFF},
        {-p47, -0x800000},
        {-p47 - 1, -0x800000},
        {-1, -1},
        {0, 0},
        {load(1234), 1234},
        {mul(0x400000, 0x400000), 0x200000},
    };
    for (const auto& c : cases) EXPECT_EQ(store(c.acc), c.word) << c.acc;
}

// The limit has to judge the shifted value without the shift itself overflowing: the largest int64
// shifted by 20 must still give kMax. load(0x0FFFFF) shifted by 3 gives 0x7FFFF8, while one unit
// more, 0x100000, already clips.
TEST(Dsp24, ShiftedStoresSaturateOnTheShiftedValue) {
    const int64 p47 = int64{1} << 47;
    EXPECT_EQ(storeShl(p47 >> 3, 3), kMax);
    EXPECT_EQ(storeShl(load(0x0FFFFF), 3), 0x7FFFF8);
    EXPECT_EQ(storeShl(load(0x100000), 3), kMax);
    EXPECT_EQ(storeShl(-(p47 >> 3), 3), kMin);
    EXPECT_EQ(storeShl(-(p47 >> 3) - 1, 3), kMin);
    EXPECT_EQ(storeShl(load(3), 2), 12);
    EXPECT_EQ(storeShl(std::numeric_limits<int64>::max(), 20), kMax);
    EXPECT_EQ(storeShr(load(-3), 1), -2); // floor, not toward zero
}

TEST(Dsp24, ConvergentRounding) {
    struct Case {
        int64 acc;
        int32 word;
    };
    // One output unit is 0x1000000 here, so 0x1800000 is 1.5 and goes to 2, while 0x17FFFFF lies
    // just below the tie and goes to 1.
    const Case cases[] = {
        {0x0800000, 0},  {0x1800000, 2},   {0x17FFFFF, 1}, {0x2800000, 2},
        {-0x0800000, 0}, {-0x1800000, -2}, {0x0800001, 1}, {int64{1} << 50, kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(rnd(c.acc), c.word) << c.acc;
}

// Knob 127 leaves the even steps so that the top of the range is reached: centred moves 0x4000 per
// step, and 63 steps from 64 would stop at 0xFC000 instead of 0x100000.
TEST(Dsp24, KnobLaws) {
    EXPECT_EQ(knob::linear(126), 0x7E0000);
    EXPECT_EQ(knob::linear(127), 0x7FFFFF);
    EXPECT_EQ(knob::linear(200), 0x7FFFFF);
    EXPECT_EQ(knob::linear(-3), 0);
    EXPECT_EQ(knob::centred(0), -0x100000);
    EXPECT_EQ(knob::centred(64), 0);
    EXPECT_EQ(knob::centred(126), 0xF8000);
    EXPECT_EQ(knob::centred(127), 0x100000);
    EXPECT_EQ(knob::toSwitch(5), 1);
    EXPECT_EQ(knob::toSwitch(0), 0);
    EXPECT_EQ(knob::toSwitch(-1), 0);
}

TEST(Dsp24, ZeroCrossingEdge) {
    struct Case {
        int32 previous, current;
        bool fires;
    };
    const Case cases[] = {
        {0, 1, true},  {0, 0, false},  {-5, 3, true},
        {3, 5, false}, {5, -3, false}, {kMin, kMax, true},
    };
    for (const auto& c : cases) {
        // risingEdge overwrites its first argument with the current sample, so the const row is
        // copied first.
        int32 previous = c.previous;
        EXPECT_EQ(risingEdge(previous, c.current), c.fires) << c.previous << " " << c.current;
        EXPECT_EQ(previous, c.current);
    }
}

} // namespace
} // namespace zarn
