// Parameter ramps: after a patch application each of the 320 ramp slots either
// settles at once or glides towards its new word at 4096 Hz, at most 25 at a time.
// The slot table says what each slot stands for.
#include "dsp/tables.h"
#include "engine/chain.h"
#include "engine/chain_slots.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace zarn {

namespace {

using slots::act;
using slots::eachBlock;
using slots::eachVoice;
using slots::Op;
// The selector values of the patch fields (patch/selectors.h).
using namespace sel;

// ---- the slot table ----

struct SlotDesc {
    std::uint8_t group;
    std::uint8_t i;
    std::uint8_t j;
};

constexpr int kGroups = 82;
constexpr int kArchiveGroup = 68;
constexpr int kMoreGroup = 81;
constexpr int kRouteGroup = 62;

// Slots per group: i outer, j inner.
struct GroupSize {
    std::uint8_t ni;
    std::uint8_t nj;
};
constexpr GroupSize kGroupSize[kGroups] = {
    {9, 4}, {3, 1},  {1, 1},  {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},  {1, 1},  // 0-9
    {1, 1}, {1, 1},  {1, 1},  {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},  {1, 1},  // 10-19
    {1, 1}, {2, 7},  {3, 3},  {6, 2}, {1, 1}, {1, 1}, {3, 1}, {8, 1}, {3, 1},  {10, 1}, // 20-29
    {3, 1}, {14, 1}, {2, 2},  {1, 1}, {1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1},  {1, 1},  // 30-39
    {1, 1}, {1, 1},  {8, 1},  {1, 1}, {1, 1}, {1, 1}, {6, 1}, {1, 1}, {1, 1},  {2, 3},  // 40-49
    {1, 1}, {1, 1},  {1, 1},  {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},  {1, 1},  // 50-59
    {1, 1}, {1, 1},  {30, 1}, {2, 1}, {2, 1}, {3, 1}, {2, 1}, {2, 4}, {24, 1}, {3, 1},  // 60-69
    {1, 1}, {4, 1},  {1, 1},  {2, 1}, {3, 2}, {3, 1}, {6, 1}, {2, 2}, {4, 1},  {2, 1},  // 70-79
    {3, 1}, {22, 1},                                                                    // 80-81
};

struct SlotTable {
    SlotDesc desc[Chain::kRampCapacity];
    int32 count;
};

constexpr SlotTable makeSlotTable() {
    SlotTable t{};
    int k = 0;
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kGroupSize[g].ni; ++i)
            for (int j = 0; j < kGroupSize[g].nj; ++j)
                t.desc[k++] = {static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(i),
                               static_cast<std::uint8_t>(j)};
    t.count = k;
    return t;
}

constexpr SlotTable kSlots = makeSlotTable();
static_assert(kSlots.count == Chain::kRampSlots);

// ---- names ----

constexpr const char* kGains[] = {"mod.gainL",         "mod.gainR",   "vg.gain",
                                  "carrier.synthGain", "carrier.scR", "carrier.mainL",
                                  "pg.gain",           "ptrk.gain",   "dry.gain"};
constexpr const char* kOscp[] = {"fine", "kbt", "pw", "pma1", "pma2", "pwma", "shape"};
constexpr const char* kSlvp[] = {"fine", "pw", "pwma"};
constexpr const char* kCfp[] = {"freq",   "kbt",     "res",      "fm1",       "fm2",
                                "resMod", "vowelIn", "vowelSel", "vowelFreq", "vowelRes"};
constexpr const char* kPhp[] = {"rate",     "cfMod",  "center", "spreadMod",
                                "feedback", "spread", "depth",  "inLevel"};
constexpr const char* kShelfp[] = {"freq", "gain", "inLevel"};
constexpr const char* kLfop[] = {"rate", "phase", "rateMod"};
constexpr const char* kDrum[] = {"osc1Pitch", "osc2Dtune", "osc1Decay", "osc2Decay", "osc1Level",
                                 "osc2Level", "filtFreq",  "filtRes",   "filtSwp",   "filtDcy",
                                 "bendAmt",   "bendDecay", "click",     "noise"};
constexpr const char* kVdivp[] = {"Freq", "Kbt", "Res", "Fm"};
// The vph slots use these entries of kPhp.
constexpr int kVphPhp[] = {0, 2, 4, 5, 6, 7};

// Names of the groups whose slots are listed in full, by group; null for groups
// whose names are formatted.
struct NameList {
    int group;
    const char* names[6];
};
constexpr NameList kListed[] = {
    {2, {"mod.xfade"}},
    {4, {"vf.freqB"}},
    {5, {"vf.freqD"}},
    {6, {"vf.resD"}},
    {7, {"eq.inLevel"}},
    {8, {"gate.in.attack"}},
    {9, {"gate.in.release"}},
    {10, {"comp.in.attack"}},
    {11, {"comp.in.release"}},
    {12, {"vef.attack"}},
    {13, {"vef.release"}},
    {14, {"vuv.lp"}},
    {15, {"vuv.hp"}},
    {16, {"vuv.lpEf.attack"}},
    {17, {"vuv.lpEf.release"}},
    {18, {"vuv.hpEf.attack"}},
    {19, {"vuv.hpEf.release"}},
    {20, {"voc.level"}},
    {24, {"noise.color"}},
    {25, {"vuv.noiseColor"}},
    {33, {"port.time"}},
    {34, {"voice.outLevel"}},
    {35, {"dry.xfade"}},
    {36, {"dry.levelDry", "dry.levelWet"}},
    {37, {"gate.out.attack"}},
    {38, {"gate.out.release"}},
    {39, {"od.amount"}},
    {40, {"comp.out.attack"}},
    {41, {"comp.out.release"}},
    {43, {"ch.detune"}},
    {44, {"ch.amount"}},
    {45, {"out.level"}},
    {47, {"pan.pan"}},
    {48, {"pan.mod"}},
    {50, {"ring.depth"}},
    {51, {"ring.depthMod"}},
    {52, {"ring.efAttack"}},
    {53, {"ring.efRelease"}},
    {54, {"ring.oscFine"}},
    {55, {"ring.oscPitch"}},
    {56, {"ring.pan"}},
    {57, {"ring.panMod"}},
    {58, {"ring.outLevel"}},
    {59, {"ptrk.attack"}},
    {60, {"ptrk.release"}},
    {61, {"ptrk.smooth"}},
    {63, {"fold.wrap", "fold.selfMod"}},
    {64, {"nkey.attack", "nkey.release"}},
    {65, {"nkey.filterFreq", "nkey.filterKbt", "nkey.filterRes"}},
    {66, {"vdiv.trimFreq", "vdiv.trimRes"}},
    {69, {"omix.levelDry", "omix.levelL", "omix.levelR"}},
    {70, {"noise.hpFreq"}},
    {71, {"spk.freq", "spk.kbt", "spk.res", "spk.fm"}},
    {72, {"csw.level"}},
    {73, {"voice.polyLevelL", "voice.polyLevelR"}},
    {75, {"fbank.dFreq", "fbank.dKbt", "fbank.dRes"}},
    {76,
     {"fbank.level1", "fbank.level2", "fbank.level3", "fbank.levelHp", "fbank.levelBp",
      "fbank.levelLp"}},
    {78, {"dry.vowelIn", "dry.vowelSel", "dry.vowelFreq", "dry.vowelRes"}},
    {79, {"ofc.freq", "ofc.res"}},
    {80, {"ofc.levelHp", "ofc.levelBp", "ofc.levelLp"}},
};

void formatName(const SlotDesc& d, char* out, std::size_t size) {
    const int i = d.i, j = d.j;
    for (const NameList& l : kListed) {
        if (l.group == d.group) {
            std::snprintf(out, size, "%s", l.names[i]);
            return;
        }
    }
    switch (d.group) {
    case 0:
        std::snprintf(out, size, "%s[%d]", kGains[i], j);
        break;
    case 1:
        std::snprintf(out, size, "mod.mixer.level%d", i + 1);
        break;
    case 3:
        std::snprintf(out, size, "mod.noise%d.color", i + 1);
        break;
    case 21:
        std::snprintf(out, size, "osc%d.%s", i + 1, kOscp[j]);
        break;
    case 22:
        std::snprintf(out, size, "slv%d.%s", i + 1, kSlvp[j]);
        break;
    case 23:
        std::snprintf(out, size, "sb.partial%d.%s", i + 1, j == 0 ? "fine" : "level");
        break;
    case 26:
        std::snprintf(out, size, "cmix3.level%d", i + 1);
        break;
    case 27:
        std::snprintf(out, size, "cmix8.level%d", i + 1);
        break;
    case 28:
        std::snprintf(out, size, "vuv.noiseLevel%d", i + 1);
        break;
    case 29:
        std::snprintf(out, size, "cf.%s", kCfp[i]);
        break;
    case 30:
        std::snprintf(out, size, "shelf.%s", kShelfp[i]);
        break;
    case 31:
        std::snprintf(out, size, "drum.%s", kDrum[i]);
        break;
    case 32:
        std::snprintf(out, size, "lfo%d.%s", i + 1, kLfop[j]);
        break;
    case 42:
        std::snprintf(out, size, "ph.%s", kPhp[i]);
        break;
    case 46:
        std::snprintf(out, size, "vph.%s", kPhp[kVphPhp[i]]);
        break;
    case 49:
        std::snprintf(out, size, "olfo%d.%s", i + 1, kLfop[j]);
        break;
    case 62:
        std::snprintf(out, size, "route.%s.constLevel", Chain::routeNames[i]);
        break;
    case 67:
        std::snprintf(out, size, "vdiv.%c%s", i == 0 ? 'a' : 'b', kVdivp[j]);
        break;
    case 68:
        std::snprintf(out, size, "%s", archiveRampSlotName(i));
        break;
    case 74:
        std::snprintf(out, size, "fbank.%s%d", j == 0 ? "freq" : "res", i + 1);
        break;
    case 77:
        std::snprintf(out, size, "dry.hp%d%s", i + 1, j == 0 ? "Freq" : "Res");
        break;
    case 81:
        std::snprintf(out, size, "%s", moreRampSlotName(i));
        break;
    default:
        out[0] = '\0';
        break;
    }
}

// ---- parameter maps ----

constexpr EqShelving::Param kShelfParam[] = {EqShelving::Param::freq, EqShelving::Param::gain,
                                             EqShelving::Param::inputLvl};
constexpr FilterE::Param kNkeyParam[] = {FilterE::Param::frequency, FilterE::Param::kbt,
                                         FilterE::Param::resonance};
constexpr FilterD::Param kVdivParam[] = {FilterD::Param::frequency, FilterD::Param::kbt,
                                         FilterD::Param::resonance, FilterD::Param::freqMa};
constexpr VocalFilter::Param kDryVowelParam[] = {
    VocalFilter::Param::level, VocalFilter::Param::navigator, VocalFilter::Param::frequency,
    VocalFilter::Param::resonance};
constexpr Phaser::Param kPhpParam[] = {Phaser::Param::rate,       Phaser::Param::cfMod,
                                       Phaser::Param::centerFreq, Phaser::Param::spreadMod,
                                       Phaser::Param::feedback,   Phaser::Param::spread,
                                       Phaser::Param::depth,      Phaser::Param::inputLevel};

// Every drum Param but the filter type and the mute.
constexpr DrumSynth::Param drumParam(int i) {
    return static_cast<DrumSynth::Param>(i < 10 ? i : i + 1);
}

// Oscillator types ("oscN.type") and the seven oscillator slots.
enum OscSlot { kFine, kKbt, kPw, kPma1, kPma2, kPwma, kShape, kOscSlots };

constexpr MasterOsc::Param kMasterMap[kOscSlots] = {
    MasterOsc::Param::fine, MasterOsc::Param::kbt,  MasterOsc::Param::fine, MasterOsc::Param::pma1,
    MasterOsc::Param::pma2, MasterOsc::Param::fine, MasterOsc::Param::fine};
constexpr OscA::Param kOscAMap[kOscSlots] = {
    OscA::Param::fine, OscA::Param::kbt,  OscA::Param::pw,  OscA::Param::pma1,
    OscA::Param::pma2, OscA::Param::pwma, OscA::Param::wave};
constexpr OscB::Param kOscBMap[kOscSlots] = {
    OscB::Param::fine, OscB::Param::kbt,  OscB::Param::wave, OscB::Param::pma1,
    OscB::Param::pma2, OscB::Param::pwma, OscB::Param::wave};
constexpr SpectralOsc::Param kSpectralMap[kOscSlots] = {
    SpectralOsc::Param::fine, SpectralOsc::Param::kbt,  SpectralOsc::Param::mute,
    SpectralOsc::Param::pma1, SpectralOsc::Param::pma2, SpectralOsc::Param::mute,
    SpectralOsc::Param::shape};
constexpr FormantOsc::Param kFormantMap[kOscSlots] = {
    FormantOsc::Param::fine, FormantOsc::Param::kbt,  FormantOsc::Param::fine,
    FormantOsc::Param::pma1, FormantOsc::Param::pma2, FormantOsc::Param::fine,
    FormantOsc::Param::fine};
// Shift of each slot by type; types outside 1..5 (row 0) never ramp.
constexpr int kOscShift[6][kOscSlots] = {
    {0, 0, 0, 0, 0, 0, 0}, {4, 4, 0, 4, 4, 0, 0}, {4, 5, 5, 5, 5, 5, 0},
    {4, 4, 0, 4, 4, 5, 0}, {4, 0, 0, 4, 4, 0, 4}, {4, 0, 0, 4, 4, 0, 0},
};

// Slave slots.
constexpr OscSlvB::Param kSlaveBMap[] = {OscSlvB::Param::fine, OscSlvB::Param::pw,
                                         OscSlvB::Param::pwma};

// The morph-index entry of oscillator n's slot, or -1 for a slot without one.
int oscMorphEntry(int n, int slot) {
    switch (slot) {
    case kPma1:
        return n;
    case kPma2:
        return 2 + n;
    case kPwma:
        return 4 + n;
    case kPw:
        return 6 + n;
    case kKbt:
        return 8 + n;
    default:
        return -1;
    }
}

// The word of the first used morph word slot of p naming table entry `entry`.
bool morphFirst(const Patch& p, int entry, int& word) {
    if (entry < 0) return false;
    const int32 index = morphValueIndexTable()[static_cast<std::size_t>(entry)];
    for (const MorphWord& m : p.morphWords) {
        if (m.valueIndex >= 0 && m.valueIndex == index) {
            word = m.word;
            return true;
        }
    }
    return false;
}

// The carrier filter Param of cf slot `index` under "cf.type", or -1.
int cfParam(int type, int index) {
    constexpr int kNone = -1;
    using E = FilterE::Param;
    using F = FilterF::Param;
    using C = FilterC::Param;
    using D = FilterD::Param;
    using V = VocalFilter::Param;
    const auto n = [](auto p) { return static_cast<int>(p); };
    static const int table[6][10] = {
        {n(E::frequency), n(E::kbt), n(E::resonance), n(E::freqMa1), n(E::freqMa2), n(E::resMa),
         kNone, kNone, kNone, kNone},
        {n(F::frequency), n(F::kbt), n(F::resonance), n(F::freqMa1), n(F::freqMa2), kNone, kNone,
         kNone, kNone, kNone},
        {n(C::frequency), kNone, n(C::resonance), kNone, kNone, kNone, kNone, kNone, kNone, kNone},
        {n(D::frequency), n(D::kbt), n(D::resonance), n(D::freqMa), kNone, kNone, kNone, kNone,
         kNone, kNone},
        {kNone, kNone, kNone, kNone, kNone, kNone, n(V::level), n(V::navigator), n(V::frequency),
         n(V::resonance)},
        {n(FilterB::Param::frequency), kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
         kNone},
    };
    if (type < kCfE || type > kCfB || index < 0 || index > 9) return kNone;
    return table[type - 1][index];
}

constexpr LfoA::Param kOlfoAParam[] = {LfoA::Param::rate, LfoA::Param::phase, LfoA::Param::rateMod};

constexpr GainStageProc Chain::*kGainStages[] = {
    &Chain::modGainL, &Chain::modGainR, &Chain::vgGain,   &Chain::synthGain, &Chain::scR,
    &Chain::mainL,    &Chain::pgGain,   &Chain::ptrkGain, &Chain::dryGain};
enum GainIndex { kModGainL, kModGainR, kPtrkGain = 7, kDryGain = 8 };

int32 outLevelWord(int32 value) {
    return synth_tables::kOutLevel[static_cast<std::size_t>(knob::clamp(value))];
}

template <typename M> auto mixerLevel(int i) {
    return static_cast<typename M::Param>(i);
}

// ---- the slots ----

// Everything that slot `slot` is: its shift, its target and its write, by group.
template <Op op, typename C> int slotDo(C& c, int slot, int w) {
    const SlotDesc d = kSlots.desc[slot];
    const int i = d.i, j = d.j;
    const Patch& p = c.patch;
    const auto on = [](int32 field) { return field != 0; };

    switch (d.group) {
    case 0: {
        auto& g = c.*kGainStages[i];
        int shift = g.on ? g.rampShift(j) : 0;
        if ((i == kModGainL || i == kModGainR) && p.modMix != 0) shift = 0;
        if (i == kPtrkGain && !on(p.ptrkOn)) shift = 0;
        if (i == kDryGain && !on(p.dryMode)) shift = 0;
        return act<op>(
            shift, [&] { return g.word(j); }, [&](auto x) { g.setWord(j, x); }, w);
    }
    case 1:
        return act<op>(
            p.modMix == kModMixer ? 5 : 0, [&] { return c.modMixer.word(mixerLevel<Mixer3>(i)); },
            [&](auto x) { c.modMixer.setWord(mixerLevel<Mixer3>(i), x); }, w);
    case 2:
        return act<op>(
            p.modMix == kModXfade ? 4 : 0, [&] { return c.modXfade.word(XFade::Param::crossfade); },
            [&](auto x) { c.modXfade.setWord(XFade::Param::crossfade, x); }, w);
    case 3:
        return act<op>(
            p.modMix == kModMixer ? 5 : 0, [&] { return c.modNoise[i].color(); },
            [&](auto x) { c.modNoise[i].setColorWord(x); }, w);
    case 4:
        return act<op>(
            p.vfType == kVfB ? 4 : 0, [&] { return c.vfB.word(FilterB::Param::frequency); },
            [&](auto x) { c.vfB.setWord(FilterB::Param::frequency, x); }, w);
    case 5:
    case 6: {
        const auto param = d.group == 5 ? FilterD::Param::frequency : FilterD::Param::resonance;
        return act<op>(
            p.vfType == kVfD ? 4 : 0, [&] { return c.vfD.word(param); },
            [&](auto x) { c.vfD.setWord(param, x); }, w);
    }
    case 7:
        return act<op>(
            on(p.eqOn) ? 4 : 0, [&] { return c.eq.word(EqMid::Param::inputLvl); },
            [&](auto x) { c.eq.setWord(EqMid::Param::inputLvl, x); }, w);
    case 8:
    case 9: {
        const auto param = d.group == 8 ? Expander::Param::attack : Expander::Param::release;
        return act<op>(
            on(p.gateInOn) ? 4 : 0, [&] { return c.gateIn.word(param); },
            [&](auto x) { c.gateIn.setWord(param, x); }, w);
    }
    case 10:
    case 11: {
        const auto param = d.group == 10 ? Compressor::Param::attack : Compressor::Param::release;
        return act<op>(
            on(p.compInOn) ? 4 : 0, [&] { return c.compIn.word(param); },
            [&](auto x) { c.compIn.setWord(param, x); }, w);
    }
    case 12:
    case 13: {
        const bool release = d.group == 13;
        return act<op>(
            4, [&] { return c.vef.word(release); }, [&](auto x) { c.vef.setWord(release, x); }, w);
    }
    case 14:
        return act<op>(
            on(p.vuvOn) ? 4 : 0, [&] { return c.vuvLp.word(FilterA::Param::frequency); },
            [&](auto x) { c.vuvLp.setWord(FilterA::Param::frequency, x); }, w);
    case 15:
        return act<op>(
            on(p.vuvOn) ? 4 : 0, [&] { return c.vuvHp.word(FilterB::Param::frequency); },
            [&](auto x) { c.vuvHp.setWord(FilterB::Param::frequency, x); }, w);
    case 16:
    case 17:
    case 18:
    case 19: {
        auto& f = d.group < 18 ? c.vuvLpFollower : c.vuvHpFollower;
        const bool release = d.group % 2 == 1;
        return act<op>(
            on(p.vuvOn) ? 4 : 0, [&] { return f.word(release); },
            [&](auto x) { f.setWord(release, x); }, w);
    }
    case 20:
        return act<op>(
            5, [&] { return c.synthesis.levelWord(); },
            [&](auto x) {
                c.synthesis.gainWord = x;
                eachVoice(c, [&](auto& v) { v.synthesis.gainWord = x; });
            },
            w);
    case 21: {
        const int32 type = p.osc[i].type;
        const int row = type >= kOscMaster && type <= kOscFormant ? type : 0;
        return act<op>(
            kOscShift[row][j],
            [&] {
                int m = 0;
                if (morphFirst(p, oscMorphEntry(i, j), m)) return m;
                const auto& v = c.voices[0];
                switch (type) {
                case kOscMaster:
                    return v.masterOsc[i].word(kMasterMap[j]);
                case kOscA:
                    return v.oscA[i].word(kOscAMap[j]);
                case kOscB:
                    return v.oscB[i].word(kOscBMap[j]);
                case kOscSpectral:
                    return v.spectralOsc[i].word(kSpectralMap[j]);
                case kOscFormant:
                    return v.formantOsc[i].word(kFormantMap[j]);
                default:
                    return 0;
                }
            },
            [&](auto x) {
                eachVoice(c, [&](auto& v) {
                    switch (type) {
                    case kOscMaster:
                        v.masterOsc[i].setWord(kMasterMap[j], x);
                        break;
                    case kOscA:
                        v.oscA[i].setWord(kOscAMap[j], x);
                        break;
                    case kOscB:
                        v.oscB[i].setWord(kOscBMap[j], x);
                        break;
                    case kOscSpectral:
                        v.spectralOsc[i].setWord(kSpectralMap[j], x);
                        break;
                    case kOscFormant:
                        v.formantOsc[i].setWord(kFormantMap[j], x);
                        break;
                    default:
                        break;
                    }
                });
            },
            w);
    }
    case 22: {
        const int32 type = p.slv[i].type;
        const int shift = type == kSlaveC || type == kSlaveE ? (j == 0 ? 4 : 0)
                          : type == kSlaveB                  ? 4
                                                             : 0;
        return act<op>(
            shift,
            [&] {
                int m = 0;
                if (j > 0 && morphFirst(p, (j == 1 ? 10 : 13) + i, m)) return m;
                const auto& v = c.voices[0];
                if (type == kSlaveC) return v.slaveC[i].word(OscSlvC::Param::fine);
                if (type == kSlaveE) return v.slaveE[i].word(OscSlvE::Param::fine);
                return v.slaveB[i].word(kSlaveBMap[j]);
            },
            [&](auto x) {
                eachVoice(c, [&](auto& v) {
                    if (type == kSlaveC)
                        v.slaveC[i].setWord(OscSlvC::Param::fine, x);
                    else if (type == kSlaveE)
                        v.slaveE[i].setWord(OscSlvE::Param::fine, x);
                    else
                        v.slaveB[i].setWord(kSlaveBMap[j], x);
                });
            },
            w);
    }
    case 23: {
        const auto param = j == 0 ? OscSineBank::Param::fine : OscSineBank::Param::level;
        return act<op>(
            on(p.sbOn) ? 4 : 0, [&] { return c.voices[0].sineBank.word(param, i); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.sineBank.setWord(param, i, x); }); }, w);
    }
    case 24:
        return act<op>(
            on(p.noiseOn) ? 5 : 0, [&] { return c.voices[0].carrierNoise.color(); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.carrierNoise.setColorWord(x); }); }, w);
    case 25:
        return act<op>(
            on(p.vuvOn) ? 5 : 0, [&] { return c.voices[0].vuvNoise.color(); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.vuvNoise.setColorWord(x); }); }, w);
    case 26:
        return act<op>(
            p.cmixType == kCmix3 ? 5 : 0,
            [&] {
                int m = 0;
                if (archiveMixerMorphWord(p, i, m)) return m;
                return c.cmixMixer.word(mixerLevel<Mixer3>(i));
            },
            [&](auto x) { c.cmixMixer.setWord(mixerLevel<Mixer3>(i), x); }, w);
    case 27:
        return act<op>(
            p.cmixType == kCmix8 ? 5 : 0, [&] { return c.cmix8.word(mixerLevel<Mixer8>(i)); },
            [&](auto x) { c.cmix8.setWord(mixerLevel<Mixer8>(i), x); }, w);
    case 28:
        return act<op>(
            on(p.vuvOn) ? 5 : 0, [&] { return c.vuvNoiseMixer.word(mixerLevel<Mixer3>(i)); },
            [&](auto x) { c.vuvNoiseMixer.setWord(mixerLevel<Mixer3>(i), x); }, w);
    case 29: {
        const int32 type = p.cfType;
        const int param = cfParam(type, i);
        return act<op>(
            param >= 0 ? 4 : 0,
            [&] {
                const auto& v = c.voices[0];
                switch (param < 0 ? 0 : type) {
                case kCfE:
                    return v.cfE.word(static_cast<FilterE::Param>(param));
                case kCfF:
                    return v.cfF.word(static_cast<FilterF::Param>(param));
                case kCfC:
                    return v.cfC.word(static_cast<FilterC::Param>(param));
                case kCfD:
                    return v.cfD.word(static_cast<FilterD::Param>(param));
                case kCfVowel:
                    return v.cfVowel.word(static_cast<VocalFilter::Param>(param));
                case kCfB:
                    return v.cfB.word(static_cast<FilterB::Param>(param));
                default:
                    return 0;
                }
            },
            [&](auto x) {
                if (param < 0) return;
                eachVoice(c, [&](auto& v) {
                    switch (type) {
                    case kCfE:
                        v.cfE.setWord(static_cast<FilterE::Param>(param), x);
                        break;
                    case kCfF:
                        v.cfF.setWord(static_cast<FilterF::Param>(param), x);
                        break;
                    case kCfC:
                        v.cfC.setWord(static_cast<FilterC::Param>(param), x);
                        break;
                    case kCfD:
                        v.cfD.setWord(static_cast<FilterD::Param>(param), x);
                        break;
                    case kCfVowel:
                        v.cfVowel.setWord(static_cast<VocalFilter::Param>(param), x);
                        break;
                    case kCfB:
                        v.cfB.setWord(static_cast<FilterB::Param>(param), x);
                        break;
                    default:
                        break;
                    }
                });
            },
            w);
    }
    case 30: {
        const bool inBlocks = p.shelfPosition == kShelfBlock;
        const auto param = kShelfParam[i];
        return act<op>(
            p.shelfPosition != 0 ? 5 : 0,
            [&] {
                return inBlocks ? c.blocks[0].shelf.word(param) : c.voices[0].shelf.word(param);
            },
            [&](auto x) {
                if (inBlocks)
                    eachBlock(c, [&](auto& b) { b.shelf.setWord(param, x); });
                else
                    eachVoice(c, [&](auto& v) { v.shelf.setWord(param, x); });
            },
            w);
    }
    case 31:
        return act<op>(
            on(p.drumOn) ? 4 : 0, [&] { return c.voices[0].drum.word(drumParam(i)); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.drum.setWord(drumParam(i), x); }); }, w);
    case 32: {
        const LfoParams& lfo = p.lfo[i];
        const bool slave = lfo.mode == kLfoSlaveMode;
        const bool phase = j == 1;
        const int shift = !on(lfo.on)      ? 0
                          : slave && phase ? (lfo.slaveKind == kSlaveKindFree ? 4 : 0)
                                           : 4;
        const auto slaveParam = phase ? LfoSlave::Param::phase : LfoSlave::Param::rate;
        const auto lfoParam = phase ? LfoA::Param::phase : LfoA::Param::rate;
        return act<op>(
            shift,
            [&] {
                const auto& v = c.voices[0];
                return slave ? v.lfoSlave[i].word(slaveParam) : v.lfoA[i].word(lfoParam);
            },
            [&](auto x) {
                eachVoice(c, [&](auto& v) {
                    if (slave)
                        v.lfoSlave[i].setWord(slaveParam, x);
                    else
                        v.lfoA[i].setWord(lfoParam, x);
                });
            },
            w);
    }
    case 33: {
        const bool glideB = p.portMode == kPortB;
        return act<op>(
            p.portMode != 0 ? 4 : 0,
            [&] { return glideB ? c.voices[0].portB.word() : c.voices[0].portA.word(); },
            [&](auto x) {
                eachVoice(c, [&](auto& v) { (glideB ? v.portB.coef : v.portA.coef) = x; });
            },
            w);
    }
    case 34:
        return act<op>(
            6, [&] { return outLevelWord(p.voiceOutLevel); }, [&](auto x) { c.voiceOutLevel = x; },
            w);
    case 35:
        return act<op>(
            p.dryMode == kDryXfade ? 4 : 0,
            [&] { return c.dryXfade.word(XFade::Param::crossfade); },
            [&](auto x) { c.dryXfade.setWord(XFade::Param::crossfade, x); }, w);
    case 36:
        return act<op>(
            p.dryMode == kDryMixer ? 5 : 0, [&] { return c.dryMixer.word(mixerLevel<Mixer3>(i)); },
            [&](auto x) { c.dryMixer.setWord(mixerLevel<Mixer3>(i), x); }, w);
    case 37:
    case 38: {
        const auto param = d.group == 37 ? Expander::Param::attack : Expander::Param::release;
        return act<op>(
            on(p.gateOutOn) ? 4 : 0, [&] { return c.blocks[0].gateOut.word(param); },
            [&](auto x) { eachBlock(c, [&](auto& b) { b.gateOut.setWord(param, x); }); }, w);
    }
    case 39:
        return act<op>(
            on(p.odOn) ? 5 : 0, [&] { return c.blocks[0].od.word(Overdrive::Param::overdrive); },
            [&](auto x) {
                eachBlock(c, [&](auto& b) { b.od.setWord(Overdrive::Param::overdrive, x); });
            },
            w);
    case 40:
    case 41: {
        const auto param = d.group == 40 ? Compressor::Param::attack : Compressor::Param::release;
        return act<op>(
            on(p.compOutOn) ? 4 : 0, [&] { return c.blocks[0].compOut.word(param); },
            [&](auto x) { eachBlock(c, [&](auto& b) { b.compOut.setWord(param, x); }); }, w);
    }
    case 42:
        return act<op>(
            on(p.phOn) ? 4 : 0, [&] { return c.blocks[0].ph.word(kPhpParam[i]); },
            [&](auto x) { eachBlock(c, [&](auto& b) { b.ph.setWord(kPhpParam[i], x); }); }, w);
    case 43:
    case 44: {
        const auto param =
            d.group == 43 ? StereoChorus::Param::detune : StereoChorus::Param::amount;
        return act<op>(
            on(p.chOn) ? 4 : 0, [&] { return c.blocks[0].ch.word(param); },
            [&](auto x) { eachBlock(c, [&](auto& b) { b.ch.setWord(param, x); }); }, w);
    }
    case 45:
        return act<op>(
            6, [&] { return outLevelWord(p.outLevel); }, [&](auto x) { c.outLevel = x; }, w);
    case 46: {
        const auto param = kPhpParam[kVphPhp[i]];
        return act<op>(
            on(p.vphOn) ? 4 : 0, [&] { return c.vph.word(param); },
            [&](auto x) { c.vph.setWord(param, x); }, w);
    }
    case 47:
    case 48: {
        const auto param = d.group == 47 ? Pan::Param::pan : Pan::Param::panMod;
        return act<op>(
            on(p.panOn) ? 5 : 0, [&] { return c.outPan.word(param); },
            [&](auto x) { c.outPan.setWord(param, x); }, w);
    }
    case 49: {
        const OutLfoParams& lfo = p.olfo[i];
        int shift = 0;
        switch (lfo.type) {
        case kOlfoA:
            shift = j == 2 ? 5 : 4;
            break;
        case kOlfoC:
            shift = j == 1 ? 0 : 4;
            break;
        case kOlfoSlave:
            shift = j == 0 ? 4 : j == 1 && lfo.slaveKind == kSlaveKindFree ? 4 : 0;
            break;
        default:
            break;
        }
        const auto aParam = kOlfoAParam[j];
        const auto cParam = j == 2 ? LfoC::Param::rateMod : LfoC::Param::rate;
        const auto sParam = j == 1 ? LfoSlave::Param::phase : LfoSlave::Param::rate;
        return act<op>(
            shift,
            [&] {
                const auto& b = c.blocks[0];
                switch (lfo.type) {
                case kOlfoA:
                    return b.olfoA[i].word(aParam);
                case kOlfoC:
                    return b.olfoC[i].word(cParam);
                case kOlfoSlave:
                    return b.olfoSlave[i].word(sParam);
                default:
                    return 0;
                }
            },
            [&](auto x) {
                eachBlock(c, [&](auto& b) {
                    switch (lfo.type) {
                    case kOlfoA:
                        b.olfoA[i].setWord(aParam, x);
                        break;
                    case kOlfoC:
                        b.olfoC[i].setWord(cParam, x);
                        break;
                    case kOlfoSlave:
                        b.olfoSlave[i].setWord(sParam, x);
                        break;
                    default:
                        break;
                    }
                });
            },
            w);
    }
    case 50:
    case 51: {
        const auto param = d.group == 50 ? RingMod::Param::depth : RingMod::Param::depthMod;
        return act<op>(
            on(p.ringOn) ? 4 : 0, [&] { return c.ringMod.word(param); },
            [&](auto x) { c.ringMod.setWord(param, x); }, w);
    }
    case 52:
    case 53: {
        const bool release = d.group == 53;
        return act<op>(
            on(p.ringOn) ? 4 : 0, [&] { return c.ringFollower.word(release); },
            [&](auto x) { c.ringFollower.setWord(release, x); }, w);
    }
    case 54:
    case 55: {
        const auto param = d.group == 54 ? OscC::Param::fine : OscC::Param::pma1;
        return act<op>(
            on(p.ringOn) ? 4 : 0, [&] { return c.blocks[0].ringOsc.word(param); },
            [&](auto x) { eachBlock(c, [&](auto& b) { b.ringOsc.setWord(param, x); }); }, w);
    }
    case 56:
    case 57: {
        const auto param = d.group == 56 ? Pan::Param::pan : Pan::Param::panMod;
        return act<op>(
            on(p.ringOn) ? 5 : 0, [&] { return c.ringPan.word(param); },
            [&](auto x) { c.ringPan.setWord(param, x); }, w);
    }
    case 58:
        return act<op>(
            on(p.ringOn) ? 6 : 0, [&] { return outLevelWord(p.ringOutLevel); },
            [&](auto x) { c.ringOutLevel = x; }, w);
    case 59:
    case 60: {
        const bool release = d.group == 60;
        return act<op>(
            on(p.ptrkOn) ? 4 : 0, [&] { return c.ptrkFollower.word(release); },
            [&](auto x) { c.ptrkFollower.setWord(release, x); }, w);
    }
    case 61:
        return act<op>(
            on(p.ptrkOn) ? 5 : 0, [&] { return c.ptrkSmooth.word(); },
            [&](auto x) { c.ptrkSmooth.coef = x; }, w);
    case kRouteGroup: {
        const Route& r = Chain::namedRoute(p, i);
        return act<op>(
            r.src == kRouteConstant ? 4 : 0, [&] { return Chain::routeConstant(r); },
            [&](auto x) { c.routeConst[i] = x; }, w);
    }
    case 63: {
        const auto param = i == 0 ? WaveWrap::Param::wrap : WaveWrap::Param::wrapMod;
        return act<op>(
            on(p.foldOn) ? 5 : 0, [&] { return c.fold.word(param); },
            [&](auto x) { c.fold.setWord(param, x); }, w);
    }
    case 64: {
        const auto param = i == 0 ? Expander::Param::attack : Expander::Param::release;
        return act<op>(
            on(p.nkeyOn) ? 4 : 0, [&] { return c.voices[0].nkeyGate.word(param); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.nkeyGate.setWord(param, x); }); }, w);
    }
    case 65:
        return act<op>(
            on(p.nkeyOn) ? 4 : 0, [&] { return c.voices[0].nkeyFilter.word(kNkeyParam[i]); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.nkeyFilter.setWord(kNkeyParam[i], x); }); },
            w);
    case 66: {
        const auto param = i == 0 ? FilterC::Param::frequency : FilterC::Param::resonance;
        return act<op>(
            on(p.vdivOn) ? 4 : 0, [&] { return c.vdivTrim.word(param); },
            [&](auto x) { c.vdivTrim.setWord(param, x); }, w);
    }
    case 67:
        return act<op>(
            on(p.vdivOn) ? 4 : 0, [&] { return c.voices[0].vdivFilter[i].word(kVdivParam[j]); },
            [&](auto x) {
                eachVoice(c, [&](auto& v) { v.vdivFilter[i].setWord(kVdivParam[j], x); });
            },
            w);
    case kArchiveGroup:
        return act<op>(
            c.archiveRampShift(i), [&] { return c.archiveRampTarget(i); },
            [&](auto x) { c.archiveRampWrite(i, x); }, w);
    case 69:
        return act<op>(
            on(p.omixOn) ? 5 : 0, [&] { return c.omix.word(mixerLevel<Mixer3>(i)); },
            [&](auto x) { c.omix.setWord(mixerLevel<Mixer3>(i), x); }, w);
    case 70:
        return act<op>(
            on(p.noiseOn) && on(p.noiseHpOn) ? 4 : 0,
            [&] { return c.voices[0].noiseHp.word(FilterB::Param::frequency); },
            [&](auto x) {
                eachVoice(c, [&](auto& v) { v.noiseHp.setWord(FilterB::Param::frequency, x); });
            },
            w);
    case 71:
        return act<op>(
            on(p.spkOn) ? 4 : 0, [&] { return c.voices[0].spkFilter.word(kVdivParam[i]); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.spkFilter.setWord(kVdivParam[i], x); }); },
            w);
    case 72:
        return act<op>(
            on(p.cswOn) ? 6 : 0, [&] { return c.voices[0].csw.word(); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.csw.levelWord = x; }); }, w);
    case 73:
        return act<op>(
            on(p.voicePolyMix) && p.archSynthesis == Chain::kSharedSynthesis ? 5 : 0,
            [&] { return c.polyMixer.word(mixerLevel<Mixer3>(i)); },
            [&](auto x) { c.polyMixer.setWord(mixerLevel<Mixer3>(i), x); }, w);
    case 74: {
        const auto param = j == 0 ? FilterC::Param::frequency : FilterC::Param::resonance;
        return act<op>(
            p.cfType == kCfBank ? 4 : 0, [&] { return c.voices[0].bankC[i].word(param); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.bankC[i].setWord(param, x); }); }, w);
    }
    case 75:
        return act<op>(
            p.cfType == kCfBank ? 4 : 0, [&] { return c.voices[0].bankD.word(kVdivParam[i]); },
            [&](auto x) { eachVoice(c, [&](auto& v) { v.bankD.setWord(kVdivParam[i], x); }); }, w);
    case 76: {
        auto& mixer = i < 3 ? c.bankIn : c.bankOut;
        const auto param = mixerLevel<Mixer3>(i % 3);
        return act<op>(
            p.cfType == kCfBank ? 5 : 0, [&] { return mixer.word(param); },
            [&](auto x) { mixer.setWord(param, x); }, w);
    }
    case 77: {
        const auto param = j == 0 ? FilterC::Param::frequency : FilterC::Param::resonance;
        return act<op>(
            on(p.dryMode) && i < p.dryHpStages ? 4 : 0,
            [&] { return c.blocks[0].dryHp[i].word(param); },
            [&](auto x) { eachBlock(c, [&](auto& b) { b.dryHp[i].setWord(param, x); }); }, w);
    }
    case 78:
        return act<op>(
            on(p.dryMode) && on(p.dryVowelOn) ? 4 : 0,
            [&] { return c.blocks[0].dryVowel.word(kDryVowelParam[i]); },
            [&](auto x) {
                eachBlock(c, [&](auto& b) { b.dryVowel.setWord(kDryVowelParam[i], x); });
            },
            w);
    case 79: {
        const auto param = i == 0 ? FilterC::Param::frequency : FilterC::Param::resonance;
        return act<op>(
            on(p.ofcOn) ? 4 : 0, [&] { return c.blocks[0].ofc.word(param); },
            [&](auto x) { eachBlock(c, [&](auto& b) { b.ofc.setWord(param, x); }); }, w);
    }
    case 80:
        return act<op>(
            on(p.ofcOn) ? 5 : 0, [&] { return c.ofcMixer.word(mixerLevel<Mixer3>(i)); },
            [&](auto x) { c.ofcMixer.setWord(mixerLevel<Mixer3>(i), x); }, w);
    case kMoreGroup:
        return act<op>(
            c.moreRampShift(i), [&] { return c.moreRampTarget(i); },
            [&](auto x) { c.moreRampWrite(i, x); }, w);
    default:
        return 0;
    }
}

bool isRouteSlot(int slot) {
    return kSlots.desc[slot].group == kRouteGroup;
}

} // namespace

int Chain::rampSlotCount() {
    return kRampSlots;
}

const char* Chain::rampSlotName(int slot) {
    static const auto names = [] {
        std::array<std::array<char, 32>, kRampCapacity> t{};
        for (int s = 0; s < kRampSlots; ++s) formatName(kSlots.desc[s], t[s].data(), t[s].size());
        return t;
    }();
    return static_cast<unsigned>(slot) < static_cast<unsigned>(kRampSlots) ? names[slot].data()
                                                                           : "";
}

int Chain::rampShift(int slot) const {
    return slotDo<Op::shift>(*this, slot, 0);
}

int Chain::rampTarget(int slot) const {
    return slotDo<Op::target>(*this, slot, 0);
}

void Chain::rampWrite(int slot, int word) {
    slotDo<Op::write>(*this, slot, word);
}

void Chain::rampAfterApply(bool force) {
    if (force || !rampsArmed) {
        // The forced application has set every module word already; only the route
        // constants live here alone.
        ramps.clear();
        for (int s = 0; s < kRampSlots; ++s) {
            const int t = rampTarget(s);
            rampLastTarget[s] = t;
            rampValue[s] = t;
            if (isRouteSlot(s)) rampWrite(s, t);
        }
        return;
    }
    // Only slots pending before this application can be cancelled by it.
    bool pending[kRampSlots] = {};
    for (const ParamRamp::Entry& e : ramps.entries)
        if (e.slot >= 0) pending[e.slot] = true;
    for (int s = 0; s < kRampSlots; ++s) {
        const int t = rampTarget(s);
        const int shift = rampShift(s);
        if (shift == 0) {
            // Not ramped now: settled at its target; a glide in flight stops where it is.
            if (pending[s]) ramps.cancel(s);
            rampLastTarget[s] = t;
            rampValue[s] = t;
            if (isRouteSlot(s)) rampWrite(s, t);
        } else if (t != rampLastTarget[s]) {
            rampLastTarget[s] = t;
            const ParamRamp::Displaced gone = ramps.queue(s, t, shift);
            if (gone.slot >= 0) {
                rampValue[gone.slot] = gone.target;
                rampWrite(gone.slot, gone.target);
            }
        }
    }
    // The setters have moved the words of gliding slots to their new targets; put
    // them back where their glides stand.
    for (const ParamRamp::Entry& e : ramps.entries)
        if (e.slot >= 0) rampWrite(e.slot, rampValue[e.slot]);
}

void Chain::advanceRamps() {
    ramps.step += 1;
    ramps.nextStep = ParamRamp::stepTime(ramps.step);
    for (ParamRamp::Entry& e : ramps.entries) {
        const int s = e.slot;
        if (s < 0) continue;
        const int32 v = ParamRamp::glide(rampValue[s], e.target, e.shift);
        rampValue[s] = v;
        if (v == e.target) e.slot = -1;
        rampWrite(s, v);
    }
}

} // namespace zarn
