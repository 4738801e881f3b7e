/*
 * Checks a pool of parameter ramps and the arithmetic that paces them. Entries are found by slot
 * number: queue claims or retargets one, cancel frees it, and a full pool reports the slot and
 * target it gave up. stepTime and glide need no pool; they give the sample on which a step falls
 * and the value after one step.
 */
#include "engine/param_ramp.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

// A returned slot of -1 means that no pending ramp was displaced. Slots 7 and 9 take entries 0 and
// 1, so cancelling 7 leaves a hole below 9 for slot 11 to fill.
TEST(ParamRamp, QueueTakesTheLowestFreeEntryAndRetargets) {
    ParamRamp pool;
    pool.clear();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.queue(7, 100, 4).slot, -1);
    EXPECT_EQ(pool.queue(9, 200, 6).slot, -1);
    pool.cancel(7);
    EXPECT_EQ(pool.queue(11, 300, 5).slot, -1);
    EXPECT_EQ(pool.entries[0].slot, 11) << "the freed entry is reused first";
    EXPECT_EQ(pool.entries[1].slot, 9);

    EXPECT_EQ(pool.queue(9, -50, 4).slot, -1);
    EXPECT_EQ(pool.entries[1].target, -50);
    EXPECT_EQ(pool.entries[1].shift, 6) << "a retarget keeps the first shift";
    EXPECT_EQ(pool.count(), 2);
    EXPECT_TRUE(pool.busy(9));
    EXPECT_FALSE(pool.busy(7));
    pool.cancel(9);
    pool.cancel(123); // not pending: nothing happens
    EXPECT_EQ(pool.count(), 1);
}

// Position decides, not age: slot 101 pushes out slot 100, although slot 1 has been waiting
// longer.
TEST(ParamRamp, AFullPoolGivesUpEntryZero) {
    ParamRamp pool;
    pool.clear();
    for (int s = 0; s < ParamRamp::kEntries; ++s) EXPECT_EQ(pool.queue(s, 1000 + s, 5).slot, -1);
    pool.queue(3, 42, 4); // still a retarget, not a new ramp
    EXPECT_EQ(pool.count(), ParamRamp::kEntries);
    const ParamRamp::Displaced gone = pool.queue(100, 7, 6);
    EXPECT_EQ(gone.slot, 0);
    EXPECT_EQ(gone.target, 1000);
    EXPECT_EQ(pool.entries[0].slot, 100);
    EXPECT_EQ(pool.entries[0].target, 7);
    EXPECT_EQ(pool.entries[0].shift, 6);
    EXPECT_EQ(pool.entries[3].target, 42);
    EXPECT_EQ(pool.queue(101, 8, 4).slot, 100) << "entry 0 again, not the oldest ramp";

    pool.step = 5;
    pool.nextStep = 99;
    pool.clear();
    EXPECT_EQ(pool.count(), 0);
    EXPECT_EQ(pool.step, 0);
    EXPECT_EQ(pool.nextStep, 0);
    EXPECT_EQ(pool.entries[0].shift, 0);
}

TEST(ParamRamp, StepTimes) {
    // Step k (from 1) falls on island sample ceil((k - 1) * 375 / 16).
    EXPECT_EQ(ParamRamp::stepTime(0), 0);
    EXPECT_EQ(ParamRamp::stepTime(1), 24);
    EXPECT_EQ(ParamRamp::stepTime(2), 47);
    EXPECT_EQ(ParamRamp::stepTime(16), 375);
    EXPECT_EQ(ParamRamp::stepTime(4096), 96000);
    // A step lasts 375 / 16 = 23.4375 samples on average. Rounding up the running total, not each
    // gap, prevents drift, so 4096 steps take exactly 96000 samples. Adding 15 before the division
    // is that rounding in integers.
    for (int64 k = 1; k < 5000; ++k) {
        const int64 gap = ParamRamp::stepTime(k) - ParamRamp::stepTime(k - 1);
        ASSERT_TRUE(gap == 23 || gap == 24) << k;
        ASSERT_EQ(ParamRamp::stepTime(k - 1), ((k - 1) * 375 + 15) / 16);
    }
}

TEST(ParamRamp, GlidesEndAndSnap) {
    struct Case {
        int from, to, shift;
    };
    for (const Case& c : {Case{0, 0x100000, 4}, Case{0x7FFFFF, -0x800000, 6},
                          Case{-0x800000, 0x7FFFFF, 5}, Case{500, 300, 4}, Case{0, 255, 6}}) {
        int v = c.from;
        int steps = 0;
        while (v != c.to) {
            const int next = ParamRamp::glide(v, c.to, c.shift);
            const int64 before = std::abs(int64{v} - c.to);
            const int64 after = std::abs(int64{next} - c.to);
            // Steps shrink with the distance left, so the snap is what ends a glide; a step that
            // stops short must leave more than kSnap.
            ASSERT_TRUE(after == 0 || after > ParamRamp::kSnap) << "snaps within the threshold";
            ASSERT_GE(before - after, 3) << "every step moves";
            v = next;
            // Makes a stalled glide fail here instead of looping forever.
            ASSERT_LT(++steps, 2000);
        }
    }
    EXPECT_EQ(ParamRamp::glide(0, 0x100000, 4), 0x10000);
    EXPECT_EQ(ParamRamp::glide(0x100000, 0, 4), 0xF0000);
    EXPECT_EQ(ParamRamp::glide(1, 0, 4), 0) << "rounds towards minus infinity, then snaps";
    EXPECT_EQ(ParamRamp::glide(0, 254, 4), 254);
    // The shift acts on value minus target and rounds down: (0 - 300) >> 4 is -19, and subtracting
    // it moves the value up by 19, not 18.
    EXPECT_EQ(ParamRamp::glide(0, 300, 4), 19); // 281 from the target: no snap
}

} // namespace
} // namespace zarn
