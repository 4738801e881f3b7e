#include "engine/chain.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarn {
namespace {

TEST(Chain, FreshChainRunsOneVoicePerVoiceSynthesis) {
    const auto chain = std::make_unique<Chain>();
    EXPECT_EQ(chain->patch, Patch{});
    EXPECT_EQ(chain->activeVoices, 1);
    EXPECT_EQ(chain->polyAllocator.numVoices(), 1);
    EXPECT_TRUE(chain->rampsArmed);
}

} // namespace
} // namespace zarn
