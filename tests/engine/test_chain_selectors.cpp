// The voice carrier's selectors and the control tick's LFO, gate and noise rules,
// checked as pairs of patches that must give the same (or a different) carrier.
#include "engine/chain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zarn {
namespace {

// Builds chains from the initial patch with a few fields changed, steps them one sample at a time
// and compares their integer words exactly. Each chain here is reset with the default seed, so a
// differing trace comes from the patch fields and not from the noise. Most tests run processSample
// and read the voice or block words it leaves behind; the VCA test sets the envelope word by hand
// and calls the stage directly. Counters and extra assertions keep a test from passing on a signal
// that never moved. kUnity is the envelope word at which the plain VCA passes a carrier unchanged.
constexpr int32 kUnity = 0x200000;

using Fields = std::vector<std::pair<const char*, const char*>>;

// The patch goes in before the reset, so the chain starts from the seed with its settings already
// in place.
std::unique_ptr<Chain> makeChain(const Patch& p, uint32 seed = 7) {
    auto chain = std::make_unique<Chain>();
    chain->setPatch(p);
    chain->reset(seed);
    return chain;
}

// Works on its own copy of the patch and applies the fields in order, so a later value for the
// same field wins. A rejected field fails the test by name, but the remaining ones are still
// applied.
Patch with(Patch p, const Fields& fields) {
    for (const auto& [name, value] : fields) EXPECT_TRUE(setPatchField(p, name, value)) << name;
    return p;
}

// Steps the caller's state, which wraps modulo 2^32, and keeps the top 22 bits as a signed word,
// so the result lies in -0x200000..0x1FFFFF. From a state of 1 the next state is 1015568748 and
// the word is 991766.
int32 noiseInput(uint32& lcg) {
    lcg = lcg * 1664525u + 1013904223u;
    return static_cast<int32>(lcg) >> 10;
}

// The carrier of one held voice in per-voice synthesis, without the VCA, through
// the direct carrier selector.
std::vector<int32> carrierTrace(const Fields& fields, int n = 3000) {
    const Patch base =
        with(initPatch(),
             {{"arch.synthesis", "0"}, {"midi.voices", "1"}, {"vca.on", "0"}, {"cmix.type", "0"}});
    // The case's fields go on after the base, so they can override it.
    const auto chain = makeChain(with(base, fields));
    // With one voice configured, the note's carrier is read from index 0 below.
    chain->polyAllocator.noteOn(57);
    std::vector<int32> out;
    for (int i = 0; i < n; ++i) {
        chain->processSample(0, 0);
        out.push_back(chain->carrierOut[0]);
    }
    return out;
}

// True for an empty trace as well.
bool silent(const std::vector<int32>& x) {
    for (const int32 w : x)
        if (w != 0) return false;
    return true;
}

TEST(ChainSelectors, CarrierSelectors) {
    struct Case {
        const char* what;
        Fields a, b;
        bool same;
    };
    // Selector 99 serves as the reference that picks no source: a pair that matches it shows the
    // other selector adds nothing, and a pair that differs shows it does.
    const std::vector<Case> cases = {
        {"slave 4 has no sine type",
         {{"slv4.type", "3"}, {"cmix.direct", "11"}},
         {{"cmix.direct", "99"}},
         true},
        {"slave 4 as a pulse sounds",
         {{"slv4.type", "2"}, {"cmix.direct", "11"}},
         {{"cmix.direct", "99"}},
         false},
        {"the sine bank mixes in no source beyond 5, slave 4 included",
         {{"sb.on", "1"}, {"slv4.type", "2"}, {"sb.mixin", "11"}, {"cmix.direct", "6"}},
         {{"sb.on", "1"}, {"slv4.type", "2"}, {"sb.mixin", "99"}, {"cmix.direct", "6"}},
         true},
        {"the sine bank mixes in the noise",
         {{"sb.on", "1"}, {"noise.on", "1"}, {"sb.mixin", "5"}, {"cmix.direct", "6"}},
         {{"sb.on", "1"}, {"noise.on", "1"}, {"sb.mixin", "99"}, {"cmix.direct", "6"}},
         false},
        {"spk triggered by a later source never toggles",
         {{"spk.on", "1"}, {"spk.trig", "7"}, {"drum.on", "1"}, {"cmix.direct", "12"}},
         {{"spk.on", "1"}, {"spk.trig", "99"}, {"cmix.direct", "12"}},
         true},
        {"spk triggered by slave 4, computed before it, toggles",
         {{"spk.on", "1"}, {"slv4.type", "2"}, {"spk.trig", "11"}, {"cmix.direct", "12"}},
         {{"spk.on", "1"}, {"slv4.type", "2"}, {"spk.trig", "99"}, {"cmix.direct", "12"}},
         false},
        {"the sub divider triggered by spk toggles",
         {{"spk.on", "1"},
          {"spk.trig", "0"},
          {"sub.on", "1"},
          {"sub.trig", "12"},
          {"cmix.direct", "13"}},
         {{"spk.on", "1"},
          {"spk.trig", "0"},
          {"sub.on", "1"},
          {"sub.trig", "99"},
          {"cmix.direct", "13"}},
         false},
        {"a carrier filter mode outside 1..2 takes the low output",
         {{"cf.type", "3"}, {"cf.mode", "5"}, {"cmix.direct", "0"}},
         {{"cf.type", "3"}, {"cf.mode", "0"}, {"cmix.direct", "0"}},
         true},
        {"the band output differs from the low output",
         {{"cf.type", "3"}, {"cf.mode", "1"}, {"cmix.direct", "0"}},
         {{"cf.type", "3"}, {"cf.mode", "0"}, {"cmix.direct", "0"}},
         false},
        {"slave master 3 follows oscillator 2",
         {{"osc2.type", "2"}, {"slv1.type", "2"}, {"slv1.master", "3"}, {"cmix.direct", "2"}},
         {{"osc2.type", "2"}, {"slv1.type", "2"}, {"slv1.master", "1"}, {"cmix.direct", "2"}},
         true},
        {"the master oscillator is silent",
         {{"osc1.type", "1"}, {"cmix.direct", "0"}},
         {{"cmix.direct", "99"}},
         true},
        {"the master oscillator still leads a slave",
         {{"osc1.type", "1"}, {"slv1.type", "2"}, {"slv1.master", "0"}, {"cmix.direct", "2"}},
         {{"osc1.type", "0"}, {"slv1.type", "2"}, {"slv1.master", "0"}, {"cmix.direct", "2"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = carrierTrace(c.a);
        const auto b = carrierTrace(c.b);
        // A matching pair may be silent on both sides. A differing pair must also have sound in a,
        // so that the difference cannot come from b alone.
        if (c.same) {
            EXPECT_EQ(a, b);
        } else {
            EXPECT_NE(a, b);
            EXPECT_FALSE(silent(a));
        }
    }
}

// With the shift the gain is (env + kUnity) / (2 * kUnity), without it env / kUnity. For an input
// of 0x400000 and an envelope of 0, that gives half the input, 0x200000, against 0.
TEST(ChainSelectors, OffsetVcaReadsTheEnvelopeAroundZero) {
    const auto shifted = makeChain(with(initPatch(), {{"vca.module", "2"}, {"vca.shift", "1"}}));
    const auto plain = makeChain(with(initPatch(), {{"vca.module", "2"}}));
    // Both chains are handed this one voice, so they read the same envelope word; no sample is
    // processed that could overwrite it.
    Chain::Voice& v = shifted->voices[0];
    struct Case {
        int32 env, shifted, plain;
    };
    for (const Case c :
         {Case{-kUnity, 0, -0x400000}, Case{0, 0x200000, 0}, Case{kUnity, 0x400000, 0x400000}}) {
        v.vcaWord = c.env;
        EXPECT_EQ(shifted->carrierVca(0x400000, v), c.shifted) << c.env;
        EXPECT_EQ(plain->carrierVca(0x400000, v), c.plain) << c.env;
    }
}

TEST(ChainSelectors, UnipolarLfoIsTheBipolarMagnitude) {
    const Fields lfo = {{"lfo1.on", "1"}, {"lfo1.rate", "120"}};
    const auto bipolar = makeChain(with(initPatch(), lfo));
    // Differs from the bipolar chain in one field, so both LFOs run in step and can be compared
    // sample by sample.
    const auto unipolar = makeChain(with(with(initPatch(), lfo), {{"lfo1.unipolar", "1"}}));
    int negative = 0;
    for (int n = 0; n < 40000; ++n) {
        bipolar->processSample(0, 0);
        unipolar->processSample(0, 0);
        const int32 b = bipolar->voices[0].lfoWord[0];
        negative += b < 0;
        ASSERT_EQ(unipolar->voices[0].lfoWord[0], b < 0 ? -b : b) << n;
    }
    // Without enough negative samples, the comparison above would hold even if the unipolar
    // setting did nothing.
    EXPECT_GT(negative, 1000);
}

TEST(ChainSelectors, OutputLfoOfAnUnknownTypeStaysAtZero) {
    const auto frozen = makeChain(with(initPatch(), {{"olfo1.type", "5"}}));
    // The control: a type that does move, over the same number of samples, shows that the run is
    // long enough for the zero to mean something.
    const auto running = makeChain(with(initPatch(), {{"olfo1.type", "1"}}));
    int moved = 0;
    for (int n = 0; n < 8000; ++n) {
        frozen->processSample(0, 0);
        running->processSample(0, 0);
        ASSERT_EQ(frozen->blocks[0].olfoWord[0], 0) << n;
        moved += running->blocks[0].olfoWord[0] != 0;
    }
    EXPECT_GT(moved, 0);
}

TEST(ChainSelectors, InputGateOpensTheVcaWithoutNotes) {
    for (const char* gate : {"0", "1"}) {
        SCOPED_TRACE(gate);
        const auto chain = makeChain(with(initPatch(), {{"vca.gate", gate}}));
        uint32 lcg = 1;
        // No note is ever sent, so whatever opens the VCA comes from the input.
        for (int n = 0; n < 8000; ++n) chain->processSample(noiseInput(lcg), 0);
        // Checked for both gate settings: with the gate off, the VCA must stay shut although the
        // input level has risen.
        ASSERT_GT(chain->inputLevel, 0);
        EXPECT_EQ(chain->voices[0].vcaWord > 0, gate[0] == '1');
    }
}

TEST(ChainSelectors, ModulatorNoisesRunOnlyWhenSelected) {
    for (const int noise : {3, 4}) {
        SCOPED_TRACE(noise);
        // The patch fields hold bare character pointers, so this string has to outlive the call
        // that reads them.
        const std::string src = std::to_string(noise);
        const auto chain =
            makeChain(with(initPatch(), {{"mod.mix", "1"}, {"mod.mixer.src2", src.c_str()}}));
        // Read after the reset inside makeChain, so any later change comes from the ten samples
        // below.
        const uint32 before[2] = {chain->modNoise[0].state(), chain->modNoise[1].state()};
        for (int n = 0; n < 10; ++n) chain->processSample(0, 0);
        // Each line checks both directions: with source 3 the first generator must advance and the
        // second keep its state, with source 4 the reverse.
        EXPECT_EQ(chain->modNoise[0].state() != before[0], noise == 3);
        EXPECT_EQ(chain->modNoise[1].state() != before[1], noise == 4);
        EXPECT_NE(chain->modWord, 0);
    }
}

} // namespace
} // namespace zarn
