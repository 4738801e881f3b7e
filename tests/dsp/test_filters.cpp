/*
 * Plays sine waves, constant levels and a repeatable noise signal through the filters, equalisers
 * and vocal filter, and compares the output with formulas, with table words or with a twin set up
 * another way. Most tests wrap a configured filter in a Mono, a callable that owns its own copy of
 * the filter, so state never leaks from one measurement to the next. Makers build such a Mono per
 * knob setting; gainAt and dcGain turn it into a gain, while stream records raw output for exact
 * comparison. Several tests rest on the filters' default knobs, so changing a default can move
 * expected values here. Words are 24-bit fractions held in 32-bit integers, and 96 kHz is the rate
 * behind every frequency.
 */
#include "dsp/filters.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace zarn {
namespace {

using namespace dsp24;
namespace vt = vo_tables;

// The knob laws and the table words tested below give these frequencies at this rate only. It also
// sets durations: 9600 samples are a tenth of a second.
constexpr double kRate = 96000.0;
constexpr double kPi = std::numbers::pi;
constexpr int32 kAmp = 0x100000; // 1/8 of full scale: resonant peaks stay unsaturated

using Mono = std::function<int32(int32)>;

// Takes an amplitude ratio, so 0.5 gives about -6.02. A ratio of 0 gives minus infinity, which
// still passes the "less than" checks of the stop bands.
double dB(double ratio) {
    return 20.0 * std::log10(ratio);
}

// Gain of a freshly made filter at freqHz, from the fundamental of its settled
// response to a sine.
double gainAt(const std::function<Mono()>& make, double freqHz) {
    // A new filter for each probe frequency, so no ringing from an earlier probe enters the sum.
    Mono f = make();
    const double w = 2 * kPi * freqHz / kRate;
    // A tenth of a second for glides and resonant tails plus four periods of the probe: at 30 Hz
    // that is 9600 + 12800 = 22400 samples.
    const int settle = 9600 + static_cast<int>(4 * kRate / freqHz);
    // At least 20 periods, and at high frequencies enough for a twentieth of a second: 30 kHz
    // gives 1500 periods, or 4800 samples, and 30 Hz gives 20 periods, or 64000 samples.
    const int periods = std::max(20, static_cast<int>(freqHz / 20));
    // The window spans a whole number of periods to the nearest sample; otherwise DC and harmonics
    // would not cancel in the two sums.
    const int n = static_cast<int>(std::lround(periods * kRate / freqHz));
    for (int i = 0; i < settle; ++i) f(static_cast<int32>(std::lround(kAmp * std::sin(w * i))));
    double re = 0, im = 0;
    // The index runs on from the settling loop, so the sine has no phase jump that would excite
    // the filter again just as measuring starts.
    for (int i = settle; i < settle + n; ++i) {
        const double y = f(static_cast<int32>(std::lround(kAmp * std::sin(w * i))));
        // Correlating with both cosine and sine makes the result independent of the filter's phase
        // shift.
        re += y * std::cos(w * i);
        im += y * std::sin(w * i);
    }
    // A sine of amplitude A sums to A * n / 2 against its own phase, hence the factor 2 / n;
    // dividing by kAmp turns the amplitude into a gain.
    return 2.0 * std::hypot(re, im) / n / kAmp;
}

// Feeds one second of a constant and takes the last output alone, so the filter must have settled
// by then. The Mono comes by value: the caller's copy keeps its state and can be measured again.
double dcGain(Mono f) {
    int32 y = 0;
    for (int i = 0; i < 96000; ++i) y = f(kAmp);
    return double(y) / kAmp;
}

// Output stream of a filter on a fixed, busy test signal.
template <typename Run> std::vector<int32> stream(Run run, int n = 256) {
    std::vector<int32> out;
    // The seed is fixed, so two calls with the same length feed identical samples. Comparing two
    // streams therefore compares just the filters.
    uint32 lcg = 12345;
    for (int i = 0; i < n; ++i) {
        lcg = lcg * 1664525u + 1013904223u;
        // Uses the upper 24 bits of the generator as a signed word and quarters it, which leaves
        // the filters headroom for resonance and boost.
        const int32 x = sext24(static_cast<int32>(lcg >> 8)) / 4;
        out.push_back(run(x, i));
    }
    return out;
}

// Hz of the svf tables' knob, and of the one-pole tables' knob.
double svfHz(int k) {
    // Twelve knob steps to the octave with 440 Hz at knob 65, so knob 60 is about 329.6 Hz and
    // knob 77 is 880 Hz.
    return 440.0 * std::pow(2.0, (k - 65) / 12.0);
}
double poleHz(int k) {
    // Exponential from 12 Hz at knob 0 to 20 kHz at knob 127; knob 60 lands near 399 Hz.
    return 12.0 * std::pow(20000.0 / 12.0, k / 127.0);
}

// --- DC and frequency response --------------------------------------------

struct Response {
    const char* name;
    // Takes a knob position and returns a fresh filter each time, since one row is probed at three
    // cutoffs and three frequencies.
    std::function<Mono(int)> make; // by cutoff knob
    double (*hz)(int);
    double low, at, high; // expected gains in dB at fc/8, fc, 8 fc
    double tol;           // allowed deviation at fc/8 and 8 fc where a value is "pass"
};

// An offset that marks a table entry as an upper limit instead of a target. The entry kStop - 15
// is -1015; the check sees it is under kStop / 2 and requires a gain below -1015 + 1000 = -15 dB.
// Real targets must stay well above -500 for this to work.
constexpr double kStop = -1000; // "at most" marker handled below

// Works for the filters whose Param has both frequency and resonance; pick runs one sample and
// selects the output to measure. The lambda is mutable because processing advances the captured
// filter, and copying the Mono copies that filter with its state.
template <typename F, typename Out> std::function<Mono(int)> svf(Out pick, int res = 0) {
    return [pick, res](int k) -> Mono {
        F f;
        f.setParam(F::Param::frequency, k);
        f.setParam(F::Param::resonance, res);
        return [f, pick](int32 x) mutable { return pick(f, x); };
    };
}

// As the tables below label them, type 0 to 3 is low, band, high and notch, and slope 0 or 1 is 12
// or 24 dB. The four zeros are the key, the two frequency modulations and the resonance
// modulation.
std::function<Mono(int)> filterE(int type, int slope) {
    return [type, slope](int k) -> Mono {
        FilterE f;
        f.setParam(FilterE::Param::type, type);
        f.setParam(FilterE::Param::slope, slope);
        f.setParam(FilterE::Param::frequency, k);
        return [f](int32 x) mutable { return f.processSample(x, 0, 0, 0, 0); };
    };
}

// Slope 0, 1 and 2 are the rows labelled 12, 18 and 24. The three zeros are the key and the two
// frequency modulations.
std::function<Mono(int)> filterF(int slope) {
    return [slope](int k) -> Mono {
        FilterF f;
        f.setParam(FilterF::Param::slope, slope);
        f.setParam(FilterF::Param::frequency, k);
        return [f](int32 x) mutable { return f.processSample(x, 0, 0, 0); };
    };
}

TEST(Filters, LowPassesPassDcAndHighPassesRejectIt) {
    struct Case {
        const char* name;
        Mono f;
        double gain;
    };
    // The one-pole filters get a knob here, while FilterC and FilterD stay at their defaults,
    // whose frequency word is that of knob 60.
    FilterA a;
    a.setParam(FilterA::Param::frequency, 64);
    FilterB b;
    b.setParam(FilterB::Param::frequency, 64);
    FilterC c;
    FilterD d;
    // Each lambda captures its own copy of the untouched filter, so measuring the low output does
    // not disturb the state used for the high one.
    auto cLow = [c](int32 x) mutable { return c.processSample(x).low; };
    auto cHigh = [c](int32 x) mutable { return c.processSample(x).high; };
    auto dLow = [d](int32 x) mutable { return d.processSample(x, 0, 0).low; };
    auto dHigh = [d](int32 x) mutable { return d.processSample(x, 0, 0).high; };
    const Case cases[] = {
        {"A", [a](int32 x) mutable { return a.processSample(x); }, 1},
        {"B", [b](int32 x) mutable { return b.processSample(x); }, 0},
        {"C low", cLow, 1},
        {"C high", cHigh, 0},
        {"D low", dLow, 1},
        {"D high", dHigh, 0},
        {"E low 24", filterE(0, 1)(60), 1},
        {"E low 12", filterE(0, 0)(60), 1},
        {"E high 24", filterE(2, 1)(60), 0},
        {"F 12", filterF(0)(60), 1},
        {"F 18", filterF(1)(60), 1},
        {"F 24", filterF(2)(60), 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(dcGain(c.f), c.gain, 0.02) << c.name;
}

// Each filter type at three cutoffs: the pass band is flat, the corner sits at
// the knob's frequency and the stop band falls by the slope the type promises.
TEST(Filters, FrequencyResponseMatchesEachType) {
    // The one-pole filters get makers of their own because svf() also sets a resonance.
    auto aLow = [](int k) -> Mono {
        FilterA f;
        f.setParam(FilterA::Param::frequency, k);
        return [f](int32 x) mutable { return f.processSample(x); };
    };
    auto bHigh = [](int k) -> Mono {
        FilterB f;
        f.setParam(FilterB::Param::frequency, k);
        return [f](int32 x) mutable { return f.processSample(x); };
    };
    // Takes a pointer to a member of SvfOutputs, so one maker serves the low, band and high
    // outputs.
    auto cOut = [](auto member) {
        return svf<FilterC>([member](FilterC& f, int32 x) { return f.processSample(x).*member; });
    };
    auto dOut = [](auto member) {
        return svf<FilterD>(
            [member](FilterD& f, int32 x) { return f.processSample(x, 0, 0).*member; });
    };
    // {name, maker, Hz law, dB at fc/8, dB at fc, dB at 8 fc}; kStop + n means "below n".
    const Response cases[] = {
        {"A low", aLow, poleHz, 0, -3, kStop - 15, 0.5},
        {"B high", bHigh, poleHz, kStop - 15, -3, 0, 0.5},
        {"C low", cOut(&SvfOutputs::low), svfHz, 0, -6, kStop - 30, 0.5},
        {"C band", cOut(&SvfOutputs::band), svfHz, kStop - 15, -6, kStop - 15, 0},
        {"C high", cOut(&SvfOutputs::high), svfHz, kStop - 30, -6, 0, 0.5},
        {"D low", dOut(&SvfOutputs::low), svfHz, 0, -6, kStop - 30, 0.5},
        {"D band", dOut(&SvfOutputs::band), svfHz, kStop - 15, -6, kStop - 15, 0},
        {"D high", dOut(&SvfOutputs::high), svfHz, kStop - 30, -6, 0, 0.5},
        {"E low 12", filterE(0, 0), svfHz, 0, -6, kStop - 30, 0.5},
        {"E band 12", filterE(1, 0), svfHz, kStop - 15, -6, kStop - 15, 0},
        {"E high 12", filterE(2, 0), svfHz, kStop - 30, -6, 0, 0.5},
        {"E notch 12", filterE(3, 0), svfHz, 0, kStop - 20, 0, 0.5},
        {"E low 24", filterE(0, 1), svfHz, 0, -11, kStop - 60, 0.5},
        {"E band 24", filterE(1, 1), svfHz, kStop - 30, -11, kStop - 30, 0},
        {"E high 24", filterE(2, 1), svfHz, kStop - 60, -11, 0, 0.5},
        {"F 12", filterF(0), svfHz, 0, -6, kStop - 20, 1.0},
        {"F 18", filterF(1), svfHz, 0, -8, kStop - 30, 1.0},
        {"F 24", filterF(2), svfHz, 0, -10, kStop - 40, 1.0},
    };
    for (const auto& c : cases) {
        // Even the highest probe stays far below half the sample rate: knob 77 gives 8 * 880 =
        // 7040 Hz on the svf law and about 8.6 kHz on the one-pole law.
        for (int k : {45, 60, 77}) {
            const double fc = c.hz(k);
            const double probe[] = {fc / 8, fc, fc * 8};
            const double want[] = {c.low, c.at, c.high};
            for (int i = 0; i < 3; ++i) {
                const double got = dB(gainAt([&] { return c.make(k); }, probe[i]));
                // Limits go one way here: a stop band deeper than promised passes. The -20 dB
                // entry at the centre of the notch is also such a limit.
                if (want[i] < kStop / 2) {
                    EXPECT_LT(got, want[i] - kStop) << c.name << " k " << k << " at " << probe[i];
                } else {
                    // The corner gets a flat 3 dB because its level is nominal, and elsewhere the
                    // row's own tolerance is widened by 0.5. The band rows can carry a tolerance
                    // of 0, as both their outer probes are limits and never use it.
                    const double tol = i == 1 ? 3.0 : c.tol + 0.5;
                    EXPECT_NEAR(got, want[i], tol) << c.name << " k " << k << " at " << probe[i];
                }
            }
        }
    }
}

// --- expCoef and key tracking ---------------------------------------------

TEST(Filters, KeyTrackingAt64MovesOneSemitonePerSemitone) {
    // The knob's own table word is the base, so the ratios below are measured on a coefficient the
    // filters really use.
    const int32 w = vt::kSvfFreq[60];
    const int64 kbt64 = knob::linear(64);
    const int64 unity = filters::expCoef(w, 0);
    // The semitone table's 4096 at unity is 2^12, and the shift by 13 seen in the kAccMin check
    // below makes 2^25 in all.
    EXPECT_EQ(unity, int64{w >> 1} << 25); // the unity pair of the tables, w halved first
    struct Case {
        int semitones;
        double ratio;
    };
    const Case cases[] = {{12, 2.0}, {-12, 0.5}, {1, 1.0594631}, {7, 1.4983071}, {-25, 0.2360157}};
    for (const auto& c : cases) {
        // One semitone of accumulator is 128 fine steps of 512 << 24, or 2^40. The product reaches
        // that with kbt64 at 2^22, since 8 * 2^22 * 2^15 = 2^40; twelve semitones then double the
        // coefficient. kbt64 is 64 bits wide, which keeps the product from overflowing.
        const int64 acc = 8 * kbt64 * (c.semitones * 0x8000); // key word of c.semitones
        // The semitone table holds only 4096 at unity here: its rounding is the error.
        const double tol = c.ratio * 0.6 / vt::kExpSemitone[128 + c.semitones];
        // A rounded table entry is off by up to half a unit, a relative error of 0.5 / entry. The
        // 0.6 in the tolerance leaves a little room for the fine table and truncation.
        EXPECT_NEAR(double(filters::expCoef(w, acc)) / unity, c.ratio, tol) << c.semitones;
    }
    // One fine step (1/128 semitone) of the accumulator.
    EXPECT_NEAR(double(filters::expCoef(w, int64{512} << 24)) / unity, std::pow(2.0, 1 / 1536.0),
                5e-6);
    // Results beyond the accumulator and negative words saturate high.
    constexpr int64 kSat = 0x7FFFFF000000;
    // The ceiling is the largest 24-bit word shifted up by 24 bits.
    EXPECT_EQ(filters::expCoef(w, kAccMax), kSat);
    // A negative word goes to the same ceiling even with a zero exponent, instead of giving a
    // negative coefficient.
    EXPECT_EQ(filters::expCoef(-w, 0), kSat);
    // The lowest accumulator selects the first semitone entry with no fine part, so the result is
    // exact: the word is halved, multiplied and shifted by 13.
    EXPECT_EQ(filters::expCoef(kMax, kAccMin), (int64{kMax / 2} * vt::kExpSemitone[0]) << 13);
}

// An octave on any frequency input (the key at kbt 64, or a modulation input at
// amount 64 with the other amounts at 0) shifts the whole response up an octave: the response at 2
// f equals that at f without it.
TEST(Filters, KeyTrackingAndModulationShiftTheCutoff) {
    // A semitone is 0x8000 in key words, so an octave is 12 * 32768 = 393216.
    constexpr int32 kOctave = 12 * 0x8000;
    enum Input { key, mod1, mod2 };
    // shift is applied to the chosen input; the other inputs stay 0.
    auto d = [](Input in) {
        // The amount can stay at 64 for the key case too, because the modulation input itself is
        // then 0. kbt is left alone in all three makers, so the key cases rely on its default.
        return [in](int32 shift) -> Mono {
            FilterD f;
            f.setParam(FilterD::Param::freqMa, 64);
            return [f, in, shift](int32 x) mutable {
                return f.processSample(x, in == key ? shift : 0, in == mod1 ? shift : 0).low;
            };
        };
    };
    auto e = [](Input in) {
        return [in](int32 shift) -> Mono {
            FilterE f;
            // Only the amount under test is opened. An amount left open on another input would
            // make no difference to the sound, but a shift reaching the wrong input would no
            // longer stand out.
            f.setParam(FilterE::Param::freqMa1, in == mod1 ? 64 : 0);
            f.setParam(FilterE::Param::freqMa2, in == mod2 ? 64 : 0);
            return [f, in, shift](int32 x) mutable {
                return f.processSample(x, in == key ? shift : 0, in == mod1 ? shift : 0,
                                       in == mod2 ? shift : 0, 0);
            };
        };
    };
    auto f = [](Input in) {
        return [in](int32 shift) -> Mono {
            FilterF f;
            f.setParam(FilterF::Param::freqMa1, in == mod1 ? 64 : 0);
            f.setParam(FilterF::Param::freqMa2, in == mod2 ? 64 : 0);
            return [f, in, shift](int32 x) mutable {
                return f.processSample(x, in == key ? shift : 0, in == mod1 ? shift : 0,
                                       in == mod2 ? shift : 0);
            };
        };
    };
    struct Case {
        const char* name;
        std::function<Mono(int32)> make;
    };
    const Case cases[] = {{"D key", d(key)},   {"D mod", d(mod1)},  {"E key", e(key)},
                          {"E mod1", e(mod1)}, {"E mod2", e(mod2)}, {"F key", f(key)},
                          {"F mod1", f(mod1)}, {"F mod2", f(mod2)}};
    // The makers leave the frequency knob at its default, and the probes are placed around knob 60
    // to match.
    const double fc = svfHz(60);
    for (const auto& c : cases) {
        auto base = [&] { return c.make(0); };
        auto up = [&] { return c.make(kOctave); };
        // Compares the two filters with each other rather than with a formula: up at 2 fc against
        // base at fc. The next check repeats this two octaves higher, to show that the slope moves
        // along with the corner.
        EXPECT_NEAR(dB(gainAt(up, 2 * fc)), dB(gainAt(base, fc)), 0.3) << c.name;
        EXPECT_NEAR(dB(gainAt(up, 8 * fc)), dB(gainAt(base, 4 * fc)), 1.0) << c.name;
    }
}

// --- resonance and gain compensation ----------------------------------------

// The svf's low-pass peaks at its corner by 1 / (2 damp^2) with damp = 1 - 0.99 R
// (R the resonance as a fraction); the other resonant types rise steadily.
TEST(Filters, ResonanceRaisesTheCornerGain) {
    const double fc = svfHz(60);
    // Compensation is switched off because it would scale the input by the damping and hide part
    // of the peak that the formula predicts.
    auto c = [](int r) -> Mono {
        FilterC f;
        f.setParam(FilterC::Param::resonance, r);
        f.setParam(FilterC::Param::gainComp, 0);
        return [f](int32 x) mutable { return f.processSample(x).low; };
    };
    auto e = [](int slope) {
        return [slope](int r) -> Mono {
            FilterE f;
            f.setParam(FilterE::Param::slope, slope);
            f.setParam(FilterE::Param::gainComp, 0);
            f.setParam(FilterE::Param::resonance, r);
            return [f](int32 x) mutable { return f.processSample(x, 0, 0, 0, 0); };
        };
    };
    // FilterD has no switch for its input scaling of 1 - R / 2, so it is only required to rise and
    // not to meet the formula.
    auto d = [](int r) -> Mono {
        FilterD f;
        f.setParam(FilterD::Param::resonance, r);
        return [f](int32 x) mutable { return f.processSample(x, 0, 0).low; };
    };
    auto f = [](int r) -> Mono {
        FilterF f;
        f.setValue(FilterF::Param::resonance, r);
        return [f](int32 x) mutable { return f.processSample(x, 0, 0, 0); };
    };
    for (int r : {0, 32, 64, 90}) {
        // At r 64, damp is 1 - 0.99 / 2 = 0.505 and the gain 1 / (2 * 0.255) = 1.96, or 5.85 dB.
        // At r 90 the gain is about 5.41, which brings the 1/8 scale sine to 0.68 of full scale; a
        // much higher resonance would saturate and break the formula.
        const double damp = 1 - 8304722.0 / 8388608 * r / 128;
        const double want = dB(1 / (2 * damp * damp));
        EXPECT_NEAR(dB(gainAt([&] { return c(r); }, fc)), want, 0.3) << "C " << r;
        EXPECT_NEAR(dB(gainAt([&] { return e(0)(r); }, fc)), want, 0.3) << "E 12 " << r;
    }
    const std::pair<const char*, std::function<Mono(int)>> rising[] = {
        {"D", d}, {"E 24", e(1)}, {"F", f}};
    for (const auto& [name, make] : rising) {
        // Low enough that the first resonance passes on practically any gain; the real comparisons
        // are 64 against 0 and 100 against 64, each at least 2 dB up.
        double previous = -100;
        for (int r : {0, 64, 100}) {
            // The init-capture gives the lambda an ordinary reference, since make is a structured
            // binding and not every compiler captures one directly.
            const double at = dB(gainAt([&, &make = make] { return make(r); }, fc));
            EXPECT_GT(at, previous + 2) << name << " " << r;
            previous = at;
        }
    }
}

// Gain compensation scales the input by the damping word, so the pass band
// falls as the resonance rises: 1 - c R with c 0.99 (0.5 for FilterE's notch);
// FilterD always scales it by 1 - R / 2.
TEST(Filters, GainCompensationScalesThePassBand) {
    // The low-pass is measured at DC, where resonance itself adds nothing, as the rows with
    // compensation off show by expecting 1. What remains is the input scaling alone.
    auto c = [](int r, int comp) -> Mono {
        FilterC f;
        f.setParam(FilterC::Param::resonance, r);
        f.setParam(FilterC::Param::gainComp, comp);
        return [f](int32 x) mutable { return f.processSample(x).low; };
    };
    auto d = [](int r) -> Mono {
        FilterD f;
        f.setParam(FilterD::Param::resonance, r);
        return [f](int32 x) mutable { return f.processSample(x, 0, 0).low; };
    };
    // resMod drives "Res MA" 127: 0x100000 adds half of full resonance.
    auto e = [](int type, int slope, int r, int comp, int32 resMod) -> Mono {
        // resMa is open in every row but has an effect only where resMod is not 0.
        FilterE f;
        f.setParam(FilterE::Param::type, type);
        f.setParam(FilterE::Param::slope, slope);
        f.setParam(FilterE::Param::resonance, r);
        f.setParam(FilterE::Param::gainComp, comp);
        f.setParam(FilterE::Param::resMa, 127);
        return [f, resMod](int32 x) mutable { return f.processSample(x, 0, 0, 0, resMod); };
    };
    const double c99 = 8304722.0 / 8388608;
    struct Case {
        const char* name;
        Mono f;
        double gain;
    };
    // R is the knob over 128. C at r 32 gives 1 - 0.99 * 0.25 = 0.7525, D at r 64 gives 1 - 0.5 /
    // 2 = 0.75 and the notch at r 64 gives 1 - 0.5 * 0.5 = 0.75. The resMod row leaves the knob at
    // 0 and must equal r 64, about 0.505, purely through modulation.
    const Case cases[] = {
        {"C r32", c(32, 1), 1 - c99 / 4},
        {"C r32 off", c(32, 0), 1},
        {"D r64", d(64), 0.75},
        {"E low 12 r64", e(0, 0, 64, 1, 0), 1 - c99 / 2},
        {"E low 24 r64", e(0, 1, 64, 1, 0), 1 - c99 / 2},
        {"E low 12 r64 off", e(0, 0, 64, 0, 0), 1},
        {"E notch 24 r64", e(3, 1, 64, 1, 0), 0.75},
        {"E low 12 resMod", e(0, 0, 0, 1, 0x100000), 1 - c99 / 2},
    };
    for (const auto& c : cases) EXPECT_NEAR(dcGain(c.f), c.gain, 0.01) << c.name;
}

// --- control steps ---------------------------------------------------------

// A setter applied after `offset` samples shows first at the next sample whose
// count since reset is a multiple of four.
template <typename F, typename Change, typename Run>
void expectControlStepTiming(const char* name, F fresh, Change change, Run run) {
    // Covers a change right on a control step, each position between two steps, and one in the
    // second cycle.
    for (int offset : {0, 1, 2, 3, 6}) {
        // Two equal filters take the same input and differ solely by the change, so the first
        // unequal output marks when it took effect. Resetting both starts their sample counts
        // together.
        F a = fresh, b = fresh;
        a.reset();
        b.reset();
        uint32 lcg = 99;
        // Rounds the offset up to a multiple of four: 0 stays 0, 1 to 3 give 4, and 6 gives 8.
        const int next = (offset + 3) / 4 * 4;
        for (int i = 0; i <= next; ++i) {
            // Applied before sample i is processed. At offset 0 the change must therefore show in
            // that very sample, and the "still equal" branch never runs.
            if (i == offset) change(b);
            lcg = lcg * 1664525u + 1013904223u;
            const int32 x = sext24(static_cast<int32>(lcg >> 8)) / 2;
            // For FilterD the compared value is the whole SvfOutputs, so a difference in one
            // output is enough. The change must be large enough to alter the output at the control
            // step itself.
            const auto ya = run(a, x), yb = run(b, x);
            if (i < next)
                EXPECT_TRUE(ya == yb) << name << " offset " << offset << " at " << i;
            else
                EXPECT_FALSE(ya == yb) << name << " offset " << offset << " at " << i;
        }
    }
}

TEST(Filters, OwnControlStepsRunEveryFourthSampleFromReset) {
    expectControlStepTiming(
        "D", FilterD{}, [](FilterD& f) { f.setParam(FilterD::Param::frequency, 100); },
        [](FilterD& f, int32 x) { return f.processSample(x, 0, 0); });
    // The modulation input is held at 0x400000, because a new amount would be inaudible on an
    // input of 0.
    expectControlStepTiming(
        "D mod", FilterD{}, [](FilterD& f) { f.setParam(FilterD::Param::freqMa, 127); },
        [](FilterD& f, int32 x) { return f.processSample(x, 0, 0x400000); });
    expectControlStepTiming(
        "F", FilterF{}, [](FilterF& f) { f.setValue(FilterF::Param::frequency, 100); },
        [](FilterF& f, int32 x) { return f.processSample(x, 0, 0, 0); });
    // The gain knob moves the equaliser's glide target, and the first gliding step is already
    // enough to separate the outputs.
    expectControlStepTiming(
        "EqMid", EqMid{}, [](EqMid& f) { f.setParam(EqMid::Param::gain, 127); },
        [](EqMid& f, int32 x) { return f.processSample(x); });
    expectControlStepTiming(
        "Vocal", VocalFilter{},
        [](VocalFilter& f) { f.setParam(VocalFilter::Param::frequency, 90); },
        [](VocalFilter& f, int32 x) { return f.processSample(x, 0, 0); });
}

// --- FilterF ---------------------------------------------------------------

TEST(Filters, FilterFResonance127KicksSelfOscillation) {
    struct Case {
        const char* name;
        std::function<void(FilterF&)> set;
        bool rings;
    };
    // The kick belongs to setParam and to writing the top word, not to the knob value as such:
    // setValue with the same 127 must stay silent.
    const Case cases[] = {
        {"setParam 127", [](FilterF& f) { f.setParam(FilterF::Param::resonance, 127); }, true},
        {"setValue 127", [](FilterF& f) { f.setValue(FilterF::Param::resonance, 127); }, false},
        {"setParam 126", [](FilterF& f) { f.setParam(FilterF::Param::resonance, 126); }, false},
        {"setWord top", [](FilterF& f) { f.setWord(FilterF::Param::resonance, 127 * 35090); },
         true},
    };
    for (const auto& c : cases) {
        FilterF f;
        f.setParam(FilterF::Param::frequency, 70);
        c.set(f);
        int32 peak = 0;
        // The input is 0 throughout, so any output is the filter's own oscillation. Cases that do
        // not ring must give exactly 0 at the end, not just something small.
        for (int i = 0; i < 96000; ++i) {
            const int32 y = f.processSample(0, 0, 0, 0);
            // Looks at the last tenth of a second only, when a ring that merely decays has had 0.9
            // s to die away.
            if (i > 86400) peak = std::max(peak, std::abs(y));
        }
        // The level required of a sustained ring, 0x80000, is 1/16 of full scale.
        if (c.rings)
            EXPECT_GT(peak, 0x80000) << c.name;
        else
            EXPECT_EQ(peak, 0) << c.name;
    }
}

TEST(Filters, FilterFPoleNeverFallsBelowOneThird) {
    // At the top cutoff the pole's series lands just below one third; the floor
    // lifts it to 0x2AAAAB. Values from an independent model of the ladder (the
    // unfloored pole 0x2AAAAA would give 1524679 and 2849903).
    FilterF f;
    // One third of 2^23 is 2796202.67, so the floor 0x2AAAAB is that value rounded up and 0x2AAAAA
    // lies just below it.
    f.setParam(FilterF::Param::frequency, 127);
    const int32 want[] = {431513, 1524678, 2849902};
    // One filter runs through all three values, so their order matters. The match must be exact,
    // as the unfloored pole differs by a single unit in the second and third samples.
    for (int32 w : want) EXPECT_EQ(f.processSample(kMax, 0, 0, 0), w);
}

TEST(Filters, FilterFInputBeyondTheAccumulatorTakesTheClipLimit) {
    // Inputs whose accumulator overflows all give the shaped limit, which
    // continues the soft clip of the largest word within a unit or two.
    auto first = [](int32 x) {
        // A new filter each time, so the first sample depends on the input alone and not on an
        // earlier call.
        FilterF f;
        f.setParam(FilterF::Param::frequency, 127);
        return f.processSample(x, 0, 0, 0);
    };
    for (int sign : {1, -1}) {
        // These are the nearest integers beyond the 24-bit range, one past 0x7FFFFF and one below
        // -0x800000.
        const int32 limit = first(sign > 0 ? 0x800000 : -0x800001);
        EXPECT_EQ(first(sign > 0 ? INT32_MAX : INT32_MIN), limit);
        EXPECT_NEAR(first(sign > 0 ? kMax : kMin), limit, 2);
        // The limit must keep the sign of the input, which a wrapped accumulator would flip.
        EXPECT_GT(sign * limit, 0);
    }
}

// --- FilterE ---------------------------------------------------------------

TEST(Filters, FilterEBypassPassesInputAndKeepsStateRunning) {
    // Both filters get the same settings and input and differ in the bypass switch alone.
    FilterE on, off;
    for (FilterE* f : {&on, &off}) {
        f->setParam(FilterE::Param::frequency, 80);
        f->setParam(FilterE::Param::resonance, 90);
    }
    on.setParam(FilterE::Param::bypass, 1);
    const auto first = stream([&](int32 x, int) {
        // The bypassed filter returns the input untouched while off processes the same sample, so
        // their internal states should advance in step.
        const int32 y = on.processSample(x, 0, 0, 0, 0);
        off.processSample(x, 0, 0, 0, 0);
        EXPECT_EQ(y, x);
        return y;
    });
    on.setParam(FilterE::Param::bypass, 0);
    // Both streams restart the same noise. They can be equal only if the filter kept updating its
    // state while bypassed; frozen state would show from the first samples.
    const auto a = stream([&](int32 x, int) { return on.processSample(x, 0, 0, 0, 0); });
    const auto b = stream([&](int32 x, int) { return off.processSample(x, 0, 0, 0, 0); });
    EXPECT_EQ(a, b);
}

// --- Equalisers -------------------------------------------------------------

TEST(Equalisers, Gain64IsTransparent) {
    for (int freq : {0, 60, 127}) {
        for (int level : {127, 90}) {
            for (int mode : {0, 1}) {
                // The reference is a bypassed twin instead of the raw input, so whatever the level
                // knob does is present on both sides. Gain is never set here, which makes the test
                // depend on its default.
                EqShelving eq, bypassed;
                for (EqShelving* e : {&eq, &bypassed}) {
                    e->setParam(EqShelving::Param::freq, freq);
                    e->setParam(EqShelving::Param::shelving, mode);
                    e->setParam(EqShelving::Param::inputLvl, level);
                }
                bypassed.setParam(EqShelving::Param::bypass, 1);
                EXPECT_EQ(stream([&](int32 x, int) { return eq.processSample(x); }),
                          stream([&](int32 x, int) { return bypassed.processSample(x); }))
                    << "shelf " << freq << " " << level << " " << mode;
            }
            EqMid eq, bypassed;
            for (EqMid* e : {&eq, &bypassed}) {
                e->setParam(EqMid::Param::midFreq, freq);
                e->setParam(EqMid::Param::inputLvl, level);
            }
            bypassed.setParam(EqMid::Param::bypass, 1);
            EXPECT_EQ(stream([&](int32 x, int) { return eq.processSample(x); }),
                      stream([&](int32 x, int) { return bypassed.processSample(x); }))
                << "mid " << freq << " " << level;
        }
    }
}

TEST(Equalisers, ShelfSwitchChoosesLowOrHighShelf) {
    struct Case {
        int shelving, gain;
        double lowDb, highDb; // at 30 Hz and 30 kHz, corner 470 Hz
    };
    // Shelving 0 acts on the lows and 1 on the highs; gain 127 is +18 dB and 0 is -18 dB. The
    // probes lie about four octaves below and six above the corner, where the shelf has flattened
    // out.
    const Case cases[] = {{0, 127, 18, 0}, {0, 0, -18, 0}, {1, 127, 0, 18}, {1, 0, 0, -18}};
    for (const auto& c : cases) {
        auto make = [&c] {
            EqShelving eq;
            eq.setParam(EqShelving::Param::freq, 60);
            eq.setParam(EqShelving::Param::gain, c.gain);
            eq.setParam(EqShelving::Param::shelving, c.shelving);
            return Mono([eq](int32 x) mutable { return eq.processSample(x); });
        };
        EXPECT_NEAR(dB(gainAt(make, 30)), c.lowDb, 1.0) << c.shelving << " " << c.gain;
        EXPECT_NEAR(dB(gainAt(make, 30000)), c.highDb, 1.0) << c.shelving << " " << c.gain;
    }
}

// Centre frequency of the mid equaliser: its all-pass turns half way where
// cos w0 = 1 - s^2 for the table's sine word s, as the glided word settles at
// 98302/98304 of its target.
double eqMidHz(int k) {
    const double s = vt::kEqSin[k] / 8388608.0;
    // With s = 0.5 the cosine is about 0.75 and the result about 11.04 kHz. The factor 98302 /
    // 98304 matters at low knobs: with s near 0 it still yields about 97 Hz, where the plain
    // formula would give 0.
    return std::acos((1 - s * s) * 98302.0 / 98304.0) * kRate / (2 * kPi);
}

TEST(Equalisers, EqMidPeaksAtTheFrequencyItsSineWordSets) {
    for (int k : {40, 64, 96, 127}) {
        for (int gain : {127, 0}) {
            auto make = [k, gain] {
                EqMid eq;
                eq.setParam(EqMid::Param::midFreq, k);
                eq.setParam(EqMid::Param::gain, gain);
                // A high bandwidth knob means a narrow peak, needed here so that a 10 % detuning
                // costs more than 1 dB.
                eq.setParam(EqMid::Param::bandwidth, 120);
                return Mono([eq](int32 x) mutable { return eq.processSample(x); });
            };
            const double f0 = eqMidHz(k);
            // Lets the same checks serve boost and cut. For a cut the centre is at -18 dB and its
            // neighbours are higher, so the difference is negative and the sign turns it positive.
            const double sign = gain ? 1 : -1;
            const double at = dB(gainAt(make, f0));
            EXPECT_NEAR(at, 18 * sign, 0.3) << k << " " << gain;
            EXPECT_GT(sign * (at - dB(gainAt(make, f0 * 1.1))), 1.0) << k << " " << gain;
            EXPECT_GT(sign * (at - dB(gainAt(make, f0 / 1.1))), 1.0) << k << " " << gain;
            // Three octaves below the centre the equaliser must leave the signal almost alone.
            EXPECT_NEAR(dB(gainAt(make, f0 / 8)), 0, 1.0) << k << " " << gain;
        }
    }
}

TEST(Equalisers, EqMidBandwidthNarrowsThePeak) {
    // Measures the gain at a multiple of the centre frequency. An octave away, a wide peak still
    // boosts clearly and a narrow one hardly does.
    auto at = [](int bw, double ratio) {
        auto make = [bw] {
            EqMid eq;
            eq.setParam(EqMid::Param::midFreq, 80);
            eq.setParam(EqMid::Param::gain, 127);
            eq.setParam(EqMid::Param::bandwidth, bw);
            return Mono([eq](int32 x) mutable { return eq.processSample(x); });
        };
        return dB(gainAt(make, eqMidHz(80) * ratio));
    };
    EXPECT_GT(at(0, 2), at(64, 2) + 1);
    EXPECT_GT(at(64, 2), at(120, 2) + 6);
}

TEST(Equalisers, EqMidGlidesItsCoefficientsInAfterReset) {
    EqMid eq;
    eq.setParam(EqMid::Param::gain, 127);
    eq.setParam(EqMid::Param::midFreq, 64);
    // One sample runs first, so that the reset has something to undo.
    eq.processSample(0x100000);
    eq.reset();
    // Right after reset the words are near 0: the equaliser barely filters.
    EqMid bypassed = eq;
    // The copy is taken after the reset, so both start from equal state and differ only in bypass.
    bypassed.setParam(EqMid::Param::bypass, 1);
    for (int i = 0; i < 8; ++i) {
        const int32 x = (i & 1) ? 0x100000 : -0x100000;
        EXPECT_NEAR(eq.processSample(x), bypassed.processSample(x), 0x100000 / 20) << i;
    }
    // After 100 ms it boosts fully.
    const double f0 = eqMidHz(64);
    // The probe sits on the centre frequency, where the full 18 dB is expected.
    const double w = 2 * kPi * f0 / kRate;
    int32 peak = 0;
    for (int i = 8; i < 9600 + 8; ++i) {
        // The sine has 1/32 of full scale, so an 18 dB boost, about 7.9 times, reaches only a
        // quarter of it and cannot clip.
        const int32 y =
            eq.processSample(static_cast<int32>(std::lround(0x40000 * std::sin(w * i))));
        // Skips the first 50 ms, while the coefficients are still gliding and the boost is
        // incomplete.
        if (i > 4800) peak = std::max(peak, y);
    }
    EXPECT_NEAR(dB(peak / double(0x40000)), 18, 0.3);
}

TEST(Equalisers, ShelvingGuardsZeroDenominatorFromSetWord) {
    // tan word -1 with a boost makes the all-pass denominator zero.
    EqShelving eq;
    // The gain is set before the word is written, since a setter may recompute the words, as
    // FilterD's does.
    eq.setParam(EqShelving::Param::gain, 127);
    eq.setWord(EqShelving::Param::freq, kMin);
    // Nothing is asserted about the output. An integer division by zero would end the run on
    // common processors, so reaching the end is the result.
    for (int i = 0; i < 64; ++i) eq.processSample(i & 1 ? kMax : kMin);
    SUCCEED();
}

// --- VocalFilter -----------------------------------------------------------

VocalFilter vocal(int v1, int v2, int v3, int navigator) {
    // The navigator moves across the three vowels: 0 is the first, 64 the second, and positions
    // between are blends.
    VocalFilter f;
    f.setParam(VocalFilter::Param::vowel1, v1);
    f.setParam(VocalFilter::Param::vowel2, v2);
    f.setParam(VocalFilter::Param::vowel3, v3);
    f.setParam(VocalFilter::Param::navigator, navigator);
    return f;
}

std::vector<int32> vocalStream(VocalFilter f) {
    // The filter comes by value, so each call starts from the state it was passed in and leaves
    // the caller's filter as it was.
    return stream([&f](int32 x, int) { return f.processSample(x, 0, 0); }, 1024);
}

TEST(VocalFilter, NavigatorEndsAndCentreReproduceVowelRows) {
    // navigator 0 is exactly vowel1 and 64 exactly vowel2, whatever the others.
    struct Case {
        int vowel;
        int other1, other2;
    };
    const Case cases[] = {{0, 5, 8}, {3, 3, 0}, {6, 1, 2}, {8, 4, 7}};
    for (const auto& c : cases) {
        // With the same vowel in all three places and the navigator at the centre, this is the
        // plain row that the other settings must match bit for bit.
        const auto pure = vocalStream(vocal(c.vowel, c.vowel, c.vowel, 64));
        EXPECT_EQ(vocalStream(vocal(c.vowel, c.other1, c.other2, 0)), pure) << c.vowel;
        EXPECT_EQ(vocalStream(vocal(c.other1, c.vowel, c.other2, 64)), pure) << c.vowel;
        // The navigator is just off centre, so the output must change; without this check a
        // navigator that did nothing near 64 would pass.
        EXPECT_NE(vocalStream(vocal(c.other1, c.vowel, c.other2, 70)), pure) << c.vowel;
    }
}

TEST(VocalFilter, FirstFormantIsHeardAtItsRowFrequency) {
    // Vowel 3 has a strong, isolated first formant at its row's frequency word.
    const double f1 = std::asin(vt::kVowelFormants[3 * 8] / 16777216.0) * kRate / kPi;
    auto make = [] {
        VocalFilter f = vocal(3, 3, 3, 64);
        return Mono([f](int32 x) mutable { return f.processSample(x, 0, 0); });
    };
    // The frequency word is 2 sin(pi f / rate) on a scale of 2^23, which is why f1 takes the
    // arcsine of the word over 2^24. The two probes below lie half an octave to either side.
    const double at = gainAt(make, f1);
    EXPECT_GT(at, 2 * gainAt(make, f1 * 0.7));
    EXPECT_GT(at, 2 * gainAt(make, f1 * 1.4));
}

TEST(VocalFilter, LevelSetsThePassBandGain) {
    // Every row's first formant has a full-scale gain word, and the first formant
    // is heard through its low-pass: at DC the filter passes half of kLevel.
    for (int level : {60, 100, 127}) {
        VocalFilter f;
        f.setParam(VocalFilter::Param::level, level);
        // Dividing the level word by 2^24 instead of 2^23 supplies the factor of one half.
        EXPECT_NEAR(dcGain([f](int32 x) mutable { return f.processSample(x, 0, 0); }),
                    vt::kLevel[level] / 16777216.0, 0.002)
            << level;
    }
}

TEST(VocalFilter, FrequencyKnobMovesTheFormantsHalfASemitonePerStep) {
    const int32 fk = vt::kVowelFormants[3 * 8]; // vowel 3's isolated first formant
    // 24 steps are one octave at half a semitone each, so these knobs put the formant an octave
    // down, at its row and an octave up.
    for (int k : {40, 64, 88}) {
        auto make = [k] {
            VocalFilter f = vocal(3, 3, 3, 64);
            f.setParam(VocalFilter::Param::frequency, k);
            return Mono([f](int32 x) mutable { return f.processSample(x, 0, 0); });
        };
        // The knob scales the coefficient word and not the frequency, so the factor belongs inside
        // the arcsine; outside it the expected peak would be off at higher frequencies.
        const double want =
            std::asin(std::pow(2.0, (k - 64) / 24.0) * fk / 16777216.0) * kRate / kPi;
        // The loudest of a quarter-semitone grid around the expected peak.
        int best = 0;
        double bestGain = 0;
        // Steps of 1/48 octave, reaching 1.5 semitones to each side. The loudest point may be one
        // step from the centre, since neighbouring formants and rounding pull the peak slightly.
        for (int j = -6; j <= 6; ++j) {
            const double g = gainAt(make, want * std::pow(2.0, j / 48.0));
            if (g > bestGain) bestGain = g, best = j;
        }
        EXPECT_LE(std::abs(best), 1) << k;
    }
}

// Full modulation amounts make the modulation inputs act as the knobs do: an
// input of 0x80000 adds what 32 knob steps above the centre give.
TEST(VocalFilter, ModulationInputsActAsTheirKnobs) {
    using VP = VocalFilter::Param;
    struct Case {
        const char* name;
        VP knob, amount;
        int32 navMod, freqMod;
    };
    const Case cases[] = {{"navigator", VP::navigator, VP::navMa, 0x80000, 0},
                          {"frequency", VP::frequency, VP::freqMa, 0, 0x80001}};
    for (const auto& c : cases) {
        // All three start as the same filter with the navigator at its centre. Frequency keeps its
        // default, which has to be the centre 64 for the second case to hold.
        VocalFilter centre = vocal(1, 4, 7, 64), byKnob = centre, byMod = centre;
        // 96 is 32 steps above the centre of 64.
        byKnob.setParam(c.knob, 96);
        byMod.setParam(c.amount, 127);
        const auto a = stream([&](int32 x, int) { return byKnob.processSample(x, 0, 0); }, 2048);
        const auto b =
            stream([&](int32 x, int) { return byMod.processSample(x, c.navMod, c.freqMod); }, 2048);
        int32 worst = 0;
        // Modulation and knob reach the setting by different arithmetic, so a small deviation is
        // allowed: 64 units of a 24-bit word at worst.
        for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
        EXPECT_LE(worst, 64) << c.name;
        // Without this, the comparison would also pass if neither the knob nor the modulation did
        // anything.
        EXPECT_NE(a, stream([&](int32 x, int) { return centre.processSample(x, 0, 0); }, 2048))
            << c.name; // the shift is audible
    }
}

// --- word / setWord pairs of the ramps -----------------------------------------

// Writing the word of knob k2 into a filter set to k1 plays as the filter set to
// k2, and word() still reports the knob's own word.
template <typename F, typename Run>
void expectWordPair(const char* name, typename F::Param p, int k1, int k2, Run run) {
    // k1 and k2 must sound different, or the stream comparison would pass even if setWord were
    // ignored.
    F target, ramped;
    target.setParam(p, k2);
    ramped.setParam(p, k1);
    const int32 w = target.word(p);
    ramped.setWord(p, w);
    F probe;
    // A third filter supplies the word of k1, as the written word changes the sound but not what
    // word() reports.
    probe.setParam(p, k1);
    EXPECT_EQ(ramped.word(p), probe.word(p)) << name;
    EXPECT_EQ(stream([&](int32 x, int) { return run(ramped, x); }),
              stream([&](int32 x, int) { return run(target, x); }))
        << name;
}

TEST(Filters, RampedWordsPlayAsTheirKnobs) {
    auto a = [](FilterA& f, int32 x) { return f.processSample(x); };
    auto b = [](FilterB& f, int32 x) { return f.processSample(x); };
    auto c = [](FilterC& f, int32 x) { return f.processSample(x).band; };
    // The key and modulation inputs are not 0, because the words of kbt and the modulation amounts
    // act only through them.
    auto d = [](FilterD& f, int32 x) { return f.processSample(x, 0x100000, 0x200000).band; };
    auto e = [](FilterE& f, int32 x) {
        return f.processSample(x, 0x100000, 0x200000, -0x200000, 0x300000);
    };
    auto f = [](FilterF& f, int32 x) { return f.processSample(x, 0x100000, 0x200000, -0x200000); };
    expectWordPair<FilterA>("A freq", FilterA::Param::frequency, 20, 90, a);
    expectWordPair<FilterB>("B freq", FilterB::Param::frequency, 20, 90, b);
    expectWordPair<FilterC>("C freq", FilterC::Param::frequency, 20, 90, c);
    expectWordPair<FilterC>("C res", FilterC::Param::resonance, 0, 120, c);
    using DP = FilterD::Param;
    for (DP p : {DP::frequency, DP::kbt, DP::resonance, DP::freqMa})
        expectWordPair<FilterD>("D", p, 10, 110, d);
    using EP = FilterE::Param;
    for (EP p : {EP::frequency, EP::kbt, EP::resonance, EP::freqMa1, EP::freqMa2, EP::resMa})
        expectWordPair<FilterE>("E", p, 10, 110, e);
    using FP = FilterF::Param;
    for (FP p : {FP::frequency, FP::kbt, FP::resonance, FP::freqMa1, FP::freqMa2})
        expectWordPair<FilterF>("F", p, 10, 110, f);
    // Knob 127 starts self-oscillation, so writing its word must bring that kick along to play the
    // same stream.
    expectWordPair<FilterF>("F res top", FP::resonance, 10, 127, f);
}

TEST(Equalisers, RampedWordsPlayAsTheirKnobs) {
    auto sh = [](EqShelving& f, int32 x) { return f.processSample(x); };
    auto mid = [](EqMid& f, int32 x) { return f.processSample(x); };
    auto v = [](VocalFilter& f, int32 x) { return f.processSample(x, 0x200000, -0x100000); };
    using SP = EqShelving::Param;
    // The pairs cross gain 64 in both directions, from cut to boost and from boost back to cut.
    for (SP p : {SP::freq, SP::gain, SP::inputLvl}) {
        expectWordPair<EqShelving>("shelf", p, 10, 120, sh);
        expectWordPair<EqShelving>("shelf", p, 120, 30, sh);
    }
    // Among EqMid's words, the input level is paired here; written frequency and gain words have
    // no effect, as the next test shows.
    expectWordPair<EqMid>("mid level", EqMid::Param::inputLvl, 10, 120, mid);
    using VP = VocalFilter::Param;
    for (VP p : {VP::level, VP::navigator, VP::navMa, VP::frequency, VP::freqMa, VP::resonance})
        expectWordPair<VocalFilter>("vocal", p, 10, 127, v);
}

TEST(Filters, WordsReportTheKnobAndSetParamDiscardsWrittenWords) {
    FilterD d;
    d.setParam(FilterD::Param::resonance, 127);
    EXPECT_EQ(d.word(FilterD::Param::resonance), kMax);
    // A parameter number beyond the filter's own reads as 0 and must not index past its knobs.
    EXPECT_EQ(d.word(static_cast<FilterD::Param>(4)), 0);
    d.setWord(FilterD::Param::frequency, 1234);
    EXPECT_EQ(d.word(FilterD::Param::frequency), vt::kSvfFreq[60]);
    FilterD fresh;
    fresh.setParam(FilterD::Param::resonance, 127);
    // The stray frequency word 1234 disappears although a different parameter is set. kbt itself
    // cannot alter the sound here, since run passes a key of 0.
    d.setParam(FilterD::Param::kbt, 64); // recomputes every word
    auto run = [](FilterD& f, int32 x) { return f.processSample(x, 0, 0).low; };
    EXPECT_EQ(stream([&](int32 x, int) { return run(d, x); }),
              stream([&](int32 x, int) { return run(fresh, x); }));

    EqMid mid;
    const EqMid before = mid;
    mid.setWord(EqMid::Param::midFreq, 0);
    mid.setWord(EqMid::Param::gain, 0);
    EqMid copy = before;
    // Writing 0 to the frequency and gain words must leave the output the same as that of the copy
    // taken before.
    EXPECT_EQ(stream([&](int32 x, int) { return mid.processSample(x); }),
              stream([&](int32 x, int) { return copy.processSample(x); }));

    FilterC c;
    c.setParam(static_cast<FilterC::Param>(3), 99); // beyond the table: nothing
    EXPECT_EQ(c.word(FilterC::Param::frequency), vt::kSvfFreq[60]);
    EXPECT_EQ(FilterE{}.word(FilterE::Param::resonance), 0);
    FilterE e;
    e.setParam(FilterE::Param::resonance, 127);
    // The scale of the resonance word differs by filter: the top is kMax in FilterD, 0x200000 here
    // and 0x400000 in the vocal filter.
    EXPECT_EQ(e.word(FilterE::Param::resonance), 0x200000);
    VocalFilter vf;
    vf.setParam(VocalFilter::Param::resonance, 127);
    EXPECT_EQ(vf.word(VocalFilter::Param::resonance), 0x400000);
    vf.setParam(VocalFilter::Param::vowel1, 20);
    // A vowel knob beyond the last row is clamped to row 8 when it is stored.
    EXPECT_EQ(vf.word(VocalFilter::Param::vowel1), 8);
}

TEST(Filters, FilterAWithPoleZeroPassesInputWithinHalfScale) {
    FilterA a;
    // The knob has no position for a pole of 0, so the word is written directly. The match must be
    // exact, with no rounding loss.
    a.setWord(FilterA::Param::frequency, 0);
    for (int32 x : {0, 1, -1, 12345, -12345, 0x3FFFFF, -0x400000, 0x200000})
        EXPECT_EQ(a.processSample(x), x) << x;
}

TEST(Filters, FilterBDecaysUnderConstantInput) {
    FilterB b;
    b.setParam(FilterB::Param::frequency, 100);
    int32 y = 0;
    // The output must reach exactly 0; a rounding residue that stays in the state would leave a
    // constant offset.
    for (int i = 0; i < 20000; ++i) y = b.processSample(0x400000);
    EXPECT_EQ(y, 0);
}

// --- Reset and hostile words ------------------------------------------------

TEST(Filters, ResetClearsStateOnly) {
    auto check = [](auto f, auto run, const char* name) {
        // Copied before any sample runs, so it holds the settings with clean state and gives the
        // reference stream.
        auto fresh = f;
        const auto want = stream([&](int32 x, int) { return run(fresh, x); });
        // The output is discarded; these samples serve to fill the state that reset has to clear.
        stream([&](int32 x, int) { return run(f, x); }, 100);
        f.reset();
        EXPECT_EQ(stream([&](int32 x, int) { return run(f, x); }), want) << name;
    };
    auto setUp = [](auto f) {
        using F = decltype(f);
        // Turns the parameter numbered 0 to 90, so that a reset that also restored default
        // settings would change the stream and fail.
        f.setParam(typename F::Param{}, 90);
        return f;
    };
    check(
        setUp(FilterA{}), [](FilterA& f, int32 x) { return f.processSample(x); }, "A");
    check(
        setUp(FilterB{}), [](FilterB& f, int32 x) { return f.processSample(x); }, "B");
    check(
        setUp(FilterC{}), [](FilterC& f, int32 x) { return f.processSample(x).high; }, "C");
    check(
        setUp(FilterD{}), [](FilterD& f, int32 x) { return f.processSample(x, 0, 0).band; }, "D");
    check(
        setUp(FilterE{}), [](FilterE& f, int32 x) { return f.processSample(x, 0, 0, 0, 0); }, "E");
    check(
        setUp(FilterF{}), [](FilterF& f, int32 x) { return f.processSample(x, 0, 0, 0); }, "F");
    check(
        setUp(EqShelving{}), [](EqShelving& f, int32 x) { return f.processSample(x); }, "sh");
    check(
        setUp(EqMid{}), [](EqMid& f, int32 x) { return f.processSample(x); }, "mid");
    check(
        setUp(VocalFilter{}), [](VocalFilter& f, int32 x) { return f.processSample(x, 0, 0); },
        "vocal");
}

// Extreme words and inputs: outputs stay words (the sanitizer run checks the rest).
TEST(Filters, HostileWordsAndInputsStayDefined) {
    // Includes values far outside 24 bits, which setWord has to bring into range itself or carry
    // without overflowing.
    const int ws[] = {INT_MIN, INT_MAX, kMin, kMax, -1, 0};
    const int32 xs[] = {INT32_MIN, INT32_MAX, kMin, kMax, 0};
    auto inWord = [](int32 y) { return y >= kMin && y <= kMax; };
    for (int w : ws) {
        FilterA a;
        FilterB b;
        FilterC c;
        FilterD d;
        FilterE e;
        FilterF f;
        EqShelving sh;
        EqMid mid;
        VocalFilter v;
        a.setWord(FilterA::Param::frequency, w);
        b.setWord(FilterB::Param::frequency, w);
        // Runs past the last parameter of the smaller filters on purpose, so unknown parameter
        // numbers are exercised as well.
        for (int p = 0; p < 10; ++p) {
            c.setWord(static_cast<FilterC::Param>(p), w);
            d.setWord(static_cast<FilterD::Param>(p), w);
            e.setWord(static_cast<FilterE::Param>(p), w);
            f.setWord(static_cast<FilterF::Param>(p), w);
            sh.setWord(static_cast<EqShelving::Param>(p), w);
            mid.setWord(static_cast<EqMid::Param>(p), w);
            v.setWord(static_cast<VocalFilter::Param>(p), w);
        }
        for (int gain : {0, 127}) {
            // Both signs of gain are tried. The written words are put in again after setParam,
            // since the setter may replace them. The other filters simply run on with the state
            // from the first pass.
            sh.setParam(EqShelving::Param::gain, gain);
            sh.setWord(EqShelving::Param::gain, w);
            sh.setWord(EqShelving::Param::freq, w);
            for (int i = 0; i < 200; ++i) {
                // x changes every sample and m every fifth, so 25 samples cover each pairing of
                // extremes and 200 samples repeat them eight times.
                const int32 x = xs[i % 5], m = xs[(i / 5) % 5];
                EXPECT_TRUE(inWord(a.processSample(x)));
                EXPECT_TRUE(inWord(b.processSample(x)));
                EXPECT_TRUE(inWord(c.processSample(x).high));
                // The complement turns one extreme into the other, INT32_MIN into INT32_MAX,
                // without the overflow that negating INT32_MIN would cause.
                EXPECT_TRUE(inWord(d.processSample(x, m, ~m).high));
                EXPECT_TRUE(inWord(e.processSample(x, m, m, ~m, m)));
                EXPECT_TRUE(inWord(f.processSample(x, m, ~m, m)));
                EXPECT_TRUE(inWord(sh.processSample(x)));
                EXPECT_TRUE(inWord(mid.processSample(x)));
                EXPECT_TRUE(inWord(v.processSample(x, m, ~m)));
            }
        }
    }
}

} // namespace
} // namespace zarn
