/*
 * Runs the envelopes Adsr and ModEnv one tick at a time and compares their outputs with expected
 * levels. Each tick takes a gate, a trigger and an amplitude; at amplitude kOn the output is a
 * quarter of the internal level, so full scale reads 0x1FFFFF. The tests cover the order of
 * stages, step sizes, sustain levels, inversion and reset, mostly with the same settings applied
 * to both classes.
 */
#include "dsp/adsr.h"
#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace zarn {
namespace {

// Serves as the high value of gate and trigger and as the amplitude that gives the quarter
// scaling.
constexpr int kOn = 0x200000;
using Tick = std::function<int(int gate, int trigger)>;

// Drives an envelope through attack, decay, release and a second attack,
// checking the direction of every stage and the change of stage.
void checkStages(const Tick& tick, int sustainOut) {
    // The ASSERT macros return from this helper only, so a test that calls it goes on afterwards.
    int prev = 0, v = 0, t = 0;
    while ((v = tick(kOn, 0)) != 0x1FFFFF) {
        ASSERT_GT(v, prev) << "attack rises, tick " << t;
        // Also bounds the loop when an envelope stalls below full scale.
        ASSERT_LT(++t, 5000) << "attack never reached full scale";
        prev = v;
    }
    // The loop ends before storing the full-scale value, and the decay must be measured from that
    // peak.
    prev = v;
    for (t = 0; t < 3000; ++t) {
        v = tick(kOn, 0);
        // Equal values are allowed because the output stays flat once it reaches sustain.
        ASSERT_LE(v, prev) << "decay falls, tick " << t;
        prev = v;
    }
    EXPECT_NEAR(v, sustainOut, 4) << "decay settles on the sustain level";

    v = tick(kOn, kOn); // a rising trigger restarts the attack with the gate held
    // The loop after this keeps the trigger high, so there is no further rise to restart on. Its
    // counter goes on from 3000, which leaves 6999 ticks to reach full scale.
    EXPECT_GT(v, prev);
    while ((v = tick(kOn, kOn)) != 0x1FFFFF) ASSERT_LT(++t, 10000);

    prev = v;
    for (t = 0; t < 3000; ++t) {
        v = tick(0, 0);
        ASSERT_LE(v, prev) << "release falls, tick " << t;
        prev = v;
    }
    EXPECT_LT(v, 16);
    // The release ticks passed a gate of 0, so this tick is a fresh rise.
    EXPECT_GT(tick(kOn, 0), v) << "a gate rise restarts the attack";
}

TEST(Adsr, StageSequenceForEveryAttackShape) {
    // The cast value 7 adds a shape outside the named ones, which must still run through every
    // stage.
    for (auto shape : {Adsr::Shape::logarithmic, Adsr::Shape::linear, Adsr::Shape::exponential,
                       static_cast<Adsr::Shape>(7)}) {
        SCOPED_TRACE(static_cast<int>(shape));
        Adsr env;
        // Sustain 64 settles at level 0x400000, and a quarter of that is the 0x100000 expected
        // below.
        env.setParams(shape, 16, 10, 64, 10, false);
        checkStages([&](int g, int tr) { return env.tick(g, tr, kOn); }, 0x100000);
    }
    ModEnv mod;
    mod.setParams(16, 10, 64, 10, false);
    SCOPED_TRACE("ModEnv");
    checkStages([&](int g, int tr) { return mod.tick(g, tr, kOn); }, 0x100000);
}

TEST(Adsr, UnknownShapeActsAsLogarithmic) {
    Adsr a, b;
    a.setParams(Adsr::Shape::logarithmic, 40, 20, 90, 20, false);
    b.setParams(static_cast<Adsr::Shape>(-3), 40, 20, 90, 20, false);
    for (int t = 0; t < 2000; ++t) {
        // The gate drops at tick 1500, so the comparison takes in the release as well.
        const int gate = t < 1500 ? kOn : 0;
        ASSERT_EQ(a.tick(gate, 0, kOn), b.tick(gate, 0, kOn)) << t;
    }
}

TEST(Adsr, LinearAttackSteps) {
    // From level 0: 2 * (L / 2), then 2 * (L / 2) - 1 more per tick; output is level / 4.
    const int a = 20;
    // Halving and doubling clears the lowest bit: a table value of 7 would give a first step of 6
    // and later steps of 5.
    const int32 step = 2 * (synth_tables::kEnvAttackLin[a] >> 1);
    Adsr env;
    env.setParams(Adsr::Shape::linear, a, 0, 0, 0, false);
    // Wider than the envelope's range, so the sum can pass dsp24::kMax and show which tick
    // overflows.
    int64 level = 0;
    for (int t = 0;; ++t) {
        level += t == 0 ? step : step - 1;
        const int v = env.tick(kOn, 0, kOn);
        if (level > dsp24::kMax) {
            EXPECT_EQ(v, 0x1FFFFF) << "the overflow tick shows full scale";
            break;
        }
        ASSERT_EQ(v, level >> 2) << t;
    }
    // Sustain is 0 here, so the tick after the peak must already fall.
    EXPECT_LT(env.tick(kOn, 0, kOn), 0x1FFFFF); // decay
}

TEST(Adsr, SustainTargets) {
    struct Case {
        int sustain;
        int32 adsrLevel, modLevel; // settled levels (the output shows a quarter)
    };
    // Inputs outside 0 to 127 must act as the nearest end: -9 like 0, and 200 like 127. The two
    // top levels differ by one but both show as 0x1FFFFF after the shift.
    const Case cases[] = {
        {127, 0x7FFFFE, 0x7FFFFF}, {64, 0x400000, 0x400000}, {0, 0, 0}, {-9, 0, 0},
        {200, 0x7FFFFE, 0x7FFFFF},
    };
    for (const auto& c : cases) {
        Adsr env;
        ModEnv mod;
        env.setParams(Adsr::Shape::linear, 0, 0, c.sustain, 0, false);
        mod.setParams(0, 0, c.sustain, 0, false);
        int e = 0, m = 0;
        for (int t = 0; t < 500; ++t) {
            e = env.tick(kOn, 0, kOn);
            m = mod.tick(kOn, 0, kOn);
        }
        EXPECT_NEAR(e, c.adsrLevel >> 2, 1) << c.sustain;
        EXPECT_NEAR(m, c.modLevel >> 2, 1) << c.sustain;
    }
}

TEST(Adsr, OutputScalingAndInversion) {
    struct Case {
        bool invert;
        int amplitude;
        int32 atFull, atZero; // output at the attack's end and before any gate
    };
    // Inverted output rests at the amplitude and falls to 0 at the peak. Upright output peaks one
    // below the amplitude, as 0xFFFFF for 0x100000.
    const Case cases[] = {
        {false, kOn, 0x1FFFFF, 0},
        {true, kOn, 0, 0x200000},
        {false, 0x100000, 0xFFFFF, 0},
        {true, 0x100000, 0, 0x100000},
    };
    for (const auto& c : cases) {
        Adsr env;
        ModEnv mod;
        env.setParams(Adsr::Shape::linear, 0, 64, 64, 64, c.invert);
        mod.setParams(0, 64, 64, 64, c.invert);
        // Ticked with the gate low before any attack, so this reads the idle output.
        EXPECT_EQ(env.tick(0, 0, c.amplitude), c.atZero);
        EXPECT_EQ(mod.tick(0, 0, c.amplitude), c.atZero);
        // The extreme of a fast attack, wherever it falls.
        int e = c.atZero, m = c.atZero;
        for (int t = 0; t < 20; ++t) {
            const int ev = env.tick(kOn, 0, c.amplitude), mv = mod.tick(kOn, 0, c.amplitude);
            // An inverted envelope dips during its attack, so its extreme is the minimum.
            e = c.invert ? std::min(e, ev) : std::max(e, ev);
            m = c.invert ? std::min(m, mv) : std::max(m, mv);
        }
        EXPECT_EQ(e, c.atFull) << c.invert << " " << c.amplitude;
        EXPECT_EQ(m, c.atFull) << c.invert << " " << c.amplitude;
    }
}

TEST(Adsr, GateOnAtTheFirstTickAfterResetStartsTheAttack) {
    Adsr env;
    ModEnv mod;
    env.setParams(Adsr::Shape::linear, 30, 30, 30, 30, false);
    mod.setParams(30, 30, 30, 30, false);
    // Leaves both envelopes running with the gate high, so the ticks after reset see a rise only
    // if reset also clears the remembered gate.
    for (int t = 0; t < 300; ++t) {
        env.tick(kOn, 0, kOn);
        mod.tick(kOn, 0, kOn);
    }
    env.reset();
    mod.reset();
    // One attack step from level 0, shown as a quarter; any level left over from before the reset
    // would add to it.
    EXPECT_EQ(env.tick(kOn, 0, kOn), (2 * (synth_tables::kEnvAttackLin[30] >> 1)) >> 2);
    EXPECT_EQ(mod.tick(kOn, 0, kOn), synth_tables::kEnvAttackLin[30] >> 2);
}

} // namespace
} // namespace zarn
