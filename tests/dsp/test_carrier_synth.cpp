/*
 * Runs the carrier synth as a whole: notes go in through its allocator, and samples come out of
 * processSample one at a time. Pitch is judged by counting zero crossings over a second and
 * loudness by the peak over a window, so the peak helper also serves to move the synth forward. A
 * retrigger raised by a note waits in its voice until a control tick, run from processSample,
 * takes it.
 */
#include "dsp/carrier_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace zarn {
namespace {

TEST(CarrierSynth, LcgStepNeverReturnsZero) {
    // A step is x * 196314165 + 907633515 modulo 2^32, so 1 gives the sum of the two, 1103947680.
    // An input whose step would be 0 gives the step from 0 instead, which is why the first two
    // rows agree.
    const uint32 cases[][2] = {
        {0, 907633515u},
        {0x969B02E1u, 907633515u}, // the plain step would give 0
        {1, 1103947680u},
        {0xFFFFFFFFu, 711319350u}, // wraps modulo 2^32
    };
    for (const auto& c : cases) EXPECT_EQ(CarrierSynth::lcgNext(c[0]), c[1]) << std::hex << c[0];
}

TEST(CarrierSynth, PhaseIsTheTopTwentyFourBits) {
    struct Case {
        uint32 x;
        int phase;
    };
    // The word is read as signed and its low 8 bits are dropped: 0xFF gives 0, and 0xFFFFFFFF
    // gives -1 rather than 0xFFFFFF.
    const Case cases[] = {
        {0xFFFFFFFFu, -1},       {0x80000000u, -0x800000}, {0x7FFFFF00u, 0x7FFFFF},
        {0x7FFFFFFFu, 0x7FFFFF}, {0x000000FFu, 0},         {0x12345678u, 0x123456},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarrierSynth::phaseFromLcg(c.x), c.phase) << std::hex << c.x;
}

// Rising zero crossings of the synth's output over n samples.
int risingCrossings(CarrierSynth& synth, int n) {
    int crossings = 0;
    int previous = synth.processSample();
    for (int i = 1; i < n; ++i) {
        const int out = synth.processSample();
        // A 0 counts as below, so a wave that rests on 0 before it rises is counted once, and
        // silence not at all.
        if (previous <= 0 && out > 0) ++crossings;
        previous = out;
    }
    return crossings;
}

int peak(CarrierSynth& synth, int n) {
    int p = 0;
    for (int i = 0; i < n; ++i) p = std::max(p, std::abs(synth.processSample()));
    return p;
}

constexpr int kRate = 96000;

TEST(CarrierSynth, SilentWithoutNotes) {
    CarrierSynth synth;
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(synth.processSample(), 0) << i;
}

TEST(CarrierSynth, HeldNotePlaysAtTheKeysPitch) {
    struct Case {
        int key;
        int hz;
    };
    // One second of samples makes the count equal the frequency. Keys 64 and 40 are rounded from
    // 329.63 and 82.41 Hz, and the margin of 2 also covers a cycle cut at either end.
    const Case cases[] = {{69, 440}, {57, 220}, {81, 880}, {64, 330}, {40, 82}};
    for (const auto& c : cases) {
        CarrierSynth synth;
        synth.allocator.noteOn(c.key);
        peak(synth, kRate / 10); // past the attack
        EXPECT_NEAR(risingCrossings(synth, kRate), c.hz, 2) << "key " << c.key;
    }
}

TEST(CarrierSynth, BendMovesThePitch) {
    CarrierSynth synth;
    synth.allocator.pitchBend(16383); // two semitones up
    synth.allocator.noteOn(69);
    peak(synth, kRate / 10);
    // 440 * 2^(2/12) is about 493.9 Hz.
    EXPECT_NEAR(risingCrossings(synth, kRate), 494, 2);
}

TEST(CarrierSynth, NoteFollowsTheEnvelope) {
    CarrierSynth synth;
    synth.allocator.noteOn(69);
    // These 96 samples, 1 ms, fall in the attack, so their peak must stay under half the held one.
    // The half second after them is played only to reach the sustain.
    const int onset = peak(synth, kRate / 1000);
    peak(synth, kRate / 2);
    const int held = peak(synth, kRate / 10);
    const int later = peak(synth, kRate / 10);
    EXPECT_GT(held, 0x80000);
    EXPECT_LT(onset, held / 2);
    EXPECT_NEAR(later, held, held / 50); // sustain at full level

    synth.allocator.noteOff(69);
    const int releasing = peak(synth, kRate / 100);
    EXPECT_LT(releasing, held);
    EXPECT_GT(releasing, 0);
    peak(synth, 4 * kRate);
    EXPECT_LT(peak(synth, kRate / 10), held / 100);
}

TEST(CarrierSynth, SameSeedGivesTheSameOutput) {
    CarrierSynth a, b, c;
    b.allocator.noteOn(50); // a history that reset must wipe out
    peak(b, 1000);
    a.reset(7);
    b.reset(7);
    c.reset(8);
    for (auto* s : {&a, &b, &c}) {
        s->allocator.noteOn(60);
        s->allocator.noteOn(67);
    }
    // a and b must agree on every sample, while c needs only one that differs.
    bool differs = false;
    for (int i = 0; i < 20000; ++i) {
        const int out = a.processSample();
        ASSERT_EQ(b.processSample(), out) << i;
        differs |= c.processSample() != out;
    }
    EXPECT_TRUE(differs); // another seed gives other start phases
}

TEST(CarrierSynth, DoubledOutputSaturates) {
    CarrierSynth plain, doubled;
    CarrierSynth::Params p;
    p.doubleOutput = true;
    doubled.setParams(p);
    for (auto* s : {&plain, &doubled}) {
        s->setNumVoices(16);
        for (int i = 0; i < 16; ++i) s->allocator.noteOn(60); // a loud unison
    }
    int clipped = 0;
    for (int i = 0; i < 20000; ++i) {
        const int x = plain.processSample();
        // Doubling fits 24 bits from -0x400000 to 0x3FFFFF; beyond that the result sticks at the
        // limit instead of wrapping.
        const int want = x > 0x3FFFFF ? 0x7FFFFF : x < -0x400000 ? -0x800000 : 2 * x;
        ASSERT_EQ(doubled.processSample(), want) << i;
        clipped += want == 0x7FFFFF || want == -0x800000;
    }
    // Without a sample at the limit, the loop would have tested plain doubling only.
    EXPECT_GT(clipped, 0);
}

TEST(CarrierSynth, OutputLevelScalesTheMix) {
    CarrierSynth full, quiet, off;
    CarrierSynth::Params p;
    p.outLevel = 64;
    quiet.setParams(p);
    p.outLevel = -3; // clamped to 0
    off.setParams(p);
    for (auto* s : {&full, &quiet, &off}) s->allocator.noteOn(69);
    const int loud = peak(full, kRate / 5);
    // The level law is steeper than linear: about half the knob leaves less than a quarter of the
    // peak.
    EXPECT_LT(peak(quiet, kRate / 5), loud / 4);
    EXPECT_EQ(peak(off, kRate / 5), 0);
}

TEST(CarrierSynth, ControlTickConsumesTheRetriggerFlag) {
    CarrierSynth synth;
    synth.setNumVoices(1);
    synth.allocator.noteOn(60);
    synth.allocator.noteOn(64); // steals the only voice
    EXPECT_TRUE(synth.allocator.voices[0].retrigger);
    // The flag must outlast the calls between control ticks, or a steal that falls there would be
    // lost. Taking it leaves the gate up, as the note is still held.
    for (int i = 0; i < 3; ++i) synth.processSample();
    EXPECT_TRUE(synth.allocator.voices[0].retrigger);
    synth.processSample(); // the fourth call runs the control tick
    EXPECT_FALSE(synth.allocator.voices[0].retrigger);
    EXPECT_TRUE(synth.allocator.voices[0].gate);
}

TEST(CarrierSynth, VoiceCountLimitsTheAllocator) {
    // Counts are clamped to 1 to 32, so 0 still leaves one voice to play.
    const int cases[][2] = {{0, 1}, {1, 1}, {8, 8}, {32, 32}, {99, 32}};
    for (const auto& c : cases) {
        CarrierSynth synth;
        synth.setNumVoices(c[0]);
        EXPECT_EQ(synth.allocator.numVoices(), c[1]) << c[0];
    }
}
} // namespace
} // namespace zarn
