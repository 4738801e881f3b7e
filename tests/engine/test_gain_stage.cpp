/*
 * Checks a chain of gain terms on exact signed 24-bit words, where results clip to
 * -0x800000..0x7FFFFF instead of wrapping. A stage built as plain data is loaded into a processor
 * with set, and process then sends the input through its terms in order. The later tests cover the
 * ramping side: word and rampShift report a term's target and shift, while setWord replaces the
 * coefficient in use until the next set.
 */
#include "engine/gain_stage.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace zarn {
namespace {

using Kind = GainStage::Kind;

// The copy has no bound of its own, so the list must fit in the terms array; count marks how much
// of it is filled.
GainStage stage(std::initializer_list<GainStage::Term> terms) {
    GainStage s;
    s.count = static_cast<int32>(terms.size());
    int i = 0;
    for (const GainStage::Term& t : terms) s.terms[i++] = t;
    return s;
}

// Returns a fresh processor, so a word written through setWord in one case cannot reach another.
GainStageProc loaded(const GainStage& s) {
    GainStageProc g;
    g.set(s);
    return g;
}

TEST(GainStageProc, EveryKindOnItsWords) {
    struct Case {
        const char* what;
        GainStage stage;
        int in;
        int out;
    };
    // Kind 9 must leave the signal alone without ending the chain: the amp after it still doubles
    // 0x100000 to 0x200000.
    const GainStage unknownThenAmp = [] {
        GainStage s = stage({{Kind::amp, 96}, {Kind::amp, 96}});
        s.terms[0].kind = static_cast<Kind>(9);
        return s;
    }();
    // db values are tenths of a decibel: 60 is a factor of 10^(6/20) = 1.99526, which takes
    // 0x100000 (1048576) to 2092184. The levmult word for 127 is 0x7FFFFF, just under one, so
    // 0x400000 * 0x7FFFFF >> 23 floors to 0x3FFFFF.
    const Case cases[] = {
        {"off", GainStage::off(), 0x123456, 0},
        {"on without terms", GainStage::unity(), -0x123456, -0x123456},
        {"db 0 exact", stage({{Kind::db, 0}}), 0x123457, 0x123457},
        {"db +6.0", stage({{Kind::db, 60}}), 0x100000, 2092184},
        {"db -6.0", stage({{Kind::db, -60}}), 0x100000, 525533},
        {"db +6.0 saturates", stage({{Kind::db, 60}}), 0x600000, 0x7FFFFF},
        {"amp 64 identity", stage({{Kind::amp, 64}}), -0x123456, -0x123456},
        {"amp 96 doubles", stage({{Kind::amp, 96}}), 0x123456, 0x2468AC},
        {"amp 96 saturates", stage({{Kind::amp, 96}}), 0x500000, 0x7FFFFF},
        {"amp 96 saturates low", stage({{Kind::amp, 96}}), -0x500000, -0x800000},
        {"amp 200 is amp 127", stage({{Kind::amp, 200}}), 0x100000, 0x3FFFFF},
        {"levmult 127 one unit less", stage({{Kind::levmult, 127}}), 0x400000, 0x3FFFFF},
        {"levmult 0 silences", stage({{Kind::levmult, 0}}), 0x400000, 0},
        {"outlevel 127", stage({{Kind::outlevel, 127}}), 0x7FFFFF,
         static_cast<int>((2 * int64{0x7FFFFF} * synth_tables::kOutLevel[127]) >> 24)},
        {"mixer 127", stage({{Kind::mixer, 127}}), 0x400000, 0x400000},
        {"mixer 0", stage({{Kind::mixer, 0}}), 0x400000, 0},
        {"xfade1 0 passes", stage({{Kind::xfade1, 0}}), 0x400000, 0x400000},
        {"xfade1 127 shuts", stage({{Kind::xfade1, 127}}), 0x400000, 0},
        {"xfade2 127 passes", stage({{Kind::xfade2, 127}}), 0x400000, 0x400000},
        {"xfade2 0 shuts", stage({{Kind::xfade2, 0}}), 0x400000, 0},
        {"polyareain 0", stage({{Kind::polyareain, 0}}), 0x300000, 0x300000},
        {"polyareain -5", stage({{Kind::polyareain, -5}}), 0x300000, 0x300000},
        {"polyareain 1 doubles", stage({{Kind::polyareain, 1}}), 0x300000, 0x600000},
        {"polyareain 300 saturates", stage({{Kind::polyareain, 300}}), 0x500000, 0x7FFFFF},
        {"polyareain saturates low", stage({{Kind::polyareain, 1}}), -0x500000, -0x800000},
        {"unknown kind skipped", unknownThenAmp, 0x100000, 0x200000},
        {"terms in order", stage({{Kind::amp, 96}, {Kind::levmult, 0}}), 0x100000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loaded(c.stage).process(c.in), c.out) << c.what;
    }
    GainStage five = stage({{Kind::amp, 96}, {Kind::amp, 96}, {Kind::amp, 96}, {Kind::amp, 96}});
    // One more than set accepts: the count is held at 4, and four doublings take 0x10000 to
    // 0x100000.
    five.count = 5;
    EXPECT_EQ(loaded(five).count, 4);
    EXPECT_EQ(loaded(five).process(0x10000), 0x100000);
}

TEST(GainStageProc, RampView) {
    struct Case {
        Kind kind;
        int value;
        int word;
        int shift;
    };
    // A shift of 0 goes with the kinds that have no coefficient to ramp. Their expected words are
    // the knob values held to 0..127, so 300 gives 127 and db -60 gives 0.
    const Case cases[] = {
        {Kind::mixer, 127, 0x7FFFFF, 5},
        {Kind::amp, 64, 0x200000, 5},
        {Kind::levmult, 127, 0x7FFFFF, 4},
        {Kind::xfade1, 127, 0x100000, 4},
        {Kind::xfade2, 0, -0x100000, 4},
        {Kind::outlevel, 127, synth_tables::kOutLevel[127], 6},
        {Kind::polyareain, 300, 127, 0},
        {Kind::db, -60, 0, 0},
        {Kind::db, 90, 90, 0},
        {static_cast<Kind>(12), 50, 50, 0},
    };
    for (const Case& c : cases) {
        // The unity amp in front puts the tested term at index 1, so a view that read term 0 by
        // mistake would fail.
        const GainStageProc g = loaded(stage({{Kind::amp, 64}, {c.kind, c.value}}));
        EXPECT_EQ(g.word(1), c.word) << static_cast<int>(c.kind);
        EXPECT_EQ(g.rampShift(1), c.shift) << static_cast<int>(c.kind);
    }
    const GainStageProc g = loaded(stage({{Kind::amp, 64}}));
    for (int i : {-1, 1, 4}) {
        EXPECT_EQ(g.word(i), 0) << i;
        EXPECT_EQ(g.rampShift(i), 0) << i;
    }
}

TEST(GainStageProc, SetWordUntilTheNextSet) {
    const GainStage doubling = stage({{Kind::amp, 64}, {Kind::levmult, 127}, {Kind::db, 0}});
    GainStageProc g = loaded(doubling);
    g.setWord(0, 0x400000); // amp doubles
    // The amp gives 0x200000, and levmult's 0x7FFFFF then floors that to one unit less.
    EXPECT_EQ(g.process(0x100000), 0x1FFFFF);
    EXPECT_EQ(g.word(0), 0x200000) << "the target still comes from the knob";
    // -0x800000 * -0x800000 >> 23 is +0x800000, one above the largest word, so it has to clip.
    g.setWord(1, -0x800000);                   // the one product that saturates
    EXPECT_EQ(g.process(-0x400000), 0x7FFFFF); // -0x800000 after the amp
    g.setWord(2, 0);                           // db has no word
    g.setWord(7, 0);                           // nor a term beyond the count
    g.setWord(-1, 0);                          // nor a negative term
    // Loading the same stage again drops both overrides: amp is back at unity and only levmult's
    // one unit is lost.
    g.set(doubling);
    EXPECT_EQ(g.process(0x100000), 0x0FFFFF);

    // For xfade1 the word 0x100000 (knob 127) shuts and -0x100000 opens fully. The first result is
    // therefore 0 because of the mixer word alone, and restoring that word lets the input through
    // whole.
    GainStageProc fade = loaded(stage({{Kind::xfade1, 64}, {Kind::mixer, 127}}));
    fade.setWord(0, -0x100000); // fully to the first input
    fade.setWord(1, 0);
    EXPECT_EQ(fade.process(0x400000), 0);
    fade.setWord(1, 0x7FFFFF);
    EXPECT_EQ(fade.process(0x400000), 0x400000);
}

} // namespace
} // namespace zarn
