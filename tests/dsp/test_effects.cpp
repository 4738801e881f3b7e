/*
 * Drives the chorus, phaser, overdrive, ring modulator, wave folder, mixers, crossfade and pan one
 * sample at a time and compares their outputs with words worked out by hand or from a formula.
 * Parameters enter in two ways: setParam takes a knob position and derives the internal word,
 * while setWord writes that word directly. Several tests depend on the order of the two, because a
 * later setParam can replace a written word. Exact expectations also pin the rounding, as a gain
 * of 0x7FFFFF is one unit short of unity. The last two tests run whole modules on extreme values
 * and compare skipped silence with processed silence.
 */
#include "dsp/effects.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace zarn {
namespace {

using vo_tables::kLevel;

// The one-test store and rounding of the effect loops against the reference ones: at
// every bound, the rounding halves and ties, and random accumulators of any size.
TEST(EffectStores, MatchTheReferenceStoreAndRounding) {
    using namespace dsp24;
    std::vector<int64> cases;
    const int64 half = int64{1} << 23;
    // The offsets around each edge are up to three units either side, combined with multiples of
    // half an output unit. This puts values just below, on and just above each clip point and
    // rounding tie.
    for (const int64 edge : {kAccMax, kAccMin, int64{0}, kAccMax - half, kAccMin + half,
                             std::numeric_limits<int64>::max(), std::numeric_limits<int64>::min()})
        for (int64 d = -3; d <= 3; ++d)
            for (const int64 h : {int64{0}, half, -half, 2 * half, 3 * half}) {
                int64 v = 0;
                // Sums that leave the int64 range are dropped, since edges at the type's own
                // limits would otherwise overflow, which is undefined for signed integers.
                if (!__builtin_add_overflow(edge, d + h, &v)) cases.push_back(v);
            }
    // The fixed seed makes the sequence the same on each run, so a failing accumulator can be
    // reproduced.
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 200000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The top six bits of the state pick a shift from 0 to 63. Without it nearly all values
        // would be huge and would only exercise the clipping.
        const int64 v = static_cast<int64>(state) >> (state >> 58); // every size up to 63 bits
        cases.push_back(v);
        // Clearing the low 24 bits and setting bit 23 leaves exactly half an output unit, a case
        // that random values would rarely hit.
        cases.push_back((v & ~int64{0xFFFFFF}) | half); // a tie
    }
    for (const int64 acc : cases) {
        ASSERT_EQ(storeOne(acc), store(acc)) << acc;
        ASSERT_EQ(rndOne(acc), rnd(acc)) << acc;
    }
}

// ---------------------------------------------------------------------------
// StereoChorus
// ---------------------------------------------------------------------------

TEST(StereoChorus, SweepKeepsAConstantInputAtTheDryPlusWetLevel) {
    struct Case {
        int amount;
        double gain; // dry + wet for a constant input
    };
    // The dry gain is one minus half the wet gain: amount 64 has wet 0.5 and dry 0.75, together
    // 1.25. The largest sum is 1.5, and 0x200000 times 1.5 is 0x300000, so the check stays clear
    // of clipping.
    const Case cases[] = {{127, 0.5 + 1.0}, {64, 0.75 + 0.5}, {0, 1.0}};
    const int x = 0x200000;
    for (const auto& c : cases) {
        StereoChorus ch(0x123456);
        ch.setParam(StereoChorus::Param::amount, c.amount);
        ch.setParam(StereoChorus::Param::detune, 127); // fastest sweep
        // The longest tap reads 253 samples back, so 300 samples fill the line with the constant
        // before anything is checked. Earlier outputs would still contain the initial silence.
        for (int i = 0; i < 300; ++i) ch.processSample(x);
        // A full LFO cycle: every interpolation row reads the constant at unity.
        for (int i = 0; i < 70000; ++i) {
            const Stereo out = ch.processSample(x);
            ASSERT_NEAR(out.left, x * c.gain, 2) << c.amount << " at " << i;
            ASSERT_NEAR(out.right, x * c.gain, 2) << c.amount << " at " << i;
        }
    }
}

TEST(StereoChorus, TapsSpanTheirDelayRange) {
    struct Case {
        uint32 phase;
        bool right;
        std::vector<int> delays; // samples at which the impulse returns
    };
    // The two taps sweep in opposite directions over different ranges: tap 0 runs from 1 to 253
    // samples and tap 1 from 33 to 222. At phase 0 tap 0 therefore gives the 253 and tap 1 the 33.
    const Case cases[] = {
        {0, false, {33, 253}},       // tap 0 at its longest, tap 1 at its shortest
        {0x800000, false, {1, 222}}, // tap 0 at its shortest, tap 1 at its longest
        {0x400000, true, {1, 222}},  // the right taps run a quarter cycle later
        {0xC00000, true, {33, 253}},
        {0x1C00000, true, {33, 253}}, // only the low 24 bits of the state count
    };
    const int x = 0x100000;
    for (const auto& c : cases) {
        StereoChorus ch(c.phase);
        ch.setParam(StereoChorus::Param::amount, 127);
        ch.setParam(StereoChorus::Param::detune, 0); // hold the LFO
        std::vector<int> delays;
        for (int n = 0; n < 300; ++n) {
            const Stereo out = ch.processSample(n == 0 ? x : 0);
            const int y = c.right ? out.right : out.left;
            // Sample 0 carries the dry part of the impulse and is left out, so the list holds
            // echoes only. At full amount each of the two taps contributes half of the wet gain,
            // hence x / 2.
            if (n > 0 && y != 0) {
                delays.push_back(n);
                EXPECT_NEAR(y, x / 2, 1) << "whole-sample taps read at unity";
            }
        }
        EXPECT_EQ(delays, c.delays) << c.phase;
    }
}

TEST(StereoChorus, BypassPassesTheInputWhileTheLineRuns) {
    StereoChorus ch(0);
    ch.setParam(StereoChorus::Param::detune, 0);
    ch.setParam(StereoChorus::Param::amount, 127);
    ch.setParam(StereoChorus::Param::bypass, 1);
    const Stereo first = ch.processSample(0x100000);
    EXPECT_EQ(first.left, 0x100000);
    EXPECT_EQ(first.right, 0x100000);
    for (int n = 1; n < 20; ++n) EXPECT_EQ(ch.processSample(0).left, 0);
    ch.setParam(StereoChorus::Param::bypass, 0);
    // The impulse went in as sample 0. The bypassed loop covers samples 1 to 19 and this one 20 to
    // 32, so the next call is sample 33, where the shorter left tap at phase 0 reads it. Changing
    // either loop bound moves the check off the echo.
    for (int n = 20; n < 33; ++n) ch.processSample(0);
    EXPECT_NEAR(ch.processSample(0).left, 0x80000, 1) << "the echo of the bypassed impulse";
}

TEST(StereoChorus, AmountWordSetsWetAndHalfDry) {
    StereoChorus ch(0);
    ch.setParam(StereoChorus::Param::amount, 0);
    ch.setWord(StereoChorus::Param::amount, 0x7FFFFF);
    // word reports what the knob gives, not what setWord stored, so it still reads 0 here.
    EXPECT_EQ(ch.word(StereoChorus::Param::amount), 0);
    EXPECT_EQ(ch.processSample(0x200000).left, 0x100000) << "dry 0x400000";
    ch.setParam(StereoChorus::Param::bypass, 0);
    // With the knob's own words back, the dry gain is 0x7FFFFF. The product is 0x200000 minus a
    // quarter of a unit, and flooring takes it down to 0x1FFFFF.
    EXPECT_EQ(ch.processSample(0x200000).left, 0x200000 - 1) << "setParam recomputes all words";
}

// ---------------------------------------------------------------------------
// Phaser
// ---------------------------------------------------------------------------

TEST(Phaser, FeedbackWords) {
    struct Case {
        int w;
        Phaser::Feedback words;
    };
    // The feedback gain is about 1.98 times w, and the two mix words add up to 0x800000. A
    // negative w moves the mix by its full size, so -0x100000 gives 0x300000 and 0x500000. A
    // positive w moves it by only three tenths: 0x3F0000 is 4128768, which shifts it by 1238630.
    const Case cases[] = {
        {0, {0, 0x400000, 0x400000}},
        {-0x3FFFFF, {-8304722, 1, 0x7FFFFF}},
        {0x3F0000, {8174960, 0x400000 - 1238630, 0x400000 + 1238630}},
        {-0x100000, {-2076182, 0x300000, 0x500000}},
    };
    for (const auto& c : cases) {
        const Phaser::Feedback f = Phaser::feedbackWords(c.w);
        EXPECT_EQ(f.gain, c.words.gain) << c.w;
        EXPECT_EQ(f.dryMix, c.words.dryMix) << c.w;
        EXPECT_EQ(f.wetMix, c.words.wetMix) << c.w;
    }
    Phaser ph;
    ph.setParam(Phaser::Param::feedback, 0);
    // The knob moves 65536 per step around 64. Position 0 stops one unit short of -0x400000, which
    // leaves the dry mix at 1 instead of 0.
    EXPECT_EQ(ph.word(Phaser::Param::feedback), -0x3FFFFF);
    ph.setParam(Phaser::Param::feedback, 64);
    EXPECT_EQ(ph.word(Phaser::Param::feedback), 0);
    ph.setParam(Phaser::Param::feedback, 127);
    EXPECT_EQ(ph.word(Phaser::Param::feedback), 0x3F0000);
    EXPECT_EQ(ph.word(Phaser::Param::spread), 64 * 16384);
    EXPECT_EQ(ph.word(Phaser::Param::peaks), 0);
}

// RMS of the phaser's output for a sine at the stages' centre frequency.
double rmsAtCentre(int peaks, bool bypass) {
    Phaser ph;
    ph.setParam(Phaser::Param::peaks, peaks);
    ph.setParam(Phaser::Param::bypass, bypass);
    // Default centre: coefA = kPhaserCenter[64], so 2 sin(pi f / fs) = 2 coefA / 2^24.
    const double f = std::asin(vo_tables::kPhaserCenter[64] / double(1 << 24)) / std::numbers::pi;
    double sum = 0;
    const int n = 40000;
    // The first n samples let the filter's start-up transient die away, and only the second n are
    // summed. Dividing by the RMS of the input sine makes 1.0 mean an unchanged level.
    for (int i = 0; i < 2 * n; ++i) {
        const int x = static_cast<int>(0x100000 * std::sin(2 * std::numbers::pi * f * i));
        const double y = ph.processSample(x, 0, 0);
        if (i >= n) sum += y * y;
    }
    return std::sqrt(sum / n) / (0x100000 / std::sqrt(2.0));
}

TEST(Phaser, TapsAfterPeaksPlusOneStages) {
    // Each stage turns the phase by about half a cycle at the centre frequency, so
    // an odd number of stages cancels the equal dry part and an even number adds.
    // The small phase error of each stage adds up, so the notch gets shallower.
    for (int peaks = 0; peaks <= 5; ++peaks) {
        const double rms = rmsAtCentre(peaks, false);
        // The limit widens with the number of stages, from 0.05 with one stage to 0.25 with five.
        const double notchLimit = 0.05 * (peaks + 1);
        if (peaks % 2 == 0)
            EXPECT_LT(rms, notchLimit) << peaks;
        else
            EXPECT_GT(rms, 0.95) << peaks;
    }
    EXPECT_NEAR(rmsAtCentre(0, true), 1.0, 0.01) << "bypass";
}

TEST(Phaser, BypassReturnsTheLevelledInput) {
    Phaser ph;
    ph.setParam(Phaser::Param::bypass, 1);
    EXPECT_EQ(ph.processSample(0x100000, 0, 0), 0x100000 - 1);
    ph.setParam(Phaser::Param::inputLevel, 64);
    // This is a fractional multiply: doubling the product and shifting by 24 equals a shift by 23,
    // floored.
    EXPECT_EQ(ph.processSample(0x400000, 0, 0), (0x400000LL * 2 * kLevel[64]) >> 24);
}

// ---------------------------------------------------------------------------
// Overdrive
// ---------------------------------------------------------------------------

TEST(Overdrive, TransparentWithoutDrive) {
    struct Case {
        int x, y;
    };
    // Without drive the output is the input times 0x7FFFFF / 0x800000, floored. 0x100000 loses an
    // eighth of a unit and drops to 0xFFFFF, while -0x100000 gains an eighth and floors back to
    // itself.
    const Case cases[] = {{0, 0},
                          {0x100000, 0xFFFFF},
                          {-0x100000, -0x100000},
                          {0x7FFFFF, 0x7FFFFE},
                          {-0x800000, -0x7FFFFF}};
    Overdrive od;
    for (const auto& c : cases) EXPECT_EQ(od.processSample(c.x, 0), c.y) << c.x;
}

// Output of the first sample after the drive was set.
int drive(int knob, int x) {
    // A new object per call keeps filter or control state of one sample from reaching the next,
    // and the knob already acts on the first sample.
    Overdrive od;
    od.setParam(Overdrive::Param::overdrive, knob);
    return od.processSample(x, 0);
}

TEST(Overdrive, FoldsUpToTheClipLevelAndClipsAbove) {
    // Full drive clips at (1/8) / 1 and shapes below it as top (3u - 4u^3), u = x / clip.
    const int clip = 0x100000, top = 0x200000;
    // The curve rises to +top at u = 0.5, crosses zero near 0.87 and reaches -top at u = 1. The
    // chosen points cover the rise, the peak and the folded part on both sides of the zero.
    for (double u : {0.05, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        const int x = static_cast<int>(u * clip);
        const double expected = top * (3 * u - 4 * u * u * u);
        EXPECT_NEAR(drive(127, x), expected, top * 0.002) << u;
        EXPECT_NEAR(drive(127, -x), -expected, top * 0.002) << u;
    }
    EXPECT_EQ(drive(127, clip + 1), top - 1) << "full negative jumps to full positive";
    EXPECT_EQ(drive(127, 0x7FFFFF), top - 1);
    EXPECT_EQ(drive(127, -clip - 1), -top);
}

TEST(Overdrive, ClipLevelIsAnEighthOverTheDrive) {
    struct Case {
        int knob;
        int clip; // 65536 * floor(2^27 / E), E the drive word
    };
    const Case cases[] = {{64, 0x200000}, {100, 20 * 65536}, {127, 0x100000}, {40, 0x330000}};
    for (const auto& c : cases) {
        // Below half drive the clip level itself exceeds 0x200000 and becomes the output ceiling.
        // Knob 40 has E = 40 * 65536, so 2^27 / E is 51.2, floored to 51, and the clip level is
        // 0x330000.
        const int top = std::max(c.clip, 0x200000);
        EXPECT_EQ(drive(c.knob, c.clip + 1), top - 1) << c.knob;
        // An input exactly at the clip level still follows the curve; only one unit more switches
        // to the fixed ceiling.
        EXPECT_LT(drive(c.knob, c.clip), top - 1) << c.knob;
    }
}

TEST(Overdrive, WrittenDriveStaysAndModulationDrivesAtTheControlStep) {
    Overdrive od;
    od.setWord(Overdrive::Param::overdrive, 0x200000);
    // Setting the modulation amount must leave the written drive alone, although word goes on
    // reporting the knob's 0.
    od.setParam(Overdrive::Param::overdriveMod, 0);
    EXPECT_EQ(od.word(Overdrive::Param::overdrive), 0);
    EXPECT_EQ(od.processSample(0x400000, 0), 0x1FFFFF) << "clips at the written full drive";

    Overdrive mod;
    mod.setParam(Overdrive::Param::overdriveMod, 127);
    EXPECT_EQ(mod.processSample(0x100000, 0), 0xFFFFF) << "no modulation, no drive";
    // The modulation is picked up once in four samples. It is present from the second call on, but
    // the fourth call still passes undriven and only the fifth clips, so adding or removing a call
    // here breaks the two checks below.
    mod.processSample(0, 0x100000);
    mod.processSample(0, 0x100000);
    EXPECT_EQ(mod.processSample(0x300000, 0x100000), 0x2FFFFF) << "waits for the control step";
    EXPECT_EQ(mod.processSample(0x300000, 0x100000), 0x1FFFFF) << "drive 1/2 clips at 1/4";
}

// ---------------------------------------------------------------------------
// RingMod and WaveWrap
// ---------------------------------------------------------------------------

TEST(RingMod, GoesFromDryThroughAnEqualMixToFullRing) {
    struct Case {
        int depth, depthModKnob, depthMod;
        int x, modulator, y;
    };
    // The ring product is 4 x m: 0x100000 by 0x400000 rings at 0x200000.
    const Case cases[] = {
        {0, 0, 0, 0x100000, 0x400000, 0x100000},            // dry
        {64, 0, 0, 0x100000, 0x400000, 0x180000},           // half of each
        {64, 127, 0x200000, 0x100000, 0x400000, 0x200000},  // modulated to full ring
        {64, 127, -0x200000, 0x100000, 0x400000, 0x100000}, // modulated to full dry
        {64, 127, 0x200000, 0x7FFFFF, 0x7FFFFF, 0x7FFFFE},  // ring product saturates
        {64, 127, 0x200000, 0x7FFFFF, -0x800000, -0x7FFFFF},
        {64, 0, 0, 0x7FFFFF, 0x7FFFFF, 0x7FFFFF}, // mix saturates
        {127, 0, 0, 0x100000, 0, 0x2000},         // nearly full ring: dry weight 0x10000
    };
    for (const auto& c : cases) {
        RingMod rm;
        rm.setParam(RingMod::Param::depth, c.depth);
        rm.setParam(RingMod::Param::depthMod, c.depthModKnob);
        EXPECT_EQ(rm.processSample(c.x, c.modulator, c.depthMod), c.y)
            << c.depth << " " << c.depthMod << " " << c.x;
    }
}

TEST(WaveWrap, FoldsAboveQuarterScale) {
    struct Case {
        int wrap, x, y;
    };
    // At wrap 0 the output is a triangle that turns at 0x200000 and again at 0x600000, so 0x300000
    // comes back as 0x100000. At wrap 127 the input is first raised by slightly less than 16:
    // 0x40000 lands 240 units short of 0x400000, where the triangle crosses zero, and so gives
    // 240.
    const Case cases[] = {
        {0, 0x100000, 0x100000},   {0, 0x1FFFFF, 0x1FFFFF},  {0, 0x200000, 0x200000},
        {0, 0x300000, 0x100000},   {0, 0x400000, 0},         {0, 0x500000, -0x100000},
        {0, 0x600000, -0x200000},  {0, 0x700000, -0x100000}, {0, -0x100000, -0x100000},
        {0, -0x300000, -0x100000}, {0, -0x5FFFFF, 0x1FFFFF}, {127, 0x8000, 524258},
        {127, 0x20000, 2097032},   {127, 0x40000, 240},
    };
    for (const auto& c : cases) {
        WaveWrap ww;
        ww.setParam(WaveWrap::Param::wrap, c.wrap);
        EXPECT_EQ(ww.processSample(c.x, 0), c.y) << c.wrap << " " << c.x;
    }
    WaveWrap ww;
    ww.setParam(WaveWrap::Param::wrapMod, 127);
    EXPECT_NEAR(ww.processSample(0x8000, 0x7FFFFF), 0x80000, 2) << "modulated to full gain";
}

TEST(Effects, ASetParamKeepsAWrittenWordOfAnotherParamOnlyWhereOneWordIsRecomputed) {
    RingMod rm;
    rm.setWord(RingMod::Param::depth, 0x100000); // full ring
    rm.setParam(RingMod::Param::depthMod, 0);
    EXPECT_EQ(rm.processSample(0x100000, 0x400000, 0), 0x200000);
    // Turning the knob that owns the word does replace it, which brings back the dry signal.
    rm.setParam(RingMod::Param::depth, 0);
    EXPECT_EQ(rm.processSample(0x100000, 0x400000, 0), 0x100000);

    WaveWrap ww;
    ww.setWord(WaveWrap::Param::wrap, 0x7FFFFF); // full gain
    ww.setParam(WaveWrap::Param::wrapMod, 0);
    EXPECT_NEAR(ww.processSample(0x8000, 0), 0x80000, 1);
    ww.setParam(WaveWrap::Param::wrap, 0);
    EXPECT_EQ(ww.processSample(0x8000, 0), 0x8000);

    Phaser ph; // recomputes every word
    ph.setParam(Phaser::Param::bypass, 1);
    // The written level has to come after the bypass setting, because each setParam on the phaser
    // rebuilds all its words and would discard it. The peaks setting below shows exactly that.
    ph.setWord(Phaser::Param::inputLevel, 0);
    EXPECT_EQ(ph.processSample(0x100000, 0, 0), 0);
    ph.setParam(Phaser::Param::peaks, 0);
    EXPECT_EQ(ph.processSample(0x100000, 0, 0), 0x100000 - 1);
}

// ---------------------------------------------------------------------------
// Mixers, crossfade and pan
// ---------------------------------------------------------------------------

TEST(Mixer3, RoundsToEvenAndSaturates) {
    struct Case {
        int a, b, c, y;
    };
    // Levels of 0x400000 halve each input. The sum is rounded once at the end: 1 and 2 give 1.5
    // and so 2, whereas rounding each product first would give 0 + 1 = 1.
    const Case cases[] = {
        {0x600000, 0x600000, 0, 0x600000},
        {-0x800000, -0x800000, -0x800000, -0x800000}, // saturates
        {1, 0, 0, 0},                                 // halves go to even
        {3, 0, 0, 2},
        {5, 0, 0, 2},
        {-1, 0, 0, 0},
        {1, 2, 0, 2}, // 1.5 to 2
        {0, 0, 7, 0}, // level 0
    };
    Mixer3 m;
    m.setWord(Mixer3::Param::level1, 0x400000);
    m.setWord(Mixer3::Param::level2, 0x400000);
    m.setParam(Mixer3::Param::level3, 0); // keeps the written levels
    for (const auto& c : cases) EXPECT_EQ(m.processSample(c.a, c.b, c.c), c.y) << c.a;

    Mixer3 fresh;
    // The default level is 0x7FFFFF, so each input loses half a unit and the sum is exactly
    // 0x7FFFFF, without clipping.
    EXPECT_EQ(fresh.processSample(0x400000, 0x400000, 0), 0x7FFFFF);
    EXPECT_EQ(fresh.processSample(1000, 0, 0), 1000);
    fresh.setParam(Mixer3::Param::level1, -4);
    EXPECT_EQ(fresh.processSample(1000, 0, 0), 0);
    EXPECT_EQ(fresh.word(Mixer3::Param::level2), 0x7FFFFF);
    EXPECT_EQ(fresh.word(static_cast<Mixer3::Param>(3)), 0);
}

TEST(Mixer8, HalvesAfterRounding) {
    struct Case {
        int in[8];
        bool minus6db;
        int y;
    };
    // The sum is rounded and clipped before the halving, which floors. An input of 6 at half level
    // gives 3 and then 1, while halving first would give 1.5 and round to 2. Inputs not listed in
    // a row are zero.
    const Case cases[] = {
        {{6}, true, 1}, // exact 3, halved
        {{6}, false, 3},
        {{1, 1, 1, 1, 1, 1, 1, 1}, false, 4},
        {{0x7FFFFF, 0x7FFFFF}, false, 0x7FFFFF},
        {{0x7FFFFF, 0x7FFFFF}, true, 0x3FFFFF}, // saturated, then halved
        {{-0x800000, -0x800000}, true, -0x400000},
    };
    for (const auto& c : cases) {
        Mixer8 m;
        for (int i = 0; i < 8; ++i) m.setWord(static_cast<Mixer8::Param>(i), 0x400000);
        m.setParam(Mixer8::Param::minus6db, c.minus6db);
        EXPECT_EQ(m.processSample(c.in), c.y) << c.in[0] << " " << c.minus6db;
    }
    Mixer8 fresh;
    EXPECT_EQ(fresh.word(Mixer8::Param::minus6db), 1);
    EXPECT_EQ(fresh.word(Mixer8::Param::level8), kLevel[100]);
}

TEST(XFade, CrossfadeLaw) {
    struct Case {
        int crossfade, modKnob, mod;
        int a, b, y;
    };
    // The gains are at most 0x7FFFFF and the result is rounded, not floored. At full second input,
    // 0x600000 loses three quarters of a unit and becomes 0x5FFFFF, while 0x200000 loses only a
    // quarter and is unchanged.
    const Case cases[] = {
        {0, 0, 0, 1000, 5000, 1000},
        {64, 0, 0, 1000, 5000, 3000},
        {64, 0, 0, 1, 0, 0},
        {64, 0, 0, 3, 0, 2}, // ties to even
        {127, 0, 0, 1000, 5000, 5000},
        {127, 0, 0, 0, 0x600000, 0x5FFFFF},
        {127, 0, 0, 0, 0x200000, 0x200000},
        {64, 127, 0x100000, 1000, 5000, 5000}, // modulated to the second input
        {64, 127, -0x100000, 1000, 5000, 1000},
        {0, 0, 0, 0x7FFFFF, 0, 0x7FFFFE}, // one unit nearer zero
    };
    for (const auto& c : cases) {
        XFade xf;
        xf.setParam(XFade::Param::crossfade, c.crossfade);
        xf.setParam(XFade::Param::mod, c.modKnob);
        EXPECT_EQ(xf.processSample(c.a, c.b, c.mod), c.y) << c.crossfade << " " << c.mod;
    }
    XFade xf;
    // Positions run from -0x100000, the first input alone, to 0x100000, the second alone. The knob
    // still stands at its centre, so word reads 0.
    xf.setWord(XFade::Param::crossfade, -0x100000);
    xf.setParam(XFade::Param::mod, 0);
    EXPECT_EQ(xf.processSample(1000, 5000, 0), 1000) << "the written position stays";
    EXPECT_EQ(xf.word(XFade::Param::crossfade), 0);

    EXPECT_EQ(XFade::gains(-1), std::make_pair(0x7FFFFF, 0));
    EXPECT_EQ(XFade::gains(0), std::make_pair(0x7FFFFF, 0));
    EXPECT_EQ(XFade::gains(64), std::make_pair(0x400000, 0x400000));
    EXPECT_EQ(XFade::gains(127), std::make_pair(0, 0x7FFFFF));
}

TEST(Pan, LinearPanLaw) {
    struct Case {
        int pan, x, left, right;
    };
    // Unlike the crossfade, pan floors its products, so a hard-panned 0x200000 comes out as
    // 0x1FFFFF. Pan 96 is halfway from centre to right and splits the input into a quarter and
    // three quarters.
    const Case cases[] = {
        {0, 0x200000, 0x1FFFFF, 0},
        {64, 0x200000, 0x100000, 0x100000},
        {127, 0x200000, 0, 0x1FFFFF},
        {96, 0x200000, 0x80000, 0x180000},
    };
    for (const auto& c : cases) {
        Pan pan;
        pan.setParam(Pan::Param::pan, c.pan);
        const Stereo out = pan.processSample(c.x, 0);
        EXPECT_EQ(out.left, c.left) << c.pan;
        EXPECT_EQ(out.right, c.right) << c.pan;
    }
    Pan pan;
    pan.setWord(Pan::Param::pan, 0x100000);
    pan.setParam(Pan::Param::panMod, 127);
    EXPECT_EQ(pan.processSample(0x200000, 0).left, 0) << "the written position stays";
    EXPECT_NEAR(pan.processSample(0x200000, -0x100000).left, 0x100000, 1) << "modulated to centre";
}

bool isWord(int64_t v) {
    return v >= dsp24::kMin && v <= dsp24::kMax;
}

// Extreme words and inputs must keep every module defined (the sanitizer run)
// and its outputs inside the word range.
TEST(EffectsAndMixers, ExtremeWordsAndInputsStayInRange) {
    // The first two inputs lie far outside the 24-bit range on purpose, so modules must cope with
    // callers that pass full 32-bit values.
    const int inputs[] = {INT32_MIN, INT32_MAX, dsp24::kMin, dsp24::kMax, 0, -1};
    for (const int w : {dsp24::kMin, dsp24::kMax, 0x7FFFFFFF, -0x7FFFFFFF - 1}) {
        StereoChorus ch(0xFFFFFFFF);
        Phaser ph;
        Overdrive od;
        RingMod rm;
        WaveWrap ww;
        Mixer3 m3;
        Mixer8 m8;
        XFade xf;
        Pan pan;
        ph.setParam(Phaser::Param::lfo, 1);
        // One loop serves all modules, so it runs past the last parameter of the smaller ones:
        // index 3 is no Mixer3 level, for instance. setWord has to tolerate such indices.
        for (int p = 0; p < 11; ++p) {
            ch.setWord(static_cast<StereoChorus::Param>(p), w);
            ph.setWord(static_cast<Phaser::Param>(p), w);
            od.setWord(static_cast<Overdrive::Param>(p), w);
            rm.setWord(static_cast<RingMod::Param>(p), w);
            ww.setWord(static_cast<WaveWrap::Param>(p), w);
            m3.setWord(static_cast<Mixer3::Param>(p), w);
            m8.setWord(static_cast<Mixer8::Param>(p), w);
            xf.setWord(static_cast<XFade::Param>(p), w);
            pan.setWord(static_cast<Pan::Param>(p), w);
        }
        for (int n = 0; n < 300; ++n) {
            // x changes on each sample and m after six, so all 36 pairs occur within 36 samples
            // and repeat through the 300, with state carried over between them.
            const int x = inputs[n % 6], m = inputs[(n / 6) % 6];
            const int eight[8] = {x, x, m, m, x, m, x, m};
            const Stereo c = ch.processSample(x);
            const Stereo p = pan.processSample(x, m);
            for (int64_t y : {int64_t{c.left}, int64_t{c.right}, int64_t{p.left}, int64_t{p.right},
                              int64_t{ph.processSample(x, m, m)}, int64_t{od.processSample(x, m)},
                              int64_t{rm.processSample(x, m, m)}, int64_t{ww.processSample(x, m)},
                              int64_t{m3.processSample(x, m, x)}, int64_t{m8.processSample(eight)},
                              int64_t{xf.processSample(x, m, m)}})
                ASSERT_TRUE(isWord(y)) << w << " " << x << " " << m;
        }
    }
}

// A phaser or chorus at rest may skip its zero samples through restSample: against
// one fed the zeros through processSample, at every offset of a setter (a knob or a
// ramped word) against the control ticks, the outputs after the rest agree.
TEST(EffectsAtRest, RestSamplesMatchZeroSamples) {
    const auto signal = [](int i) { return static_cast<int>(2e6 * std::sin(i * 0.037)); };
    // Eight consecutive rest lengths place the setters at different points of the control period,
    // so a rest that fails to advance the control counter or LFO shows up at some offset.
    for (int offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE(offset);
        Phaser run, rest;
        StereoChorus runCh(77), restCh(77);
        // Skipping is only valid from rest, when no earlier sound is left in the state. Both
        // choruses also start from the same phase, or their outputs would differ regardless of the
        // skipping.
        ASSERT_TRUE(run.atRest() && runCh.atRest());
        for (int i = 0; i < 41 + offset; ++i) {
            const int cf = i * 1000, spread = -i * 500; // modulation moves during the rest
            EXPECT_EQ(run.processSample(0, cf, spread), 0);
            rest.restSample(cf, spread);
            const Stereo c = runCh.processSample(0);
            EXPECT_EQ(c.left | c.right, 0);
            restCh.restSample();
        }
        for (Phaser* p : {&run, &rest}) {
            p->setParam(Phaser::Param::centerFreq, 100);
            p->setWord(Phaser::Param::depth, 0x300000);
        }
        for (StereoChorus* c : {&runCh, &restCh}) c->setParam(StereoChorus::Param::amount, 90);
        // The chorus has to be woken explicitly before processSample is used again after
        // restSample.
        restCh.wake(); // the phaser's setters woke it
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(run.processSample(signal(i), 0, 0), rest.processSample(signal(i), 0, 0)) << i;
            const Stereo a = runCh.processSample(signal(i)), b = restCh.processSample(signal(i));
            ASSERT_EQ(a.left, b.left) << i;
            ASSERT_EQ(a.right, b.right) << i;
        }
        // After a nonzero signal neither module may report rest, or a caller would skip samples
        // and cut off what is still sounding.
        EXPECT_FALSE(run.atRest() || runCh.atRest());
    }
}

} // namespace
} // namespace zarn
