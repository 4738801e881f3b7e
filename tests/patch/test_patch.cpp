/*
 * Checks the patch record, its table of 692 named fields and the text setter, partly against a
 * second table typed out by hand. expandRows turns kRows into an ordered list of names and
 * defaults, which the first test compares with patchFieldNames position by position. The value
 * index ties the tests together: a field at position p owns the indices 4p to 4p + 3, of which an
 * integer field uses the first and a gain stage one for each term it holds. Tests work on their
 * own Patch objects, so they don't depend on running order.
 */
#include "patch/field_table.h"
#include "patch/patch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zarn {
namespace {

// A second, independent transcription of the field table, row by row, as compact
// as the layout allows: "name default", "name (stage) unity|off", a numbered
// series "nameA..B default" (default N is the series number, N-1 one less), and
// route rows that each stand for their four fields.
struct Row {
    int position;
    const char* group; // "routes" for a row of route names
    const char* items;
};

// Rows follow table order, so a group such as dry. or cf. comes back several times and can't be
// merged. A row's size must match the next row's position: the midi. row at 7 holds three single
// fields and startKey1..32, 35 in all, so mod. starts at 42. Four route names at 110 take 16
// fields, which puts osc2. at 126. A field inserted in the middle shifts the position of every row
// after it.
const Row kRows[] = {
    {0, "io.", "voiceInput 0"},
    {1, "hw.", "character 0, inputDrive 0, adcNoise 1, dryDroop 1, masterVolume 127"},
    {6, "arch.", "synthesis 0"},
    {7, "midi.", "voices 1, bendRange 2, octaveShift 2, startKey1..32 64"},
    {42, "mod.",
     "mix 0, gainL (stage) unity, gainR (stage) off, mixer.src1 1, mixer.src2 2, mixer.src3 0, "
     "mixer.level1..3 127, xfade 64, noise1.color 0, noise2.color 0"},
    {54, "vg.", "gain (stage) unity"},
    {55, "vf.", "type 0, freqB 64, freqD 60, resD 0, outD 0"},
    {60, "eq.", "on 0, freq 60, gain 64, bw 0, inLevel 127"},
    {65, "gate.",
     "in.on 0, in.attack 0, in.release 20, in.threshold 24, in.ratio 20, in.gate 0, in.hold 0, "
     "in.link 0, in.position 0"},
    {74, "comp.",
     "in.on 0, in.attack 0, in.release 20, in.threshold 20, in.ratio 20, in.refLevel 30, "
     "in.limiter 12, in.link 0"},
    {82, "voc.", "band1..16 N, level 64, emphasis 1, monitor 0"},
    {101, "osc1.",
     "type 2, wave 2, coarse 64, fine 64, kbt 64, pw 64, shape 64, partials 1, level 127"},
    {110, "routes", "osc1.pitch1, osc1.pitch2, osc1.pwm, osc1.sync"},
    {126, "osc2.",
     "type 0, wave 2, coarse 64, fine 64, kbt 64, pw 64, shape 64, partials 1, level 127"},
    {135, "routes", "osc2.pitch1, osc2.pitch2, osc2.pwm, osc2.sync"},
    {151, "slv1.", "type 0, master 0, detune 64, fine 64, pw 64, level 127"},
    {157, "routes", "slv1.pwm"},
    {161, "slv2.", "type 0, master 0, detune 64, fine 64, pw 64, level 127"},
    {167, "routes", "slv2.pwm"},
    {171, "slv3.", "type 0, master 0, detune 64, fine 64, pw 64, level 127"},
    {177, "routes", "slv3.pwm"},
    {181, "noise.", "on 0, color 0, level 0"},
    {184, "cmix.", "type 0, direct 0, src1 0, src2 99, src3 99"},
    {189, "mix.", "minus6 0"},
    {190, "cf.", "type 0, mode 0, slope 1, freq 60, res 0, gc 1, kbt 64"},
    {197, "routes", "cf.fm1, cf.fm2, cf.resMod"},
    {209, "cf.",
     "vowelL 0, vowelM 1, vowelR 2, vowelSel 64, vowelFreq 64, vowelRes 64, vowelIn 100"},
    {216, "routes", "cf.vowelNav, cf.vowelFm"},
    {224, "shelf.", "position 0, freq 60, gain 64, mode 0, inLevel 127"},
    {229, "vca.",
     "on 1, position 0, gate 0, shape 0, attack 0, decay 0, sustain 64, release 0, invert 0"},
    {238, "menv.", "on 0, shape 0, attack 0, decay 0, sustain 64, release 0, invert 0"},
    {245, "lfo1.",
     "on 0, mode 0, rate 64, range 1, wave 0, phase 64, mono 0, unipolar 0, resetOnGate 0, "
     "slaveKind 0"},
    {255, "lfo2.",
     "on 0, mode 0, rate 64, range 1, wave 0, phase 64, mono 0, unipolar 0, resetOnGate 0, "
     "slaveKind 0"},
    {265, "vef.", "attack 0, release 20"},
    {267, "port.", "mode 0, time 64"},
    {269, "vuv.", "on 0, lp 52, hp 100, attack 0, release 20, noiseColor 41, noiseLevel1..3 127"},
    {278, "carrier.", "synthGain (stage) unity, scR (stage) off, mainL (stage) off"},
    {281, "voice.", "outLevel 127, plus6 0"},
    {283, "post.", "on 0, shape 0, attack 0, decay 0, sustain 64, release 0, invert 0"},
    {290, "dry.", "mode 0, source 0, xfade 127, levelDry 0, levelWet 127"},
    {295, "outvca.", "on 0, gate 0, shape 0, attack 0, decay 0, sustain 64, release 0, invert 0"},
    {303, "gate.",
     "out.on 0, out.attack 0, out.release 20, out.threshold 24, out.ratio 20, out.gate 0, "
     "out.hold 0, out.link 0, out.position 0"},
    {312, "od.", "on 0, amount 0"},
    {314, "comp.",
     "out.on 0, out.attack 0, out.release 20, out.threshold 20, out.ratio 20, out.refLevel 30, "
     "out.limiter 12, out.link 0"},
    {322, "ph.",
     "on 0, rate 60, lfo 0, center 64, feedback 64, peaks 0, spread 64, depth 64, inLevel 127"},
    {331, "ch.", "on 0, detune 64, amount 64"},
    {334, "pg.", "gain (stage) unity"},
    {335, "out.", "level 100"},
    {336, "post.", "position 0"},
    {337, "vph.",
     "on 0, rate 60, lfo 0, center 64, feedback 64, peaks 0, spread 64, depth 64, inLevel 127"},
    {346, "routes", "ph.cfMod, ph.spreadMod"},
    {354, "pan.", "on 0, pan 64"},
    {356, "routes", "pan.mod"},
    {360, "olfo1.", "type 0, slaveKind 0, master 0, rate 64, range 1, wave 0, phase 64, mono 0"},
    {368, "routes", "olfo1.rateMod"},
    {372, "olfo2.", "type 0, slaveKind 0, master 0, rate 64, range 1, wave 0, phase 64, mono 0"},
    {380, "routes", "olfo2.rateMod"},
    {384, "ring.", "on 0, depth 64"},
    {386, "routes", "ring.depthMod"},
    {390, "ring.", "efAttack 0, efRelease 20, oscCoarse 64, oscFine 64, oscKbt 1"},
    {395, "routes", "ring.oscPitch"},
    {399, "ring.", "pan 64"},
    {400, "routes", "ring.panMod"},
    {404, "ring.", "outLevel 100"},
    {405, "ptrk.", "on 0, attack 0, release 20, gain (stage) unity, range 64, smooth 64"},
    {411, "sb.", "on 0, master 0, mixin 99, level 127"},
    {415, "routes", "sb.sync"},
    {419, "sb.",
     "partial1.detune 64, partial1.fine 64, partial1.level 100, partial1.mute 0, "
     "partial2.detune 64, partial2.fine 64, partial2.level 100, partial2.mute 0, "
     "partial3.detune 64, partial3.fine 64, partial3.level 100, partial3.mute 0, "
     "partial4.detune 64, partial4.fine 64, partial4.level 100, partial4.mute 0, "
     "partial5.detune 64, partial5.fine 64, partial5.level 100, partial5.mute 0, "
     "partial6.detune 64, partial6.fine 64, partial6.level 100, partial6.mute 0"},
    {443, "vca.", "module 0"},
    {444, "drum.",
     "on 0, level 127, osc1Pitch 0, osc2Dtune 0, osc1Decay 16, osc2Decay 16, osc1Level 16, "
     "osc2Level 16, filtFreq 16, filtRes 16, filtSwp 16, filtDcy 16, filtType 0, bendAmt 16, "
     "bendDecay 16, click 16, noise 16, mute 0"},
    {462, "cmix8.", "src1..8 N-1"},
    {470, "fold.", "on 0, wrap 0, selfMod 0"},
    {473, "nkey.",
     "on 0, attack 0, release 20, threshold 24, ratio 20, gate 0, hold 0, filterMode 0, "
     "filterGc 1, filterFreq 60, filterKbt 64, filterRes 0, filterSlope 1, level 127"},
    {487, "vdiv.",
     "on 0, trimFreq 60, trimRes 0, trimGc 1, divA 0, divB 0, aFreq 60, aKbt 64, aRes 0, "
     "aLevel 127, bFreq 60, bKbt 64, bRes 0, bLevel 127"},
    {501, "routes", "vdiv.aFm, vdiv.bFm, slv1.fma, slv2.fma, slv3.fma"},
    {521, "slv4.", "type 0, master 0, detune 64, fine 64, pw 64, level 127"},
    {527, "routes", "slv4.pwm, slv4.fma"},
    {535, "vf.", "freqF 60, kbtF 0, resF 0, slopeF 0"},
    {539, "vg.", "postGain (stage) unity"},
    {540, "vef.", "tap 0"},
    {541, "dryf.", "mode 0, gc 1, freq 60, kbt 64, res 0, slope 1"},
    {547, "vpt.",
     "on 0, filterFreq 60, filterRes 0, filterGc 1, filterOut 1, efAttack 0, efRelease 20, "
     "portTime 64"},
    {555, "vuv.", "xfade 0, mod 127, swap 0, noiseDirect 0"},
    {559, "omix.", "on 0, levelDry 127, levelL 127, levelR 127"},
    {563, "noise.", "hpOn 0, hpFreq 64"},
    {565, "spk.", "on 0, trig 2, freq 60, kbt 64, res 0, shift 0, level 127"},
    {572, "routes", "spk.fm"},
    {576, "csw.", "on 0, level 127"},
    {578, "voice.", "polyMix 0, polyLevelL 127, polyLevelR 127"},
    {581, "osc1.", "timbre 64"},
    {582, "osc2.", "timbre 64"},
    {583, "fbank.",
     "freq1..3 60, res1..3 0, gc1..3 1, level1..3 127, dFreq 60, dKbt 64, dRes 0, levelHp 127, "
     "levelBp 127, levelLp 127"},
    {601, "dry.",
     "hpStages 0, hp1Freq 60, hp1Res 0, hp1Gc 1, hp2Freq 60, hp2Res 0, hp2Gc 1, "
     "gain (stage) unity, wetFirst 0"},
    {610, "comp.", "out.position 0"},
    {611, "dry.",
     "vowelOn 0, vowelL 0, vowelM 1, vowelR 2, vowelIn 100, vowelSel 64, vowelFreq 64, "
     "vowelRes 64"},
    {619, "routes", "dry.vowelNav, dry.vowelFm"},
    {627, "dry.",
     "envOn 0, env.shape 0, env.attack 0, env.decay 0, env.sustain 64, env.release 0, "
     "env.invert 0"},
    {634, "vg.", "position 0"},
    {635, "ofc.", "on 0, freq 60, res 0, gc 1, levelHp 127, levelBp 127, levelLp 127"},
    {642, "lfo1.", "master 0"},
    {643, "lfo2.", "master 0"},
    {644, "nshelf.", "on 0, freq 60, gain 64, mode 0, inLevel 127"},
    {649, "oeq.", "on 0, freq 60, gain 64, bw 0, inLevel 127"},
    {654, "vf.", "freqA 64"},
    {655, "sub.",
     "on 0, trig 2, offsetA 64, unipolarA 0, levelA 127, offsetB 64, unipolarB 0, levelB 127"},
    {663, "vca.", "smooth 64, shift 0"},
    {665, "vsh1.", "on 0, freq 60, gain 64, mode 0, inLevel 127"},
    {670, "vsh2.", "on 0, freq 60, gain 64, mode 0, inLevel 127"},
    {675, "cch.", "on 0, detune 64, amount 64, levelL 127, levelR 127"},
    {680, "osw.", "on 0, level 127"},
    {682, "ogc.", "on 0, shift 0, ctl 0"},
    {685, "vsm.", "on 0, amp 64, time 64"},
    {688, "routes", "dry.xfadeMod"},
};

// One field after expansion; its place in the vector from expandRows is its table position.
struct Expected {
    std::string name;
    bool stage;
    int def; // integer default, or 1 for a "unity" stage and 0 for "off"
};

// Splits on a comma plus blank. The last item has no separator, so the end of the text stands in
// for one, and stepping two past it ends the loop. An empty text gives one empty item.
std::vector<std::string> splitItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t comma = text.find(", ", pos);
        if (comma == std::string::npos) comma = text.size();
        items.push_back(text.substr(pos, comma - pos));
        pos = comma + 2;
    }
    return items;
}

// Expands the rows; each row must start exactly at its stated position.
std::vector<Expected> expandRows() {
    std::vector<Expected> out;
    for (const Row& row : kRows) {
        // Checked before the row is expanded, so a mismatch points at a wrong count in an earlier
        // row or a wrong position here. EXPECT is used because ASSERT needs a function that
        // returns void.
        EXPECT_EQ(static_cast<int>(out.size()), row.position) << row.group << " " << row.items;
        const std::string group = row.group;
        for (const std::string& item : splitItems(row.items)) {
            if (group == "routes") {
                // The suffixes are in table order. In the row at 110, osc1.pwm is the third name,
                // so its src lands on 118 and its amount on 119.
                for (const char* part : {".src", ".amount", ".constLevel", ".constUnipolar"}) {
                    out.push_back({"route." + item + part, false,
                                   std::string(part) == ".constLevel" ? 64 : 0});
                }
                continue;
            }
            // Only the first blank separates name from value, since a value such as (stage) unity
            // contains one itself.
            const std::size_t blank = item.find(' ');
            const std::string name = item.substr(0, blank);
            const std::string value = item.substr(blank + 1);
            if (value.starts_with("(stage) ")) {
                out.push_back({group + name, true, value == "(stage) unity" ? 1 : 0});
                continue;
            }
            const std::size_t dots = name.find("..");
            if (dots == std::string::npos) {
                out.push_back({group + name, false, std::stoi(value)});
                continue;
            }
            // Walks back from the dots over the first number. In startKey1..32 the dots are at 9
            // and the walk stops at 8, giving the stem startKey, first 1 and last 32. The cast
            // matters because isdigit is undefined for negative char values.
            std::size_t digits = dots;
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
                --digits;
            const std::string stem = name.substr(0, digits);
            const int first = std::stoi(name.substr(digits, dots - digits));
            const int last = std::stoi(name.substr(dots + 2));
            for (int n = first; n <= last; ++n) {
                // With N-1, cmix8.src1 defaults to 0 and cmix8.src8 to 7; a plain number is shared
                // by the whole series.
                const int def = value == "N" ? n : value == "N-1" ? n - 1 : std::stoi(value);
                out.push_back({group + stem + std::to_string(n), false, def});
            }
        }
    }
    return out;
}

// Finds a stage through member pointers and not through the table under test, so a wrong table
// entry can't hide itself. An unknown name makes at throw, which fails the test.
const GainStage& stageMember(const Patch& p, const std::string& name) {
    static const std::map<std::string, GainStage Patch::*> members = {
        {"mod.gainL", &Patch::modGainL},     {"mod.gainR", &Patch::modGainR},
        {"vg.gain", &Patch::vgGain},         {"carrier.synthGain", &Patch::carrierSynthGain},
        {"carrier.scR", &Patch::carrierScR}, {"carrier.mainL", &Patch::carrierMainL},
        {"pg.gain", &Patch::pgGain},         {"ptrk.gain", &Patch::ptrkGain},
        {"vg.postGain", &Patch::vgPostGain}, {"dry.gain", &Patch::dryGain},
    };
    return p.*members.at(name);
}

// Goes through both the name lookup and the index lookup. Null is recorded as a failure, and
// returning -99999 lets the test run on without a null dereference. A bare stage name gives null,
// so stages need a term suffix such as [0].
int value(const Patch& p, const std::string& name) {
    const int32* v = patchValue(p, patchValueIndex(name));
    EXPECT_NE(v, nullptr) << name;
    return v ? *v : -99999;
}

TEST(PatchTable, MatchesAnIndependentExpansionNameByNameAndDefaultByDefault) {
    const std::vector<Expected> expected = expandRows();
    const auto names = patchFieldNames();
    ASSERT_EQ(expected.size(), 692u);
    ASSERT_EQ(names.size(), 692u);

    const Patch p;
    std::vector<int> stagePositions;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        // Stops at the first wrong name, since a single missing or extra field would shift the
        // names after it.
        ASSERT_EQ(names[i], e.name) << "position " << i;
        EXPECT_GE(e.name.size(), 5u);
        EXPECT_LE(e.name.size(), 33u);
        if (e.stage) {
            stagePositions.push_back(static_cast<int>(i));
            EXPECT_EQ(patchValueIndex(e.name + "[0]"), static_cast<int>(i) * 4);
            const GainStage& s = stageMember(p, e.name);
            EXPECT_EQ(s, e.def ? GainStage::unity() : GainStage::off()) << e.name;
        } else {
            EXPECT_EQ(patchValueIndex(e.name), static_cast<int>(i) * 4) << e.name;
            EXPECT_EQ(value(p, e.name), e.def) << e.name;
        }
    }
    // Ten stages, which leaves the 682 integer fields that the next test counts.
    EXPECT_EQ(stagePositions, (std::vector<int>{43, 44, 54, 278, 279, 280, 334, 408, 539, 608}));
}

TEST(PatchTable, EveryIntegerFieldReachesItsOwnMember) {
    // Distinct values everywhere: two entries sharing a member would read back wrong.
    Patch p;
    const auto names = patchFieldNames();
    for (int i = 0; i < kPatchFieldCount; ++i) {
        // patchValue gives null for the ten stages, because their defaults have no terms, so only
        // integer fields are written. All writes finish before the first check; checking in the
        // same loop would miss a later entry that overwrites an earlier one.
        if (int32* v = patchValue(p, i * 4)) *v = 1000 + i;
    }
    int integers = 0;
    for (int i = 0; i < kPatchFieldCount; ++i) {
        if (const int32* v = patchValue(p, i * 4)) {
            EXPECT_EQ(*v, 1000 + i) << names[static_cast<std::size_t>(i)];
            ++integers;
        }
    }
    EXPECT_EQ(integers, 682);
    // Every member is either a named field or a morph word slot.
    EXPECT_EQ(sizeof(Patch), 682 * sizeof(int32) + 10 * sizeof(GainStage) + 8 * sizeof(MorphWord));

    // Spot checks of the member names the Chain reads.
    EXPECT_EQ(p.ioVoiceInput, 1000);
    // The numbers are 1000 plus the table position: osc1. starts at 101 and coarse is its third
    // field, hence 1103. These lines tie names to the right members, which the loops above can't
    // do, as two swapped entries would still read back their own numbers.
    EXPECT_EQ(p.osc[0].coarse, 1103);
    EXPECT_EQ(p.osc[0].pwm.amount, 1119);
    EXPECT_EQ(p.slv[0].fma.src, 1509);
    EXPECT_EQ(p.slv[3].fma.constUnipolar, 1534);
    EXPECT_EQ(p.lfo[0].master, 1642);
    EXPECT_EQ(p.lfo[1].master, 1643);
    EXPECT_EQ(p.dryHpFreq[1], 1605);
    EXPECT_EQ(p.subLevel[1], 1662);
    EXPECT_EQ(p.vshInLevel[1], 1674);
    EXPECT_EQ(p.oscTimbre[1], 1582);
    EXPECT_EQ(p.dryXfadeMod.constUnipolar, 1691);
}

TEST(PatchTable, EveryGainStageFieldReachesItsOwnMember) {
    // Several stages share a default, so only distinct written terms tell them apart.
    const char* stages[] = {"mod.gainL",   "mod.gainR",     "vg.gain", "carrier.synthGain",
                            "carrier.scR", "carrier.mainL", "pg.gain", "ptrk.gain",
                            "vg.postGain", "dry.gain"};
    Patch p;
    // All ten are written before any is read, so a shared member would show the last number
    // written to it.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(setPatchField(p, stages[i], "db:" + std::to_string(i)));
    for (int i = 0; i < 10; ++i) {
        // The member pointer shows that the text reached the right stage; the [0] index then has
        // to lead to that same term.
        const GainStage& s = stageMember(p, stages[i]);
        EXPECT_EQ(s.count, 1) << stages[i];
        EXPECT_EQ(s.terms[0].value, i) << stages[i];
        EXPECT_EQ(value(p, std::string(stages[i]) + "[0]"), i) << stages[i];
    }
}

// Fixed numbers that follow from the positions: osc1.coarse at 103 gives 412, and the last field
// at 691 gives 2764. kMaxValueIndex is 2767 because the last position also reserves four indices,
// though its integer field uses one.
TEST(PatchTable, AnchorsOfTheValueIndex) {
    EXPECT_EQ(patchFieldNames()[0], "io.voiceInput");
    EXPECT_EQ(patchValueIndex("osc1.coarse"), 412);
    EXPECT_EQ(patchValueIndex("route.osc1.pwm.amount"), 476);
    EXPECT_EQ(patchValueIndex("route.dry.xfadeMod.constUnipolar"), 2764);
    EXPECT_EQ(kMaxValueIndex, 2767);
    Patch p;
    ASSERT_TRUE(setPatchField(p, "vsm.time", "9"));
    EXPECT_EQ(*patchValue(p, 2748), 9);
}

// Array elements count from zero while names count from one, so vocBand[15] is voc.band16 and
// slv[3] is slv4. Route members carry the route. prefix in their names.
TEST(PatchTable, AMemberOfTheCompileTimePatchNamesItsOwnField) {
    // The compiler maps a member's address to its table position: nested records,
    // array elements and both ends of the table land on the field of that name.
    const struct {
        FieldName field;
        const char* name;
    } cases[] = {
        {kField.ioVoiceInput, "io.voiceInput"},
        {kField.osc[0].coarse, "osc1.coarse"},
        {kField.osc[1].pwm.constLevel, "route.osc2.pwm.constLevel"},
        {kField.slv[3].fma.amount, "route.slv4.fma.amount"},
        {kField.lfo[1].slaveKind, "lfo2.slaveKind"},
        {kField.vocBand[15], "voc.band16"},
        {kField.sbPartial[5].mute, "sb.partial6.mute"},
        {kField.dryHpFreq[1], "dry.hp2Freq"},
        {kField.vsmTime, "vsm.time"},
        {kField.dryXfadeMod.constUnipolar, "route.dry.xfadeMod.constUnipolar"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.field.valueIndex(), patchValueIndex(c.name)) << c.name;
    EXPECT_FALSE(FieldName{}.named());
}

// Compares the two patches in two ways: the loop finds the integer fields that differ and checks
// both values, and undoing the eight changes must then give back the whole record.
TEST(PatchDefaults, RecordAndInitPatchDifferInExactlyEightFields) {
    const Patch record;
    const Patch init = initPatch();
    // Each pair holds the record's default first and the init patch's value second.
    const std::map<std::string, std::pair<int, int>> changed = {
        {"arch.synthesis", {0, 1}}, {"midi.voices", {1, 4}},   {"voc.level", {64, 98}},
        {"vca.attack", {0, 23}},    {"vca.decay", {0, 77}},    {"vca.sustain", {64, 127}},
        {"vca.release", {0, 51}},   {"out.level", {100, 127}},
    };
    const auto names = patchFieldNames();
    int differences = 0;
    for (int i = 0; i < kPatchFieldCount; ++i) {
        const int32* a = patchValue(record, i * 4);
        const int32* b = patchValue(init, i * 4);
        // Null means a stage without terms, which the loop can't compare; the undone check below
        // covers stages.
        if (!a || *a == *b) continue;
        ++differences;
        const auto it = changed.find(std::string(names[static_cast<std::size_t>(i)]));
        ASSERT_NE(it, changed.end()) << names[static_cast<std::size_t>(i)];
        EXPECT_EQ(*a, it->second.first);
        EXPECT_EQ(*b, it->second.second);
    }
    // The lookup alone would still pass if one of the eight changes were missing, so the count is
    // needed too.
    EXPECT_EQ(differences, 8);

    Patch undone = init;
    undone.archSynthesis = 0;
    undone.midiVoices = 1;
    undone.vocLevel = 64;
    undone.vcaAttack = undone.vcaDecay = undone.vcaRelease = 0;
    undone.vcaSustain = 64;
    undone.outLevel = 100;
    EXPECT_EQ(undone, record); // stages and morph slots untouched

    for (const Patch* p : {&record, &init}) {
        EXPECT_EQ(value(*p, "voc.band7"), 7);
        EXPECT_EQ(value(*p, "cmix8.src1"), 0);
        EXPECT_EQ(value(*p, "cmix8.src8"), 7);
        EXPECT_EQ(value(*p, "vuv.noiseColor"), 41);
        EXPECT_EQ(value(*p, "midi.startKey32"), 64);
        EXPECT_FALSE(p->modGainR.on);
        EXPECT_EQ(p->vgPostGain, GainStage::unity());
        for (const MorphWord& m : p->morphWords) EXPECT_EQ(m, (MorphWord{-1, 0}));
    }
}

// b is reset to a between the changes, so a single difference decides each comparison.
TEST(PatchCompare, ComparesFieldByFieldIncludingStagesAndMorphWords) {
    static_assert(std::is_trivially_copyable_v<Patch>);
    Patch a, b;
    EXPECT_EQ(a, b);
    b.morphWords[7].word = 1;
    EXPECT_NE(a, b);
    b = a;
    // This makes a difference only because an unused term doesn't hold 0 by default. As equality
    // includes unused terms, code that shortens a stage has to reset the terms it drops, or two
    // stages with the same terms in use would compare unequal.
    b.ptrkGain.terms[3].value = 0; // beyond the count, still part of the record
    EXPECT_NE(a, b);
    b = a;
    b.slv[3].fma.amount = 5;
    EXPECT_NE(a, b);
}

// A failed call may still change the field. A number at the start is stored before the rest of the
// text fails, so 12x returns false and leaves 12, while a text with no leading number, or one
// outside int32, leaves 64. A plus sign is refused; leading zeros are accepted and read as
// decimal.
TEST(SetPatchField, IntegerFieldsTakeWholeDecimalInt32Texts) {
    struct Case {
        const char* text;
        bool ok;
        int stored; // field value afterwards, starting from 64
    };
    const Case cases[] = {
        {"-5", true, -5},
        {"0", true, 0},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"+5", false, 64},
        {" 5", false, 64},
        {"5 ", false, 5}, // the leading number is written before the blank fails it
        {"12x", false, 12},
        {"", false, 64},
        {"-", false, 64},
        {"off", false, 64},
        {"2147483648", false, 64},
        {"-2147483649", false, 64},
        {"99999999999999999999", false, 64},
    };
    for (const Case& c : cases) {
        // A new Patch for each case, because a rejected text can leave its number behind.
        Patch p;
        EXPECT_EQ(setPatchField(p, "osc1.coarse", c.text), c.ok) << c.text;
        EXPECT_EQ(p.osc[0].coarse, c.stored) << c.text;
    }
    Patch p;
    EXPECT_TRUE(setPatchField(p, "out.level", "100000")); // no range check
    EXPECT_EQ(p.outLevel, 100000);
}

// The final comparison shows that an unknown name leaves the entire record as it was, unlike a bad
// value for a known field.
TEST(SetPatchField, NamesMatchExactly) {
    Patch p;
    EXPECT_FALSE(setPatchField(p, "OSC1.coarse", "1"));
    EXPECT_FALSE(setPatchField(p, "osc1.coarse ", "1"));
    EXPECT_FALSE(setPatchField(p, "osc1", "1"));
    EXPECT_FALSE(setPatchField(p, "", "1"));
    EXPECT_EQ(p, Patch{});
}

// The stage ends up as unity plus the terms read before any error, so amp:1,,amp:2 returns false
// and keeps only amp 1. One comma at the end is allowed, even after the fourth term, but a comma
// at the start or a fifth term fails. An empty text means unity. The word off counts only as the
// whole text: with a comma after it the call fails and the stage stays on.
TEST(SetPatchField, GainStageTexts) {
    using K = GainStage::Kind;
    struct Case {
        const char* text;
        bool ok;
        bool on;
        std::vector<GainStage::Term> terms;
    };
    const Case cases[] = {
        {"amp:105", true, true, {{K::amp, 105}}},
        {"amp:105,", true, true, {{K::amp, 105}}},
        {"db:-60", true, true, {{K::db, -60}}},
        {"mixer:1,amp:2,levmult:3,xfade1:4",
         true,
         true,
         {{K::mixer, 1}, {K::amp, 2}, {K::levmult, 3}, {K::xfade1, 4}}},
        {"xfade2:0,outlevel:1,polyareain:2",
         true,
         true,
         {{K::xfade2, 0}, {K::outlevel, 1}, {K::polyareain, 2}}},
        {"unity", true, true, {}},
        {"", true, true, {}},
        {"off", true, false, {}},
        {",amp:105", false, true, {}},
        {",", false, true, {}},
        {"amp:1,,amp:2", false, true, {{K::amp, 1}}},
        {"amp", false, true, {}},
        {"gain:3", false, true, {}},
        {"Amp:3", false, true, {}},
        {"amp:+3", false, true, {}},
        {"amp:3:4", false, true, {}},
        {"amp:1,amp:2,amp:3,amp:4,amp:5",
         false,
         true,
         {{K::amp, 1}, {K::amp, 2}, {K::amp, 3}, {K::amp, 4}}},
        {"amp:1,amp:2,amp:3,amp:4,",
         true,
         true,
         {{K::amp, 1}, {K::amp, 2}, {K::amp, 3}, {K::amp, 4}}},
        {"off,", false, true, {}},
    };
    for (const Case& c : cases) {
        Patch p;
        // Two terms of other kinds go in first. Cases with fewer terms then show that the old ones
        // are cleared, as the comparison below includes unused terms.
        ASSERT_TRUE(setPatchField(p, "vg.gain", "polyareain:9,db:8")); // to be replaced
        EXPECT_EQ(setPatchField(p, "vg.gain", c.text), c.ok) << c.text;
        GainStage want = c.on ? GainStage::unity() : GainStage::off();
        for (const GainStage::Term& t : c.terms)
            want.terms[static_cast<std::size_t>(want.count++)] = t;
        EXPECT_EQ(p.vgGain, want) << c.text;
    }
}

// A term name resolves to the position times 4 plus the term number: vg.gain is at 54, so [1] is
// 54 * 4 + 1 = 217. No Patch is involved, so the name of an unused term still has an index;
// patchValue is what returns null for it. The number must be 0 to 3 in plain digits. Leading zeros
// pass, so [01] gives 173, but signs, blanks and extra brackets give -1. An integer field takes no
// brackets, and a stage can't do without them.
TEST(PatchValueIndex, TermNamesAndRejections) {
    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"vg.gain[1]", 217},
        {"mod.gainL[0]", 172},
        {"mod.gainL[3]", 175},
        {"dry.gain[2]", 2434},
        {"mod.gainL[4]", -1},
        {"mod.gainL[-1]", -1},
        {"mod.gainL[]", -1},
        {"mod.gainL[1", -1},
        {"mod.gainL", -1},
        {"mod.gainL[01]", 173},
        {"mod.gainL[+1]", -1},
        {"mod.gainL[ 1]", -1},
        {"mod.gainL[1]]", -1},
        {"mod.gainL[[1]", -1},
        {"mod.gainL [1]", -1},
        {"osc1.coarse[0]", -1},
        {"osc1.pw[0]", -1},
        {"osc1.Coarse", -1},
        {"[", -1},
        {"[0]", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(patchValueIndex(c.name), c.index) << c.name;
}

TEST(PatchValue, NullForEveryIndexThatNamesNothing) {
    Patch p;
    ASSERT_TRUE(setPatchField(p, "vg.gain", "amp:42"));
    // Comparing addresses shows that the pointer leads into the record itself, so a write through
    // it changes the patch.
    EXPECT_EQ(patchValue(p, 216), &p.vgGain.terms[0].value);
    EXPECT_EQ(*patchValue(p, 216), 42);
    // vg.gain[1] is a valid name for this index, but the stage holds one term, so the answer
    // depends on the current contents of the patch.
    EXPECT_EQ(patchValue(p, 217), nullptr); // beyond the count
    EXPECT_EQ(patchValue(p, 413), nullptr); // term 1 of an integer field
    EXPECT_EQ(patchValue(p, 415), nullptr);
    EXPECT_EQ(patchValue(p, 412), &p.osc[0].coarse);
    EXPECT_EQ(patchValue(p, 2764), &p.dryXfadeMod.constUnipolar);
    // Negative, beyond 2767, and terms 1..3 of the last (integer) field.
    for (int index : {-1, -4, 2765, 2766, 2767, 2768, INT32_MIN, INT32_MAX})
        EXPECT_EQ(patchValue(p, index), nullptr) << index;
    const Patch& cp = p;
    EXPECT_EQ(patchValue(cp, 216), &p.vgGain.terms[0].value);
    EXPECT_EQ(patchValue(cp, -5), nullptr);
    // A stage's count written out of range still never reaches past its four terms.
    p.vgGain.count = 100;
    // 219 is term 3 of position 54, the stage's last; 220 already belongs to the next field,
    // vf.type.
    EXPECT_EQ(patchValue(p, 219), &p.vgGain.terms[3].value);
}

} // namespace
} // namespace zarn
