#include "dsp/env_follower.h"
#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <climits>

namespace zarn {
namespace {

TEST(EnvFollower, ConstantInputApproachesItsMagnitude) {
    struct Case {
        int attack, x, samples;
        int32 out, tolerance; // after `samples`
    };
    // The smoothing stops short once a step rounds to nothing: within about
    // 2^23 / |coefficient| of the peak.
    const Case cases[] = {
        {0, 0x400000, 1, 0x3FFFFF, 0},  // attack 0 is (almost) instant
        {0, -0x400000, 1, 0x3FFFFF, 0}, // the magnitude is followed
        {0, 0x400000, 50, 0x3FFFFF, 0},
        {64, 0x400000, 20000, 0x3FFFFF, 0x800000 / 19938},
        {0, 0, 10, 0, 0},
    };
    for (const auto& c : cases) {
        EnvFollower f;
        f.setParams(c.attack, 0);
        int v = 0;
        for (int i = 0; i < c.samples; ++i) v = f.processSample(c.x);
        EXPECT_NEAR(v, c.out, c.tolerance) << c.attack << " " << c.x << " " << c.samples;
        EXPECT_EQ(f.out, v);
    }
}

TEST(EnvFollower, AttackAndReleaseCoefficientsShapeTheSmoothing) {
    // A slower attack lags more; after the input stops, a slower release holds more.
    auto after = [](int attack, int release, int onSamples, int offSamples) {
        EnvFollower f;
        f.setParams(attack, release);
        int v = 0;
        for (int i = 0; i < onSamples; ++i) v = f.processSample(0x400000);
        for (int i = 0; i < offSamples; ++i) v = f.processSample(0);
        return v;
    };
    EXPECT_GT(after(16, 0, 200, 0), after(64, 0, 200, 0));
    EXPECT_LT(after(0, 0, 10, 2000), after(0, 127, 10, 2000));
    EXPECT_LT(after(0, 0, 10, 2000), 0x3FFFFF);
    EXPECT_GT(after(0, 0, 10, 2000), 0); // the peak itself decays slowly
}

TEST(EnvFollower, WordsAndWrittenWords) {
    EnvFollower f;
    f.setParams(64, 32);
    EXPECT_EQ(f.word(false), carrier_tables::kEnvFollowAttack[64]);
    EXPECT_EQ(f.word(true), carrier_tables::kEnvFollowRelease[32]);
    f.setWord(false, 0); // an attack word of 0 freezes the rise
    EXPECT_EQ(f.processSample(0x400000), 0);
    EXPECT_EQ(f.word(false), carrier_tables::kEnvFollowAttack[64]);
    f.setAttack(0);
    EXPECT_NEAR(f.processSample(0x400000), 0x3FFFFF, 1);
    f.reset();
    EXPECT_EQ(f.out, 0);
    EXPECT_EQ(f.processSample(0), 0);
    f.setWord(false, 0);
    f.setRelease(32); // either setter recomputes both words
    EXPECT_NEAR(f.processSample(0x400000), 0x3FFFFF, 1);

    for (int w : {INT_MAX, INT_MIN}) { // extreme words and inputs stay defined
        f.setWord(false, w);
        f.setWord(true, w);
        for (int x : {INT_MAX, INT_MIN, 0}) f.processSample(x);
    }
}

TEST(Smooth, FollowsWithItsCoefficient) {
    struct Case {
        int time, x, ticks;
        int32 y;
    };
    const Case cases[] = {
        {0, 1000, 1, 999}, // coef 0x7FFFFF is one unit short of unity
        {0, 1000, 10, 999},         {0, -1000, 1, -1000},
        {0, 0x7FFFFF, 1, 0x7FFFFE}, {127, 0x400000, 1, 549}, // 0x400000 * 1098 / 2^23
    };
    for (const auto& c : cases) {
        Smooth s;
        s.setTime(c.time);
        int y = 0;
        for (int i = 0; i < c.ticks; ++i) y = s.tick(c.x);
        EXPECT_EQ(y, c.y) << c.time << " " << c.x << " " << c.ticks;
    }
    Smooth s;
    s.setTime(64);
    EXPECT_EQ(s.word(), carrier_tables::kSmoothCoef[64]);
    EXPECT_EQ(s.coef, s.word());
    int prev = 0;
    for (int i = 0; i < 3000; ++i) {
        const int y = s.tick(0x100000);
        ASSERT_GE(y, prev);
        prev = y;
    }
    EXPECT_NEAR(prev, 0x100000, 0x1000);
    s.reset();
    EXPECT_EQ(s.tick(0), 0);
}

} // namespace
} // namespace zarn
