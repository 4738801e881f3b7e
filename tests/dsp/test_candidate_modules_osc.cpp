// FormantOsc (the OscSlvC slave is tested with the other slaves).
#include "dsp/candidate_modules.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn {
namespace {

using F = FormantOsc::Param;

// A frequency word of 2^17 steps the phase by 2^14 per sub-step: a period of
// exactly 256 samples.
constexpr int kPeriod = 256;

std::vector<int> run(FormantOsc& osc, int n, int timbreIn = 0) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        if (i % 4 == 0) osc.controlTick(0, 0, 0, timbreIn);
        out.push_back(osc.processSample());
    }
    return out;
}

FormantOsc periodic(int timbre, int startPhase = 0) {
    FormantOsc osc;
    osc.setParam(F::timbre, timbre);
    osc.setWord(F::coarse, 1 << 17);
    osc.reset(startPhase);
    return osc;
}

TEST(FormantOsc, EveryPeriodRepeatsAfterTheFirst) {
    FormantOsc osc = periodic(64);
    const std::vector<int> out = run(osc, 4 * kPeriod);
    EXPECT_EQ(osc.frequency, 1 << 17);
    // The first period runs on the reset noise value, until the first wrap.
    EXPECT_NE(std::vector<int>(out.begin(), out.begin() + kPeriod),
              std::vector<int>(out.begin() + kPeriod, out.begin() + 2 * kPeriod));
    for (int i = kPeriod; i < 3 * kPeriod; ++i) ASSERT_EQ(out[i], out[i + kPeriod]) << i;
    int peak = 0;
    for (int v : out) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0x100000);
}

TEST(FormantOsc, TimbreSelectsTheSeed) {
    // Knob and modulation add up before the low 15 bits are cleared.
    FormantOsc knob = periodic(64);
    FormantOsc modulated = periodic(63);
    FormantOsc other = periodic(65);
    const std::vector<int> a = run(knob, 3 * kPeriod);
    const std::vector<int> b = run(modulated, 3 * kPeriod, 0x8000 + 0x7FFF);
    const std::vector<int> c = run(other, 3 * kPeriod);
    EXPECT_EQ(a, b);
    EXPECT_NE(std::vector<int>(a.begin() + kPeriod, a.end()),
              std::vector<int>(c.begin() + kPeriod, c.end()));
    EXPECT_EQ(knob.word(F::timbre), 64 * 0x8000);
}

TEST(FormantOsc, ZeroFrequencyNeverRestarts) {
    // Without a wrap the register runs on, whatever the phase.
    FormantOsc a = periodic(64, 0x7FFFFF);
    FormantOsc b = periodic(64, -0x800000);
    a.setWord(F::coarse, 0);
    b.setWord(F::coarse, 0);
    const std::vector<int> out = run(a, 2000);
    EXPECT_EQ(out, run(b, 2000));
    EXPECT_EQ(a.frequency, 0);
    int changes = 0;
    for (std::size_t i = 1; i < out.size(); ++i) changes += out[i] != out[i - 1];
    EXPECT_GT(changes, 1900);
}

TEST(FormantOsc, MuteAndSwitchWords) {
    FormantOsc osc = periodic(64);
    EXPECT_EQ(osc.word(F::kbt), 0x400000);
    osc.setParam(F::kbt, 0);
    EXPECT_EQ(osc.word(F::kbt), 0);
    osc.setParam(F::mute, 2);
    EXPECT_EQ(osc.word(F::mute), 1);
    for (int v : run(osc, 300)) ASSERT_EQ(v, 0);
}

} // namespace
} // namespace zarn
