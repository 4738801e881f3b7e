// Constant tables that turn knob values into DSP words. Most are indexed by a
// knob value 0..127; readers clamp the index first. The contents are generated
// by tools/gen_tables.py into dsp/tables.cpp (the vocoder band filters live in
// dsp/vocoder.cpp). Identical pairs under two names are separate arrays.
#pragma once

#include <array>
#include <cstdint>

namespace zarn {

template <std::size_t N> using Table = std::array<std::int32_t, N>;
using KnobTable = Table<128>;

namespace synth_tables {
extern const KnobTable kExpFine;      // 2^(f/1536), unity 2^22
extern const Table<256> kExpSemitone; // 2^((n-248)/12), unity 2^22 at n = 248
extern const KnobTable kFineTune;     // +-1/2 semitone, unity 2^22 at 64
extern const KnobTable kCoarseFreq;   // phase increment of MIDI note k
extern const KnobTable kOutLevel;
extern const KnobTable kMasterVolume;
extern const KnobTable kEnvAttackLin;
extern const KnobTable kEnvDecayCoef;
extern const KnobTable kEnvAttackExpC;
extern const std::array<std::uint8_t, 128> kEnvAttackExpB;
extern const KnobTable kEnvAttackLogT;
extern const KnobTable kEnvAttackLogK;
} // namespace synth_tables

namespace carrier_tables {
extern const KnobTable kDetune;          // semitone steps, 2^22 at 124
extern const Table<32> kPartialInterval; // pitch word of harmonic n + 1
extern const KnobTable kModAmount;
extern const KnobTable kNoiseColor;
extern const KnobTable kLfoRateHi;
extern const KnobTable kLfoRateLo;
extern const KnobTable kEnvFollowAttack;
extern const KnobTable kEnvFollowRelease;
extern const KnobTable kSmoothCoef;
} // namespace carrier_tables

namespace vo_tables {
extern const KnobTable kExpFine;
extern const Table<256> kExpSemitone;
extern const KnobTable kEqTan;
extern const KnobTable kEqGain;        // 10^(g/20) - 1; entries above a word stand unsaturated
extern const Table<60> kDynMakeup;     // 2^(-i/60), unity 2^30
extern const Table<128> kDynExp2;      // 64 {base, slope} pairs of 2^(-x)
extern const Table<128> kChorusInterp; // 32 rows of 4 Lagrange weights, unity 2^22
extern const KnobTable kAmpGain;
extern const KnobTable kSvfFreq;
extern const KnobTable kLadderFreq;
extern const KnobTable kFilterPole;
extern const KnobTable kLevel;
extern const KnobTable kPhaserRate;
extern const KnobTable kEqSin;
extern const KnobTable kPhaserCenter;
extern const KnobTable kDynAttack;
extern const KnobTable kDynRelease;
extern const Table<72> kVowelFormants; // 9 vowels x 4 formants x {frequency, gain}
} // namespace vo_tables

namespace vocoder_tables {
extern const Table<48> kEnvelopeK; // 16 bands x 3 stages
extern const Table<48> kEnvelopeOneMinusK;
extern const KnobTable kLevelTable;
extern const Table<264> kBandFilters; // defined with the vocoder banks
} // namespace vocoder_tables

namespace morph_tables {
extern const Table<4065> kLevelCurve32; // kModAmount sampled 32 times finer
} // namespace morph_tables

} // namespace zarn
