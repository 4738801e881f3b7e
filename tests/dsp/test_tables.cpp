/*
 * Compares the constant DSP tables, and the two knob functions that yield frequency and ratio
 * words, with values worked out independently of them. Most tests list their tables as spans with
 * a name for the failure message, so tables of different lengths pass through one loop. The checks
 * range from exact entries, through formulas evaluated at every index, either exactly or to within
 * one unit, to properties such as direction, bounds and equality between tables. The tests share
 * only constants and one lazily built copy of a narrow table, so they can run in any order.
 */
#include "dsp/tables.h"

#include "dsp/dsp24.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>

namespace zarn {
namespace {

namespace st = synth_tables;
namespace ct = carrier_tables;
namespace vt = vo_tables;
namespace vc = vocoder_tables;
namespace mt = morph_tables;

using Span = std::span<const std::int32_t>;
// S is 2^23, the value 1.0 in word scale, and lies one above the largest word, 8388607. A rule
// that reaches 1.0 therefore needs a cap before it is compared with a stored word.
constexpr double S = 8388608.0;
constexpr double kPi = std::numbers::pi;

// The byte-wide table widened, so that every check below can take it.
const KnobTable& envAttackExpB() {
    // The copy has to be static: the case lists keep only a span on it, which would dangle if the
    // table were a local. It is filled once, on the first call.
    static const KnobTable widened = [] {
        KnobTable t{};
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = st::kEnvAttackExpB[i];
        return t;
    }();
    return widened;
}

// Single entries: rule check values and reference rows.
struct Entry {
    const char* name;
    // A span does not own its data, so whatever it views must outlive the case list. The constant
    // tables and the static widened copy do.
    Span table;
    std::size_t index;
    int64 value;
};

TEST(Tables, RuleCheckValues) {
    // Several values can be checked by hand. Entry 188 of kExpSemitone lies 60 semitones, or five
    // octaves, below the unity entry 248, so it is 4194304 / 32 = 131072. Entry 81 of kCoarseFreq
    // is an octave above entry 69 and holds twice its value, 2 * 153791 = 307582.
    const Entry cases[] = {
        {"kExpFine", st::kExpFine, 0, 4194304},
        {"kExpFine", st::kExpFine, 127, 4441705},
        {"kExpSemitone", st::kExpSemitone, 0, 3},
        {"kExpSemitone", st::kExpSemitone, 188, 131072},
        {"kExpSemitone", st::kExpSemitone, 248, 4194304},
        {"kExpSemitone", st::kExpSemitone, 255, 6284355},
        {"kFineTune", st::kFineTune, 0, 4074900},
        {"kFineTune", st::kFineTune, 64, 4194304},
        {"kFineTune", st::kFineTune, 127, 4315259},
        {"kCoarseFreq", st::kCoarseFreq, 0, 2858},
        {"kCoarseFreq", st::kCoarseFreq, 69, 153791},
        {"kCoarseFreq", st::kCoarseFreq, 81, 307582},
        {"kCoarseFreq", st::kCoarseFreq, 127, 4384395},
        {"kDetune", ct::kDetune, 0, 3251},
        {"kDetune", ct::kDetune, 124, 4194304},
        {"kDetune", ct::kDetune, 127, 4987896},
        {"kPartialInterval", ct::kPartialInterval, 0, 0},
        {"kPartialInterval", ct::kPartialInterval, 1, 393216},
        {"kPartialInterval", ct::kPartialInterval, 2, 623233},
        {"kPartialInterval", ct::kPartialInterval, 31, 1966080},
        {"kEqTan", vt::kEqTan, 0, 5490},
        {"kEqTan", vt::kEqTan, 127, 4843165},
        {"kEqGain", vt::kEqGain, 0, -7332545},
        {"kEqGain", vt::kEqGain, 64, 0},
        {"kEqGain", vt::kEqGain, 126, 54066059},
        {"kEqGain", vt::kEqGain, 127, 58244474},
        {"kDynMakeup", vt::kDynMakeup, 0, 1073741824},
        {"kDynMakeup", vt::kDynMakeup, 59, 543109052},
        {"kDynExp2", vt::kDynExp2, 0, 8388607},
        {"kDynExp2", vt::kDynExp2, 1, 1334657},
        {"kDynExp2", vt::kDynExp2, 2, 7053950},
        {"kDynExp2", vt::kDynExp2, 126, 152},
        {"kDynExp2", vt::kDynExp2, 127, 152},
        {"kChorusInterp", vt::kChorusInterp, 1, 4194303},
        {"kChorusInterp", vt::kChorusInterp, 4, -41664},
        {"kChorusInterp", vt::kChorusInterp, 5, 4124736},
        {"kChorusInterp", vt::kChorusInterp, 6, 133056},
        {"kChorusInterp", vt::kChorusInterp, 7, -21824},
        {"kEnvelopeK", vc::kEnvelopeK, 0, 17458},
        {"kEnvelopeK", vc::kEnvelopeK, 2, 138651},
        {"kEnvelopeK", vc::kEnvelopeK, 47, 1832375},
        {"kEnvelopeOneMinusK", vc::kEnvelopeOneMinusK, 0, 8371150},
        {"kEnvelopeOneMinusK", vc::kEnvelopeOneMinusK, 47, 6556233},
        {"kLevelCurve32", mt::kLevelCurve32, 0, 0},
        {"kLevelCurve32", mt::kLevelCurve32, 1, 1061},
        {"kLevelCurve32", mt::kLevelCurve32, 2, 1066},
        {"kLevelCurve32", mt::kLevelCurve32, 16, 1136},
        {"kLevelCurve32", mt::kLevelCurve32, 31, 1215},
        {"kLevelCurve32", mt::kLevelCurve32, 32, 1221},
        {"kLevelCurve32", mt::kLevelCurve32, 33, 1226},
        {"kLevelCurve32", mt::kLevelCurve32, 1024, 47370},
        {"kLevelCurve32", mt::kLevelCurve32, 2048, 573960},
        {"kLevelCurve32", mt::kLevelCurve32, 3072, 2947404},
        {"kLevelCurve32", mt::kLevelCurve32, 4000, 7936860},
        {"kLevelCurve32", mt::kLevelCurve32, 4063, 8381448},
        {"kLevelCurve32", mt::kLevelCurve32, 4064, 8388607},
    };
    for (const auto& c : cases) {
        // Indexing a span is not bounds-checked, so this has to be an ASSERT: it leaves the test
        // before a bad index is read, where an EXPECT would carry on into the read.
        ASSERT_LT(c.index, c.table.size()) << c.name;
        EXPECT_EQ(c.table[c.index], c.value) << c.name << "[" << c.index << "]";
    }
}

// Reference rows of the knob tables, always at the same nine knob values.
constexpr std::size_t kRowKnobs[9] = {0, 1, 2, 16, 32, 64, 96, 126, 127};

struct KnobRows {
    const char* name;
    Span table;
    // Position r belongs to knob kRowKnobs[r], so the sixth value of a row is the entry for knob
    // 64, not for knob 5.
    int64 values[9];
};

TEST(Tables, KnobTableReferenceRows) {
    // The even spacing of knobs 0, 32, 64 and 96 shows the exponential curves. In kAmpGain these
    // entries are 524288, 1048576, 2097152 and 4194304, doubling every 32 knobs.
    const KnobRows cases[] = {
        {"kAmpGain",
         vt::kAmpGain,
         {524288, 535768, 547500, 741455, 1048576, 2097152, 4194304, 8032958, 8388607}},
        {"kSvfFreq",
         vt::kSvfFreq,
         {5656, 5992, 6348, 14251, 35910, 228009, 1446015, 7868622, 8295368}},
        {"kLadderFreq",
         vt::kLadderFreq,
         {5656, 5992, 6348, 14251, 35910, 228016, 1447811, 8190058, 8388607}},
        {"kNoiseColor",
         ct::kNoiseColor,
         {8382021, 8381625, 8381205, 8371848, 8346000, 8116187, 6772230, 2440373, 2265686}},
        {"kModAmount",
         ct::kModAmount,
         {0, 1221, 1408, 8637, 47370, 573960, 2947404, 8161096, 8388607}},
        {"kOutLevel", st::kOutLevel, {0, 616, 708, 4348, 23856, 289028, 1484224, 4109684, 4224252}},
        {"kMasterVolume", st::kMasterVolume, {0, 19, 22, 135, 738, 8945, 45933, 127185, 130730}},
        {"kLfoRateHi", ct::kLfoRateHi, {178, 189, 200, 450, 1134, 7200, 45722, 258644, 274024}},
        {"kLfoRateLo", ct::kLfoRateLo, {11, 11, 12, 28, 70, 450, 2857, 16165, 17126}},
        {"kEqSin", vt::kEqSin, {7765, 8184, 8626, 18024, 41841, 225456, 1212874, 5653716, 5931642}},
        {"kPhaserCenter",
         vt::kPhaserCenter,
         {54903, 57142, 59471, 104059, 197223, 708283, 2535350, 8088842, 8388607}},
        {"kEnvAttackLin",
         st::kEnvAttackLin,
         {699051, 467913, 350088, 65895, 22911, 2060, 125, 8, 8}},
        {"kEnvDecayCoef",
         st::kEnvDecayCoef,
         {5715092, 6488298, 6921853, 8090572, 8283759, 8379125, 8388033, 8388569, 8388572}},
        {"kEnvAttackExpC",
         st::kEnvAttackExpC,
         {8388607, 8388607, 8388607, 4784352, 4383888, 4208592, 4194938, 4194340, 4194334}},
        {"kEnvAttackExpB", envAttackExpB(), {200, 192, 184, 103, 53, 14, 4, 1, 1}},
        {"kEnvAttackLogT",
         st::kEnvAttackLogT,
         {4236671, 4237833, 4239027, 4259688, 4295509, 4440816, 4825403, 5924763, 5991863}},
        {"kEnvAttackLogK",
         st::kEnvAttackLogK,
         {5715092, 6497998, 6937343, 8117850, 8303171, 8382653, 8388354, 8388598, 8388599}},
        {"kEnvFollowAttack",
         ct::kEnvFollowAttack,
         {-8388607, -726261, -687218, -313386, -125797, -19938, -3143, -556, -525}},
        {"kEnvFollowRelease",
         ct::kEnvFollowRelease,
         {-10054, -9712, -9381, -5776, -3318, -1095, -361, -128, -123}},
        {"kSmoothCoef",
         ct::kSmoothCoef,
         {8388607, 978058, 929264, 447533, 190435, 33724, 5926, 1159, 1098}},
        {"kDynAttack",
         vt::kDynAttack,
         {8388607, 726261, 687218, 313386, 125797, 19938, 3143, 556, 525}},
        {"kDynRelease", vt::kDynRelease, {3219, 3109, 3003, 1849, 1062, 350, 116, 41, 39}},
    };
    for (const auto& c : cases) {
        // The rows read up to index 127, so a shorter table must end the test here; a longer one
        // is refused as well, since it would no longer map one entry to one knob value.
        ASSERT_EQ(c.table.size(), 128u) << c.name;
        for (int r = 0; r < 9; ++r) {
            const std::size_t k = kRowKnobs[r];
            EXPECT_EQ(c.table[k], c.values[r]) << c.name << "[" << k << "]";
        }
    }
}

// Runs exponentially from 20 Hz at knob 0 to 20 * 800 = 16000 Hz at knob 127.
double eqFreq(int k) {
    return 20.0 * std::pow(800.0, k / 127.0);
}
// Here 440 Hz falls on knob 65, while the kCoarseFreq rule puts it on knob 69. The filter laws
// below depend on this offset of four semitones, so the two formulas cannot be merged.
double noteFreq(int k) {
    return 440.0 * std::exp2((k - 65) / 12.0);
}
double colorFreq(int k) {
    return 12.0 * std::pow(20000.0 / 12.0, k / 127.0);
}
// The step of 0.28125 dB gives -18 dB at knob 0 and 0 dB at knob 64, but only 17.71875 dB at knob
// 127. The top knob is set to 18 dB apart from the step, which makes the two ends symmetric.
double eqGainDb(int k) {
    return k == 127 ? 18.0 : 0.28125 * (k - 64);
}

// Tables built by a rule: every entry is the rule rounded half away from zero.
struct Rule {
    const char* name;
    Span table;
    // A plain function pointer accepts only lambdas without captures, so a rule can use its index,
    // constants and free functions, but no local state.
    double (*rule)(int);
};

TEST(Tables, RuleTablesFollowTheirRuleEverywhere) {
    // The divisor 1536 is 12 * 128: the 128 fine steps divide one semitone, and entry 127 of
    // kExpFine stops 1/128 of a semitone short of the next. In kPartialInterval a semitone is
    // 32768 units, so n = 1, the octave, gives 12 * 32768 = 393216.
    const Rule cases[] = {
        {"kExpFine", st::kExpFine, [](int f) { return 4194304.0 * std::exp2(f / 1536.0); }},
        {"kExpSemitone", st::kExpSemitone,
         [](int n) { return 4194304.0 * std::exp2((n - 248) / 12.0); }},
        {"kFineTune", st::kFineTune,
         [](int k) { return 4194304.0 * std::exp2((k - 64) / 1536.0); }},
        {"kCoarseFreq", st::kCoarseFreq,
         [](int k) { return S * 440.0 * std::exp2((k - 69) / 12.0) / 24000.0; }},
        {"kDetune", ct::kDetune, [](int k) { return 4194304.0 * std::exp2((k - 124) / 12.0); }},
        {"kPartialInterval", ct::kPartialInterval,
         [](int n) { return 32768.0 * 12.0 * std::log2(n + 1.0); }},
        {"kEqTan", vt::kEqTan, [](int k) { return S * std::tan(kPi * eqFreq(k) / 96000.0); }},
        {"kEqGain", vt::kEqGain,
         [](int k) { return S * (std::pow(10.0, eqGainDb(k) / 20.0) - 1.0); }},
        {"kDynMakeup", vt::kDynMakeup, [](int i) { return 1073741824.0 * std::exp2(-i / 60.0); }},
        {"kEqSin", vt::kEqSin,
         [](int k) { return S * std::sqrt(2.0) * std::sin(kPi * eqFreq(k) / 96000.0); }},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < c.table.size(); ++i) {
            // llround rounds halves away from zero, on the negative side too, which matters for
            // the entries of kEqGain below knob 64. Its result is wider than a 24-bit word, so
            // entries above 8388607 compare correctly.
            EXPECT_EQ(c.table[i], std::llround(c.rule(static_cast<int>(i))))
                << c.name << "[" << i << "]";
        }
    }
}

TEST(Tables, DynExp2IsPiecewiseLinearPowerOfTwo) {
    for (int j = 0; j < 64; ++j) {
        // Base j is 2^(-j/4) of full scale. For j = 0 that would be 8388608, one more than a word
        // can hold, so the expected value is capped at 8388607.
        const auto base = std::min<int64>(dsp24::kMax, std::llround(S * std::exp2(-j / 4.0)));
        EXPECT_EQ(vt::kDynExp2[2 * j], base) << j;
        // Each slope leads to the next base; the last one runs down to zero.
        const int64 next = j < 63 ? vt::kDynExp2[2 * j + 2] : 0;
        // The slope is stored as a positive drop and comes from the rounded bases, not from the
        // formula, so base minus slope lands exactly on the next base. For j = 0 it is 8388607 -
        // 7053950 = 1334657; for j = 63 the whole base of 152 is the drop.
        EXPECT_EQ(vt::kDynExp2[2 * j + 1], vt::kDynExp2[2 * j] - next) << j;
    }
}

TEST(Tables, ChorusWeightsAreLagrangeAndSumToUnity) {
    for (int j = 0; j < 32; ++j) {
        const double t = j / 32.0;
        // Cubic Lagrange weights for samples at positions -1, 0, 1 and 2, with t the fraction
        // between the middle two. At t = 0 the second weight is 1 and the others are 0. Row 1
        // holds -41664, 4124736, 133056 and -21824, which add up to 4194304.
        const double weights[4] = {
            -t * (t - 1) * (t - 2) / 6,
            (t + 1) * (t - 1) * (t - 2) / 2,
            -(t + 1) * t * (t - 2) / 2,
            (t + 1) * t * (t - 1) / 6,
        };
        int64 sum = 0;
        for (int m = 0; m < 4; ++m) {
            const int32 w = vt::kChorusInterp[4 * j + m];
            sum += w;
            // The weight is added to the sum before this skip, so the total of row 0 still covers
            // it and has to be 4194303.
            if (j == 0 && m == 1) continue; // unity is stored one below
            EXPECT_EQ(w, std::llround(4194304.0 * weights[m])) << j << "," << m;
        }
        EXPECT_EQ(sum, j == 0 ? 4194303 : 4194304) << "row " << j;
    }
}

// Each band owns three consecutive entries, the slow coefficient twice and then the fast one. For
// band 0 the slow rate 50 gives 8388608 * (1 - exp(-50 / 24000)) = 17458, and the fast rate 400
// gives 138651.
TEST(Tables, EnvelopeCoefficientsFollowTheBandRates) {
    const int slow[16] = {50,  73,  88,  101, 112, 124, 136, 150,
                          165, 182, 203, 227, 256, 295, 349, 434};
    const int fast[16] = {400,  678,  906,  1107, 1284, 1467, 1659, 1866,
                          2091, 2351, 2649, 2995, 3416, 3963, 4727, 5915};
    auto coef = [](int rate) { return std::llround(S * (1.0 - std::exp(-rate / 24000.0))); };
    for (int band = 0; band < 16; ++band) {
        EXPECT_EQ(vc::kEnvelopeK[3 * band + 0], coef(slow[band])) << band;
        EXPECT_EQ(vc::kEnvelopeK[3 * band + 1], coef(slow[band])) << band;
        EXPECT_EQ(vc::kEnvelopeK[3 * band + 2], coef(fast[band])) << band;
    }
    // The two weights must add up to exactly 2^23, or a one-pole that uses both would scale a
    // steady input. Entry 0 gives 17458 + 8371150 = 8388608.
    for (std::size_t i = 0; i < vc::kEnvelopeK.size(); ++i)
        EXPECT_EQ(vc::kEnvelopeK[i] + vc::kEnvelopeOneMinusK[i], 8388608) << i;
}

// Tables given by a law to within one unit of the nearest integer.
struct Law {
    const char* name;
    Span table;
    double (*law)(int);
    int last; // entries above stand apart from the law
};

TEST(Tables, LawTablesStayWithinOneUnit) {
    // kSvfFreq and kLadderFreq start from the same angle, one through 2 * sin(x) and the other
    // through 2 * x. They agree at knob 0 with 5656 and part as x grows: 228009 against 228016 at
    // knob 64. The linear law passes full scale near the top, at about 1.03 for knob 127, hence
    // its cap.
    const Law cases[] = {
        {"kAmpGain", vt::kAmpGain, [](int k) { return S / 16 * std::exp2(k / 32.0); }, 126},
        {"kSvfFreq", vt::kSvfFreq,
         [](int k) { return S * 2 * std::sin(kPi * noteFreq(k) / 96000.0); }, 127},
        {"kLadderFreq", vt::kLadderFreq,
         [](int k) { return std::min(8388607.0, S * 2 * kPi * noteFreq(k) / 96000.0); }, 127},
        {"kNoiseColor", ct::kNoiseColor,
         [](int k) { return S * std::exp(-2 * kPi * colorFreq(k) / 96000.0); }, 127},
    };
    for (const auto& c : cases) {
        for (int k = 0; k <= c.last; ++k) {
            // One unit of slack accepts an entry that was truncated instead of rounded. Anything
            // further off means a different law or constant.
            EXPECT_LE(std::abs(c.table[k] - std::llround(c.law(k))), 1)
                << c.name << "[" << k << "]";
        }
    }
    EXPECT_EQ(vt::kAmpGain[127], dsp24::kMax); // saturates instead of the law's 8208857
}

struct Shape {
    const char* name;
    Span table;
    int direction; // +1 rising, -1 falling
};

TEST(Tables, CurvesAreMonotone) {
    // The direction refers to signed values. kEnvFollowAttack holds negative coefficients that
    // climb from -8388607 to -525, so it counts as rising, while kDynAttack, with the same
    // magnitudes but positive, falls.
    const Shape cases[] = {
        {"kAmpGain", vt::kAmpGain, 1},
        {"kSvfFreq", vt::kSvfFreq, 1},
        {"kLadderFreq", vt::kLadderFreq, 1},
        {"kNoiseColor", ct::kNoiseColor, -1},
        {"kModAmount", ct::kModAmount, 1},
        {"kLevelCurve32", mt::kLevelCurve32, 1},
        {"kOutLevel", st::kOutLevel, 1},
        {"kMasterVolume", st::kMasterVolume, 1},
        {"kLfoRateHi", ct::kLfoRateHi, 1},
        {"kLfoRateLo", ct::kLfoRateLo, 1},
        {"kEqSin", vt::kEqSin, 1},
        {"kPhaserCenter", vt::kPhaserCenter, 1},
        {"kEnvAttackLin", st::kEnvAttackLin, -1},
        {"kEnvDecayCoef", st::kEnvDecayCoef, 1},
        {"kEnvAttackExpC", st::kEnvAttackExpC, -1},
        {"kEnvAttackExpB", envAttackExpB(), -1},
        {"kEnvAttackLogT", st::kEnvAttackLogT, 1},
        {"kEnvAttackLogK", st::kEnvAttackLogK, 1},
        {"kEnvFollowAttack", ct::kEnvFollowAttack, 1},
        {"kEnvFollowRelease", ct::kEnvFollowRelease, 1},
        {"kSmoothCoef", ct::kSmoothCoef, -1},
        {"kDynAttack", vt::kDynAttack, -1},
        {"kDynRelease", vt::kDynRelease, -1},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 1; i < c.table.size(); ++i) {
            // Multiplying by the direction turns a falling curve into a rising one, so one
            // comparison serves both. Equal neighbours are allowed because some curves have flat
            // stretches: kEnvAttackExpC is 8388607 at knobs 0, 1 and 2.
            EXPECT_GE(c.direction * (int64{c.table[i]} - c.table[i - 1]), 0)
                << c.name << "[" << i << "]";
        }
    }
}

TEST(Tables, CurvesStayInsideTheirRange) {
    // Coefficients of a one-pole stay below full scale and above their asymptote.
    for (int k = 0; k < 128; ++k) {
        EXPECT_LT(st::kEnvDecayCoef[k], 8388608) << k;
        EXPECT_LT(st::kEnvAttackLogK[k], 8388608) << k;
        // 4194304 is half of full scale. The curve falls towards it and ends at 4194334, only 30
        // above, so a small change in rounding or constants could already reach the limit.
        EXPECT_GT(st::kEnvAttackExpC[k], 4194304) << k;
        EXPECT_GT(st::kEnvAttackLogT[k], 4194304) << k;
        EXPECT_GE(st::kEnvAttackExpB[k], 1) << k;
        EXPECT_GT(vt::kDynRelease[k], 0) << k;
    }
}

TEST(Tables, LevelCurve32SamplesModAmountThirtyTwoTimesFiner) {
    // Knob k corresponds to index 32 * k: knob 32 reads entry 1024, which is 47370 in both tables.
    // The last index used is 32 * 127 = 4064, so the finer table needs at least 4065 entries.
    for (int k = 0; k < 128; ++k) EXPECT_EQ(mt::kLevelCurve32[32 * k], ct::kModAmount[k]) << k;
    // Rises strictly past the first jump, so every fine morph step moves the level.
    for (std::size_t i = 1; i < mt::kLevelCurve32.size(); ++i)
        EXPECT_GT(mt::kLevelCurve32[i], mt::kLevelCurve32[i - 1]) << i;
}

TEST(Tables, OutLevelKeepsTheLowEndOnMultiplesOfFour) {
    for (int k = 0; k < 32; ++k) EXPECT_EQ(st::kOutLevel[k] % 4, 0) << k;
}

// These comparisons cover whole tables, so changing an entry in one table of a pair means changing
// its partner too. The last pair is equal in magnitude with opposite sign.
TEST(Tables, IdenticalPairsMatch) {
    EXPECT_EQ(st::kExpFine, vt::kExpFine);
    EXPECT_EQ(st::kExpSemitone, vt::kExpSemitone);
    EXPECT_EQ(ct::kModAmount, vt::kLevel);
    EXPECT_EQ(ct::kNoiseColor, vt::kFilterPole);
    EXPECT_EQ(ct::kLfoRateLo, vt::kPhaserRate);
    EXPECT_EQ(vt::kAmpGain, vc::kLevelTable);
    for (int k = 0; k < 128; ++k) EXPECT_EQ(ct::kEnvFollowAttack[k], -vt::kDynAttack[k]) << k;
}

// Unity is 4194304, or 2^22, in all four tables, but at a different index in each. Code that
// offsets an index from unity must use the index of its own table.
TEST(Tables, UnityEntriesAgree) {
    EXPECT_EQ(st::kExpSemitone[248], 4194304);
    EXPECT_EQ(st::kExpFine[0], 4194304);
    EXPECT_EQ(st::kFineTune[64], 4194304);
    EXPECT_EQ(ct::kDetune[124], 4194304);
}

TEST(Tables, EqGainLeavesTheWordRangeAtTheTop) {
    EXPECT_EQ(vt::kEqGain[64], 0);
    // The entry is the gain minus one: 18 dB is a factor of about 7.94, which stores 58244474.
    // Entries exceed a 24-bit word from knob 86, where the gain first passes 2, so clamping them
    // to word range would flatten the top of the knob.
    EXPECT_GT(vt::kEqGain[127], dsp24::kMax); // read in wide arithmetic
}

TEST(Tables, VowelFormantsSpotCheck) {
    // Each vowel takes eight words, a frequency and a gain for each of four formants, so the index
    // is 8 * vowel + 2 * (formant - 1), plus 1 for the gain. Vowel 3, F3 gain is 24 + 4 + 1 = 29.
    const Entry cases[] = {
        {"vowel 0 F1 freq", vt::kVowelFormants, 0, 341628},
        {"vowel 3 F3 gain", vt::kVowelFormants, 29, 375203},
        {"vowel 6 F4 gain", vt::kVowelFormants, 55, 72035},
        {"vowel 8 F4 freq", vt::kVowelFormants, 70, 1932563},
        {"vowel 8 F4 gain", vt::kVowelFormants, 71, 3326178},
    };
    for (const auto& c : cases) EXPECT_EQ(c.table[c.index], c.value) << c.name;
    // Offset 1 is the gain of the first formant, which is full scale in all nine vowels.
    for (int v = 0; v < 9; ++v) EXPECT_EQ(vt::kVowelFormants[8 * v + 1], 8388607) << v;
}

TEST(KnobLaws, OscillatorFrequencyWord) {
    struct Case {
        int coarse, fine;
        int32 word;
    };
    // The words match the product of the kCoarseFreq and kFineTune entries divided by 2^23,
    // floored and then doubled, so they are all even. For knobs 69 and 0, 153791 * 4074900 /
    // 8388608 is 74706.4, which floors to 74706 and doubles to 149412.
    const Case cases[] = {
        {69, 64, 153790},    // 440 Hz: half of kCoarseFreq, floored, then doubled
        {81, 64, 307582},    // an octave up
        {0, 0, 2776},        // bottom of both knobs
        {127, 127, 4510830}, // top of both knobs
        {69, 0, 149412},     // half a semitone flat
        {69, 127, 158226},   // just under half a semitone sharp
        {200, 300, 4510830}, // knobs clamp to 127
        {-5, -1, 2776},      // and to 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(knob::oscFrequency(c.coarse, c.fine), c.word) << c.coarse << "," << c.fine;
}

TEST(KnobLaws, SlaveRatioWord) {
    struct Case {
        int detune, fine;
        int32 word;
    };
    // Unison is 0x10000 = 65536, and each octave doubles it: 60 detune steps make 32 * 65536 =
    // 0x200000. A semitone up would be 69432.9 exactly and the expected word is 69432, so rounding
    // to nearest would fail here.
    const Case cases[] = {
        {64, 64, 0x10000},   // unison with the master
        {124, 64, 0x200000}, // five octaves up
        {65, 64, 69432},     // a semitone up
        {64, 127, 67424},    // fine at its top
        {0, 0, 1578},        // bottom of both knobs
        {127, 127, 2565868}, // top of both knobs
        {-3, -3, 1578},      // knobs clamp to 0
        {999, 999, 2565868}, // and to 127
    };
    for (const auto& c : cases)
        EXPECT_EQ(knob::slaveRatio(c.detune, c.fine), c.word) << c.detune << "," << c.fine;
}

} // namespace
} // namespace zarn
