/*
 * Drives the control-rate modules one tick at a time and compares exact integer outputs. Phases
 * are signed 24-bit values that wrap, and 0x200000 is the usual full scale of a signal or gate.
 * Modules with knobs derive internal words from them, which the LFO tests also overwrite directly
 * with setWord. A master LFO passes its speed to a slave through rateOut, so the master has to
 * tick first. Most modules keep state between ticks, such as a phase, a glide or the last gate
 * seen, so the order of the calls in a test is part of what it checks.
 */
#include "dsp/control_modules.h"
#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace zarn {
namespace {

enum Wave { sine, triangle, saw, invSaw, square };

// An LfoA whose phase accumulator reads `phase` on its next tick: range 0,
// rate 0 steps the phase by exactly one per tick.
int lfoAAt(int wave, int phase) {
    // The phase moves before the wave is read, hence the start at phase - 1. For -0x800000 the
    // start lies one below the 24-bit range, so the sum has to wrap to land on the wanted phase.
    LfoA lfo;
    lfo.setParam(LfoA::Param::wave, wave);
    lfo.reset(phase - 1);
    return lfo.tick(0, 0, 0);
}

int lfoCAt(int wave, int phase) {
    LfoC lfo;
    lfo.setParam(LfoC::Param::wave, wave);
    lfo.reset(phase - 1);
    return lfo.tick(0);
}

TEST(Lfo, WaveformsAtCheckPhases) {
    struct Case {
        int wave, phase;
        int32 a, c; // LfoA and LfoC outputs
    };
    // The saw is phase >> 2, so 0x200000 gives 0x80000. LfoC's inverted saw is its negative and
    // crosses 0 at phase 0, while LfoA's runs half a cycle apart from it and starts to fall from
    // 0x200000 there. A table or formula shared between the two would therefore break one of them.
    const Case cases[] = {
        {sine, 0, 0, 0},
        {sine, 0x200000, 0x16A109, 0x16A109},
        {sine, 0x400000, 0x1FFFFA, 0x1FFFFA},
        {sine, 0x600000, 0x16A109, 0x16A109},
        {sine, -0x400000, -0x1FFFFA, -0x1FFFFA},
        {triangle, 0, 0, 0},
        {triangle, 0x200000, 0x100000, 0x100000},
        {triangle, 0x400000, 0x200000, 0x200000},
        {triangle, -0x400000, -0x200000, -0x200000},
        {saw, 0x200000, 0x80000, 0x80000},
        {saw, -0x800000, -0x200000, -0x200000},
        {invSaw, 0, 0x200000, 0},
        {invSaw, 0x200000, 0x180000, -0x80000},
        {invSaw, -0x400000, -0x100000, 0x100000},
        // The squares agree everywhere except at the wrap point.
        {square, 0, 0x1FFFFF, 0x1FFFFF},
        {square, 0x7FFFFF, 0x1FFFFF, 0x1FFFFF},
        {square, -0x400000, -0x200000, -0x200000},
        {square, -0x800000, 0x1FFFFF, -0x200000},
        {9, 0x400000, 0x1FFFFF, 0x1FFFFF}, // unknown waves clamp to the square
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lfoAAt(c.wave, c.phase), c.a) << c.wave << " @ " << c.phase;
        EXPECT_EQ(lfoCAt(c.wave, c.phase), c.c) << c.wave << " @ " << c.phase;
    }
}

TEST(Lfo, PhaseKnobOffsetsAndMuteSilences) {
    LfoA lfo;
    lfo.setParam(LfoA::Param::phase, 96); // a quarter cycle on
    // Starting at -1 puts the accumulator on 0 at the tick, so the output shows the knob's offset
    // alone. The offset is (96 - 64) * 0x20000 = 0x400000, where the sine peaks.
    lfo.reset(-1);
    EXPECT_EQ(lfo.tick(0, 0, 0), 0x1FFFFA);
    EXPECT_EQ(lfo.word(LfoA::Param::phase), 0x400000);
    lfo.setParam(LfoA::Param::phase, 127);
    EXPECT_EQ(lfo.word(LfoA::Param::phase), 0x7E0000);

    lfo.setParam(LfoA::Param::mute, 1);
    EXPECT_EQ(lfo.tick(0, 0, 0), 0);

    // The slave raises knob 127 to the top of the range, while LfoA keeps the plain step of 63 *
    // 0x20000 = 0x7E0000.
    LfoSlave slave;
    slave.setParam(LfoSlave::Param::phase, 127);
    EXPECT_EQ(slave.word(LfoSlave::Param::phase), 0x7FFFFF);
}

TEST(Lfo, FreshLfosAreIdle) {
    // The slowest rate and no phase offset: a sine that starts at 0 and barely moves.
    LfoA a;
    LfoC c;
    LfoSlave s;
    for (int t = 0; t < 100; ++t) {
        // After 100 ticks the phase is only 100 out of 2^24, where an ideal sine is near 79, so
        // 100 is a close bound. The slave has no rate of its own: fed 0, it does not move at all.
        ASSERT_LE(std::abs(a.tick(0, 0, 0)), 100);
        ASSERT_LE(std::abs(c.tick(0)), 100);
        ASSERT_EQ(s.tick(0, 0), 0);
    }
}

TEST(Lfo, RateChain) {
    struct Case {
        int range, rate;
        int32 base;
    };
    // Range 0 is slow and close to linear, from 1 to 128. Range 2 runs about 16 times as fast as
    // range 1: at knob 64, 7200 against 450.
    const Case cases[] = {
        {0, 0, 1},     {0, 127, 128},    {1, 64, 450},  {1, 127, 17126},
        {2, 64, 7200}, {2, 127, 274024}, {5, 64, 7200}, // range clamps to 2
    };
    for (const auto& c : cases) {
        LfoA a;
        LfoC lc;
        a.setParam(LfoA::Param::rate, c.rate);
        // The range is set after the rate, so the rate word has to be worked out again when the
        // range changes, not only when its own knob does.
        a.setParam(LfoA::Param::range, c.range);
        a.setParam(LfoA::Param::wave, saw);
        lc.setParam(LfoC::Param::rate, c.rate);
        lc.setParam(LfoC::Param::range, c.range);
        EXPECT_EQ(a.word(LfoA::Param::rate), c.base);
        EXPECT_EQ(lc.word(LfoC::Param::rate), c.base);
        a.reset(0);
        EXPECT_EQ(a.tick(0, 0, 0), dsp24::sext24(c.base) >> 2); // the phase moved by base
        lc.tick(0);
        EXPECT_EQ(a.rateOut, 16 * c.base);
        EXPECT_EQ(lc.rateOut, 16 * c.base);
    }
}

TEST(Lfo, RateModulationIsExponential) {
    // rateMod2 64 is 0x400000: 393216 in is exactly one octave of modulation.
    struct Case {
        int mod2In;
        int32 rateOut;
    };
    // The unmodulated rate is 16 * 7200 = 115200, from the range 2, rate 64 row above. Equal steps
    // up and down must double and halve it, which a linear law would not do.
    const Case cases[] = {{0, 115200}, {393216, 230400}, {-393216, 57600}};
    for (const auto& c : cases) {
        LfoA lfo;
        lfo.setParam(LfoA::Param::range, 2);
        lfo.setParam(LfoA::Param::rate, 64);
        lfo.setParam(LfoA::Param::rateMod2, 64);
        lfo.tick(0, c.mod2In, 0);
        EXPECT_EQ(lfo.rateOut, c.rateOut) << c.mod2In;
    }
    // Extreme modulation clamps instead of indexing past the tables.
    LfoA lfo;
    lfo.setParam(LfoA::Param::rateMod, 127);
    lfo.setParam(LfoA::Param::rateMod2, 127);
    // No output is compared here; the calls only have to return without a bad table index.
    lfo.tick(INT32_MAX, INT32_MAX, 0);
    lfo.tick(INT32_MIN, INT32_MIN, 0);
}

TEST(Lfo, SlaveAtDetune64RunsInUnison) {
    for (int wave : {sine, triangle, saw, invSaw, square}) {
        LfoA master;
        LfoSlave slave;
        master.setParam(LfoA::Param::range, 2);
        master.setParam(LfoA::Param::rate, 100);
        master.setParam(LfoA::Param::wave, wave);
        slave.setParam(LfoSlave::Param::wave, wave);
        for (int t = 0; t < 500; ++t) {
            const int m = master.tick(t * 1000, 0, 0);
            // The slave takes the rateOut of this same tick, so ticking it before the master would
            // leave it a tick behind. It undoes the factor of 16, which is why equal phases
            // follow.
            ASSERT_EQ(slave.tick(master.rateOut, 0), m) << wave << " tick " << t;
        }
    }
}

TEST(Lfo, SlaveDetuneStepsAreSemitones) {
    // Detune 76 is an octave up: the slave's phase runs twice as fast.
    LfoSlave slave;
    // The detune ratio is 2^((76 - 64) / 12) = 2. An input of 16 * 4000 then moves the phase by
    // 8000 per tick, so the first output is 8000 >> 2 = 2000.
    slave.setParam(LfoSlave::Param::rate, 76);
    slave.setParam(LfoSlave::Param::wave, saw);
    for (int t = 1; t <= 100; ++t)
        ASSERT_EQ(slave.tick(16 * 4000, 0), dsp24::sext24(2 * 4000 * t) >> 2);
}

TEST(Lfo, SlaveOscillatorKinds) {
    struct Case {
        int kind, start;
        int32 out;
    };
    // Kind 1 is a rising saw. Kinds 2 and 3 are a sine-like and a triangular wave that sit at
    // their lowest point at phase 0, cross 0 a quarter cycle on and peak at the half cycle.
    const Case cases[] = {
        {2, 0, -0x1FFFFB},        {3, 0, -0x200000},         {1, 0x400000, 0x100000},
        {2, 0x400000, 0},         {3, 0x400000, 0},          {2, -0x800000, 0x1FFFFA},
        {3, -0x800000, 0x200000}, {1, -0x800000, -0x200000},
    };
    for (const auto& c : cases) {
        LfoSlave slave;
        slave.kind = c.kind;
        // A rate input of 0 leaves the phase where reset put it, so unlike in the LFO helpers
        // above no step has to be subtracted.
        slave.reset(c.start);
        EXPECT_EQ(slave.tick(0, 0), c.out) << c.kind << " @ " << c.start;
    }
}

TEST(Lfo, SyncRestartsOnlyOnARisingEdge) {
    // Each tick adds 128 to the phase unless the sync input rises through zero.
    const int sync[] = {0, 5, 5, 0, -3, 2, 2, 7};
    const int phase[] = {128, 0, 128, 256, 384, 0, 128, 256};
    LfoA a;
    LfoSlave s;
    a.setParam(LfoA::Param::rate, 127);
    a.setParam(LfoA::Param::wave, saw);
    s.setParam(LfoSlave::Param::wave, saw);
    a.reset(0);
    s.reset(0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a.tick(0, 0, sync[i]), phase[i] >> 2) << i;
        EXPECT_EQ(s.tick(16 * 128, sync[i]), phase[i] >> 2) << i;
    }
}

TEST(Lfo, MonoZeroesThePhase) {
    LfoA lfo;
    lfo.setParam(LfoA::Param::wave, saw);
    lfo.reset(0x400000);
    lfo.setParam(LfoA::Param::mono, 0);
    EXPECT_EQ(lfo.tick(0, 0, 0), (0x400000 + 1) >> 2);
    lfo.setParam(LfoA::Param::mono, 1);
    // The saw drops the low two bits, so this accepts a phase from 0 to 3; with mono off it would
    // be 0x400002 >> 2.
    EXPECT_EQ(lfo.tick(0, 0, 0), 0);
}

// A written word acts on the sound at once, but word() goes on reporting what the knobs give. Any
// later setParam, even of another knob, discards the written value.
TEST(Lfo, SetWordHoldsUntilTheNextSetParam) {
    LfoA lfo;
    lfo.setParam(LfoA::Param::wave, saw);
    lfo.setWord(LfoA::Param::rate, 4000);
    EXPECT_EQ(lfo.word(LfoA::Param::rate), 1); // the knob's word, not the written one
    EXPECT_EQ(lfo.word(LfoA::Param::wave), 0); // no derived word
    EXPECT_EQ(lfo.word(LfoA::Param::mute), 0);
    lfo.tick(0, 0, 0);
    EXPECT_EQ(lfo.rateOut, 16 * 4000);
    lfo.setParam(LfoA::Param::wave, saw); // recomputes every word
    lfo.tick(0, 0, 0);
    EXPECT_EQ(lfo.rateOut, 16);
}

// Nothing is compared: the test is that every call returns, and it is strongest in a build that
// traps undefined behaviour such as signed overflow. Kind runs from 0 to 4, one past the highest
// checked above.
TEST(Lfo, WrittenWordsOfAnySizeStayDefined) {
    LfoA a;
    LfoC c;
    LfoSlave s;
    for (int w : {INT32_MAX, INT32_MIN, 0x7FFFFF, -0x800000}) {
        for (auto p :
             {LfoA::Param::rate, LfoA::Param::rateMod, LfoA::Param::rateMod2, LfoA::Param::phase})
            a.setWord(p, w);
        c.setWord(LfoC::Param::rate, w);
        c.setWord(LfoC::Param::rateMod, w);
        s.setWord(LfoSlave::Param::rate, w);
        s.setWord(LfoSlave::Param::phase, w);
        for (int kind = 0; kind < 5; ++kind) {
            s.kind = kind;
            for (int t = 0; t < 4; ++t) {
                a.tick(w, w, w);
                c.tick(w);
                s.tick(w, w);
            }
        }
    }
}

// --- Envelopes and glides -----------------------------------------------------

TEST(AdEnv, AttackThenDecayAndOptionalDecayOnGateOff) {
    for (bool decayOnOff : {false, true}) {
        AdEnv env;
        env.setParam(AdEnv::Param::attack, 16);
        env.setParam(AdEnv::Param::decay, 16);
        env.setParam(AdEnv::Param::decayOnGateOff, decayOnOff);
        EXPECT_EQ(env.tick(0, 0x200000), 0) << "idle until a gate rises";

        int prev = 0;
        for (int t = 0; t < 40; ++t) {
            const int v = env.tick(0x200000, 0x200000);
            // 40 ticks are too few to reach full scale at this attack, so the gate-off below falls
            // inside the rise, where the two settings differ.
            ASSERT_GT(v, prev) << "linear rise at " << t;
            prev = v;
        }
        const int afterOff = env.tick(0, 0x200000);
        if (decayOnOff)
            EXPECT_LT(afterOff, prev) << "the gate-off starts the decay";
        else
            EXPECT_GT(afterOff, prev) << "the attack runs on";

        // A new gate restarts the attack, which turns into the decay at full scale.
        int v = 0, t = 0;
        // The attack has to land on exactly 0x1FFFFF to end the loop. The tick limit turns an
        // attack that never gets there into a failure instead of a hang.
        while ((v = env.tick(0x200000, 0x200000)) != 0x1FFFFF && ++t < 10000) {
        }
        EXPECT_LT(t, 10000);
        // The gate is still up here, so the decay starts at the peak by itself and there is no
        // sustain stage.
        EXPECT_LT(env.tick(0x200000, 0x200000), 0x1FFFFF);
        env.reset();
        EXPECT_EQ(env.tick(0, 0x200000), 0);
    }
}

TEST(Portamento, ALagsOneTickAndJumpsWhenDisabled) {
    PortamentoA off;
    const int targets[] = {100000, 200000, -300000, 5};
    // The output is the target of the previous call, and 0 before there was one, so the four calls
    // give 0, 100000, 200000 and -300000.
    int prev = 0;
    for (int target : targets) {
        EXPECT_EQ(off.tick(target, 0), prev);
        prev = target;
    }

    PortamentoA glide;
    glide.setTime(32);
    EXPECT_EQ(glide.word(), synth_tables::kEnvDecayCoef[32]);
    EXPECT_EQ(glide.tick(0x100000, 0x7F0000), 0); // still the previous target
    int last = 0;
    for (int t = 0; t < 20000; ++t) {
        const int v = glide.tick(0x100000, 0x7F0000);
        // A glide must not step back on its way up. The margin of 2 at the end allows for an
        // approach that stops just short of the target.
        ASSERT_GE(v, last);
        last = v;
    }
    EXPECT_NEAR(last, 0x100000, 2);
}

TEST(Portamento, BGlidesOnTheGateTickAndJumpsOnTheNext) {
    PortamentoB p;
    p.setTime(64);
    for (int t = 0; t < 3; ++t) p.tick(0x100000, 0); // glide from 0 with the gate off
    // The glide is slow enough that four ticks leave it below 0x10000, while a jump on this tick
    // would give 0x200000. The two bounds thus tell a late jump from an early one.
    const int glided = p.tick(0x200000, 0x200000);   // gate rises at this tick
    EXPECT_GT(glided, 0);
    EXPECT_LT(glided, 0x10000);
    EXPECT_EQ(p.tick(0x200000, 0x200000), 0x200000);        // one tick later: on target
    // The new target is 0x100000 above the last output, and one glide step covers less than a
    // sixteenth of that.
    EXPECT_EQ(p.tick(0x300000, 0x200000) < 0x210000, true); // gate held: glides again
}

TEST(Portamento, ResetClearsTheGlide) {
    PortamentoA a;
    PortamentoB b;
    a.tick(0x100000, 0);
    b.tick(0x100000, 0);
    a.reset();
    b.reset();
    // Without the reset, A would return 0x100000 here, its previous target.
    EXPECT_EQ(a.tick(0, 0), 0);
    EXPECT_EQ(b.tick(0, 0), 0);
}

// --- Control utilities --------------------------------------------------------

TEST(ClkDiv, CountsSignChanges) {
    struct Case {
        int divider;
        std::vector<int> in, out; // out in units of 0x200000
    };
    // Each half of the output lasts divider + 1 sign changes, and a fresh divider starts high.
    // With divider 2 the first input of 1 already counts as a change, since 0 sits on the negative
    // side; the third change turns the output low and the sixth turns it high again.
    const std::vector<Case> cases = {
        {0, {0, 5, -5, 5, -5, -5, 5}, {1, 0, 1, 0, 1, 1, 0}},
        {1, {0, 1, -1, 1, -1, 1, -1, 1}, {1, 1, 0, 0, 1, 1, 0, 0}},
        {2, {1, -1, 1, -1, 1, -1, 1}, {1, 1, 0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        ClkDiv div;
        div.setDivider(c.divider);
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(div.tick(c.in[i], 0), c.out[i] * 0x200000) << c.divider << " at " << i;
    }
}

TEST(ClkDiv, RisingResetStartsAHighPhaseAtTheNextChange) {
    ClkDiv div;
    div.setDivider(3);
    div.tick(1, 0);                      // counter 1, high
    EXPECT_EQ(div.tick(1, 0x200000), 0); // parked at the end of a low phase
    EXPECT_EQ(div.tick(1, 0x200000), 0); // held reset: no new edge
    // The reset input parks the output low until the input next changes sign, whereas the reset()
    // method puts it high straight away.
    EXPECT_EQ(div.tick(-1, 0x200000), 0x200000);
    div.reset();
    EXPECT_EQ(div.tick(0, 0), 0x200000);
}

TEST(PartialGen, QuantisesToHarmonics) {
    struct Case {
        int range, x;
        int32 out;
    };
    // At range 127 a partial is 1 << 15 wide, and partial n gives the interval up to harmonic n +
    // 1, with 0x8000 per semitone. So 1 << 15 gives an octave, 12 * 0x8000 = 393216, and two steps
    // plus 1000 give harmonic 3 at about 19.02 semitones. The count stops at 31, harmonic 32,
    // which is five octaves or 0x1E0000. Negative input mirrors this.
    const Case cases[] = {
        {0, 0x400000, 0},
        {127, 0, 0},
        {127, 1 << 15, 393216},
        {127, -(1 << 15), -393216},
        {127, 2 * (1 << 15) + 1000, 623233},
        {127, 31 * (1 << 15), 1966080},
        {127, 0x7FFFFF, 0x1E0000},
        {127, -0x800000, -0x1E0000},
        {64, 1 << 16, 393216}, // half the range: twice the input per partial
    };
    for (const auto& c : cases) {
        PartialGen g;
        g.setRange(c.range);
        EXPECT_EQ(g.tick(c.x), c.out) << c.range << " " << c.x;
    }
}

TEST(ControlMixer, LevelsInversionAndLaw) {
    using P = ControlMixer::Param;
    struct Case {
        int inv1, lvl1, inv2, lvl2, linear, a, b;
        int32 out;
    };
    // In the third row the inputs are halved and the first one is negated: -0x80000 + 0x180000 =
    // 0x100000. In the last row the curved law gives 573960, and an input of half scale takes half
    // of it, where the linear law would give 0x200000.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0x100000, 0x100000, 0},
        {0, 64, 0, 0, 1, 0x100000, 0x300000, 0x80000},
        {1, 64, 0, 64, 1, 0x100000, 0x300000, 0x100000},
        {0, 64, 1, 64, 1, 0x100000, 0x300000, -0x100000},
        {0, 127, 0, 127, 1, 0x400000, 0x400000, 0x7FFFFF}, // saturates
        {0, 64, 0, 0, 0, 0x400000, 0, 573960 / 2},
    };
    for (const auto& c : cases) {
        ControlMixer m;
        m.setParam(P::invert1, c.inv1);
        m.setParam(P::level1, c.lvl1);
        m.setParam(P::invert2, c.inv2);
        m.setParam(P::level2, c.lvl2);
        m.setParam(P::linear, c.linear);
        EXPECT_EQ(m.tick(c.a, c.b), c.out) << c.lvl1 << " " << c.lvl2 << " " << c.linear;
    }
    ControlMixer m;
    EXPECT_EQ(m.levelWord(127), 0x7FFFFF);
    EXPECT_EQ(m.levelWord(64), 573960);
    m.setParam(P::linear, 1);
    EXPECT_EQ(m.levelWord(64), 0x400000);
}

TEST(RndPulsGen, PulsesChangeOnlyWhenThePhaseWraps) {
    // At density 127 the 24-bit phase wraps about every 245 ticks; each wrap steps the
    // noise register once, and its top bit decides the output.
    RndPulsGen gen;
    gen.setDensity(127);
    // The products below pass 2^31 long before the last tick, so they need 64 bits.
    const int64 inc = synth_tables::kCoarseFreq[127] >> 6;
    int highs = 0, changes = 0, prev = gen.tick();
    for (int64 t = 1; t < 100000; ++t) {
        const int out = gen.tick();
        ASSERT_TRUE(out == 0 || out == 0x200000);
        // A signed phase that starts at 0 first wraps at 0x800000, half a period in. Adding that
        // offset moves the wraps onto multiples of 2^24, so a change in the shifted value marks a
        // wrap between two ticks.
        const bool wrapped = (t * inc + 0x800000) >> 24 != ((t - 1) * inc + 0x800000) >> 24;
        if (out != prev) {
            ASSERT_TRUE(wrapped) << t;
            ++changes;
        }
        highs += out != 0;
        prev = out;
    }
    // About 400 wraps happen in the run, and a random bit repeats on about half of them, so some
    // 200 changes are expected. The limits on highs likewise sit widely around an even split.
    EXPECT_GT(changes, 100);
    EXPECT_GT(highs, 30000);
    EXPECT_LT(highs, 70000);

    // Fresh and reset generators start low and give the same pulses.
    RndPulsGen fresh;
    fresh.setDensity(127);
    gen.reset();
    EXPECT_EQ(fresh.tick(), 0);
    EXPECT_EQ(gen.tick(), 0);
    for (int t = 1; t < 2000; ++t) ASSERT_EQ(gen.tick(), fresh.tick()) << t;
}

} // namespace
} // namespace zarn
