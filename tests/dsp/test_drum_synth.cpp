/*
 * Plays the drum voice through pairs of calls, one control tick and then four samples, and looks
 * at the raw output. Each sound source is tested alone by setting the levels of the others to 0.
 * Pitch is compared by counting sign changes over equal stretches, so the tests check ratios and
 * not absolute frequencies. A strike comes one control tick after the gate rises, which is why
 * many tests play one tick before they measure.
 */
#include "dsp/drum_synth.h"
#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace zarn {
namespace {

using P = DrumSynth::Param;
constexpr int kOn = 0x200000;

// One control tick and its four island samples.
std::vector<int> run(DrumSynth& d, int gate, int ticks, int pitch = 0) {
    std::vector<int> out;
    for (int t = 0; t < ticks; ++t) {
        d.controlTick(gate, kOn, pitch);
        for (int i = 0; i < 4; ++i) out.push_back(d.processSample());
    }
    return out;
}

DrumSynth clickOnly() {
    DrumSynth d;
    for (P p : {P::osc1Level, P::osc2Level, P::noise}) d.setParam(p, 0);
    d.setParam(P::click, 127);
    return d;
}

DrumSynth osc1Only(int pitchKnob) {
    DrumSynth d;
    for (P p : {P::osc2Level, P::noise, P::click, P::bendAmt}) d.setParam(p, 0);
    d.setParam(P::osc1Level, 127);
    d.setParam(P::osc1Decay, 127);
    d.setParam(P::osc1Pitch, pitchKnob);
    return d;
}

// A 0 counts as positive, so a tail of zeros adds no more than one change.
int signChanges(const std::vector<int>& v) {
    int n = 0;
    for (size_t i = 1; i < v.size(); ++i) n += (v[i] < 0) != (v[i - 1] < 0);
    return n;
}

TEST(DrumSynth, ClickStrikesOnceOneTickAfterEachGateRise) {
    DrumSynth d = clickOnly();
    EXPECT_EQ(run(d, kOn, 1), std::vector<int>(4, 0)); // the gate rose: no strike yet

    const int height = 0x3FFFFF; // 4 * kLevel[127] * 0x200000, stored
    EXPECT_EQ(run(d, kOn, 1), std::vector<int>(4, height)) << "full height for four samples";

    // Then a fast decay of 0.78085 per sample down to silence, with no new strike.
    const std::vector<int> tail = run(d, kOn, 200);
    // The product needs 64 bits, as 0x3FFFFF * 13100506 is about 5.5 * 10^13. Rounding down gives
    // 3275125 for the first sample, and rounding that way on each step also brings the tail to
    // exactly 0.
    int64 expect = height;
    for (size_t i = 0; i < 8; ++i) {
        expect = (expect * 13100506) >> 24;
        EXPECT_EQ(tail[i], expect) << i;
    }
    for (size_t i = 400; i < tail.size(); ++i) ASSERT_EQ(tail[i], 0) << i;

    // The gate has to be seen low before it can rise again; held high, it gave no second strike in
    // the 200 ticks above.
    run(d, 0, 3);
    EXPECT_EQ(run(d, kOn, 1)[0], 0);
    EXPECT_EQ(run(d, kOn, 1)[0], height) << "a new gate rise strikes again";
}

TEST(DrumSynth, ResonatorFollowsTheKeyAndThePitchKnob) {
    struct Case {
        int knob, pitch;
        double ratio; // sign changes relative to knob 60 at pitch 0
    };
    // A semitone is 0x8000 in the pitch input, so 0x60000 is 12 of them. Twelve knob steps are six
    // semitones, a ratio of 2^(6/12) = 1.4142.
    const Case cases[] = {
        {60, 0x60000, 2.0},  // 12 semitones up by the key
        {60, -0x60000, 0.5}, // and down
        {84, 0, 2.0},        // 24 half-semitone knob steps
        {72, 0, 1.4142},
    };
    DrumSynth ref = osc1Only(60);
    run(ref, kOn, 1);
    const int base = signChanges(run(ref, kOn, 24000));
    // With too few changes, an error of one would exceed the 0.03 allowed on the ratio.
    ASSERT_GT(base, 200);
    for (const auto& c : cases) {
        DrumSynth d = osc1Only(c.knob);
        run(d, kOn, 1, c.pitch);
        const int n = signChanges(run(d, kOn, 24000, c.pitch));
        EXPECT_NEAR(n / double(base), c.ratio, 0.03) << c.knob << " " << c.pitch;
    }
}

TEST(DrumSynth, SecondResonatorDetune) {
    // Osc 2 alone against osc 1 alone: unison at detune 0, a semitone up at 4.
    auto osc2Only = [](int dtune) {
        // osc1Only supplies the silenced bend, noise and click, and its pitch knob sets osc 2 as
        // well, or detune 0 would not give identical samples.
        DrumSynth d = osc1Only(100);
        d.setParam(P::osc1Level, 0);
        d.setParam(P::osc2Level, 127);
        d.setParam(P::osc2Decay, 127);
        d.setParam(P::osc2Dtune, dtune);
        return d;
    };
    DrumSynth one = osc1Only(100), unison = osc2Only(0), semi = osc2Only(4);
    const std::vector<int> a = run(one, kOn, 24000);
    EXPECT_EQ(run(unison, kOn, 24000), a);
    // One semitone is 2^(1/12) = 1.0595; the margin is small because the whole shift is only 0.06.
    EXPECT_NEAR(signChanges(run(semi, kOn, 24000)) / double(signChanges(a)), 1.0595, 0.004);
}

TEST(DrumSynth, BendStartsHighAndFalls) {
    DrumSynth bent = osc1Only(60), plain = osc1Only(60);
    bent.setParam(P::bendAmt, 127);
    bent.setParam(P::bendDecay, 100);
    run(bent, kOn, 1);
    run(plain, kOn, 1);
    EXPECT_GT(signChanges(run(bent, kOn, 400)), signChanges(run(plain, kOn, 400)) + 10);
}

TEST(DrumSynth, ResetVoicesPlayIdentically) {
    DrumSynth a, b;
    for (DrumSynth* d : {&a, &b}) {
        d->setParam(P::noise, 127);
        d->setParam(P::filtType, 1);
        d->setParam(P::filtRes, 100);
    }
    // This leaves a phase, decay, noise and filter history in a, so any state that reset misses
    // would show as a difference from b.
    run(a, kOn, 50, 0x12345); // a has played, b has not
    run(a, 0, 7);
    a.reset();
    b.reset();
    const std::vector<int> pa = run(a, kOn, 2000, -0x40000);
    EXPECT_EQ(pa, run(b, kOn, 2000, -0x40000));
    int loud = 0;
    for (int v : pa) loud += v != 0;
    // Two silent voices would match as well, so more than half of the 8000 samples must be
    // nonzero.
    EXPECT_GT(loud, 4000);
}

TEST(DrumSynth, MuteSilencesButKeepsRunning) {
    DrumSynth muted, open;
    muted.setParam(P::mute, 5); // a switch: stored as 1
    EXPECT_EQ(muted.word(P::mute), 1);
    EXPECT_EQ(run(muted, kOn, 300), std::vector<int>(1200, 0));
    // The open voice plays the same 300 ticks, so both enter the last comparison at the same point
    // of the same strike. A mute that froze the voice would leave it 300 ticks behind.
    run(open, kOn, 300);
    muted.setParam(P::mute, 0);
    EXPECT_EQ(run(muted, kOn, 300), run(open, kOn, 300));
}

TEST(DrumSynth, WrittenWordSurvivesOtherSetParams) {
    DrumSynth d = osc1Only(60);
    // The written 0 reaches the sound, while word() still reports the value of the knob.
    d.setWord(P::osc1Level, 0);
    EXPECT_EQ(d.word(P::osc1Level), vo_tables::kLevel[127]);
    d.setParam(P::click, 0); // recomputes the click word only
    d.setParam(P::filtType, 2);
    const std::vector<int> silent = run(d, kOn, 100);
    EXPECT_EQ(silent, std::vector<int>(400, 0));
    // Only a setParam of the same knob replaces the written word. The gate has stayed up, so what
    // is heard is the first strike still ringing, not a new one.
    d.setParam(P::osc1Level, 127);
    EXPECT_NE(run(d, kOn, 100), std::vector<int>(400, 0));
}

TEST(DrumSynth, WordsFollowTheirLaws) {
    DrumSynth d;
    struct Case {
        P p;
        int knob;
        int32 word;
    };
    // Knobs are clamped first, so 200 gives 127, 9 gives filter type 2 and -4 gives 0. Resonance
    // moves by 16384 per step, but 127 is raised to 0x200000 instead of 127 * 16384 = 0x1FC000.
    const Case cases[] = {
        {P::osc1Pitch, 200, 127},
        {P::filtRes, 127, 0x200000},
        {P::filtRes, 64, 64 * 16384},
        {P::filtSwp, 127, 0x7FFFFF},
        {P::filtType, 9, 2},
        {P::osc1Decay, 16, synth_tables::kEnvDecayCoef[16]},
        {P::filtFreq, 40, vo_tables::kSvfFreq[40]},
        {P::noise, -4, 0},
    };
    for (const auto& c : cases) {
        d.setParam(c.p, c.knob);
        EXPECT_EQ(d.word(c.p), c.word) << static_cast<int>(c.p);
    }
}

TEST(DrumSynth, ExtremeSettingsStayDefined) {
    for (int type = 0; type < 3; ++type) {
        for (int k : {0, 127}) {
            DrumSynth d;
            // Nothing is compared in this test; the calls only have to return. Knobs are tried
            // first, then raw words far outside what the knobs can produce, each with the pitch
            // input at both ends of its type.
            for (int p = 0; p < 15; ++p) d.setParam(static_cast<P>(p), k);
            d.setParam(P::filtType, type);
            for (int i = 0; i < 3; ++i) {
                run(d, kOn, 30, INT_MAX);
                run(d, INT_MIN, 30, INT_MIN);
            }
            for (int p = 0; p < 16; ++p) d.setWord(static_cast<P>(p), k == 0 ? INT_MIN : INT_MAX);
            for (int i = 0; i < 3; ++i) {
                run(d, kOn, 30, INT_MAX);
                run(d, 0, 30, INT_MIN);
            }
        }
    }
}

} // namespace
} // namespace zarn
