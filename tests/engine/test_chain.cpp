/*
 * Checks the engine's Chain: its defaults, what reset restores or redraws, voice limits, and how
 * modulation routes find their source words. The reset tests predict start values by replaying the
 * seed's random sequence in Draws and looking up each module's place in it with the xxxDraw
 * functions. Because a start phase is mostly not readable, startsAt compares the output of copies
 * instead. Two further tests disturb a Chain, reset it and compare its memory with that of a fresh
 * one, which needs both to live in a ChainBox. The routing tests plant distinct numbers in the
 * source words, so that a read from the wrong place shows up as a wrong number.
 */
#include "engine/chain.h"

#include "dsp/tables.h"
#include "patch/preset.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace zarn {
namespace {

// Has to equal the seed that Chain's constructor resets with: StartValuesFollowTheDrawOrder
// compares a newly built Chain with Draws(kSeed) without calling reset itself.
constexpr uint32 kSeed = 0x5EED1234;

// A heap Chain built on zeroed storage, so that two Chains can be compared byte by
// byte: padding that no member write touches stays zero in both.
class ChainBox {
  public:
    // make_unique value-initialises Storage, which zeroes the bytes before the placement new
    // builds the Chain in them.
    ChainBox() : storage(std::make_unique<Storage>()) { chain = new (storage->bytes) Chain; }
    // The storage holds plain bytes, so freeing it would not run Chain's destructor; it is called
    // here, while the storage still exists.
    ~ChainBox() { chain->~Chain(); }
    // A copy would have two boxes destroying one Chain, since the pointer leads into the first
    // box's storage.
    ChainBox(const ChainBox&) = delete;
    ChainBox& operator=(const ChainBox&) = delete;

    Chain* operator->() const { return chain; }
    Chain& operator*() const { return *chain; }

  private:
    struct Storage {
        alignas(Chain) unsigned char bytes[sizeof(Chain)];
    };
    std::unique_ptr<Storage> storage;
    Chain* chain = nullptr;
};

// Everything from the voices to the end: the allocators hold a pointer to their
// own Chain, and the applied patch is compared field by field.
bool sameRunningState(const Chain& a, const Chain& b) {
    // Compares raw bytes from the voices member up to sizeof(Chain), padding included, so both
    // arguments should come from a ChainBox. Whatever is declared before voices is left out and
    // needs its own checks. A pointer into the Chain itself placed after voices would make any two
    // objects differ.
    const auto from = reinterpret_cast<const char*>(&a.voices) - reinterpret_cast<const char*>(&a);
    return std::memcmp(reinterpret_cast<const char*>(&a) + from,
                       reinterpret_cast<const char*>(&b) + from, sizeof(Chain) - from) == 0;
}

// The n-th value drawn by a reset with `seed` (n from 1).
class Draws {
  public:
    explicit Draws(uint32 seed) {
        // Index 0 holds the seed itself, which is not a draw; the first draw is one step further,
        // so that values[n] is the n-th.
        values[0] = seed;
        for (int n = 1; n <= Chain::kStartDraws; ++n)
            values[n] = CarrierSynth::lcgNext(values[n - 1]);
    }
    int phase(int n) const { return CarrierSynth::phaseFromLcg(values[n]); }
    // Each kind of start takes its own part of the 32-bit draw: a noise generator the low 24 bits,
    // the chorus the high 24.
    uint32 noise(int n) const { return values[n] & 0xFFFFFF; }
    uint32 chorus(int n) const { return values[n] >> 8; }

  private:
    std::array<uint32, Chain::kStartDraws + 1> values{};
};

// Where each start value falls in the sequence of draws.
int oscDraw(int n, int v) {
    return 1 + 32 * n + v;
}
int slaveDraw(int v, int i) {
    // The first three slaves of a voice sit side by side, while the fourth ones form a run of
    // their own much later: voice 2 has draws 71, 72 and 73 for slaves 0 to 2, and 549 for slave
    // 3.
    return i < 3 ? 65 + 3 * v + i : 547 + v;
}
int carrierNoiseDraw(int v) {
    return 161 + 2 * v;
}
int vuvNoiseDraw(int v) {
    return 162 + 2 * v;
}
int lfoDraw(int v, int i) {
    return 225 + 2 * v + i;
}
int modNoiseDraw(int i) {
    return 289 + i;
}
int blockDraw(int b) { // the chorus; the two output LFOs and the ring oscillator follow
    // Block 0 draws before the sine banks and the others after them. Each block takes four draws,
    // so block 15 starts at 487 + 4 * 14 = 543 and its ring oscillator uses 546.
    return b == 0 ? 291 : 487 + 4 * (b - 1);
}
int sineBankDraw(int v, int j) {
    return 295 + 6 * v + j;
}
int cchDraw(int v) {
    return 579 + v;
}

// Outputs of a copy of a module over a few milliseconds: long enough for a start
// phase half a cycle away to show.
template <typename M, typename Step> std::vector<int> run(M m, Step step) {
    std::vector<int> out;
    for (int n = 0; n < 640; ++n) out.push_back(step(m, n));
    return out;
}

// Whether `m` runs as a copy of itself restarted by `restart(copy, start)` does, and
// differently from one restarted half a cycle away.
template <typename M, typename Restart, typename Step>
::testing::AssertionResult startsAt(const M& m, int start, Restart restart, Step step) {
    M at = m;
    restart(at, start);
    M elsewhere = m;
    // sext24 brings the shifted start back into a signed 24-bit word, as the sum can pass the top
    // of that range.
    restart(elsewhere, dsp24::sext24(start + 0x400000));
    if (run(m, step) != run(at, step)) return ::testing::AssertionFailure() << "not at " << start;
    // Without this second comparison a module whose output does not depend on its start would pass
    // with any expected value.
    if (run(m, step) == run(elsewhere, step))
        return ::testing::AssertionFailure() << "the start does not show";
    return ::testing::AssertionSuccess();
}

const auto phaseReset = [](auto& m, int p) { m.reset(p); };
// startsAt handles starts as int and may pass a negative one; the cast gives the chorus the same
// bits as unsigned.
const auto chorusReset = [](StereoChorus& m, int s) { m.reset(static_cast<uint32>(s)); };

const auto oscAStep = [](OscA& o, int) { return o.processSample(0, 0, 0, 0, 0, 0); };
// The types with a control tick get one ahead of every fourth sample, beginning with sample 0, so
// that even the first output follows a tick.
const auto oscBStep = [](OscB& o, int n) {
    if (n % 4 == 0) o.controlTick(0, 0, 0, 0);
    return o.processSample(0);
};
const auto spectralStep = [](SpectralOsc& o, int n) {
    if (n % 4 == 0) o.controlTick(0, 0, 0, 0);
    return o.processSample(0);
};
const auto formantStep = [](FormantOsc& o, int n) {
    if (n % 4 == 0) o.controlTick(0, 0, 0, 0);
    return o.processSample();
};
const auto slaveCStep = [](OscSlvC& o, int) { return o.processSample(0x40000, 0); };
const auto slaveBStep = [](OscSlvB& o, int) { return o.processSample(0x40000, 0); };
const auto ringStep = [](OscC& o, int) { return o.processSample(0, 0, 0, 0x200000); };
// The input changes with every sample, because a steady one would look the same at whatever delay
// the chorus reads it. The exclusive or folds both channels into the single int that run collects.
const auto chorusStep = [](StereoChorus& c, int n) {
    const Stereo s = c.processSample(n * 40000 - 0x100000);
    return s.left ^ s.right;
};

TEST(Chain, FreshChainHoldsTheRecordDefaults) {
    const auto chain = std::make_unique<Chain>();
    EXPECT_EQ(chain->patch, Patch{});
    EXPECT_NE(chain->patch, initPatch());
    EXPECT_NE(chain->patch.archSynthesis, Chain::kSharedSynthesis);
    EXPECT_EQ(chain->activeVoices, 1);
    EXPECT_EQ(chain->polyAllocator.numVoices(), 1);
    EXPECT_EQ(chain->monoAllocator.numVoices(), 1);
    EXPECT_EQ(chain->polyAllocator.next, &chain->monoAllocator);
    for (const auto& slot : chain->polyAllocator.voices) EXPECT_EQ(slot.key, 64);
    EXPECT_TRUE(chain->rampsArmed);
    EXPECT_EQ(chain->sampleCounter, 0);
    EXPECT_EQ(chain->controlPhase, 0);
    // The record defaults reach the modules: out.level 100, voc.level 64.
    EXPECT_EQ(chain->outLevel, synth_tables::kOutLevel[100]);
    // The level per voice sits at the top entry of the table, while out.level 100 goes into
    // outLevel above.
    EXPECT_EQ(chain->voiceOutLevel, synth_tables::kOutLevel[127]);
    EXPECT_EQ(chain->synthesis.gainWord, vocoder_tables::kLevelTable[64]);
    for (const Chain::Voice& v : chain->voices)
        EXPECT_EQ(v.synthesis.gainWord, vocoder_tables::kLevelTable[64]);
    EXPECT_EQ(chain->polyAllocator.bendRange(), 2);
    // Armed but empty: a new Chain has its defaults in place at once and nothing gliding towards
    // them.
    EXPECT_EQ(chain->ramps.count(), 0);
}

TEST(ChainReset, KeepsTheSettings) {
    const auto chain = std::make_unique<Chain>();
    Patch p = initPatch();
    p.osc[0].type = 1; // a master oscillator, rebuilt by every reset
    p.osc[0].coarse = 80;
    p.osc[0].pitch1.amount = 30;
    p.vdivDivA = 3;
    p.outLevel = 90;
    p.cfFreq = 33;
    chain->setPatch(p);
    chain->reset(kSeed); // settles the ramps
    // Samples one word from several kinds of setting: a master oscillator, a filter, the output
    // level, the voice counts, the synthesis gain and a route constant. Voice 9 stands in for the
    // voices.
    const auto words = [](const Chain& c) {
        const Chain::Voice& v = c.voices[9];
        return std::vector<int>{v.masterOsc[0].word(MasterOsc::Param::coarse),
                                v.masterOsc[0].word(MasterOsc::Param::pma1),
                                v.cfE.word(FilterE::Param::frequency),
                                c.outLevel,
                                c.activeVoices,
                                c.polyAllocator.numVoices(),
                                c.synthesis.gainWord,
                                c.routeConst[0]};
    };
    const std::vector<int> before = words(*chain);
    // A different seed from the first reset, so the start values change while the words sampled
    // above may not.
    chain->reset(0x1234);
    EXPECT_EQ(words(*chain), before);
    EXPECT_EQ(chain->patch, p);

    // The rebuilt divider counts with the patch's divider again: high for
    // divider + 1 sign changes.
    ClkDiv expected;
    expected.setDivider(3);
    for (int n = 0; n < 40; ++n) {
        // The sign flips on every sample, the fastest the divider can be clocked. At divider 3 an
        // output level lasts four flips, so 40 samples pass through several full periods.
        const int x = n % 2 ? 0x100000 : -0x100000;
        ASSERT_EQ(chain->vdivDiv[0].tick(x, 0), expected.tick(x, 0)) << n;
    }
}

TEST(ChainReset, StartValuesFollowTheDrawOrder) {
    const auto chain = std::make_unique<Chain>(); // constructed with reset(kSeed)
    const Draws d(kSeed);
    // Draws uses CarrierSynth's own generator, so a change to it would move expected and actual
    // values together. These two literals pin the sequence itself.
    EXPECT_EQ(d.phase(1), 1109240);
    EXPECT_EQ(d.noise(carrierNoiseDraw(0)), 0x7070CFu);
    // The last voice's chorus takes the final draw, which ties the layout above to the number of
    // draws that reset makes.
    EXPECT_EQ(cchDraw(31), Chain::kStartDraws);

    // The first voice, one from the middle and the last: a wrong stride in a draw formula cancels
    // out at voice 0 but shows at 17 and 31.
    for (int v : {0, 17, 31}) {
        const Chain::Voice& voice = chain->voices[v];
        SCOPED_TRACE("voice " + std::to_string(v));
        for (int n = 0; n < 2; ++n) {
            // All four oscillator types in a slot start from one draw, so the type that a patch
            // selects does not alter the sequence.
            const int p = d.phase(oscDraw(n, v));
            EXPECT_TRUE(startsAt(voice.oscA[n], p, phaseReset, oscAStep));
            EXPECT_TRUE(startsAt(voice.oscB[n], p, phaseReset, oscBStep));
            EXPECT_TRUE(startsAt(voice.spectralOsc[n], p, phaseReset, spectralStep));
            EXPECT_TRUE(startsAt(voice.formantOsc[n], p, phaseReset, formantStep));
        }
        for (int i = 0; i < 4; ++i) {
            const int p = d.phase(slaveDraw(v, i));
            EXPECT_TRUE(startsAt(voice.slaveC[i], p, phaseReset, slaveCStep)) << "slave " << i;
            EXPECT_TRUE(startsAt(voice.slaveB[i], p, phaseReset, slaveBStep)) << "slave " << i;
            // The fourth slave has a draw for types B and C only; slaveE is checked for the first
            // three, and directly, since its phase can be read.
            if (i < 3) {
                EXPECT_EQ(voice.slaveE[i].phase, p);
            }
        }
        EXPECT_EQ(voice.carrierNoise.state(), d.noise(carrierNoiseDraw(v)));
        EXPECT_EQ(voice.vuvNoise.state(), d.noise(vuvNoiseDraw(v)));
        for (int i = 0; i < 2; ++i) EXPECT_EQ(voice.lfoStart[i], d.phase(lfoDraw(v, i)));
        int q[OscSineBank::kPartials];
        for (int j = 0; j < OscSineBank::kPartials; ++j) q[j] = d.phase(sineBankDraw(v, j));
        // The bank restarts from an array of phases, one per partial, which does not fit startsAt
        // with its single start. So a copy is reset to the expected phases and the two outputs are
        // compared.
        OscSineBank bank = voice.sineBank;
        bank.reset(q);
        const auto bankStep = [](OscSineBank& b, int) {
            return b.processSample(0x40000, 0, 0, nullptr);
        };
        EXPECT_EQ(run(voice.sineBank, bankStep), run(bank, bankStep));
        EXPECT_TRUE(
            startsAt(voice.cch, static_cast<int>(d.chorus(cchDraw(v))), chorusReset, chorusStep));
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(chain->modNoise[i].state(), d.noise(modNoiseDraw(i)));
    // Block 0 has a place of its own in the sequence, block 1 opens the later run and block 15
    // closes it.
    for (int b : {0, 1, 15}) {
        const Chain::OutBlocks& block = chain->blocks[b];
        SCOPED_TRACE("block " + std::to_string(b));
        const int at = blockDraw(b);
        EXPECT_TRUE(startsAt(block.ch, static_cast<int>(d.chorus(at)), chorusReset, chorusStep));
        EXPECT_EQ(block.olfoStart[0], d.phase(at + 1));
        EXPECT_EQ(block.olfoStart[1], d.phase(at + 2));
        EXPECT_TRUE(startsAt(block.ringOsc, d.phase(at + 3), phaseReset, ringStep));
    }
}

TEST(ChainReset, MonoLfosStartAtZeroWithoutMovingLaterDraws) {
    const auto chain = std::make_unique<Chain>();
    // Written straight into the applied patch, without setPatch; the reset below has to pick the
    // flags up from there.
    chain->patch.lfo[0].mono = 1;
    chain->patch.olfo[1].mono = 1;
    chain->reset(kSeed);
    const Draws d(kSeed);
    const auto lfoStep = [](LfoA& l, int) { return l.tick(0, 0, 0); };
    for (int v = 0; v < Chain::kVoices; ++v) {
        const Chain::Voice& voice = chain->voices[v];
        EXPECT_EQ(voice.lfoStart[0], 0) << v;
        // The second LFO keeps its usual place, 226 + 2 * v, so the mono LFO before it still uses
        // up a draw although it starts at 0.
        EXPECT_EQ(voice.lfoStart[1], d.phase(lfoDraw(v, 1))) << v;
        LfoA atZero = voice.lfoA[0];
        atZero.reset(0);
        EXPECT_EQ(run(voice.lfoA[0], lfoStep), run(atZero, lfoStep)) << v;
    }
    for (int b = 0; b < Chain::kBlocks; ++b) {
        EXPECT_EQ(chain->blocks[b].olfoStart[0], d.phase(blockDraw(b) + 1)) << b;
        EXPECT_EQ(chain->blocks[b].olfoStart[1], 0) << b;
    }
    // The checks from here on look at draws 290, 546 and 610, all behind the mono LFOs: had a mono
    // LFO skipped its draw, each of these would be off.
    EXPECT_EQ(chain->modNoise[1].state(), d.noise(modNoiseDraw(1)));
    EXPECT_TRUE(
        startsAt(chain->blocks[15].ringOsc, d.phase(blockDraw(15) + 3), phaseReset, ringStep));
    EXPECT_TRUE(startsAt(chain->voices[31].cch, static_cast<int>(d.chorus(Chain::kStartDraws)),
                         chorusReset, chorusStep));
}

// Runs the modules that reset restarts, so that a missed one shows.
void play(Chain& c) {
    // Two held notes and a bend give the allocator gates, stamps and a bend value for reset to
    // clear.
    c.polyAllocator.noteOn(60);
    c.polyAllocator.noteOn(67);
    c.polyAllocator.pitchBend(12000);
    for (int n = 0; n < 16; ++n) {
        // Steps through the range from -0x400000 to 0x3FFFFF and is not zero in any of the 16
        // rounds, so the words set to x below differ from a cleared state. Round 1 gives 0x91234 -
        // 0x400000.
        const int x = ((n * 0x91234) & 0x7FFFFF) - 0x400000;
        // True on the last sample of each group of four, and passed to the synthesis along with
        // the sample.
        const bool tick = n % 4 == 3;
        for (Chain::Voice& v : c.voices) {
            for (int i = 0; i < 2; ++i) {
                oscAStep(v.oscA[i], n);
                oscBStep(v.oscB[i], n);
                spectralStep(v.spectralOsc[i], n);
                formantStep(v.formantOsc[i], n);
                v.masterOsc[i].controlTick(0x10000, x, x);
                v.lfoA[i].tick(0, 0, 0);
                v.lfoSlave[i].tick(0x1C20, x);
                v.vdivFilter[i].processSample(x, 0, 0);
            }
            for (int i = 0; i < 4; ++i) {
                slaveCStep(v.slaveC[i], n);
                slaveBStep(v.slaveB[i], n);
            }
            for (OscSlvE& s : v.slaveE) s.processSample(0x40000, 0);
            v.carrierNoise.processSample();
            v.vuvNoise.processSample();
            v.cfE.processSample(x, 0, 0, 0, 0);
            v.cfF.processSample(x, 0, 0, 0);
            v.cfC.processSample(x);
            v.cfD.processSample(x, 0, 0);
            v.cfVowel.processSample(x, 0, 0);
            v.cfB.processSample(x);
            v.shelf.processSample(x);
            v.vcaEnv.tick(0x200000, 0, 0x200000);
            v.menv.tick(0x200000, 0, 0x200000);
            v.postEnv.tick(0x200000, 0, 0x200000);
            v.vcaModEnv.tick(0x200000, 0, 0x200000);
            v.drum.controlTick(0x200000, 0x200000, 0);
            v.drum.processSample();
            v.sineBank.processSample(0x40000, x, 0, nullptr);
            v.nkeyFilter.processSample(x, 0, 0, 0, 0);
            v.nkeyGate.processSample(x, 0, x);
            v.noiseHp.processSample(x);
            v.spkFilter.processSample(x, 0, 0);
            for (FilterC& f : v.bankC) f.processSample(x);
            v.bankD.processSample(x, 0, 0);
            v.portA.tick(x, 0x7F0000);
            v.portB.tick(x, 0x200000);
            v.cch.processSample(x);
            v.synthesis.processAudio(x, tick);
            if (tick) v.synthesis.controlTick(c.analysis);
            // These words are results that the Chain keeps between samples; setting them by hand
            // leaves something behind whatever the patch has switched on.
            v.spkPrev = v.spkState = v.spkNext = v.cswCarry = x;
            v.lfoWord[0] = v.lfoWord[1] = v.menvWord = v.vcaWord = v.postWord = x;
            v.portPitch = v.oscPitch[0] = v.oscPitch[1] = x;
        }
        for (Noise& m : c.modNoise) m.processSample();
        c.vfB.processSample(x);
        c.vfD.processSample(x, 0, 0);
        c.eq.processSample(x);
        c.gateIn.processSample(x, x, 0);
        c.compIn.processSample(x, x, 0);
        c.vef.processSample(x);
        c.vuvLp.processSample(x);
        c.vuvHp.processSample(x);
        c.vuvLpFollower.processSample(x);
        c.vuvHpFollower.processSample(x);
        // The analysis reports by itself when a control tick is due, unlike the synthesis, which
        // is told through tick.
        if (c.analysis.processAudio(x)) c.analysis.controlTick();
        c.synthesis.processAudio(x, tick);
        if (tick) c.synthesis.controlTick(c.analysis);
        c.postEnvShared.tick(0x200000, 0, 0x200000);
        for (Chain::OutBlocks& b : c.blocks) {
            b.shelf.processSample(x);
            b.outvcaEnv.tick(0x200000, 0, 0x200000);
            b.gateOut.processSample(x, x, 0);
            b.od.processSample(x, 0);
            b.compOut.processSample(x, x, 0);
            b.ph.processSample(x, 0, 0);
            chorusStep(b.ch, n);
            for (int i = 0; i < 2; ++i) {
                b.olfoA[i].tick(0, 0, 0);
                b.olfoC[i].tick(0);
                b.olfoSlave[i].tick(0x1C20, x);
                b.dryHp[i].processSample(x);
            }
            ringStep(b.ringOsc, n);
            b.dryVowel.processSample(x, 0, 0);
            b.dryEnv.tick(0x200000, 0, 0x200000);
            b.ofc.processSample(x);
            b.outvcaWord = b.olfoWord[0] = b.olfoWord[1] = b.dryEnvWord = x;
            b.olfoRate[0] = b.olfoRate[1] = x;
        }
        c.vph.processSample(x, 0, 0);
        c.ringFollower.processSample(x);
        c.ptrkFollower.processSample(x);
        c.ptrkSmooth.tick(x);
        c.vdivTrim.processSample(x);
        for (ClkDiv& d : c.vdivDiv) d.tick(x, 0);
        c.vefWord = c.inputLevel = c.vuvWord = c.postWord = c.ringWord = c.ptrkWord = x;
        c.mainWord = c.modWord = c.vdivTrimWord = c.vdivWord[0] = c.vdivWord[1] = x;
        c.linkWord = c.sharedSum = x;
        // The later groups.
        c.vfF.processSample(x, 0, 0, 0);
        c.vptFilter.processSample(x);
        c.vptFollower.processSample(x);
        c.vptPort.tick(x, 0x7F0000);
        c.vfA.processSample(x);
        for (EqShelving& s : c.vsh) s.processSample(x);
        c.vsmSmooth.tick(x);
        for (FilterE& f : c.dryf) f.processSample(x, 0, 0, 0, 0);
        for (Chain::OutBlocks& b : c.blocks) b.oeq.processSample(x);
        for (Chain::Voice& v : c.voices) {
            v.nshelf.processSample(x);
            v.vcaSmooth.tick(x);
            v.subPrev = v.subA = v.subPrevA = v.subB = v.subNextA = v.subNextB = x;
        }
        for (int32& w : c.carrierOut) w = x;
        c.vptWord = c.vsmWord = x;
        // Last in the round, so the Chain's own sample path also runs on top of the disturbed
        // state.
        c.processSample(x, x);
    }
}

TEST(ChainReset, OneSeedGivesOneState) {
    ChainBox played;
    ChainBox fresh;
    play(*played);
    played->reset(0xC0FFEE);
    fresh->reset(0xC0FFEE);
    EXPECT_TRUE(sameRunningState(*played, *fresh));
    EXPECT_EQ(played->patch, fresh->patch);
    // The allocators lie outside the bytes that sameRunningState compares, so their slots are
    // checked field by field.
    for (int k = 0; k < Chain::kVoices; ++k) {
        const auto& a = played->polyAllocator.voices[k];
        const auto& b = fresh->polyAllocator.voices[k];
        EXPECT_EQ(a.key, b.key) << k;
        EXPECT_EQ(a.gate, b.gate) << k;
        EXPECT_EQ(a.startStamp, b.startStamp) << k;
        EXPECT_EQ(a.releaseStamp, b.releaseStamp) << k;
    }
    EXPECT_FALSE(played->monoAllocator.voices[0].gate);
    EXPECT_EQ(played->polyAllocator.bend, 0);
    EXPECT_EQ(played->polyAllocator.clock(), fresh->polyAllocator.clock());

    // The seed differs by one, which also shows that the byte comparison is able to fail.
    fresh->reset(0xC0FFEF);
    EXPECT_FALSE(sameRunningState(*played, *fresh)) << "the seed reaches the start values";
}

// A reset writes again every word that glides and morph words had moved, on every
// voice: caught mid-glide (one glide cancelled half way by a type change) and under
// a morph word, a played Chain resets to what a reset Chain given the last patch
// alone holds.
TEST(ChainReset, GlidesAndMorphWordsInFlightLeaveNoTrace) {
    // Takes the patch by value and returns the edited copy, so a, b and c stay separate patches. A
    // field name or value that is turned down fails the test and names the field.
    const auto edited = [](Patch p, std::initializer_list<std::pair<const char*, const char*>> e) {
        for (const auto& [field, value] : e) EXPECT_TRUE(setPatchField(p, field, value)) << field;
        return p;
    };
    const Patch a = edited(initPatch(), {{"midi.voices", "8"},
                                         {"cf.type", "1"},
                                         {"lfo1.on", "1"},
                                         {"lfo1.rate", "10"},
                                         {"osc1.fine", "10"},
                                         {"cf.freq", "20"},
                                         {"noise.color", "10"}});
    Patch b = edited(a, {{"lfo1.rate", "110"},
                         {"osc1.fine", "100"},
                         {"cf.freq", "120"},
                         {"noise.color", "120"},
                         {"sb.partial2.level", "20"}});
    // Pairs the index of a patch value with the word to apply to it; slot 2 is used, and the rest
    // stay as they were.
    b.morphWords[2] = {patchValueIndex("route.osc1.pwm.amount"), 0x150000};
    // Differs from b in the filter type alone, so applying it interrupts the filter's glide while
    // the others carry on.
    const Patch c = edited(b, {{"cf.type", "2"}});

    ChainBox played;
    ChainBox fresh;
    played->setPatch(a);
    // Eight notes, from 48 to 83 in steps of 5, fill the eight voices that midi.voices allows.
    for (int key = 0; key < 8; ++key) played->polyAllocator.noteOn(48 + 5 * key);
    // Hides the run template above within this test. It feeds a changing input between -0x200000
    // and 0x1FFFFF through the whole Chain.
    const auto run = [&](int samples) {
        for (int n = 0; n < samples; ++n)
            played->processSample((n * 0x91234 & 0x3FFFFF) - 0x200000, 0);
    };
    run(400);
    played->setPatch(b);
    // Only 40 samples after each change, against 400 for the first patch, so that the glides are
    // still under way when the next step comes.
    run(40);
    played->setPatch(c);
    run(40);
    played->reset(0xC0FFEE);
    // The fresh Chain never sees a or b. The patch goes in before the reset on both sides, so any
    // difference would come from what the earlier patches left behind.
    fresh->setPatch(c);
    fresh->reset(0xC0FFEE);
    EXPECT_TRUE(sameRunningState(*played, *fresh));
    EXPECT_EQ(played->patch, fresh->patch);
}

TEST(ChainReset, PolyVoicesRestOnTheStartKeys) {
    const auto chain = std::make_unique<Chain>();
    // The keys run from 40 to 71, one per voice, and cover the voices beyond the active count as
    // well, since a default Chain has one active.
    for (int k = 0; k < Chain::kVoices; ++k) chain->patch.midiStartKey[k] = 40 + k;
    chain->patch.midiStartKey[5] = 300; // clamped to a key
    chain->reset(kSeed);
    for (int k = 0; k < Chain::kVoices; ++k) {
        // Key 64 is the zero of the note signal and a semitone is 32768, so voice 0 with key 40
        // reads -24 * 32768 = -786432, and the start key of 300 ends up as 127, or 63 semitones.
        const int key = k == 5 ? 127 : 40 + k;
        EXPECT_EQ(chain->noteSignal(k), (key - 64) * 32768) << k;
    }
    // The start keys are for the poly allocator alone; the mono slots stay on key 64.
    for (const auto& slot : chain->monoAllocator.voices) EXPECT_EQ(slot.key, 64);
}

TEST(ChainVoiceCount, ClampsToTheModesLimit) {
    const auto chain = std::make_unique<Chain>();
    struct Case {
        int n, synthesis, voices;
    };
    // Mode 1 allows 32 voices and each other value tried here, -1 included, allows 16. Counts
    // below 1 become 1, and 17 in mode 0 is the first that has to be cut.
    for (const Case& c :
         {Case{0, 0, 1}, Case{-7, 1, 1}, Case{40, 1, 32}, Case{40, 0, 16}, Case{40, 2, 16},
          Case{40, -1, 16}, Case{16, 0, 16}, Case{17, 0, 16}, Case{32, 1, 32}, Case{5, 1, 5}}) {
        chain->setVoiceCount(c.n, c.synthesis);
        EXPECT_EQ(chain->activeVoices, c.voices) << c.n << " in mode " << c.synthesis;
        EXPECT_EQ(chain->polyAllocator.numVoices(), c.voices) << c.n << " in mode " << c.synthesis;
        // Holds the table above and maxVoices together, so that a limit changed in one place alone
        // is noticed.
        EXPECT_EQ(c.voices, std::clamp(c.n, 1, maxVoices(c.synthesis)));
    }
}

TEST(ChainVoiceCount, ShrinkingSilencesTheVoicesLeft) {
    const auto chain = std::make_unique<Chain>();
    constexpr int kOn = 0x200000;
    chain->setVoiceCount(8, 1);
    for (Chain::Voice& v : chain->voices) {
        // Full sustain and a long release: an envelope that was not reset still sounds
        // after its gate closes.
        for (Adsr* e : {&v.vcaEnv, &v.menv, &v.postEnv})
            e->setParams(Adsr::Shape::linear, 0, 0, 127, 100, false);
        v.vcaModEnv.setParams(0, 0, 127, 100, false);
        // 200 ticks with the gate open bring the envelopes up to a level that the long release
        // cannot lose in one tick.
        for (int t = 0; t < 200; ++t) {
            for (Adsr* e : {&v.vcaEnv, &v.menv, &v.postEnv}) e->tick(kOn, 0, kOn);
            v.vcaModEnv.tick(kOn, 0, kOn);
        }
        v.menvWord = v.vcaWord = v.postWord = kOn;
    }
    // Down to 2 and back up to 8: a voice that returns has to be silent rather than resume the
    // note it was playing. The loop below goes over all voices, so those past the eighth, loaded
    // here without ever being active, must be cleared too.
    chain->setVoiceCount(2, 1);
    chain->setVoiceCount(8, 1);
    for (int k = 0; k < Chain::kVoices; ++k) {
        Chain::Voice& v = chain->voices[k];
        const bool kept = k < 2;
        EXPECT_EQ(v.menvWord, kept ? kOn : 0) << k;
        EXPECT_EQ(v.vcaWord, kept ? kOn : 0) << k;
        EXPECT_EQ(v.postWord, kept ? kOn : 0) << k;
        for (Adsr* e : {&v.vcaEnv, &v.menv, &v.postEnv})
            EXPECT_EQ(e->tick(0, 0, kOn) != 0, kept) << k;
        EXPECT_EQ(v.vcaModEnv.tick(0, 0, kOn) != 0, kept) << k;
    }
}

TEST(ChainLfoKinds, KindsFromThePatchAndRestartAtTheStarts) {
    const auto chain = std::make_unique<Chain>();
    // Kinds 2 and 3 are taken as they are, while 7 and -1 are outside the range and become 0.
    chain->patch.lfo[0].slaveKind = 2;
    chain->patch.lfo[1].slaveKind = 7;
    chain->patch.olfo[0].slaveKind = 3;
    chain->patch.olfo[1].slaveKind = -1;
    // Works on a copy, so the expected slaves are built from the current ones without touching
    // them.
    const auto restarted = [](LfoSlave l, int kind, int start) {
        l.kind = kind;
        l.reset(start);
        return l;
    };
    std::vector<LfoSlave> expected;
    for (Chain::Voice& v : chain->voices) {
        expected.push_back(restarted(v.lfoSlave[0], 2, v.lfoStart[0]));
        expected.push_back(restarted(v.lfoSlave[1], 0, v.lfoStart[1]));
        // Moves the slave away from its start after the expected copy is made; setLfoKinds then
        // has to restart it, and not merely set the kind.
        for (LfoSlave& l : v.lfoSlave)
            for (int t = 0; t < 9; ++t) l.tick(0x1C20, t % 2 * 0x200000);
    }
    for (Chain::OutBlocks& b : chain->blocks) {
        expected.push_back(restarted(b.olfoSlave[0], 3, b.olfoStart[0]));
        expected.push_back(restarted(b.olfoSlave[1], 0, b.olfoStart[1]));
        for (LfoSlave& l : b.olfoSlave)
            for (int t = 0; t < 9; ++t) l.tick(0x1C20, 0);
    }
    chain->setLfoKinds();

    const auto step = [](LfoSlave& l, int) { return l.tick(0x1C20, 0); };
    std::size_t e = 0;
    for (const Chain::Voice& v : chain->voices) {
        EXPECT_EQ(v.lfoSlave[0].kind, 2);
        EXPECT_EQ(v.lfoSlave[1].kind, 0);
        // e walks through expected in the order it was filled, voices first and then blocks, two
        // slaves each. Both pairs of loops have to keep that order.
        for (const LfoSlave& l : v.lfoSlave) EXPECT_EQ(run(l, step), run(expected[e++], step));
    }
    for (const Chain::OutBlocks& b : chain->blocks) {
        EXPECT_EQ(b.olfoSlave[0].kind, 3);
        EXPECT_EQ(b.olfoSlave[1].kind, 0);
        for (const LfoSlave& l : b.olfoSlave) EXPECT_EQ(run(l, step), run(expected[e++], step));
    }
}

TEST(ChainRouting, NamedRoutesAreTheirFields) {
    const auto chain = std::make_unique<Chain>();
    Patch& p = chain->patch;
    for (int i = 0; i < Chain::kNamedRoutes; ++i) {
        const std::string name = std::string("route.") + Chain::routeName(i) + ".constLevel";
        const Route& route = Chain::namedRoute(p, i);
        // Compares addresses rather than values, so the index, the name and the patch field are
        // shown to mean the same route.
        EXPECT_EQ(patchValue(p, patchValueIndex(name)), &route.constLevel) << name;
    }
    EXPECT_EQ(Chain::routeName(0), std::string("osc1.pitch1"));
    EXPECT_EQ(Chain::routeName(29), std::string("dry.vowelFm"));
}

TEST(ChainRouting, ConstWordByIdentity) {
    const auto chain = std::make_unique<Chain>();
    // Distinct markers that no constant level would give in sequence, so a result of 1000 + i can
    // only come from the ramped word of route i.
    for (int i = 0; i < Chain::kNamedRoutes; ++i) chain->routeConst[i] = 1000 + i;
    const Patch& applied = chain->patch;
    for (int i = 0; i < Chain::kNamedRoutes; ++i) {
        const Route& route = Chain::namedRoute(applied, i);
        // constWord tells a route by its address inside the applied patch, so callers must pass a
        // reference into chain->patch. A copy with equal contents gets the plain constant and
        // loses the ramp.
        EXPECT_EQ(chain->constWord(route), 1000 + i) << Chain::routeName(i);
        const Route copy = route;
        EXPECT_EQ(chain->constWord(copy), 0) << "a copy computes its constant, level 64 bipolar";
    }
    // The routes without a ramped constant compute theirs too.
    EXPECT_EQ(chain->constWord(applied.slv[0].fma), 0);
    EXPECT_EQ(chain->constWord(applied.dryXfadeMod), 0);
    const Patch other = applied;
    EXPECT_EQ(chain->constWord(other.osc[0].pitch1), 0);

    struct Case {
        int level, unipolar, word;
    };
    // A bipolar level gives level * 32768 - 0x200000, so 64 is 0; a unipolar one gives level *
    // 16384, so 100 is 1638400. Level 127 goes to exactly 0x200000 in both, where the formulas
    // would stop just short. Levels are clamped to 0 and 127 first, and any non-zero flag, such as
    // 7, means unipolar.
    for (const Case& c :
         {Case{64, 0, 0}, Case{0, 0, -0x200000}, Case{-5, 0, -0x200000}, Case{-5, 1, 0},
          Case{126, 0, 126 * 32768 - 0x200000}, Case{126, 1, 126 * 16384}, Case{127, 0, 0x200000},
          Case{127, 1, 0x200000}, Case{500, 0, 0x200000}, Case{100, 7, 1638400}}) {
        const Route r{8, 0, c.level, c.unipolar};
        EXPECT_EQ(chain->constWord(r), c.word) << c.level << " " << c.unipolar;
        EXPECT_EQ(Chain::routeConstant(r), c.word) << c.level << " " << c.unipolar;
    }
}

TEST(ChainRouting, RouteSources) {
    const auto chain = std::make_unique<Chain>();
    Chain& c = *chain;
    Chain::Voice& v = c.voices[3];
    v.lfoWord[0] = 11;
    v.lfoWord[1] = 12;
    c.vefWord = 13;
    v.menvWord = 14;
    v.vcaWord = 15;
    c.blocks[3].outvcaWord = 16;
    c.blocks[0].outvcaWord = 26;
    v.portPitch = 17;
    c.blocks[3].olfoWord[0] = 19;
    c.blocks[3].olfoWord[1] = 20;
    c.ringWord = 21;
    c.ptrkWord = 22;
    c.mainWord = 23;
    c.vptWord = 24;
    c.vsmWord = 25;
    // Indexed by source number: 0 gives nothing and 8 is the route's own constant, here level 100
    // unipolar. Source 6 must give 16, from the voice's own block, and not the 26 planted in block
    // 0.
    const int perVoice[] = {0, 11, 12, 13, 14, 15, 16, 17, 1638400, 19, 20, 21, 22, 23, 24, 25};
    for (int src = 0; src < 16; ++src) {
        // The second field is 99 to show that it has no effect here: routeValue gives the bare
        // source word.
        const Route r{src, 99, 100, 1};
        EXPECT_EQ(c.routeValue(r, v), perVoice[src]) << src;
    }
    for (int src : {-1, 16, 99}) EXPECT_EQ(c.routeValue(Route{src, 0, 100, 1}, v), 0) << src;

    EXPECT_EQ(&c.outOf(v), &c.blocks[3]);
    EXPECT_EQ(&c.outOf(c.voices[15]), &c.blocks[15]);
    // There are 16 output blocks, so voices from 16 up use block 0, as every voice does under
    // shared synthesis. That is why source 6 turns from 16 into 26 below.
    EXPECT_EQ(&c.outOf(c.voices[16]), &c.blocks[0]);
    EXPECT_EQ(&c.outOf(c.voices[31]), &c.blocks[0]);
    c.patch.archSynthesis = Chain::kSharedSynthesis;
    EXPECT_EQ(&c.outOf(v), &c.blocks[0]);
    EXPECT_EQ(c.routeValue(Route{6, 0, 64, 0}, v), 26);

    for (int n = -1; n <= 5; ++n) {
        // Shifted by one so that n = -1 has an entry. The sources count from 1, so 1 to 4 pick an
        // argument, and 0 or a number outside gives 0.
        const int want[] = {0, 0, 101, 102, 103, 104, 0};
        EXPECT_EQ(c.modSource(n, 101, 102, 103, 104), want[n + 1]) << n;
    }
}

// The flow reads each route through the word resolved at patch application: for
// every source, voice and synthesis mode that word holds what routeValue gives,
// ramped constants included, and a later application resolves again.
TEST(ChainRouting, FlowRoutesReadTheirSources) {
    const auto chain = std::make_unique<Chain>();
    Chain& c = *chain;
    // The last two digits of a source word are its source number, and the hundreds tell the voice
    // or block: source 5 of voice 2 at base 1000 is 1205. A route bound to the wrong word is thus
    // readable from the failure message.
    const auto fill = [&](int32 base) {
        for (int k = 0; k < Chain::kVoices; ++k) {
            Chain::Voice& v = c.voices[k];
            v.lfoWord[0] = base + 100 * k + 1;
            v.lfoWord[1] = base + 100 * k + 2;
            v.menvWord = base + 100 * k + 4;
            v.vcaWord = base + 100 * k + 5;
            v.portPitch = base + 100 * k + 7;
        }
        for (int j = 0; j < Chain::kBlocks; ++j) {
            c.blocks[j].outvcaWord = base + 5000 + 100 * j + 6;
            c.blocks[j].olfoWord[0] = base + 5000 + 100 * j + 9;
            c.blocks[j].olfoWord[1] = base + 5000 + 100 * j + 10;
        }
        c.vefWord = base + 3;
        c.ringWord = base + 11;
        c.ptrkWord = base + 12;
        c.mainWord = base + 13;
        c.vptWord = base + 14;
        c.vsmWord = base + 15;
        for (int i = 0; i < Chain::kNamedRoutes; ++i) c.routeConst[i] = base + 9000 + i;
    };
    // An ASSERT inside this lambda leaves only the lambda, so the test goes on with the next
    // source after a mismatch.
    const auto check = [&](const std::string& what) {
        for (int r = 0; r < Chain::kFlowRoutes; ++r)
            for (int k = 0; k < Chain::kVoices; ++k)
                ASSERT_EQ(c.flowRoute(k, r), c.routeValue(c.flowRouteOf(r), c.voices[k]))
                    << what << " route " << r << " voice " << k;
    };
    for (int synthesis : {0, Chain::kSharedSynthesis}) {
        // Goes one past each end of the valid sources 0 to 15, so routes without a source are
        // resolved as well.
        for (int src = -1; src <= 16; ++src) {
            Patch p = initPatch();
            p.archSynthesis = synthesis;
            // Set by hand, since this source field does not have the route prefix that the loop
            // below looks for.
            p.ogcCtl = src;
            int level = 0;
            for (const std::string_view name : patchFieldNames()) {
                const std::string n(name);
                std::string value;
                if (n.starts_with("route.") && n.ends_with(".src")) value = std::to_string(src);
                if (n.starts_with("route.") && n.ends_with(".constLevel"))
                    value = std::to_string(level++ % 130);
                if (!value.empty()) {
                    ASSERT_TRUE(setPatchField(p, n, value)) << n;
                }
            }
            c.setPatch(p);
            const std::string what = std::to_string(synthesis) + "/" + std::to_string(src);
            // Filled after setPatch, so that the markers are what both sides read, the ramped
            // constants among them.
            fill(1000);
            check(what);
            fill(2000); // the words move; the resolved routes follow them
            check(what);
        }
    }
}

TEST(ChainRouting, NoteSignal) {
    const auto chain = std::make_unique<Chain>();
    chain->polyAllocator.voices[3].key = 60;
    chain->polyAllocator.bend = 1000;
    constexpr int kSemitone = 32768;
    struct Case {
        int shift, semitones;
    };
    // Shift 2 is neutral and each step is 12 semitones: key 60 is -4 there, and 8 at shift 3.
    // Shifts are clamped to 0 to 4, so -3 acts as 0 and 9 as 4. The bend of 1000 is added
    // unscaled.
    for (const Case& c : {Case{2, -4}, Case{3, 8}, Case{4, 20}, Case{1, -16}, Case{0, -28},
                          Case{-3, -28}, Case{9, 20}}) {
        chain->patch.midiOctaveShift = c.shift;
        EXPECT_EQ(chain->noteSignal(3), c.semitones * kSemitone + 1000) << c.shift;
    }
    chain->patch.midiOctaveShift = 2;
    chain->polyAllocator.voices[3].key = 127;
    chain->polyAllocator.bend = 0;
    EXPECT_EQ(chain->noteSignal(3), 63 * kSemitone);
}

} // namespace
} // namespace zarn
