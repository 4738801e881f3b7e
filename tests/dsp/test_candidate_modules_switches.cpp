/*
 * Checks how LevAdd, Switch4 and Switch14 turn knob values into their stored words, with no audio
 * run.
 */
#include "dsp/candidate_modules.h"
#include "dsp/tables.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

TEST(LevAdd, OffsetByMode) {
    struct Case {
        int level, unipolar;
        int32 offset;
    };
    // Bipolar steps are 0x8000 around 64, so 126 gives 62 * 0x8000 = 0x1F0000; unipolar steps are
    // 0x4000 up from 0. Knob 127 is raised to a full 0x200000 in both modes, and a nonzero mode
    // such as 7 counts as unipolar.
    const Case cases[] = {
        {127, 0, 0x200000},    {127, 1, 0x200000}, {64, 0, 0},
        {64, 1, 0x100000},     {0, 0, -0x200000},  {0, 1, 0},
        {-5, 0, -0x200000},    {300, 1, 0x200000}, {126, 0, 0x1F0000},
        {126, 7, 126 * 16384},
    };
    for (const auto& c : cases) {
        LevAdd add;
        add.setParams(c.level, c.unipolar);
        EXPECT_EQ(add.offsetWord, c.offset) << c.level << " " << c.unipolar;
        EXPECT_EQ(add.word(), c.offset);
    }
}

TEST(LevAdd, FreshAdderAddsNothing) {
    EXPECT_EQ(LevAdd{}.offsetWord, 0);
}

TEST(Switch, LevelFollowsModAmountLaw) {
    for (int k : {-3, 0, 1, 64, 126, 127, 200}) {
        const int32 want = carrier_tables::kModAmount[knob::clamp(k)];
        Switch4 s4;
        Switch14 s14;
        s4.setLevel(k);
        s14.setLevel(k);
        EXPECT_EQ(s4.levelWord, want) << k;
        EXPECT_EQ(s14.levelWord, want) << k;
        s4.levelWord = 1234; // a ramp writing the word directly
        EXPECT_EQ(s4.word(), want);
    }
    EXPECT_EQ(Switch4{}.levelWord, 0);
}

} // namespace
} // namespace zarn
