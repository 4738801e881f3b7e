// The one rule of setWord in every module: a word beyond 24 bits acts as the
// saturated word, never as its low 24 bits.
#include "dsp/candidate_modules.h"
#include "dsp/control_modules.h"
#include "dsp/drum_synth.h"
#include "dsp/dynamics.h"
#include "dsp/effects.h"
#include "dsp/env_follower.h"
#include "dsp/filters.h"
#include "dsp/osc_a.h"
#include "dsp/oscillators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace zarn {
namespace {

// Output of a module after writing w to the words of its first n Params.
template <class M, class Step> std::vector<int64> afterWriting(int n, int32 w, Step step) {
    M m;
    // Every Param from 0 to n - 1 gets the same word, so n must be the module's full count of
    // Params; with a smaller n the last words keep their defaults and go unchecked.
    for (int p = 0; p < n; ++p) m.setWord(static_cast<typename M::Param>(p), w);
    std::vector<int64> out;
    for (int i = 0; i < 400; ++i) {
        // The input must stay a 24-bit word, so that only the written word is out of range. The
        // product leaves the 24-bit range at i = 26 (26 * 324027 = 8424702, above 8388607), which
        // is why it goes through sext24; the largest, 399 * 324027 = 129286773, still fits an int.
        const int32 x = dsp24::sext24(i * 0x4F1BB);
        // The flag is true at i = 0, 4, 8 and so on, so a step that runs a control tick does so
        // before its first processSample.
        out.push_back(step(m, x, (i & 3) == 0));
    }
    return out;
}

template <class M, class Step> void expectSaturating(const char* name, int n, Step step) {
    // The low 24 bits of INT_MAX are all ones, which read as the word -1, far from full scale.
    // Both runs start from a new module and see the same input, so any difference comes from the
    // written word.
    EXPECT_EQ(afterWriting<M>(n, INT_MAX, step), afterWriting<M>(n, dsp24::kMax, step)) << name;
    EXPECT_EQ(afterWriting<M>(n, INT_MIN, step), afterWriting<M>(n, dsp24::kMin, step)) << name;
    // 0x1000000 has the low 24 bits of 0; saturated it is full scale.
    EXPECT_EQ(afterWriting<M>(n, 0x1000000, step), afterWriting<M>(n, dsp24::kMax, step)) << name;
}

TEST(SetWord, AWordBeyondTwentyFourBitsSaturatesInEveryModule) {
    expectSaturating<OscA>(
        "OscA", 10, [](OscA& m, int32 x, bool) { return m.processSample(x >> 3, x, x, x, x, x); });
    expectSaturating<OscB>("OscB", 9, [](OscB& m, int32 x, bool tick) {
        if (tick) m.controlTick(x >> 3, x, x, x);
        return m.processSample(x);
    });
    expectSaturating<OscSlvC>(
        "OscSlvC", 4, [](OscSlvC& m, int32 x, bool) { return m.processSample(0x20000, x); });
    expectSaturating<SpectralOsc>("SpectralOsc", 10, [](SpectralOsc& m, int32 x, bool tick) {
        if (tick) m.controlTick(x >> 3, x, x, x);
        return m.processSample(x);
    });
    expectSaturating<LfoA>("LfoA", 8, [](LfoA& m, int32 x, bool) { return m.tick(x, x, x); });
    expectSaturating<LfoSlave>("LfoSlave", 5,
                               [](LfoSlave& m, int32 x, bool) { return m.tick(0x20000, x); });
    expectSaturating<DrumSynth>("DrumSynth", 16, [](DrumSynth& m, int32 x, bool tick) {
        // processSample takes no input here, so x reaches the module through the tick alone. The
        // first argument moves between 0 and 0x200000 as x changes sign, which gives both rising
        // and falling edges during the run.
        if (tick) m.controlTick(x > 0 ? 0x200000 : 0, 0x200000, x >> 3);
        return m.processSample();
    });
    expectSaturating<FilterA>("FilterA", 1,
                              [](FilterA& m, int32 x, bool) { return m.processSample(x); });
    expectSaturating<FilterE>("FilterE", 10, [](FilterE& m, int32 x, bool) {
        return m.processSample(x, x >> 3, x, x, x);
    });
    expectSaturating<FilterF>(
        "FilterF", 7, [](FilterF& m, int32 x, bool) { return m.processSample(x, x >> 3, x, x); });
    expectSaturating<VocalFilter>(
        "VocalFilter", 9, [](VocalFilter& m, int32 x, bool) { return m.processSample(x, x, x); });
    expectSaturating<Compressor>("Compressor", 9, [](Compressor& m, int32 x, bool) {
        return m.processSample(x, x, x).left;
    });
    expectSaturating<Phaser>("Phaser", 11,
                             [](Phaser& m, int32 x, bool) { return m.processSample(x, x, x); });
    expectSaturating<StereoChorus>("StereoChorus", 3, [](StereoChorus& m, int32 x, bool tick) {
        if (tick) m.controlTick();
        return m.processSample(x).right;
    });
    expectSaturating<Mixer8>("Mixer8", 9, [](Mixer8& m, int32 x, bool) {
        const int in[8] = {x, -x, x, x, -x, x, x, x};
        return m.processSample(in);
    });
    expectSaturating<Pan>("Pan", 2,
                          [](Pan& m, int32 x, bool) { return m.processSample(x, x).left; });
}

} // namespace
} // namespace zarn
