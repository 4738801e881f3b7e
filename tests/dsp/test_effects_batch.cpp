// The batch forms of the effects against one call per instance, word for word.
#include "dsp/effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace zarn {
namespace {

constexpr int kMaxInstances = 35; // past two passes of the widest kernel

bool sameBytes(const Phaser& a, const Phaser& b) {
    return std::memcmp(&a, &b, sizeof(Phaser)) == 0;
}

// A phaser at random knobs, some words written over, and a random way into its
// control-step cycle.
Phaser randomPhaser(std::mt19937& rng, bool extreme) {
    Phaser ph;
    for (std::size_t i = 0; i < std::size(Phaser::params); ++i) {
        const int max = Phaser::params[i].max;
        const int k = extreme ? (rng() % 2 ? max : 0) : static_cast<int>(rng() % (max + 1));
        ph.setParam(static_cast<Phaser::Param>(i), k);
    }
    const int32 extremes[] = {dsp24::kMax, dsp24::kMin, 0, 1, -1};
    for (std::size_t i = 0; i < std::size(Phaser::params); ++i) {
        if (rng() % 3 != 0) continue;
        const int32 w = extreme ? extremes[rng() % std::size(extremes)]
                                : dsp24::sext24(static_cast<int32>(rng()));
        ph.setWord(static_cast<Phaser::Param>(i), w);
    }
    const int lead = static_cast<int>(rng() % 4);
    for (int s = 0; s < lead; ++s) ph.processSample(0, 0, 0);
    return ph;
}

int32 randomWord(std::mt19937& rng, bool extreme) {
    if (extreme) return rng() % 2 ? dsp24::kMax : dsp24::kMin;
    return dsp24::sext24(static_cast<int32>(rng()));
}

// Groups of every size up to past two passes of the widest kernel.
void checkBatchAgainstSingle(Phaser::Lanes lanes) {
    std::mt19937 rng(0x5EEDu);
    for (int round = 0; round < 2 * kMaxInstances; ++round) {
        const bool extreme = round % 3 == 2;
        const int n = 1 + round % kMaxInstances;
        std::vector<Phaser> single;
        for (int i = 0; i < n; ++i) single.push_back(randomPhaser(rng, extreme));
        std::vector<Phaser> batch = single;
        Phaser* ptr[kMaxInstances];
        for (int i = 0; i < n; ++i) ptr[i] = &batch[i];

        for (int s = 0; s < 400; ++s) {
            int32 x[kMaxInstances];
            int32 cf[kMaxInstances];
            int32 sp[kMaxInstances];
            int32 expected[kMaxInstances];
            for (int i = 0; i < n; ++i) {
                x[i] = randomWord(rng, extreme && rng() % 2);
                cf[i] = randomWord(rng, extreme);
                sp[i] = randomWord(rng, extreme);
                expected[i] = single[i].processSample(x[i], cf[i], sp[i]);
            }
            Phaser::processEach(lanes, ptr, n, x, cf, sp);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(x[i], expected[i]) << "round " << round << " sample " << s << " #" << i;
                ASSERT_TRUE(sameBytes(batch[i], single[i]))
                    << "round " << round << " sample " << s << " #" << i;
            }
            if (s % 97 == 96) {
                const int i = static_cast<int>(rng() % n);
                const auto p = static_cast<Phaser::Param>(rng() % std::size(Phaser::params));
                const int k = static_cast<int>(rng() % 128);
                single[i].setParam(p, k);
                batch[i].setParam(p, k);
            }
        }
    }
}

// Every kernel the processor has, every group size, random and full-scale inputs,
// settings and modulations, and a knob change now and then mid-stream: the outputs
// and every state byte agree.
TEST(PhaserBatch, MatchesOneCallPerInstance) {
    for (const auto lanes : {Phaser::Lanes::portable, Phaser::Lanes::avx512}) {
        if (!Phaser::lanesAvailable(lanes)) continue;
        SCOPED_TRACE(static_cast<int>(lanes));
        checkBatchAgainstSingle(lanes);
    }
}

} // namespace
} // namespace zarn
