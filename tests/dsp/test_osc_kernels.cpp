#include "dsp/osc_kernels.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace zarn {
namespace {

constexpr int64 kUnit = int64{1} << 24;
constexpr int64 kFrac = int64{1} << 41; // one 64th of 1.0 in the div7 scale

TEST(OscKernels, Div7CheckValues) {
    struct Case {
        int64 acc;
        int divisor;
        int64 result;
    };
    const Case cases[] = {
        {10 * kUnit, 20, 32 * kFrac},
        {20 * kUnit, 20, 63 * kFrac},  // 1.0 saturates at 63/64
        {10 * kUnit, -20, 32 * kFrac}, // the sign of the divisor does not matter
        {0, 20, 0},
        {0, 0, 63 * kFrac},                       // a zero divisor gives all ones
        {10 * kUnit + 1, 20, (32 + 128) * kFrac}, // low bits land above the fraction
    };
    for (const auto& c : cases)
        EXPECT_EQ(osck::div7(c.acc, c.divisor), c.result) << c.acc << " / " << c.divisor;
}

TEST(OscKernels, Div7IsTheSixBitFractionOfWholeWords) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const int s = std::uniform_int_distribution<int>(-0x800000, 0x7FFFFF)(rng);
        const int64 mag = s < 0 ? -int64{s} : s;
        const int64 x = std::uniform_int_distribution<int64>(0, mag)(rng);
        const int64 expected = std::min<int64>(63, mag ? 64 * x / mag : 63) * kFrac;
        ASSERT_EQ(osck::div7(x * kUnit, s), expected) << x << " / " << s;
    }
}

// The six-bit divider as the one-bit steps it stands for: the reference div7 is
// held to.
int64 stepwiseDiv7(int64 acc, int divisor) {
    using u64 = std::uint64_t;
    const u64 mask56 = (u64{1} << 56) - 1;
    u64 a = static_cast<u64>(acc) & mask56;
    const bool divisorNegative = (divisor >> 23) & 1;
    unsigned q = 0;
    for (int i = 0; i < 7; ++i) {
        const bool negative = (a >> 55) & 1;
        const u64 shifted = ((a << 1) | q) & mask56;
        if (i == 6) { // the sixth quotient bit goes in without an add
            a = shifted;
            break;
        }
        uint32 h = static_cast<uint32>(shifted >> 24);
        h = negative == divisorNegative ? h - static_cast<uint32>(divisor)
                                        : h + static_cast<uint32>(divisor);
        a = ((u64{h} << 24) | (shifted & 0xFFFFFF)) & mask56;
        q = (a >> 55) & 1 ? 0 : 1;
    }
    const u64 r = (a & 0x7FFF) << 41;
    return static_cast<int64>(r ^ (u64{1} << 55)) - (int64{1} << 55);
}

// acc for a quotient numerator n = acc >> 18 (at most 64 |d|) and low bits that
// stay within acc <= |d| * 2^24.
int64 divAcc(int64 n, int64 mag, int64 low) {
    return n == 64 * mag ? n << 18 : (n << 18) + (low & 0x3FFFF);
}

// Every divisor up to 255 either way with every numerator, and every quotient
// boundary of random divisors up to full scale, with random low bits.
TEST(OscKernels, Div7EqualsTheStepwiseDivider) {
    std::mt19937_64 rng(22);
    ASSERT_EQ(osck::div7(0, 0), stepwiseDiv7(0, 0));
    for (int d = 1; d < 256; ++d)
        for (int64 n = 0; n <= 64 * d; ++n) {
            const int64 acc = divAcc(n, d, static_cast<int64>(rng()));
            ASSERT_EQ(osck::div7(acc, d), stepwiseDiv7(acc, d)) << acc << " / " << d;
            ASSERT_EQ(osck::div7(acc, -d), stepwiseDiv7(acc, -d)) << acc << " / " << -d;
        }
    std::vector<int> divisors = {dsp24::kMin, dsp24::kMax, -dsp24::kMax, 0x400000, 0x3FFFFF};
    for (int i = 0; i < 4000; ++i)
        divisors.push_back(std::uniform_int_distribution<int>(dsp24::kMin, dsp24::kMax)(rng));
    for (const int d : divisors) {
        const int64 mag = dsp24::magnitude(d);
        if (mag == 0) continue;
        for (int64 k = 0; k <= 64; ++k)
            for (int64 n = k * mag - 1; n <= k * mag + 1; ++n) {
                if (n < 0 || n > 64 * mag) continue;
                const int64 acc = divAcc(n, mag, static_cast<int64>(rng()));
                ASSERT_EQ(osck::div7(acc, d), stepwiseDiv7(acc, d)) << acc << " / " << d;
            }
        for (int j = 0; j < 64; ++j) {
            const int64 acc = std::uniform_int_distribution<int64>(0, mag << 24)(rng);
            ASSERT_EQ(osck::div7(acc, d), stepwiseDiv7(acc, d)) << acc << " / " << d;
        }
    }
}

// The exponential as it reads the pitch value directly, for the key and the cache.
int32 directPitchExp(int64 x) {
    constexpr int64 kLimit = int64{1} << 45;
    if (x >= kLimit) return 2641053;
    if (x < -kLimit) return 1625;
    const int semitone = static_cast<int>(x >> 39);
    const int step = static_cast<int>((x >> 32) & 127);
    const int64 factor =
        (2 * int64{synth_tables::kExpFine[step]} * synth_tables::kExpSemitone[188 + semitone]) >>
        24;
    return static_cast<int32>(std::min<int64>(factor, dsp24::kMax));
}

// The cache is fed runs of repeated and of fresh inputs, across both limits.
TEST(OscKernels, PitchExpAndItsCacheReadThePitchValueDirectly) {
    const int64 limit = int64{1} << 45;
    std::vector<int64> xs = {0,         limit,     limit - 1, -limit, -limit - 1,
                             INT64_MAX, INT64_MIN, 1,         -1,     int64{1} << 32};
    std::mt19937_64 rng(5);
    for (int i = 0; i < 100000; ++i) {
        const int64 x = std::uniform_int_distribution<int64>(-2 * limit, 2 * limit)(rng);
        for (int r = 0; r < 1 + i % 3; ++r) xs.push_back(x + r % 2);
    }
    osck::PitchExpCache cache;
    for (const int64 x : xs) {
        ASSERT_EQ(osck::pitchExp(x), directPitchExp(x)) << x;
        ASSERT_EQ(cache(x), directPitchExp(x)) << x;
    }
}

TEST(OscKernels, DivNTwelveStepsGiveTheClampedQuotient) {
    // 12 steps of |c| * 2^21 by d leave min(2047, 256|c| / d) in the low bits.
    std::mt19937 rng(11);
    for (int i = 0; i < 20000; ++i) {
        const int64 c = std::uniform_int_distribution<int64>(0, 0x400000)(rng);
        const int d = i % 4 == 0 ? std::uniform_int_distribution<int>(0, 64)(rng)
                                 : std::uniform_int_distribution<int>(0, 0x7FFFFF)(rng);
        const int64 expected = d == 0 ? 2047 : std::min<int64>(2047, 256 * c / d);
        ASSERT_EQ(osck::divN(c << 21, d, 12, 0) & 0xFFF, expected) << c << " / " << d;
    }
}

TEST(OscKernels, DivNWithoutStepsWrapsTo56Bits) {
    const int64 bit55 = int64{1} << 55;
    EXPECT_EQ(osck::divN(bit55, 5, 0, 1), -bit55);
    EXPECT_EQ(osck::divN(bit55 + 3, 5, -4, 0), -bit55 + 3);
    EXPECT_EQ(osck::divN(-7, 5, 0, 0), -7);
    // The carry is the first quotient bit shifted in.
    EXPECT_EQ(osck::divN(0, 0, 1, 1) & 1, 1);
    EXPECT_EQ(osck::divN(0, 0, 1, 0) & 1, 0);
}

TEST(OscKernels, SinePolynomialAtSpecialPhases) {
    struct Case {
        int phase;
        int out;
    };
    const Case cases[] = {
        {0x400000, 0},        {-0x400000, 0},     {-0x800000, 0x1FFFFA},
        {0x7FFFFF, 0x1FFFFA}, {0, -0x200000 + 5}, // g = -1 saturates its square
    };
    for (const auto& c : cases) EXPECT_EQ(osck::sineOut(c.phase), c.out) << c.phase;
}

// The half-scale sines run their own coefficient set (13172842, 5385002,
// 600744), whose last two terms are not exact halves of the full set: these
// phases tell the two apart.
TEST(OscKernels, HalvedSineCoefficients) {
    struct Case {
        int phase;
        int64 acc;
    };
    const Case cases[] = {
        {-0x800000, 70368542829516}, // half the full set: 70368542829514
        {2504, -70368408639440},     // -70368408629444
        {0x600000, 49761801469952},  // 49761800683520
        {0x400000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(osck::sineHalf(c.phase), c.acc) << c.phase;
}

TEST(OscKernels, SinePolynomialFollowsMinusCosine) {
    const double scale = std::ldexp(1.0, 47);
    double worst = 0;
    double worstHalf = 0;
    for (int p = -0x800000; p <= 0x7FFFFF; p += 997) {
        const double target = -std::cos(M_PI * p / 8388608.0);
        worst = std::max(worst, std::abs(osck::sineFull(p) / scale - target));
        worstHalf = std::max(worstHalf, std::abs(2 * osck::sineHalf(p) / scale - target));
    }
    EXPECT_LT(worst, 9e-5);
    EXPECT_LT(worstHalf, 9e-5);
}

// A sync restarts a kernel from its sync phase within the call, so the phase it
// stores has already moved on by the call's own steps.
TEST(OscKernels, SyncRestartsWithinTheCall) {
    const int inc = 1000;
    int phase = 0x123456;
    osck::sawStep(phase, inc, true, 0, false, 0);
    EXPECT_EQ(phase, inc);

    phase = 0x123456;
    int prev = 0;
    osck::triangleStep(phase, prev, inc, true);
    EXPECT_EQ(phase, 0x400000 + 3 * inc);

    phase = 0x123456;
    osck::pulseStep(phase, inc, 0, dsp24::kMax, true, dsp24::kMax);
    EXPECT_EQ(phase, dsp24::sext24(0x7FFFFF + inc));
}

TEST(OscKernels, StepsAdvanceThePhase) {
    int phase = 0;
    int prev = 0;
    osck::sawStep(phase, 300, false, 0, false, 0);
    EXPECT_EQ(phase, 600);
    osck::pulseStep(phase, 300, 0, dsp24::kMax, false, dsp24::kMax);
    EXPECT_EQ(phase, 1200);
    osck::triangleStep(phase, prev, 300, false);
    EXPECT_EQ(phase, 2400);
    phase = 0x7FFFFF;
    osck::sawStep(phase, 1, false, 0, false, 0);
    EXPECT_EQ(phase, -0x7FFFFF); // wraps through -0x800000
}

TEST(OscKernels, TrianglePeaksNearQuarterScale) {
    int phase = 0;
    int prev = 0;
    int lo = 0;
    int hi = 0;
    for (int i = 0; i < 40000; ++i) {
        const int v = osck::triangleStep(phase, prev, 2000, false);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_NEAR(hi, 0x200000, 0x1000);
    EXPECT_NEAR(lo, -0x200000, 0x1000);
}

} // namespace
} // namespace zarn
