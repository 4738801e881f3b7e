/*
 * Drives whole Chain objects sample by sample and checks how the modulator, the carriers, the note
 * allocators, the control tick and the output stages act on one another. A test builds a Patch
 * from initPatch and a few named fields, lets makeChain load it and reset the Chain to a seed,
 * plays notes through polyAllocator and calls processSample, which returns both channels packed
 * into one 64-bit word. Many tests run two chains on the same input and compare them, so they
 * depend on equal seeds giving equal output. Control values move on a tick that ends every fourth
 * call, which is why sample counts that must land on a tick are multiples of four.
 */
#include "engine/chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace zarn {
namespace {

using Voice = Chain::Voice;

// Envelope and carrier checks are fractions of this word, 2097152: kUnity / 1000, for example, is
// 2097.
constexpr int32 kUnity = 0x200000;
// Samples per second. With four samples to a control tick this makes 24000 ticks per second.
constexpr int kRate = 96000;

// The left channel is the low half. Narrowing to uint32 drops the right channel, and the second
// cast restores the sign: a low half of 0xFFFFFFFF reads as -1.
int32 leftOf(std::uint64_t v) {
    return static_cast<int32>(static_cast<uint32>(v));
}
int32 rightOf(std::uint64_t v) {
    return static_cast<int32>(static_cast<uint32>(v >> 32));
}

// The Chain is a few hundred kilobytes: keep it on the heap.
std::unique_ptr<Chain> makeChain(const Patch& p, uint32 seed = 7) {
    // The patch goes in before the reset, the same order that HistoryDoesNotSurviveReset uses on
    // its played chain, so the two can be compared.
    auto chain = std::make_unique<Chain>();
    chain->setPatch(p);
    chain->reset(seed);
    return chain;
}

// Takes the patch by value, so a shared base stays unchanged and can be varied again. A field that
// setPatchField rejects fails the test by name here instead of leaving the init value in place
// unnoticed. It has to be EXPECT, because the ASSERT macros only work in functions returning void.
Patch with(Patch p, std::initializer_list<std::pair<const char*, const char*>> fields) {
    for (const auto& [name, value] : fields) EXPECT_TRUE(setPatchField(p, name, value)) << name;
    return p;
}

int32 sine(double hz, int n, double amp = 0.4) {
    // The product is already a double when it meets kRate, so the division does not truncate. At
    // 1000 Hz, n = 24 is a quarter cycle and gives the peak, amp.
    return dsp24::toWord(amp * std::sin(2 * std::numbers::pi * hz * n / kRate));
}

// A fixed pseudo-random input in the speaking range.
int32 noiseInput(uint32& lcg) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform. The
    // caller's state is advanced in place.
    lcg = lcg * 1664525u + 1013904223u;
    // The shift keeps the sign and leaves 22 bits, so the values run from -0x200000 to 0x1FFFFF.
    return static_cast<int32>(lcg) >> 10;
}

double energy(const std::vector<int32>& x, std::size_t from, std::size_t to) {
    double e = 0;
    // The first factor is widened before multiplying; an int32 product of two audio words would
    // overflow.
    for (std::size_t i = from; i < to; ++i) e += double(x[i]) * x[i];
    return e;
}

// The band of the largest mean envelope that a vocoder analysis bank sees in x.
int loudestBand(const std::vector<int32>& x, std::size_t from) {
    VocoderAnalysis bank;
    std::array<double, 16> sum{};
    for (std::size_t i = 0; i < x.size(); ++i) {
        // processAudio reports when a control tick is due, and the envelopes are read only after
        // that tick has run. All bands are therefore summed over the same ticks, and the largest
        // sum is also the largest mean.
        if (!bank.processAudio(x[i])) continue;
        bank.controlTick();
        // Ticks before sample index from are processed but not counted, which keeps the settling
        // of the filters out of the result.
        if (i >= from)
            for (int b = 0; b < 16; ++b) sum[b] += bank.envelope[b];
    }
    return static_cast<int>(std::max_element(sum.begin(), sum.end()) - sum.begin());
}

// Uses a fresh chain for each sign, so the second input meets no history from the first, and
// expects the two results to be exact mirror images.
TEST(ChainFlow, MonitorPassesTheInputAtTheInitLevels) {
    const Patch p = with(initPatch(), {{"voc.monitor", "1"}});
    for (const int32 in : {0x400000, -0x400000}) {
        const auto chain = makeChain(p, 0x1234);
        const std::uint64_t out = chain->processSample(in, 0);
        // About half of the input: 2112126 / 4194304 is roughly 0.504.
        const int32 expected = in > 0 ? 2112126 : -2112126;
        EXPECT_EQ(leftOf(out), expected);
        EXPECT_EQ(rightOf(out), expected);
        // Two 32-bit two's-complement patterns, right channel on top.
        EXPECT_EQ(out, (std::uint64_t{static_cast<uint32>(expected)} << 32) |
                           static_cast<uint32>(expected));
    }
}

// Both chains hold a note and get the same noise on the second input, with the first input at
// zero. Only io.voiceInput differs, so the silent chain shows that nothing leaks and the joined
// one shows that the noise would have been audible.
TEST(ChainFlow, ZeroModulatorGivesExactSilence) {
    // The second input joins the modulator through mod.gainR only with io.voiceInput 1.
    const Patch p = with(initPatch(), {{"mod.gainR", "unity"}});
    const auto chain = makeChain(p);
    const auto joined = makeChain(with(p, {{"io.voiceInput", "1"}}));
    chain->polyAllocator.noteOn(60);
    joined->polyAllocator.noteOn(60);
    uint32 lcg = 3;
    double e = 0;
    for (int n = 0; n < 20000; ++n) {
        const int32 second = noiseInput(lcg);
        // Compares the whole packed word, so both channels must be exactly zero, not just quiet.
        ASSERT_EQ(chain->processSample(0, second), 0u) << n;
        const int32 l = leftOf(joined->processSample(0, second));
        e += double(l) * l;
    }
    EXPECT_GT(e, 0.0);
}

// Speaks a tone for a quarter second, then a quarter second of silence, and looks for the same
// loudest analysis band in output and input.
TEST(ChainFlow, OutputFollowsTheModulatorBand) {
    for (const double hz : {250.0, 1000.0, 4000.0}) {
        SCOPED_TRACE(hz);
        const auto chain = makeChain(initPatch());
        chain->polyAllocator.noteOn(60);
        const int talk = kRate / 4;
        const int quiet = kRate / 4;
        std::vector<int32> in, out;
        for (int n = 0; n < talk + quiet; ++n) {
            const int32 x = n < talk ? sine(hz, n) : 0;
            in.push_back(x);
            out.push_back(leftOf(chain->processSample(x, 0)));
        }
        std::vector<int32> talking(out.begin(), out.begin() + talk);
        std::vector<int32> modulator(in.begin(), in.begin() + talk);
        // The first half of the talking part, 12000 samples, is left out of the band averages so
        // that envelopes can settle.
        EXPECT_EQ(loudestBand(talking, talk / 2), loudestBand(modulator, talk / 2));
        const double loud = energy(out, talk - kRate / 20, talk);
        EXPECT_GT(loud, 0.0);
        // The last 50 ms of silence must hold less than a hundredth of the energy of the last 50
        // ms of speech, a drop of more than 20 dB.
        EXPECT_LT(energy(out, out.size() - kRate / 20, out.size()), loud / 100);
    }
}

// Fills all voices in either synthesis mode, 16 per voice or 32 shared, and checks both the level
// and the gates.
TEST(ChainFlow, PerVoiceAndSharedSynthesisBothSound) {
    struct Case {
        const char* synthesis;
        const char* voices;
        int notes;
    };
    for (const Case c : {Case{"0", "16", 16}, Case{"1", "32", 32}}) {
        SCOPED_TRACE(c.synthesis);
        const auto chain = makeChain(
            with(initPatch(), {{"arch.synthesis", c.synthesis}, {"midi.voices", c.voices}}));
        ASSERT_EQ(chain->activeVoices, c.notes);
        // The notes are distinct, 40 to 70 or 40 to 102, so they need as many voices as there are
        // and none has to be stolen; the gate check at the end relies on that.
        for (int i = 0; i < c.notes; ++i) chain->polyAllocator.noteOn(40 + 2 * i);
        std::vector<int32> out;
        for (int n = 0; n < kRate / 5; ++n)
            out.push_back(leftOf(chain->processSample(sine(1000, n), 0)));
        // The bound is a mean square above 1e9 over the second half, an RMS of about 31600, or 1.5
        // percent of kUnity.
        EXPECT_GT(energy(out, out.size() / 2, out.size()), 1e9 * double(out.size()) / 2);
        for (int k = 0; k < c.notes; ++k) EXPECT_TRUE(chain->polyAllocator.voices[k].gate) << k;
    }
}

// Runs the two modes side by side from the same seed and note, and predicts the shared carrier
// from the per-voice carrier of the sample before.
TEST(ChainFlow, SharedSynthesisHearsTheCarrierOneSampleLate) {
    // The raw oscillator as carrier, one voice, either synthesis mode.
    const Patch base = with(initPatch(), {{"vca.on", "0"}, {"midi.voices", "1"}});
    const auto perVoice = makeChain(with(base, {{"arch.synthesis", "0"}}));
    const auto shared = makeChain(with(base, {{"arch.synthesis", "1"}}));
    perVoice->polyAllocator.noteOn(60);
    shared->polyAllocator.noteOn(60);
    // The shared sum is still empty on the first sample, so the expected carrier there is zero.
    int32 previous = 0;
    int moving = 0;
    for (int n = 0; n < 2000; ++n) {
        perVoice->processSample(0, 0);
        shared->processSample(0, 0);
        const int32 expected =
            dsp24::store(dsp24::mul(shared->voiceOutLevel, previous)); // voice.outLevel
        ASSERT_EQ(shared->carrierOut[0], expected) << n;
        previous = perVoice->carrierOut[0];
        // Counts samples where the prediction is not zero; without this count two silent chains
        // would pass.
        moving += previous != 0;
    }
    EXPECT_GT(moving, 1900);
}

TEST(ChainFlow, VoiceSumsSaturateInsteadOfWrapping) {
    // Each voice's carrier is the sub divider's constant offset: 32 x 0x200000 or
    // 32 x -0x200000 leave the word range.
    for (const char* level : {"127", "0"}) {
        SCOPED_TRACE(level);
        // Level 127 gives the positive offset and 0 the negative one, so both ends of the range
        // are tested.
        const int32 full = level[0] == '1' ? dsp24::kMax : dsp24::kMin;
        const auto chain = makeChain(with(initPatch(), {{"midi.voices", "32"},
                                                        {"vca.on", "0"},
                                                        {"sub.on", "1"},
                                                        {"sub.offsetA", level},
                                                        {"cmix.direct", "13"},
                                                        {"voice.plus6", "1"}}));
        ASSERT_EQ(chain->activeVoices, 32);
        chain->processSample(0, 0);
        EXPECT_EQ(chain->sharedSum, full);
        // A second call is needed because the shared carrier is the sum left by the previous
        // sample.
        chain->processSample(0, 0);
        EXPECT_EQ(chain->carrierOut[0], full); // doubled by voice.plus6, still full
    }
}

// A constant carrier makes the averaging visible: the first output is (0x200000 + 0) / 2 because
// the earlier sample is zero, and from the second call on both samples are equal and the average
// is the full offset.
TEST(ChainFlow, CarrierSwitchAveragesTwoSamples) {
    const auto chain = makeChain(with(initPatch(), {{"arch.synthesis", "0"},
                                                    {"midi.voices", "1"},
                                                    {"vca.on", "0"},
                                                    {"sub.on", "1"},
                                                    {"sub.offsetA", "127"},
                                                    {"cmix.direct", "13"},
                                                    {"csw.on", "1"},
                                                    {"csw.level", "127"}}));
    chain->processSample(0, 0);
    EXPECT_NEAR(chain->carrierOut[0], kUnity / 2, 2);
    for (int n = 0; n < 10; ++n) {
        chain->processSample(0, 0);
        // The bounds are one-sided: rounding may lose up to 2, but the average may not exceed its
        // inputs.
        EXPECT_LE(chain->carrierOut[0], kUnity);
        EXPECT_GE(chain->carrierOut[0], kUnity - 2);
    }
}

// Runs n samples of a test input; returns the left and right outputs.
std::vector<int32> run(Chain& chain, int n, uint32 seed = 99) {
    std::vector<int32> out;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t v = chain.processSample(noiseInput(seed), noiseInput(seed));
        out.push_back(leftOf(v));
        out.push_back(rightOf(v));
    }
    return out;
}

TEST(ChainFlow, NoteOffReleasesThroughTheVcaEnvelope) {
    const auto chain = makeChain(initPatch());
    chain->polyAllocator.noteOn(60);
    const auto& slots = chain->polyAllocator.voices;
    // With no gated slot the search ends at the size of the array, and the assertion below stops
    // the test before that index is used on the chain's voices.
    const auto k =
        std::find_if(slots.begin(), slots.end(), [](auto& s) { return s.gate; }) - slots.begin();
    ASSERT_LT(k, chain->activeVoices);
    // A reference, so it follows the live envelope word through the later run calls.
    const int32& word = chain->voices[k].vcaWord;
    run(*chain, kRate / 2);
    const int32 held = word;
    ASSERT_GT(held, kUnity / 2);
    chain->polyAllocator.noteOff(60);
    int32 last = held;
    int ticks = 0;
    // The tick limit, a little over four seconds of audio, keeps a release that never ends from
    // hanging the test.
    while (word > kUnity / 1000 && ticks < 100000) {
        run(*chain, 4);
        // Four samples contain exactly one control tick, so the word must fall on every pass; a
        // tick that left it unchanged would fail.
        EXPECT_LT(word, last);
        last = word;
        ++ticks;
    }
    EXPECT_GT(ticks, 50); // a release, not a cut
    EXPECT_LT(ticks, 100000);
}

// Steps one control tick at a time after the steal. The 4000 samples before it are a whole number
// of ticks, so each run of four ends just after one.
TEST(ChainFlow, StolenVoiceRetriggersAfterAOneTickGap) {
    // One voice, instant attack and full sustain; a slow glide of PortamentoB.
    const auto chain = makeChain(with(initPatch(), {{"arch.synthesis", "0"},
                                                    {"midi.voices", "1"},
                                                    {"vca.attack", "0"},
                                                    {"vca.decay", "0"},
                                                    {"vca.sustain", "127"},
                                                    {"vca.release", "0"},
                                                    {"port.mode", "2"},
                                                    {"port.time", "100"}}));
    Voice& voice = chain->voices[0];
    chain->polyAllocator.noteOn(60);
    run(*chain, 4000);
    const int32 held = voice.vcaWord;
    ASSERT_GT(held, kUnity / 2);
    const int32 from = voice.portPitch;
    // The first note has reached its key, so any later difference from noteSignal is due to the
    // second note.
    ASSERT_EQ(from, chain->noteSignal(0));

    chain->polyAllocator.noteOn(72); // steals the only voice while it is held
    // noteOn only marks the voice; the next control tick consumes the mark, which is what the two
    // checks around run(*chain, 4) pin down.
    ASSERT_TRUE(chain->polyAllocator.voices[0].retrigger);
    run(*chain, 4);
    EXPECT_FALSE(chain->polyAllocator.voices[0].retrigger);
    const int32 gap = voice.vcaWord;
    EXPECT_LT(gap, held - held / 10); // the gap tick releases
    run(*chain, 4);
    EXPECT_GT(voice.vcaWord, gap); // and the next one attacks
    run(*chain, 40);
    EXPECT_GE(voice.vcaWord, held - held / 100); // the attack again
    // PortamentoB saw no gap: it glides rather than jumping to the new key.
    EXPECT_GT(voice.portPitch, from);
    // noteSignal now gives the pitch of key 72, so the glide must lie strictly between the two
    // keys, 48 samples after the steal.
    EXPECT_LT(voice.portPitch, chain->noteSignal(0));
}

TEST(ChainFlow, SharedBlockEnvelopesFollowTheMonoAllocator) {
    // A second note takes the mono allocator's only voice while it is held (a
    // one-tick gap) but a free poly voice; the block's envelope shows the gap.
    const auto chain = makeChain(with(
        initPatch(), {{"outvca.on", "1"}, {"outvca.sustain", "127"}, {"outvca.release", "0"}}));
    const int32& word = chain->blocks[0].outvcaWord;
    run(*chain, 400);
    // Without a note the block envelope rests at zero, so the later level comes from the note
    // alone.
    EXPECT_EQ(word, 0);
    chain->polyAllocator.noteOn(60);
    run(*chain, 4000);
    const int32 held = word;
    ASSERT_GT(held, kUnity / 2);
    chain->polyAllocator.noteOn(64);
    run(*chain, 4);
    // Exactly one tick after the second note the word must be down by more than a tenth, and 100
    // ticks later it must be back within one percent.
    EXPECT_LT(word, held - held / 10);
    run(*chain, 400);
    EXPECT_GE(word, held - held / 100);
}

TEST(ChainFlow, EveryActiveVoiceRunsWithoutNotes) {
    const auto chain = makeChain(with(initPatch(), {{"midi.voices", "6"}}));
    run(*chain, 8);
    // Eight samples are two ticks, enough for an active voice to compute its pitch. Voices 0 to 5
    // must have one and voices 6 to 31 must still be zero, so the active voices are the lowest
    // indices.
    for (int k = 0; k < 32; ++k) EXPECT_EQ(chain->voices[k].oscPitch[0] != 0, k < 6) << k;
}

// After three calls the follower has already moved but inputLevel has not. After the fourth they
// are equal, so the tick copies the follower after that sample's audio step, not before it.
TEST(ChainFlow, ControlTickEndsTheFourthCall) {
    const auto chain = makeChain(initPatch());
    for (int n = 0; n < 3; ++n) chain->processSample(0x300000, 0);
    EXPECT_EQ(chain->inputLevel, 0);
    EXPECT_NE(chain->vef.out, 0);
    chain->processSample(0x300000, 0);
    EXPECT_EQ(chain->inputLevel, chain->vef.out);
    EXPECT_NE(chain->inputLevel, 0);
}

TEST(ChainFlow, SwitchedOffModulesDoNotAdvance) {
    // mod.mix 1 without a noise source, a follower tap that is not chosen, and
    // the voice carriers with carrier.synthGain off.
    const auto chain = makeChain(with(initPatch(), {{"mod.mix", "1"},
                                                    {"mod.mixer.src1", "1"},
                                                    {"mod.mixer.src2", "2"},
                                                    {"mod.mixer.src3", "0"},
                                                    {"vef.tap", "2"},
                                                    {"carrier.synthGain", "off"},
                                                    {"carrier.scR", "unity"}}));
    chain->polyAllocator.noteOn(60);
    // The states are taken after the reset and compared at the end; a generator that drew even one
    // value would show up.
    const uint32 noise1 = chain->modNoise[0].state();
    const uint32 noise2 = chain->modNoise[1].state();
    const int32 pitch = chain->voices[0].oscPitch[0];
    uint32 lcg = 5;
    for (int n = 0; n < 1000; ++n) {
        const int32 second = noiseInput(lcg);
        chain->processSample(noiseInput(lcg), second);
        // With the synth gain off the carrier is exactly the second input through scR, although a
        // note is held.
        ASSERT_EQ(chain->carrierOut[0], chain->scR.process(second)) << n;
    }
    EXPECT_EQ(chain->modNoise[0].state(), noise1);
    EXPECT_EQ(chain->modNoise[1].state(), noise2);
    EXPECT_EQ(chain->vef.out, 0);
    EXPECT_EQ(chain->vefWord, 0);
    EXPECT_EQ(chain->voices[0].oscPitch[0], pitch);
}

// Pins the two numberings, which differ by one: for a slave, masters 0 and 1 are the first and
// second oscillator pitch, while for an LFO they are 1 and 2. Values outside those cases, such as
// 3 and -1, fall back to the second oscillator for a slave and to the fixed word 7200 for an LFO.
TEST(ChainFlow, MasterConventions) {
    const auto chain = makeChain(initPatch());
    Voice& v = chain->voices[3];
    // No sample is processed after this, so no control tick overwrites the planted pitches.
    v.oscPitch[0] = 1111;
    v.oscPitch[1] = 2222;
    struct Case {
        int master;
        int32 slave;
        int32 lfo;
    };
    for (const Case c : {Case{0, 1111, 7200}, Case{1, 2222, 1111}, Case{2, 115212, 2222},
                         Case{3, 2222, 7200}, Case{-1, 2222, 7200}}) {
        SlaveParams s;
        s.master = c.master;
        LfoParams l;
        l.master = c.master;
        EXPECT_EQ(chain->slaveMaster(s, v), c.slave) << c.master;
        EXPECT_EQ(chain->lfoMaster(l, v), c.lfo) << c.master;
    }
}

TEST(ChainFlow, OutputSlaveLfosFollowTheirMasters) {
    // olfo1 a slave with its master set: it still runs from the fixed word.
    // olfo2 a slave of olfo1's rate of the same tick.
    const auto chain = makeChain(with(
        initPatch(),
        {{"olfo1.type", "3"}, {"olfo1.master", "1"}, {"olfo2.type", "3"}, {"olfo2.master", "1"}}));
    Chain::OutBlocks& b = chain->blocks[0];
    // Copies, not references: they start from the chain's state and are then ticked by hand with
    // the expected master rate as independent models.
    LfoSlave first = b.olfoSlave[0];
    LfoSlave second = b.olfoSlave[1];
    for (int t = 0; t < 200; ++t) {
        chain->tickOutputLfos();
        ASSERT_EQ(b.olfoWord[0], first.tick(7200, 0));
        // olfo1 is itself a slave here, and olfo2 runs as if its master rate were zero.
        ASSERT_EQ(b.olfoWord[1], second.tick(0, 0));
    }
    const auto lfoA = makeChain(with(
        initPatch(),
        {{"olfo1.type", "1"}, {"olfo1.rate", "90"}, {"olfo2.type", "3"}, {"olfo2.master", "1"}}));
    Chain::OutBlocks& c = lfoA->blocks[0];
    LfoSlave follower = c.olfoSlave[1];
    for (int t = 0; t < 200; ++t) {
        lfoA->tickOutputLfos();
        ASSERT_NE(c.olfoRate[0], 0);
        // The rate is read after the tick, so olfo2 must have used the value olfo1 produced in
        // that same tick.
        ASSERT_EQ(c.olfoWord[1], follower.tick(c.olfoRate[0], 0));
    }
}

// Pairs of patches that must sound the same (or differ) on the same input.
TEST(ChainFlow, OutputBlockPositions) {
    const Patch base = with(initPatch(), {{"voc.monitor", "1"}});
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> a, b;
    };
    // Each entry gives two sets of fields whose outputs must match word for word. The hpStages
    // entries show the count limited to 0 through 2: 7 acts as 2 and -3 as 0.
    const std::vector<Case> same = {
        {"post.position 2 acts only with omix",
         {{"post.on", "1"}, {"post.position", "2"}, {"post.attack", "127"}},
         {{"post.on", "0"}}},
        {"comp.out.position 2 never runs",
         {{"comp.out.on", "1"}, {"comp.out.position", "2"}, {"comp.out.threshold", "0"}},
         {{"comp.out.on", "0"}}},
        {"gate.out.position 2 never runs",
         {{"gate.out.on", "1"}, {"gate.out.position", "2"}, {"gate.out.threshold", "84"}},
         {{"gate.out.on", "0"}}},
        {"dry.hpStages above 2 runs two",
         {{"dry.mode", "2"}, {"dry.hpStages", "7"}, {"dry.levelDry", "127"}},
         {{"dry.mode", "2"}, {"dry.hpStages", "2"}, {"dry.levelDry", "127"}}},
        {"dry.hpStages below 0 runs none",
         {{"dry.mode", "2"}, {"dry.hpStages", "-3"}, {"dry.levelDry", "127"}},
         {{"dry.mode", "2"}, {"dry.hpStages", "0"}, {"dry.levelDry", "127"}}},
    };
    for (const Case& c : same) {
        SCOPED_TRACE(c.what);
        Patch pa = base, pb = base;
        for (const auto& [n, v] : c.a) ASSERT_TRUE(setPatchField(pa, n, v)) << n;
        for (const auto& [n, v] : c.b) ASSERT_TRUE(setPatchField(pb, n, v)) << n;
        const auto chainA = makeChain(pa);
        const auto chainB = makeChain(pb);
        const auto outA = run(*chainA, 3000);
        EXPECT_EQ(outA, run(*chainB, 3000));
        // Equal outputs prove nothing if both are silent, so some energy is required.
        EXPECT_GT(energy(outA, 0, outA.size()), 0.0);
    }
    // The post envelope does act at position 2 once omix is on.
    {
        const Patch omix = with(base, {{"omix.on", "1"}});
        const auto a = makeChain(
            with(omix, {{"post.on", "1"}, {"post.position", "2"}, {"post.attack", "127"}}));
        const auto b = makeChain(omix);
        EXPECT_NE(run(*a, 3000), run(*b, 3000));
    }
}

TEST(ChainFlow, OutputGainControlWithAConstantSource) {
    // ogc.ctl 8 reads a temporary route: its bipolar level-64 constant is zero.
    const Patch base = with(initPatch(), {{"voc.monitor", "1"}, {"ogc.on", "1"}, {"ogc.ctl", "8"}});
    const auto off = makeChain(base);
    // The control value is zero in both chains; with the shift the same zero gives half gain
    // instead of silence.
    const auto shifted = makeChain(with(base, {{"ogc.shift", "1"}}));
    const auto plain = makeChain(with(initPatch(), {{"voc.monitor", "1"}}));
    for (int n = 0; n < 200; ++n) {
        const int32 x = sine(300, n, 0.8);
        EXPECT_EQ(off->processSample(x, 0), 0u);
        const int32 half = leftOf(shifted->processSample(x, 0));
        const int32 full = leftOf(plain->processSample(x, 0));
        EXPECT_NEAR(half, full / 2, 2) << n;
    }
}

TEST(ChainFlow, PannerPlacesTheChorusLeftChannelAlone) {
    const Patch chorus =
        with(initPatch(), {{"voc.monitor", "1"}, {"ch.on", "1"}, {"ch.amount", "127"}});
    const auto stereo = makeChain(chorus);
    const auto panned = makeChain(with(chorus, {{"pan.on", "1"}, {"pan.pan", "64"}}));
    const auto a = run(*stereo, 4000);
    const auto b = run(*panned, 4000);
    int differ = 0;
    // run interleaves left and right, so a step of two visits one stereo pair at a time.
    for (std::size_t i = 0; i < a.size(); i += 2) {
        differ += a[i] != a[i + 1];
        ASSERT_EQ(b[i], b[i + 1]) << i; // centred: one channel on both sides
    }
    EXPECT_GT(differ, 1000); // the chorus itself is stereo
}

// Gives one chain a busy past of notes, noise and patch changes, resets it, and requires the same
// output as a new chain with the same patch and seed.
TEST(ChainFlow, HistoryDoesNotSurviveReset) {
    Patch last = with(initPatch(), {{"osc2.type", "3"},
                                    {"cmix.type", "1"},
                                    {"cmix.src2", "1"},
                                    {"cf.type", "1"},
                                    {"cf.freq", "80"},
                                    {"ch.on", "1"},
                                    {"lfo1.on", "1"},
                                    {"route.osc1.pitch1.src", "1"},
                                    {"route.osc1.pitch1.amount", "20"}});
    const auto played = makeChain(with(initPatch(), {{"noise.on", "1"}, {"cmix.direct", "5"}}));
    played->polyAllocator.noteOn(48);
    played->polyAllocator.noteOn(55);
    run(*played, 20000);
    played->setPatch(with(last, {{"cf.freq", "20"}, {"midi.voices", "8"}, {"ph.on", "1"}}));
    played->polyAllocator.noteOn(67);
    played->polyAllocator.noteOff(48);
    run(*played, 20000);
    played->setPatch(last);
    run(*played, 3000); // ramps in flight
    // Reset keeps the patch but must clear held notes as well, since 55 and 67 are never released
    // and would otherwise occupy voices.
    played->reset(0xABCD);

    const auto fresh = makeChain(last, 0xABCD);
    // The list holds raw pointers only for the loop; the two unique_ptr objects keep ownership.
    for (const auto& c : {played.get(), fresh.get()}) {
        c->polyAllocator.noteOn(60);
        c->polyAllocator.noteOn(64);
    }
    EXPECT_EQ(run(*played, 20000), run(*fresh, 20000));
}

TEST(ChainFlow, LinkedInputDynamicsCarryThePreviousSynthesisOutput) {
    // Monitor mode makes the synthesis output the modulator itself, so with the
    // link every block hears the previous sample's output through the gate.
    const Patch base = with(initPatch(), {{"voc.monitor", "1"}, {"gate.in.on", "1"}});
    const auto plain = makeChain(base);
    const auto linked = makeChain(with(base, {{"gate.in.link", "1"}}));
    const auto offLink = makeChain(with(base, {{"gate.in.on", "0"}, {"gate.in.link", "1"}}));
    const auto off = makeChain(with(base, {{"gate.in.on", "0"}}));
    int32 previous = 0;
    int32 worst = 0;
    for (int n = 0; n < 4000; ++n) {
        const int32 x = sine(440, n, 0.7);
        const int32 now = leftOf(plain->processSample(x, 0));
        const int32 late = leftOf(linked->processSample(x, 0));
        // The first 2001 samples are skipped while the gate opens. After that the linked output at
        // n is compared with the plain output at n - 1.
        if (n > 2000) worst = std::max(worst, std::abs(late - previous));
        previous = now;
        // With the gate off the link must change nothing at all, not even a delay.
        ASSERT_EQ(offLink->processSample(x, 0), off->processSample(x, 0)) << n;
    }
    EXPECT_LE(worst, 2); // the gate gain of one sample later
}

// Stages at rest are skipped while their input stays zero. A Chain that skips and
// one that never does (skipAtRest off) hear the same script: a long silence with no
// notes, a patch change in the silence, a voice without notes, notes on the voice, a
// release into silence and a note after it; every output word must agree, and the skipping Chain
// must have found its idle stages at rest during the first silence.
TEST(ChainFlow, StagesAtRestResumeAsIfTheyHadRun) {
    const Patch carrier = with(initPatch(), {{"osc1.type", "2"},
                                             {"osc2.type", "2"},
                                             {"osc2.coarse", "71"},
                                             {"cmix.type", "1"},
                                             {"cmix.src1", "0"},
                                             {"cmix.src2", "1"},
                                             {"cmix.src3", "99"},
                                             {"vca.on", "1"},
                                             {"vca.release", "20"},
                                             {"ph.on", "1"},
                                             {"ch.on", "1"},
                                             {"midi.voices", "4"}});
    struct Case {
        const char* name;
        Patch patch;
        bool shared;
    };
    const Case cases[] = {
        {"per voice", with(carrier, {{"arch.synthesis", "0"}}), false},
        {"shared", with(carrier, {{"arch.synthesis", "1"}}), true},
        {"per voice, post first, filtered carrier",
         with(carrier, {{"arch.synthesis", "0"},
                        {"post.on", "1"},
                        {"post.position", "0"},
                        {"cf.type", "1"},
                        {"vca.position", "1"}}),
         false},
        {"per voice, linked input gate",
         with(carrier, {{"arch.synthesis", "0"}, {"gate.in.on", "1"}, {"gate.in.link", "1"}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto skipping = makeChain(c.patch);
        const auto reference = makeChain(c.patch);
        // Set before the first sample, so the reference never skips a stage at any point of the
        // script.
        reference->skipAtRest = false;
        int at = 0;
        bool same = true;
        const auto play = [&](int n, bool voice) {
            uint32 lcg = 5;
            // Play stops at the first mismatch, and both counters advance once more before the
            // condition is tested, hence at - 1 in the message. at runs on across calls, so it is
            // a position in the whole script.
            for (int i = 0; i < n && same; ++i, ++at) {
                const int32 in = voice ? noiseInput(lcg) : 0;
                same = skipping->processSample(in, in) == reference->processSample(in, in);
            }
            EXPECT_TRUE(same) << "first difference at sample " << at - 1;
        };
        const auto both = [&](auto&& f) {
            f(skipping->polyAllocator);
            f(reference->polyAllocator);
        };

        play(kRate / 2, false);
        // A reference, so the later checks see the flags as they are then, not as they were in the
        // first silence.
        const Chain::Resting& r = skipping->resting;
        EXPECT_TRUE(r.analysis);
        // Per-voice synthesis keeps one resting bit per voice, and midi.voices 4 makes that 0xF;
        // shared synthesis has a single flag.
        EXPECT_EQ(c.shared ? r.sharedSynthesis : r.synthesis, c.shared ? 1u : 0xFu);
        EXPECT_TRUE(r.phaser & r.chorus & 1);
        // New settings reach resting stages (a phaser places its stages from them).
        const Patch moved = with(c.patch, {{"ph.center", "90"}, {"ph.rate", "100"}});
        skipping->setPatch(moved);
        reference->setPatch(moved);
        play(kRate / 50, false);
        play(kRate / 10, true);
        // Input alone wakes the analysis, although no note has been played yet.
        EXPECT_FALSE(r.analysis);
        both([](VoiceAllocator& a) { a.noteOn(60); });
        play(kRate / 5, true);
        // The note's bank runs (per voice, only one of the four).
        EXPECT_EQ(c.shared ? 1 - int(r.sharedSynthesis) : 4 - std::popcount(r.synthesis), 1);
        both([](VoiceAllocator& a) { a.noteOff(60); });
        play(kRate, false);
        both([](VoiceAllocator& a) { a.noteOn(67); });
        play(kRate / 5, true);
        // The reference never marks anything.
        const Chain::Resting& none = reference->resting;
        EXPECT_FALSE(none.analysis || none.sharedSynthesis || none.synthesis || none.phaser ||
                     none.chorus);
    }
}

} // namespace
} // namespace zarn
