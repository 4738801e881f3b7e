/*
 * Tests how a Chain turns patch changes into gliding parameter words. setPatch computes a target
 * word for each named slot and starts a glide in the ramps pool, and processSample then moves the
 * live words on scheduled step samples until the targets are reached. The tests watch three things
 * that must agree: the live word the audio uses, rampValue, and the rampLastTarget and rampTarget
 * pair. Slots are addressed by bare number throughout, so the order of kSlotNames underlies the
 * whole file. The tests cover the schedule, retargeting, a full pool, cancelled glides, per-slot
 * speeds and the audible result.
 */
#include "engine/chain.h"

#include "dsp/tables.h"
#include "patch/patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zarn {
namespace {

// Every slot name in slot order.
constexpr const char* kSlotNames = R"(
mod.gainL[0] mod.gainL[1] mod.gainL[2] mod.gainL[3] mod.gainR[0] mod.gainR[1] 
mod.gainR[2] mod.gainR[3] vg.gain[0] vg.gain[1] vg.gain[2] vg.gain[3] 
carrier.synthGain[0] carrier.synthGain[1] carrier.synthGain[2] carrier.synthGain[3] 
carrier.scR[0] carrier.scR[1] carrier.scR[2] carrier.scR[3] carrier.mainL[0] 
carrier.mainL[1] carrier.mainL[2] carrier.mainL[3] pg.gain[0] pg.gain[1] pg.gain[2] 
pg.gain[3] ptrk.gain[0] ptrk.gain[1] ptrk.gain[2] ptrk.gain[3] dry.gain[0] dry.gain[1] 
dry.gain[2] dry.gain[3] mod.mixer.level1 mod.mixer.level2 mod.mixer.level3 mod.xfade 
mod.noise1.color mod.noise2.color vf.freqB vf.freqD vf.resD eq.inLevel gate.in.attack 
gate.in.release comp.in.attack comp.in.release vef.attack vef.release vuv.lp vuv.hp 
vuv.lpEf.attack vuv.lpEf.release vuv.hpEf.attack vuv.hpEf.release voc.level osc1.fine 
osc1.kbt osc1.pw osc1.pma1 osc1.pma2 osc1.pwma osc1.shape osc2.fine osc2.kbt osc2.pw 
osc2.pma1 osc2.pma2 osc2.pwma osc2.shape slv1.fine slv1.pw slv1.pwma slv2.fine slv2.pw 
slv2.pwma slv3.fine slv3.pw slv3.pwma sb.partial1.fine sb.partial1.level 
sb.partial2.fine sb.partial2.level sb.partial3.fine sb.partial3.level sb.partial4.fine 
sb.partial4.level sb.partial5.fine sb.partial5.level sb.partial6.fine sb.partial6.level 
noise.color vuv.noiseColor cmix3.level1 cmix3.level2 cmix3.level3 cmix8.level1 
cmix8.level2 cmix8.level3 cmix8.level4 cmix8.level5 cmix8.level6 cmix8.level7 
cmix8.level8 vuv.noiseLevel1 vuv.noiseLevel2 vuv.noiseLevel3 cf.freq cf.kbt cf.res 
cf.fm1 cf.fm2 cf.resMod cf.vowelIn cf.vowelSel cf.vowelFreq cf.vowelRes shelf.freq 
shelf.gain shelf.inLevel drum.osc1Pitch drum.osc2Dtune drum.osc1Decay drum.osc2Decay 
drum.osc1Level drum.osc2Level drum.filtFreq drum.filtRes drum.filtSwp drum.filtDcy 
drum.bendAmt drum.bendDecay drum.click drum.noise lfo1.rate lfo1.phase lfo2.rate 
lfo2.phase port.time voice.outLevel dry.xfade dry.levelDry dry.levelWet gate.out.attack 
gate.out.release od.amount comp.out.attack comp.out.release ph.rate ph.cfMod ph.center 
ph.spreadMod ph.feedback ph.spread ph.depth ph.inLevel ch.detune ch.amount out.level 
vph.rate vph.center vph.feedback vph.spread vph.depth vph.inLevel pan.pan pan.mod 
olfo1.rate olfo1.phase olfo1.rateMod olfo2.rate olfo2.phase olfo2.rateMod ring.depth 
ring.depthMod ring.efAttack ring.efRelease ring.oscFine ring.oscPitch ring.pan 
ring.panMod ring.outLevel ptrk.attack ptrk.release ptrk.smooth 
route.osc1.pitch1.constLevel route.osc1.pitch2.constLevel route.osc1.pwm.constLevel 
route.osc1.sync.constLevel route.osc2.pitch1.constLevel route.osc2.pitch2.constLevel 
route.osc2.pwm.constLevel route.osc2.sync.constLevel route.slv1.pwm.constLevel 
route.slv2.pwm.constLevel route.slv3.pwm.constLevel route.cf.fm1.constLevel 
route.cf.fm2.constLevel route.cf.resMod.constLevel route.cf.vowelNav.constLevel 
route.cf.vowelFm.constLevel route.ph.cfMod.constLevel route.ph.spreadMod.constLevel 
route.pan.mod.constLevel route.olfo1.rateMod.constLevel route.olfo2.rateMod.constLevel 
route.ring.depthMod.constLevel route.ring.oscPitch.constLevel 
route.ring.panMod.constLevel route.sb.sync.constLevel route.vdiv.aFm.constLevel 
route.vdiv.bFm.constLevel route.spk.fm.constLevel route.dry.vowelNav.constLevel 
route.dry.vowelFm.constLevel fold.wrap fold.selfMod nkey.attack nkey.release 
nkey.filterFreq nkey.filterKbt nkey.filterRes vdiv.trimFreq vdiv.trimRes vdiv.aFreq 
vdiv.aKbt vdiv.aRes vdiv.aFm vdiv.bFreq vdiv.bKbt vdiv.bRes vdiv.bFm slv4.fine slv4.pw 
slv4.pwma slv1.fma slv2.fma slv3.fma slv4.fma vf.freqF vf.kbtF vf.resF vg.postGain[0] 
vg.postGain[1] vg.postGain[2] vg.postGain[3] dryf.freq dryf.kbt dryf.res vpt.filterFreq 
vpt.filterRes vpt.efAttack vpt.efRelease vpt.portTime vuv.xfade vuv.mod omix.levelDry 
omix.levelL omix.levelR noise.hpFreq spk.freq spk.kbt spk.res spk.fm csw.level 
voice.polyLevelL voice.polyLevelR fbank.freq1 fbank.res1 fbank.freq2 fbank.res2 
fbank.freq3 fbank.res3 fbank.dFreq fbank.dKbt fbank.dRes fbank.level1 fbank.level2 
fbank.level3 fbank.levelHp fbank.levelBp fbank.levelLp dry.hp1Freq dry.hp1Res 
dry.hp2Freq dry.hp2Res dry.vowelIn dry.vowelSel dry.vowelFreq dry.vowelRes ofc.freq 
ofc.res ofc.levelHp ofc.levelBp ofc.levelLp nshelf.freq nshelf.gain nshelf.inLevel 
oeq.inLevel vf.freqA sub.offsetA sub.offsetB vca.smooth vsh1.freq vsh1.gain 
vsh1.inLevel vsh2.freq vsh2.gain vsh2.inLevel cch.detune cch.amount cch.levelL 
cch.levelR osw.level dry.xfadeMod vsm.amp vsm.time )";

// Works on its own copy of the patch, so a base such as ringOn can be reused. Fields are set in
// list order, and a rejected name or value fails the test with the field name but still lets the
// rest run.
Patch with(Patch p, std::initializer_list<std::pair<const char*, const char*>> fields) {
    for (const auto& [name, value] : fields) EXPECT_TRUE(setPatchField(p, name, value)) << name;
    return p;
}

// Each test needs its own chain because the step schedule counts from sample 0. A new chain
// already sits on the targets of a default Patch, which is why changing one field on Patch{}
// starts exactly one glide.
std::unique_ptr<Chain> freshChain() {
    return std::make_unique<Chain>();
}

// Slot numbers of a few slots by name.
constexpr int kVocLevel = 58;
constexpr int kOutLevel = 161;
constexpr int kRingOutLevel = 184;
// Route i keeps its constant at slot 188 + i, in Chain::routeName order; route.cf.fm1 is route 11
// and so slot 199.
constexpr int kFirstRouteConst = 188;

TEST(ChainRamps, SlotNames) {
    EXPECT_EQ(Chain::rampSlotCount(), 320);
    // Reading with >> splits on any whitespace, so line breaks inside kSlotNames do not matter,
    // only the order of the names.
    std::istringstream expected(kSlotNames);
    std::string name;
    int slot = 0;
    while (expected >> name) {
        EXPECT_EQ(Chain::rampSlotName(slot), name) << slot;
        ++slot;
    }
    // The loop alone would pass with a list cut short; this count makes sure that all 320 slots
    // were compared.
    EXPECT_EQ(slot, 320);
    // An index out of range, negative or too large, gives an empty string and not a null pointer.
    for (int outside : {-1, 320, 383, 384, 100000}) EXPECT_STREQ(Chain::rampSlotName(outside), "");
    EXPECT_STREQ(Chain::rampSlotName(kVocLevel), "voc.level");
    EXPECT_STREQ(Chain::rampSlotName(kOutLevel), "out.level");
    EXPECT_STREQ(Chain::rampSlotName(kFirstRouteConst), "route.osc1.pitch1.constLevel");
    // The archive and more tables use their own indexes from 0: vuv.mod is 23 here but slot 258 in
    // the chain.
    EXPECT_EQ(archiveRampSlotCount(), 24);
    EXPECT_STREQ(archiveRampSlotName(23), "vuv.mod");
    EXPECT_STREQ(archiveRampSlotName(24), "");
    EXPECT_STREQ(moreRampSlotName(21), "vsm.time");
    EXPECT_STREQ(moreRampSlotName(-1), "");
}

TEST(ChainRamps, VocoderLevelGlides) {
    const auto chain = freshChain();
    chain->setPatch(with(Patch{}, {{"voc.level", "127"}}));
    EXPECT_EQ(chain->synthesis.gainWord, 2097152) << "held at the old word until the first step";
    EXPECT_EQ(chain->ramps.count(), 1);
    EXPECT_EQ(chain->rampValue[kVocLevel], 2097152);
    // The last target is recorded when the glide starts, not when it ends, so it differs from
    // rampValue while the slot is moving.
    EXPECT_EQ(chain->rampLastTarget[kVocLevel], 8388607);

    int32 last = chain->synthesis.gainWord;
    int steps = 0;
    for (int64 n = 0; chain->ramps.count() > 0; ++n) {
        // Stops the loop if the glide never ends. 317 steps at about 23.4 samples each need only
        // some 7400 samples.
        ASSERT_LT(n, 96000);
        // The step counter tells whether this sample took a ramp step, so the test can demand
        // movement on step samples and a constant word on the others.
        const int64 stepBefore = chain->ramps.step;
        chain->processSample(0, 0);
        const int32 now = chain->synthesis.gainWord;
        if (chain->ramps.step == stepBefore) {
            ASSERT_EQ(now, last) << "moves only on a ramp step, sample " << n;
        } else {
            ++steps;
            ASSERT_GT(now, last) << n;
        }
        // Voices hold their own copy of the word, and a step must update all of them in the same
        // sample.
        for (const Chain::Voice& v : chain->voices) ASSERT_EQ(v.synthesis.gainWord, now);
        if (n == 0 || n == 24) {
            // Each step adds a 32nd of the remaining distance, rounded down, plus 1. First 8388607
            // - 2097152 = 6291455, which gives 196607 + 1 and the word 2293760; then 6094847 gives
            // 190463 + 1 and 2484224. The added 1 lets the glide arrive instead of stalling once
            // the distance is below 32.
            EXPECT_EQ(now, n == 0 ? 2293760 : 2484224) << "the steps at samples 0 and 24";
        }
        last = now;
    }
    EXPECT_EQ(steps, 317) << "reaches the target on step 317";
    EXPECT_EQ(last, 8388607);
    EXPECT_EQ(chain->rampValue[kVocLevel], 8388607);
}

TEST(ChainRamps, StepScheduleAfterReset) {
    const auto chain = freshChain();
    std::vector<int64> stepSamples;
    for (int64 n = 0; n < 400; ++n) {
        const int64 before = chain->ramps.step;
        chain->processSample(0, 0);
        if (chain->ramps.step != before) stepSamples.push_back(n);
    }
    // An assert rather than an expect, since index 16 below would read past the end of a shorter
    // vector.
    ASSERT_GE(stepSamples.size(), 17u);
    EXPECT_EQ(stepSamples[0], 0);
    // Steps average 23.4375 samples apart, rounded up to a whole sample: 23.4375 gives 24, 46.875
    // gives 47, and 16 steps land exactly on 375.
    EXPECT_EQ(stepSamples[1], 24);
    EXPECT_EQ(stepSamples[2], 47);
    EXPECT_EQ(stepSamples[16], 375);
    // Both the counter and the next step time must return to 0; otherwise the first step after a
    // reset would wait for the old schedule.
    chain->reset(1);
    EXPECT_EQ(chain->ramps.step, 0);
    EXPECT_EQ(chain->ramps.nextStep, 0);
    chain->processSample(0, 0);
    EXPECT_EQ(chain->ramps.step, 1) << "the first sample after a reset steps";
}

TEST(ChainRamps, InitPatchRampsTwoLevelsAndResetSettlesThem) {
    const auto chain = freshChain();
    chain->setPatch(initPatch());
    EXPECT_EQ(chain->ramps.count(), 2);
    EXPECT_TRUE(chain->ramps.busy(kVocLevel));
    EXPECT_TRUE(chain->ramps.busy(kOutLevel));
    const int32 outWord = chain->outLevel;
    EXPECT_EQ(outWord, chain->rampValue[kOutLevel]) << "the old out.level word until a step";
    EXPECT_NE(outWord, chain->rampTarget(kOutLevel));

    // A reset drops running glides and writes the targets straight into the live words, so a sound
    // can start at its final levels.
    chain->reset(5);
    EXPECT_EQ(chain->ramps.count(), 0);
    EXPECT_EQ(chain->outLevel, chain->rampTarget(kOutLevel));
    EXPECT_EQ(chain->synthesis.gainWord, chain->rampTarget(kVocLevel));
    // Checks every slot, not just the two that were gliding: value, last target and computed
    // target must all agree, or a later setPatch would compare against stale data.
    for (int s = 0; s < Chain::rampSlotCount(); ++s) {
        ASSERT_EQ(chain->rampValue[s], chain->rampTarget(s)) << s;
        ASSERT_EQ(chain->rampLastTarget[s], chain->rampTarget(s)) << s;
    }
}

TEST(ChainRamps, RetargetKeepsTheGlide) {
    const auto chain = freshChain();
    const int32 start = chain->outLevel;
    chain->setPatch(with(Patch{}, {{"out.level", "0"}}));
    // 200 samples contain 9 steps, at 0, 24, 47 and so on up to 188, which leaves the word well
    // short of its target.
    for (int n = 0; n < 200; ++n) chain->processSample(0, 0);
    const int32 midway = chain->outLevel;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, start);
    EXPECT_EQ(midway, chain->rampValue[kOutLevel]);
    chain->setPatch(with(Patch{}, {{"out.level", "127"}}));
    // A slot that is already gliding reuses its entry with a new target. A second entry for the
    // same slot would make two glides write one word.
    EXPECT_EQ(chain->ramps.count(), 1);
    EXPECT_EQ(chain->outLevel, midway) << "continues from where it was";
    EXPECT_EQ(chain->ramps.entries[0].shift, 6);
    EXPECT_EQ(chain->ramps.entries[0].target, chain->rampTarget(kOutLevel));
    int32 last = midway;
    for (int n = 0; n < 2000; ++n) {
        chain->processSample(0, 0);
        // Equality is allowed because the word stands still between steps; what must not happen is
        // a move back towards the old target 0.
        ASSERT_GE(chain->outLevel, last);
        last = chain->outLevel;
    }
}

TEST(ChainRamps, TheTwentySixthDisplacesEntryZero) {
    const auto chain = freshChain();
    // Thirty constant routes, all changing at once: the pool holds 25.
    Patch p;
    for (int i = 0; i < Chain::kNamedRoutes; ++i) {
        const std::string route = std::string("route.") + Chain::routeName(i);
        // Source 8 is the constant source. With another source the constant would jump at once and
        // take no pool entry.
        EXPECT_TRUE(setPatchField(p, route + ".src", "8"));
        EXPECT_TRUE(setPatchField(p, route + ".constLevel", "127"));
    }
    chain->setPatch(p);
    EXPECT_EQ(chain->ramps.count(), ParamRamp::kEntries);
    // Slots 213..217 each took entry 0 in turn; all but the last jumped home.
    EXPECT_EQ(chain->ramps.entries[0].slot, kFirstRouteConst + 29);
    for (int i = 0; i < Chain::kNamedRoutes; ++i) {
        const int slot = kFirstRouteConst + i;
        // Routes 0 to 24 fill the 25 entries. Route 25 then takes entry 0 and sends route 0
        // straight to its target, route 26 does the same to route 25, and so on until route 29
        // keeps the entry. That leaves routes 1 to 24 and 29 gliding.
        const bool snapped = i == 0 || (i >= 25 && i <= 28);
        EXPECT_EQ(chain->ramps.busy(slot), !snapped) << i;
        EXPECT_EQ(chain->routeConst[i], snapped ? 0x200000 : 0) << i;
        EXPECT_EQ(chain->rampValue[slot], snapped ? 0x200000 : 0) << i;
    }
    // 8000 samples hold 342 steps, enough for the remaining 25 glides to finish and free their
    // entries.
    for (int n = 0; n < 8000; ++n) chain->processSample(0, 0);
    for (int i = 0; i < Chain::kNamedRoutes; ++i) EXPECT_EQ(chain->routeConst[i], 0x200000) << i;
    EXPECT_EQ(chain->ramps.count(), 0);
}

TEST(ChainRamps, ShiftZeroCancelsAndLeavesTheWordStuck) {
    const auto chain = freshChain();
    const Patch ringOn = with(Patch{}, {{"ring.on", "1"}});
    chain->setPatch(ringOn);
    const int32 before = chain->ringOutLevel;
    chain->setPatch(with(ringOn, {{"ring.outLevel", "0"}}));
    EXPECT_TRUE(chain->ramps.busy(kRingOutLevel));
    for (int n = 0; n < 100; ++n) chain->processSample(0, 0);
    const int32 stuck = chain->ringOutLevel;
    EXPECT_LT(stuck, before);
    EXPECT_GT(stuck, 0);

    // Switching ring.on off makes the shift of this slot 0. The glide is dropped and rampValue
    // goes to the target 0, while the live word keeps its midway value, so the two differ from
    // here on.
    chain->setPatch(with(ringOn, {{"ring.outLevel", "0"}, {"ring.on", "0"}}));
    EXPECT_FALSE(chain->ramps.busy(kRingOutLevel));
    EXPECT_EQ(chain->ringOutLevel, stuck) << "no final word is written";
    EXPECT_EQ(chain->rampValue[kRingOutLevel], 0);
    for (int n = 0; n < 2000; ++n) chain->processSample(0, 0);
    EXPECT_EQ(chain->ringOutLevel, stuck);

    // On again with the target it already has: no glide starts, the word stays.
    chain->setPatch(with(ringOn, {{"ring.outLevel", "0"}}));
    EXPECT_FALSE(chain->ramps.busy(kRingOutLevel));
    EXPECT_EQ(chain->ringOutLevel, stuck);
}

TEST(ChainRamps, RouteConstantsWithoutTheConstantSourceTrackAtOnce) {
    const auto chain = freshChain();
    chain->setPatch(with(Patch{}, {{"route.osc1.pitch1.src", "1"},
                                   {"route.osc1.pitch1.constLevel", "100"},
                                   {"route.cf.fm1.src", "8"},
                                   {"route.cf.fm1.constLevel", "100"}}));
    // The level maps to a word centred on 64: 100 * 32768 - 0x200000 = 1179648, while 64 gives 0.
    EXPECT_EQ(chain->routeConst[0], 100 * 32768 - 0x200000);
    EXPECT_FALSE(chain->ramps.busy(kFirstRouteConst));
    EXPECT_EQ(chain->routeConst[11], 0) << "a constant source glides";
    EXPECT_TRUE(chain->ramps.busy(kFirstRouteConst + 11));
    // constWord returns the gliding word and not the target, so the modulation path hears the ramp
    // too.
    EXPECT_EQ(chain->constWord(chain->patch.cfFm1), chain->routeConst[11]);
}

TEST(ChainRamps, ShiftsAndTargetsBySelection) {
    const auto chain = freshChain();
    struct Case {
        const char* what;
        // The list only points at its elements. They live as long as cases because the array is
        // initialised in place; assigning a braced list to this member later would leave it
        // dangling.
        std::initializer_list<std::pair<const char*, const char*>> fields;
        int slot;
        int shift;
    };
    // Slot numbers follow kSlotNames: 59 to 65 run from osc1.fine to osc1.shape, 66 is osc2.fine,
    // 110 cf.freq, 118 cf.vowelFreq, 120 shelf.freq, 138 lfo1.phase, 173 olfo2.rate, 175
    // olfo2.rateMod and 287 dry.hp2Freq. Shift 0 means that the slot does not glide under that
    // selection.
    const Case cases[] = {
        {"OscB has no pw", {{"osc1.type", "3"}}, 61, 0},
        {"OscB pwma", {{"osc1.type", "3"}}, 64, 5},
        {"OscB fine", {{"osc1.type", "3"}}, 59, 4},
        {"OscA kbt", {{"osc1.type", "2"}}, 60, 5},
        {"no oscillator", {{"osc2.type", "0"}}, 66, 0},
        {"vocal filter has no freq", {{"cf.type", "5"}}, 110, 0},
        {"vocal filter freq", {{"cf.type", "5"}}, 118, 4},
        {"voice shelf", {{"shelf.position", "1"}}, 120, 5},
        {"no shelf", {{"shelf.position", "0"}}, 120, 0},
        {"slave lfo phase", {{"lfo1.on", "1"}, {"lfo1.mode", "1"}}, 138, 4},
        {"slave kind phase",
         {{"lfo1.on", "1"}, {"lfo1.mode", "1"}, {"lfo1.slaveKind", "2"}},
         138,
         0},
        {"one dry stage", {{"dry.mode", "1"}, {"dry.hpStages", "1"}}, 287, 0},
        {"two dry stages", {{"dry.mode", "1"}, {"dry.hpStages", "2"}}, 287, 4},
        {"olfo2 slave rate", {{"olfo2.type", "3"}}, 173, 4},
        {"olfo2 slave rateMod", {{"olfo2.type", "3"}}, 175, 0},
        {"mod gain off the mix", {{"mod.mix", "1"}}, 0, 0},
        {"out.level always", {}, kOutLevel, 6},
        {"colour", {{"noise.on", "1"}}, 94, 5},
    };
    for (const Case& c : cases) {
        // Each case starts from a default patch, so selections do not carry over from one case to
        // the next.
        chain->setPatch(with(Patch{}, c.fields));
        EXPECT_EQ(chain->rampShift(c.slot), c.shift) << c.what;
    }

    // Morph words come first for the pulse-width and modulation slots: the first
    // matching slot wins; osc1.fine consults none.
    Patch p = with(Patch{}, {{"osc1.type", "2"}});
    const int pma1 = patchValueIndex("route.osc1.pitch1.amount");
    // Two entries name the same value with different words, so the result shows which one is used:
    // index 1 beats index 2.
    p.morphWords[1] = {pma1, 1234567};
    p.morphWords[2] = {pma1, 7654321};
    p.morphWords[3] = {patchValueIndex("osc1.fine"), 99};
    chain->setPatch(p);
    EXPECT_EQ(chain->rampTarget(62), 1234567);
    // The target comes from the oscillator's own word, and the 99 stored in morphWords[3] is
    // ignored.
    EXPECT_EQ(chain->rampTarget(59), chain->voices[0].oscA[0].word(OscA::Param::fine));
    EXPECT_NE(chain->rampTarget(59), 99);
}

// noise.color has shift 5, yet it arrives in one step. An ordinary step of a 32nd plus 1 could
// move at most 4 towards 127.
TEST(ChainRamps, ColourChangesSettleOnTheFirstStep) {
    const auto chain = freshChain();
    chain->setPatch(with(Patch{}, {{"noise.on", "1"}}));
    chain->setPatch(with(Patch{}, {{"noise.on", "1"}, {"noise.color", "127"}}));
    EXPECT_TRUE(chain->ramps.busy(94));
    chain->processSample(0, 0);
    EXPECT_FALSE(chain->ramps.busy(94));
    EXPECT_EQ(chain->rampValue[94], 127);
}

TEST(ChainRamps, OutputLevelSweepIsHeardWithoutSteps) {
    // The modulator itself on the output (monitor), held at a constant word, while
    // out.level falls in steps of 10: the output moves only in ramp steps, each a
    // small part of the jump that the level change alone would make.
    const auto chain = freshChain();
    Patch p = with(initPatch(), {{"voc.monitor", "1"}});
    chain->setPatch(p);
    // Settles the two glides that the init patch starts, so that the sweep measures only its own
    // changes.
    chain->reset(3);
    constexpr int32 kIn = 0x400000;
    // processSample packs both channels into 64 bits; the low half is the left one, reinterpreted
    // as signed.
    const auto left = [](std::uint64_t out) { return static_cast<int32>(out & 0xFFFFFFFFu); };
    // Lets the output settle on the constant input first, or its onset would count as the largest
    // step.
    for (int n = 0; n < 2000; ++n) chain->processSample(kIn, 0);
    int32 last = left(chain->processSample(kIn, 0));
    int64 largestJump = 0; // between two neighbouring levels of the sweep, unramped
    int64 largestStep = 0;
    const auto& table = synth_tables::kOutLevel;
    for (int level = 120; level >= 0; level -= 10) {
        // Read before p.outLevel is overwritten below, so it is the table word of the previous
        // level.
        const int32 from = table[static_cast<std::size_t>(knob::clamp(p.outLevel))];
        largestJump = std::max<int64>(largestJump, from - table[static_cast<std::size_t>(level)]);
        p.outLevel = level;
        chain->setPatch(p);
        // 2400 samples give only about 102 steps, so a glide may still be running when the next
        // level retargets it. Since last carries over from level to level, a jump at the change
        // itself would be caught.
        for (int n = 0; n < 2400; ++n) {
            const int32 now = left(chain->processSample(kIn, 0));
            // Widened to 64 bits before subtracting, so that two far apart samples cannot
            // overflow.
            largestStep = std::max<int64>(largestStep, std::abs(int64{now} - last));
            last = now;
        }
    }
    // The output is the level word times about half full scale.
    EXPECT_GT(largestStep, 0);
    // Halving largestJump turns a difference of level words into one of output samples. The
    // largest step must stay below a 32nd of that, and the check above rules out a pass on a
    // silent output.
    EXPECT_LT(largestStep * 32, largestJump / 2);
}

} // namespace
} // namespace zarn
