#include "dsp/isa.h"

#include "dsp/vocoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zarn {
namespace {

TEST(Isa, SetsNestAndTheChoiceIsOneTheMachineHas) {
    EXPECT_TRUE(isa::machineHas(isa::Set::baseline));
    // A set implies every narrower one, so a cap below the widest leaves a usable set.
    for (int i = 1; i < static_cast<int>(std::size(isa::kSets)); ++i) {
        if (isa::machineHas(isa::kSets[i])) {
            EXPECT_TRUE(isa::machineHas(isa::kSets[i - 1]));
        }
    }
    EXPECT_TRUE(isa::machineHas(isa::widest()));
    EXPECT_TRUE(isa::usable(isa::Set::baseline));
}

TEST(Isa, TheOverrideCapsTheChoiceAndEveryFamilyFollowsIt) {
    const char* cap = std::getenv("ZARN_ISA");
    isa::Set limit = isa::Set::avx512;
    if (cap)
        for (isa::Set s : isa::kSets)
            if (isa::name(s) == cap) limit = s;
    EXPECT_LE(isa::widest(), limit);
    // Without a cap, or with one at or above the machine's widest set, nothing narrows.
    bool narrowed = false;
    for (isa::Set s : isa::kSets)
        if (s > limit && isa::machineHas(s)) narrowed = true;
    if (!narrowed) {
        for (isa::Set s : isa::kSets) EXPECT_EQ(isa::usable(s), isa::machineHas(s));
    }
    const VocoderIsa bank = vocoderBestIsa();
    EXPECT_EQ(bank == VocoderIsa::Avx512, isa::usable(isa::Set::avx512));
    EXPECT_EQ(bank == VocoderIsa::Avx2,
              !isa::usable(isa::Set::avx512) && isa::usable(isa::Set::avx2));
}

} // namespace
} // namespace zarn
