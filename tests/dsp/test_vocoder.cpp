#include "dsp/vocoder.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace zarn {
namespace {

using vocoder_tables::kLevelTable;

constexpr double kRate = 96000.0;

int sine(double hz, double amplitude, int n) {
    return dsp24::toWord(amplitude * std::sin(2.0 * std::numbers::pi * hz * n / kRate));
}

// A square wave between the two word limits.
int square(double hz, int n) {
    return std::fmod(hz * n / kRate, 1.0) < 0.5 ? dsp24::kMax : dsp24::kMin;
}

// Small deterministic noise word.
struct Lcg {
    uint32 state = 12345;
    int next() {
        state = state * 1664525u + 1013904223u;
        return dsp24::sext24(state >> 8);
    }
};

// Feeds a sine to the analysis for `seconds` and returns the band envelopes
// averaged over the second half.
std::array<double, 16> bandLevels(double hz, bool emphasis, double seconds = 0.25) {
    VocoderAnalysis analysis;
    analysis.setEmphasis(emphasis);
    const int n = static_cast<int>(seconds * kRate);
    std::array<double, 16> sum{};
    for (int i = 0; i < n; ++i) {
        if (!analysis.processAudio(sine(hz, 0.25, i))) continue;
        analysis.controlTick();
        if (i < n / 2) continue;
        for (int j = 0; j < 16; ++j) sum[j] += analysis.envelope[j];
    }
    return sum;
}

int loudestBand(const std::array<double, 16>& levels) {
    return static_cast<int>(std::max_element(levels.begin(), levels.end()) - levels.begin());
}

// Runs a synthesis bank on a carrier against fixed analysis envelopes, following
// the calling protocol with its own tick counter.
std::vector<int> synthesize(VocoderSynthesis& synthesis, const VocoderAnalysis& analysis,
                            int (*carrier)(int), int samples) {
    std::vector<int> out(samples);
    for (int i = 0; i < samples; ++i) {
        const bool tick = i % 4 == 3;
        out[i] = synthesis.processAudio(carrier(i), tick);
        if (tick) synthesis.controlTick(analysis);
    }
    return out;
}

double energy(const std::vector<int>& x) {
    double e = 0;
    for (int v : x) e += double(v) * v;
    return e;
}

VocoderAnalysis envelopesOnly(std::initializer_list<std::pair<int, int32>> bands) {
    VocoderAnalysis a;
    for (auto [band, level] : bands) a.envelope[band] = level;
    return a;
}

// White noise as a function of the sample index, so every run sees the same carrier.
int carrierNoise(int n) {
    uint32 h = static_cast<uint32>(n) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return dsp24::sext24(h >> 4) / 2;
}
int carrierBand9(int n) {
    return sine(1942.0, 0.5, n);
}

// --- tick protocol ---------------------------------------------------------

TEST(VocoderAnalysis, TicksOnEveryFourthCallAfterReset) {
    for (int before : {0, 1, 2, 3, 6}) {
        VocoderAnalysis analysis;
        for (int i = 0; i < before; ++i) analysis.processAudio(1000);
        analysis.reset();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(analysis.processAudio(1000), i % 4 == 3) << before << " calls, then " << i;
    }
}

TEST(VocoderAnalysis, ResetRestoresTheFreshBank) {
    VocoderAnalysis used;
    Lcg lcg;
    for (int i = 0; i < 5000; ++i)
        if (used.processAudio(lcg.next())) used.controlTick();
    used.processAudio(77); // leave it mid-cycle
    used.reset();
    for (int j = 0; j < 16; ++j) EXPECT_EQ(used.envelope[j], 0);

    VocoderAnalysis fresh;
    for (int i = 0; i < 4000; ++i) {
        const int x = sine(700.0, 0.5, i);
        const bool tick = used.processAudio(x);
        ASSERT_EQ(tick, fresh.processAudio(x));
        if (!tick) continue;
        used.controlTick();
        fresh.controlTick();
        ASSERT_EQ(used.envelope, fresh.envelope) << i;
    }
}

// --- band selectivity ------------------------------------------------------

TEST(VocoderAnalysis, ToneLightsItsOwnBand) {
    struct Case {
        double hz;
        int band;
    };
    // 300 Hz and 1 kHz, and the middle of every band between its edges.
    const Case cases[] = {
        {300, 1},   {1000, 6},  {100, 0},   {253, 1},   {384, 2},   {530, 3},
        {686, 4},   {867, 5},   {1079, 6},  {1323, 7},  {1607, 8},  {1942, 9},
        {2357, 10}, {2862, 11}, {3492, 12}, {4347, 13}, {5603, 14}, {7400, 15},
    };
    for (bool emphasis : {false, true})
        for (const auto& c : cases)
            EXPECT_EQ(loudestBand(bandLevels(c.hz, emphasis)), c.band)
                << c.hz << " Hz, emphasis " << emphasis;
}

TEST(VocoderAnalysis, NeighbouringBandsMeetAtTheirEdges) {
    const double edges[] = {206,  325,  461,  609,  773,  972,  1198, 1462,
                            1767, 2134, 2604, 3146, 3877, 4874, 6440};
    for (int k = 0; k < 15; ++k) {
        auto levels = bandLevels(edges[k], false);
        const double below = levels[k];
        const double above = levels[k + 1];
        // The two bands share the edge tone within 6 dB (the edges are rounded and
        // the slopes steep), and no other band comes near.
        EXPECT_GT(below / above, 0.5) << edges[k] << " Hz";
        EXPECT_LT(below / above, 2.0) << edges[k] << " Hz";
        levels[k] = levels[k + 1] = 0;
        EXPECT_LT(levels[loudestBand(levels)] * 10, std::min(below, above)) << edges[k] << " Hz";
    }
}

TEST(VocoderAnalysis, EnvelopeRisesFastAndFallsSlowly) {
    // A burst in the widest band, whose filter settles quickly: the envelope
    // reaches half its level far sooner than it falls back to half.
    VocoderAnalysis analysis;
    analysis.setEmphasis(false);
    const int burst = 48000;
    std::vector<int32> trace;
    for (int i = 0; i < 2 * burst; ++i) {
        if (!analysis.processAudio(i < burst ? sine(7400, 0.5, i) : 0)) continue;
        analysis.controlTick();
        trace.push_back(analysis.envelope[15]);
    }
    const std::size_t end = burst / 4;
    const int32 held = trace[end - 1];
    ASSERT_GT(held, 0x100000);
    const auto rise =
        std::find_if(trace.begin(), trace.end(), [&](int32 v) { return v >= held / 2; }) -
        trace.begin();
    const auto fall =
        std::find_if(trace.begin() + end, trace.end(), [&](int32 v) { return v < held / 2; }) -
        (trace.begin() + end);
    EXPECT_LT(rise * 3, fall);
}

TEST(VocoderAnalysis, EmphasisMemoryFollowsTheInputWhileOff) {
    // A steady input with the emphasis off, then switched on. The emphasis has
    // unity gain at 0 Hz, so with a current memory nothing moves; a stale one
    // would throw a step into the high bands.
    VocoderAnalysis analysis;
    analysis.setEmphasis(false);
    for (int i = 0; i < 96000; ++i)
        if (analysis.processAudio(0x300000)) analysis.controlTick();
    analysis.setEmphasis(true);
    int32 top = 0;
    for (int i = 0; i < 8000; ++i) {
        if (!analysis.processAudio(0x300000)) continue;
        analysis.controlTick();
        top = std::max(top, analysis.envelope[15]);
    }
    EXPECT_LT(top, 16);
}

// --- synthesis -------------------------------------------------------------

TEST(Vocoder, ZeroModulatorGivesZeroOutput) {
    for (auto carrier : {carrierNoise, carrierBand9, +[](int n) { return square(440, n); }}) {
        Vocoder vocoder;
        vocoder.synthesis.setLevel(127);
        for (int i = 0; i < 20000; ++i) ASSERT_EQ(vocoder.processSample(0, carrier(i)), 0) << i;
        for (int j = 0; j < 16; ++j) EXPECT_EQ(vocoder.analysis.envelope[j], 0);
    }
}

TEST(Vocoder, MonitorReturnsTheClampedModulator) {
    struct Case {
        int in;
        int out;
    };
    const Case cases[] = {
        {5, 5}, {-0x800000, -0x800000}, {0x1000000, 0x7FFFFF}, {-0x2000000, -0x800000}};
    Vocoder vocoder;
    vocoder.monitor = true;
    for (const auto& c : cases) EXPECT_EQ(vocoder.processSample(c.in, 0x123456), c.out) << c.in;
}

TEST(Vocoder, VocodesACarrierWithTheModulatorsBands) {
    // A 1 kHz voice over a noise carrier: the output carries energy, mostly near 1 kHz.
    Vocoder vocoder;
    Lcg lcg;
    std::vector<int> out;
    for (int i = 0; i < 48000; ++i)
        out.push_back(vocoder.processSample(sine(1000, 0.5, i), lcg.next()));
    EXPECT_GT(energy(out), 1e12);
}

TEST(VocoderSynthesis, LevelClampsAndLeavesRampWordsAlone) {
    struct Case {
        int knob;
        int index;
    };
    const Case cases[] = {{64, 64}, {200, 127}, {-3, 0}, {0, 0}, {127, 127}, {98, 98}};
    for (const auto& c : cases) {
        VocoderSynthesis synthesis;
        synthesis.setLevel(c.knob);
        EXPECT_EQ(synthesis.gainWord, kLevelTable[c.index]) << c.knob;
        synthesis.gainWord = 5; // as a ramp would
        EXPECT_EQ(synthesis.levelWord(), kLevelTable[c.index]) << c.knob;
    }
    EXPECT_EQ(VocoderSynthesis().gainWord, kLevelTable[64]);
}

TEST(VocoderSynthesis, OutputFollowsTheGainWord) {
    const VocoderAnalysis analysis = envelopesOnly({{8, 0x80000}, {9, 0x80000}});
    VocoderSynthesis unity;
    VocoderSynthesis silent;
    silent.gainWord = 0;
    VocoderSynthesis doubled;
    doubled.gainWord = 2 * unity.gainWord;
    const auto a = synthesize(unity, analysis, carrierBand9, 4000);
    const auto b = synthesize(doubled, analysis, carrierBand9, 4000);
    EXPECT_GT(energy(a), 0);
    EXPECT_EQ(energy(synthesize(silent, analysis, carrierBand9, 4000)), 0);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(b[i], 2 * a[i], 2) << i;
}

TEST(VocoderSynthesis, BandSourceRules) {
    // Each case changes one bank; the output must equal that of the reference bank.
    struct Case {
        const char* what;
        void (*change)(VocoderSynthesis&);
        void (*reference)(VocoderSynthesis&);
    };
    const Case cases[] = {
        {"band 16 is ignored", [](VocoderSynthesis& s) { s.setBandSource(16, 3); },
         [](VocoderSynthesis&) {}},
        {"band -1 is ignored", [](VocoderSynthesis& s) { s.setBandSource(-1, 3); },
         [](VocoderSynthesis&) {}},
        {"source 40 clamps to 16", [](VocoderSynthesis& s) { s.setBandSource(0, 40); },
         [](VocoderSynthesis& s) { s.setBandSource(0, 16); }},
        {"source -2 clamps to 0", [](VocoderSynthesis& s) { s.setBandSource(5, -2); },
         [](VocoderSynthesis& s) { s.setBandSource(5, 0); }},
        {"reset keeps the sources",
         [](VocoderSynthesis& s) {
             s.setBandSource(7, 2);
             s.reset();
         },
         [](VocoderSynthesis& s) { s.setBandSource(7, 2); }},
    };
    // Every band lit differently, so that any mix-up of sources shows.
    VocoderAnalysis analysis;
    for (int j = 0; j < 16; ++j) analysis.envelope[j] = 0x100000 + j * 0x30000;
    for (const auto& c : cases) {
        VocoderSynthesis changed;
        VocoderSynthesis reference;
        c.change(changed);
        c.reference(reference);
        EXPECT_EQ(synthesize(changed, analysis, carrierNoise, 3000),
                  synthesize(reference, analysis, carrierNoise, 3000))
            << c.what;
    }
}

TEST(VocoderSynthesis, SourceZeroSilencesItsBand) {
    const VocoderAnalysis analysis = envelopesOnly({{9, 0x600000}});
    VocoderSynthesis open;
    VocoderSynthesis closed;
    closed.setBandSource(9, 0);
    EXPECT_GT(energy(synthesize(open, analysis, carrierNoise, 4000)), 1e9);
    EXPECT_EQ(energy(synthesize(closed, analysis, carrierNoise, 4000)), 0);
}

TEST(VocoderSynthesis, BandCarriesItsSourcesEnvelopeOnItsOwnRange) {
    // Only analysis band 3 is lit; the carrier is a tone in band 9. Band 3 alone
    // passes little of it; band 9 taking band 3's envelope passes it fully, and
    // band 3 keeps its own source alongside.
    const VocoderAnalysis analysis = envelopesOnly({{3, 0x600000}});
    VocoderSynthesis own;
    VocoderSynthesis shared;
    shared.setBandSource(9, 4);
    const double ownEnergy = energy(synthesize(own, analysis, carrierBand9, 8000));
    const double sharedEnergy = energy(synthesize(shared, analysis, carrierBand9, 8000));
    EXPECT_GT(sharedEnergy, 100 * ownEnergy);
    EXPECT_GT(sharedEnergy, 1e12);
}

TEST(VocoderSynthesis, FullScaleSquareSaturatesWithoutWrapping) {
    // A full-scale square overshoots the word range inside the decimator; the
    // overshoot must clip. Compared with the same square at 0.9 of full scale
    // (which fits) and scaled up, the output then differs only by the clipped
    // tips, where wrapped words would jump to the opposite sign. All bands are
    // open at unity and the level is at its lowest, so nothing clips later on.
    VocoderAnalysis analysis;
    analysis.envelope.fill(0x80000);
    for (double hz : {50.0, 1000.0, 3000.0, 6000.0}) {
        VocoderSynthesis full;
        VocoderSynthesis reduced;
        full.setLevel(0);
        reduced.setLevel(0);
        int worst = 0;
        for (int i = 0; i < 24000; ++i) {
            const int x = square(hz, i);
            const bool tick = i % 4 == 3;
            const int a = full.processAudio(x, tick);
            const int b = reduced.processAudio(static_cast<int>(0.9 * x), tick);
            if (tick) {
                full.controlTick(analysis);
                reduced.controlTick(analysis);
            }
            worst = std::max(worst, std::abs(a - static_cast<int>(b / 0.9)));
        }
        EXPECT_LT(worst, 0x40000) << hz << " Hz";
    }
}

TEST(VocoderSynthesis, ExtremeWordsStayInRange) {
    // Inputs beyond 24 bits, a ramp word at either int32 limit and envelopes at
    // the limits: the output stays a word (and the sanitizer run sees no overflow).
    for (int32 gain : {std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()}) {
        VocoderAnalysis analysis;
        for (int j = 0; j < 16; ++j)
            analysis.envelope[j] =
                j % 2 ? std::numeric_limits<int32>::max() : std::numeric_limits<int32>::min();
        VocoderSynthesis synthesis;
        synthesis.gainWord = gain;
        for (int i = 0; i < 4000; ++i) {
            const int x =
                i % 7 < 3 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
            const bool tick = analysis.processAudio(x);
            const int out = synthesis.processAudio(x, tick);
            ASSERT_GE(out, dsp24::kMin);
            ASSERT_LE(out, dsp24::kMax);
            if (tick) synthesis.controlTick(analysis);
        }
    }
}

// --- instruction sets --------------------------------------------------------

// Inputs that reach every corner of the band arithmetic: random words beyond 24
// bits, full-scale squares low and high, the word limits alternating every sample.
struct WordSource {
    const char* name;
    int (*word)(int n, Lcg& lcg);
};
const WordSource kWordSources[] = {
    {"random",
     [](int, Lcg& lcg) {
         return static_cast<int>(lcg.state = lcg.state * 1664525u + 1013904223u);
     }},
    {"square 80 Hz", [](int n, Lcg&) { return square(80.0, n); }},
    {"square 5 kHz", [](int n, Lcg&) { return square(5000.0, n); }},
    {"alternating limits", [](int n, Lcg&) { return n % 2 ? dsp24::kMax : dsp24::kMin; }},
    {"bursts", [](int n, Lcg& lcg) { return (n / 3000) % 2 ? lcg.next() : 0; }},
};

TEST(VocoderIsa, ScalarAndBaselineAlwaysRunAndTheBestIsAvailable) {
    VocoderSynthesis s;
    EXPECT_TRUE(s.setInstructionSet(VocoderIsa::Scalar));
    EXPECT_TRUE(s.setInstructionSet(VocoderIsa::Baseline));
    EXPECT_TRUE(vocoderIsaAvailable(vocoderBestIsa()));
    EXPECT_EQ(VocoderSynthesis().instructionSet(), vocoderBestIsa());
    EXPECT_EQ(VocoderAnalysis().instructionSet(), vocoderBestIsa());
    for (int i = 0; i < kVocoderIsaCount; ++i) {
        const auto isa = static_cast<VocoderIsa>(i);
        VocoderAnalysis a;
        EXPECT_EQ(a.setInstructionSet(isa), vocoderIsaAvailable(isa));
        EXPECT_EQ(a.instructionSet(), vocoderIsaAvailable(isa) ? isa : vocoderBestIsa());
    }
}

// Every instruction set of the band loops gives the scalar reference's words: the
// envelopes of the analysis at every tick and the synthesis output at every sample,
// while band sources, the level, the gain word and the emphasis keep changing and
// envelopes are overwritten with any int32.
TEST(VocoderIsa, EverySetMatchesTheScalarReferenceWordForWord) {
    for (int i = 1; i < kVocoderIsaCount; ++i) {
        const auto isa = static_cast<VocoderIsa>(i);
        if (!vocoderIsaAvailable(isa)) continue;
        for (const WordSource& src : kWordSources) {
            SCOPED_TRACE(testing::Message() << "isa " << i << ", " << src.name);
            VocoderAnalysis refAnalysis, analysis;
            VocoderSynthesis refSynthesis, synthesis;
            ASSERT_TRUE(refAnalysis.setInstructionSet(VocoderIsa::Scalar));
            ASSERT_TRUE(refSynthesis.setInstructionSet(VocoderIsa::Scalar));
            ASSERT_TRUE(analysis.setInstructionSet(isa));
            ASSERT_TRUE(synthesis.setInstructionSet(isa));
            Lcg lcg, carrierLcg, control;
            carrierLcg.state = 777;
            control.state = 4242;
            for (int n = 0; n < 40000; ++n) {
                if (n % 1000 == 0) {
                    // Every source 0..16 and every level come round.
                    for (int j = 0; j < 16; ++j) {
                        const int source = (n / 1000 + j * 5 + (control.next() & 3)) % 17;
                        refSynthesis.setBandSource(j, source);
                        synthesis.setBandSource(j, source);
                    }
                    const int level = (n / 1000 * 37) % 128;
                    refSynthesis.setLevel(level);
                    synthesis.setLevel(level);
                    const bool emphasis = (n / 1000) % 3 != 0;
                    refAnalysis.setEmphasis(emphasis);
                    analysis.setEmphasis(emphasis);
                }
                if (n % 7919 == 0) {
                    const int32 gain = n % 2 ? std::numeric_limits<int32>::max()
                                             : std::numeric_limits<int32>::min();
                    refSynthesis.gainWord = synthesis.gainWord = gain;
                }
                const int m = src.word(n, lcg);
                const int c = src.word(n + 12345, carrierLcg);
                const bool tick = refAnalysis.processAudio(m);
                ASSERT_EQ(analysis.processAudio(m), tick);
                ASSERT_EQ(synthesis.processAudio(c, tick), refSynthesis.processAudio(c, tick))
                    << "sample " << n;
                if (!tick) continue;
                refAnalysis.controlTick();
                analysis.controlTick();
                ASSERT_EQ(analysis.envelope, refAnalysis.envelope) << "sample " << n;
                if (n % 4999 < 4) {
                    // Envelopes a caller wrote, up to the int32 limits.
                    for (int j = 0; j < 16; ++j) {
                        const int32 e = j % 3 == 0   ? std::numeric_limits<int32>::max()
                                        : j % 3 == 1 ? std::numeric_limits<int32>::min()
                                                     : control.next() * 256;
                        refAnalysis.envelope[j] = analysis.envelope[j] = e;
                    }
                }
                refSynthesis.controlTick(refAnalysis);
                synthesis.controlTick(analysis);
            }
        }
    }
}

// A bank may change its instruction set between any two samples and go on from the
// same states: every set against the scalar reference, switching back and forth
// every few hundred samples, over inputs that keep the states saturating.
TEST(VocoderIsa, SwitchingSetsMidStreamKeepsTheWords) {
    std::vector<VocoderIsa> sets;
    for (int i = 0; i < kVocoderIsaCount; ++i)
        if (vocoderIsaAvailable(static_cast<VocoderIsa>(i)))
            sets.push_back(static_cast<VocoderIsa>(i));
    for (const WordSource& src : kWordSources) {
        SCOPED_TRACE(src.name);
        VocoderAnalysis refAnalysis, analysis;
        VocoderSynthesis refSynthesis, synthesis;
        ASSERT_TRUE(refAnalysis.setInstructionSet(VocoderIsa::Scalar));
        ASSERT_TRUE(refSynthesis.setInstructionSet(VocoderIsa::Scalar));
        Lcg lcg, carrierLcg;
        carrierLcg.state = 99;
        for (int n = 0; n < 12000; ++n) {
            if (n % 317 == 0) {
                // Scalar every other turn, so each set hands over to the reference's loops.
                const std::size_t turn = static_cast<std::size_t>(n / 317);
                const VocoderIsa isa = turn % 2 ? VocoderIsa::Scalar : sets[turn / 2 % sets.size()];
                ASSERT_TRUE(analysis.setInstructionSet(isa));
                ASSERT_TRUE(synthesis.setInstructionSet(isa));
            }
            const int m = src.word(n, lcg);
            const int c = src.word(n + 777, carrierLcg);
            const bool tick = refAnalysis.processAudio(m);
            ASSERT_EQ(analysis.processAudio(m), tick);
            ASSERT_EQ(synthesis.processAudio(c, tick), refSynthesis.processAudio(c, tick))
                << "sample " << n << ", isa " << static_cast<int>(synthesis.instructionSet());
            if (!tick) continue;
            refAnalysis.controlTick();
            analysis.controlTick();
            ASSERT_EQ(analysis.envelope, refAnalysis.envelope) << "sample " << n;
            refSynthesis.controlTick(refAnalysis);
            synthesis.controlTick(analysis);
        }
    }
}

} // namespace
} // namespace zarn
