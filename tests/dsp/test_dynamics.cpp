#include "dsp/dynamics.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarn {
namespace {

using vo_tables::kAmpGain;
using vo_tables::kDynMakeup;
using vo_tables::kLevel;

// A word whose level lies `octaves` above the detector floor (16 is full scale).
int levelInput(int octaves) {
    return 1 << (7 + octaves);
}

template <typename M> Stereo settle(M& m, int x, int sidechain = 0, int samples = 2000) {
    Stereo out{};
    for (int i = 0; i < samples; ++i) out = m.processSample(x, x, sidechain);
    return out;
}

// With the detector fed silence through the sidechain, the gain is the makeup alone.
TEST(Compressor, MakeupFollowsTheReductionAtTheReferenceLevel) {
    struct Case {
        int threshold, refLevel, ratio;
        double makeup; // gain word, unity 0x10000
    };
    const Case cases[] = {
        {20, 20, 10, 0x10000},                         // threshold at the reference: none
        {30, 10, 66, 0x10000},                         // threshold above the reference: none
        {0, 42, 0, 0x10000},                           // 1:1 never reduces, nothing to make up
        {0, 42, 66, double(kDynMakeup[5] >> 7)},       // d = 420 - 4200 / 800 = 415
        {10, 30, 10, 0x10000 * std::exp2(100 / 60.0)}, // 2:1 over 20 dB: 10 dB
        {22, 42, 35, 0x80000},                         // 10:1 over 20 dB: 18 dB, three octaves
    };
    for (const auto& c : cases) {
        Compressor comp;
        comp.setParam(Compressor::Param::scActive, 1);
        comp.setParam(Compressor::Param::threshold, c.threshold);
        comp.setParam(Compressor::Param::refLevel, c.refLevel);
        comp.setParam(Compressor::Param::ratio, c.ratio);
        comp.setParam(Compressor::Param::limiter, 24);
        // A 0x10000 input comes out as the gain word, one unit below the makeup.
        EXPECT_NEAR(comp.processSample(0x10000, 0, 0).left + 1, c.makeup, 1.0)
            << c.threshold << " " << c.refLevel << " " << c.ratio;
    }
}

TEST(Compressor, ConstantLoudInputSettlesAtTheExpectedGain) {
    struct Case {
        int threshold, ratio, refLevel, limiter;
        int level;      // input, octaves above the floor
        double gainOct; // expected gain in octaves (6 dB each)
    };
    const Case cases[] = {
        {20, 10, 20, 24, 15, -(15 - 740.0 / 60) / 2},         // 2:1 above -22 dB
        {20, 10, 20, 24, 12, 0},                              // below the threshold
        {30, 66, 30, 24, 15, -(1 - 1.0 / 80)},                // 80:1 one octave over
        {20, 0, 20, 12, 15, -1},                              // 1:1: only the -12 dB limiter
        {10, 10, 30, 24, 14, 0},                              // makeup restores the reference level
        {10, 10, 30, 12, 15, 100.0 / 60 - (15 - 740.0 / 60)}, // limiter lowered by the makeup
    };
    for (const auto& c : cases) {
        Compressor comp;
        comp.setParam(Compressor::Param::threshold, c.threshold);
        comp.setParam(Compressor::Param::ratio, c.ratio);
        comp.setParam(Compressor::Param::refLevel, c.refLevel);
        comp.setParam(Compressor::Param::limiter, c.limiter);
        const int x = levelInput(c.level);
        const Stereo out = settle(comp, x);
        const double expected = x * std::exp2(c.gainOct);
        EXPECT_NEAR(out.left, expected, expected * 0.01) << c.threshold << " " << c.ratio;
        EXPECT_EQ(out.right, out.left);
    }
}

TEST(Compressor, BypassIsUnityAndMonitorPassesTheSidechain) {
    Compressor comp;
    comp.setParam(Compressor::Param::ratio, 66);
    comp.setParam(Compressor::Param::bypass, 1);
    const Stereo bypassed = settle(comp, 0x400000);
    EXPECT_EQ(bypassed.left, 0x400000);
    EXPECT_EQ(bypassed.right, 0x400000);

    comp.setParam(Compressor::Param::scMonitor, 1);
    const Stereo monitored = comp.processSample(0x400000, -5, 1234);
    EXPECT_EQ(monitored.left, 1234);
    EXPECT_EQ(monitored.right, 1234);
}

TEST(Compressor, WrittenWordsSurviveOtherParamsAndWordReadsTheKnob) {
    Compressor comp;
    comp.setWord(Compressor::Param::release, -0x800000); // instant release
    comp.setParam(Compressor::Param::threshold, 0);
    comp.setParam(Compressor::Param::ratio, 66);
    comp.setParam(Compressor::Param::refLevel, 0);
    EXPECT_EQ(comp.word(Compressor::Param::release), -vo_tables::kDynRelease[20]);
    EXPECT_EQ(comp.word(Compressor::Param::ratio), 66);
    EXPECT_EQ(comp.word(static_cast<Compressor::Param>(9)), 0);
    settle(comp, 0x400000);
    // With the written release the reduction is gone on the first quiet sample.
    const int quiet = levelInput(4);
    EXPECT_NEAR(comp.processSample(quiet, quiet, 0).left, quiet, 2);
}

TEST(Expander, ExpandsBelowTheThreshold) {
    struct Case {
        int ratio, level;
        double gainOct;
    };
    const Case cases[] = {
        {10, 6, -2},  // 2:1, two octaves below a threshold of 8
        {20, 7, -3},  // 4:1, one octave below
        {0, 6, 0},    // 1:1
        {10, 10, 0},  // above the threshold
        {66, 7, -79}, // 80:1 reaches the bottom of the gain table
    };
    for (const auto& c : cases) {
        Expander exp;
        exp.setWord(Expander::Param::release, -0x800000);
        exp.setParam(Expander::Param::threshold, 48); // 8 octaves above the floor
        exp.setParam(Expander::Param::ratio, c.ratio);
        const int x = levelInput(c.level);
        const double expected = c.gainOct < -20 ? 0 : x * std::exp2(c.gainOct);
        EXPECT_NEAR(settle(exp, x).left, expected, expected * 0.01 + 1) << c.ratio;
    }
}

TEST(Expander, GateOpensAtOnceAndClosesAfterTheHold) {
    struct Case {
        int hold;
        int openSamples; // quiet samples that still pass
    };
    const Case cases[] = {{0, 0}, {1, 383}, {10, 3839}};
    const int loud = levelInput(12);
    const int quiet = levelInput(6); // below a gate of 8 octaves
    for (const auto& c : cases) {
        Expander exp;
        // Written first: the gate Params below must not replace it.
        exp.setWord(Expander::Param::release, -0x800000);
        exp.setParam(Expander::Param::threshold, 0);
        exp.setParam(Expander::Param::gate, 48);
        exp.setParam(Expander::Param::gateHold, c.hold);

        EXPECT_NEAR(exp.processSample(loud, loud, 0).left, loud, 2) << "opens on the first sample";
        int passed = 0;
        while (passed < c.openSamples + 10 &&
               std::abs(exp.processSample(quiet, quiet, 0).left - quiet) <= 1)
            ++passed;
        EXPECT_EQ(passed, c.openSamples) << c.hold;
        EXPECT_LE(std::abs(exp.processSample(quiet, quiet, 0).left), 1) << "stays closed";
        EXPECT_NEAR(exp.processSample(loud, loud, 0).left, loud, 2) << "reopens at once";
    }
}

TEST(Expander, BypassLowersByTheBypassGainAndMonitorPassesTheSidechain) {
    Expander exp;
    exp.setParam(Expander::Param::bypass, 1);
    EXPECT_EQ(exp.processSample(0x400000, -0x400000, 0).left, 0x3F8000);
    EXPECT_EQ(exp.processSample(0x400000, -0x400000, 0).right, -0x3F8000);
    exp.setParam(Expander::Param::scMonitor, 1);
    EXPECT_EQ(exp.processSample(1, 2, 77).right, 77);
}

TEST(GainLaws, AmplifierAndLevMultWords) {
    EXPECT_EQ(Amplifier::gainWord(0), 524288);
    EXPECT_EQ(Amplifier::gainWord(-3), kAmpGain[0]);
    EXPECT_EQ(Amplifier::gainWord(500), kAmpGain[127]);

    struct Case {
        int knob, unipolar;
        int32 word;
    };
    const Case cases[] = {
        {64, 0, kLevel[0]},    {127, 0, 0x7FFFFF},    {0, 0, -0x7FFFFF},    {-9, 0, -0x7FFFFF},
        {200, 0, 0x7FFFFF},    {1, 0, -kLevel[126]},  {32, 0, -kLevel[64]}, {96, 0, kLevel[64]},
        {126, 0, kLevel[124]}, {100, 1, kLevel[100]}, {-1, 1, kLevel[0]},   {300, 1, kLevel[127]},
    };
    LevMult lm;
    for (const auto& c : cases) {
        EXPECT_EQ(LevMult::gainWord(c.knob, c.unipolar), c.word) << c.knob << " " << c.unipolar;
        lm.set(c.knob, c.unipolar);
        EXPECT_EQ(lm.word(), c.word);
    }
}

// Extreme words and inputs must keep the dynamics defined and in the word range.
TEST(Dynamics, ExtremeWordsAndInputsStayInRange) {
    const int inputs[] = {INT32_MIN, INT32_MAX, dsp24::kMin, dsp24::kMax, 0, -1};
    for (const int w : {dsp24::kMin, dsp24::kMax, 0x7FFFFFFF, 0, 1}) {
        Compressor comp;
        Expander exp;
        comp.setParam(Compressor::Param::limiter, 0);
        exp.setParam(Expander::Param::gate, 72);
        exp.setParam(Expander::Param::ratio, 66);
        for (int p = 0; p < 10; ++p) {
            comp.setWord(static_cast<Compressor::Param>(p), w);
            exp.setWord(static_cast<Expander::Param>(p), w);
        }
        for (int n = 0; n < 300; ++n) {
            const int x = inputs[n % 6], sc = inputs[(n / 6) % 6];
            const Stereo c = comp.processSample(x, sc, sc);
            const Stereo e = exp.processSample(sc, x, x);
            for (int y : {c.left, c.right, e.left, e.right})
                ASSERT_TRUE(y >= dsp24::kMin && y <= dsp24::kMax) << w << " " << x << " " << sc;
        }
    }
}

} // namespace
} // namespace zarn
