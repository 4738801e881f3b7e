// The patch record: every sound setting of the instrument in one flat, trivially
// copyable value, plus access to its fields by their dotted names.
//
// Member names follow the dotted field names: "osc1.coarse" is osc[0].coarse,
// "route.osc1.pwm.amount" is osc[0].pwm.amount, "gate.in.attack" is gateInAttack,
// "dry.hp2Freq" is dryHpFreq[1]. Numbered fields (startKey1.., band1..) are arrays
// indexed from 0. Members stand in field-table order, except that the slave and
// LFO blocks also hold their late fields (the slv fma routes, the lfo masters) and
// the two-element arrays (dry.hp, sub, vsh) keep their second element beside the
// first. "osc1.timbre" comes late in the table, so it is oscTimbre[0], not in osc[0].
#pragma once

#include "dsp/dsp24.h"
#include "patch/selectors.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

namespace zarn {

namespace patch_detail {
template <std::size_t N> constexpr std::array<int32, N> filled(int32 value) {
    std::array<int32, N> a{};
    for (auto& v : a) v = value;
    return a;
}

// Sets `out` to the enumerator numbered by word's position in `words`; false when
// the word is not there.
template <typename E, std::size_t N>
constexpr bool findWord(const std::string_view (&words)[N], std::string_view word, E& out) {
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i] == word) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}
} // namespace patch_detail

// One modulation input of a module: a source, its depth and a constant source.
struct Route {
    int32 src = 0; // modulation source number, 0 none
    int32 amount = 0;
    int32 constLevel = 64;
    int32 constUnipolar = 0; // 0 bipolar constant, otherwise unipolar

    bool operator==(const Route&) const = default;
};

// A gain stage on a signal path: off, or on with up to four terms applied in order.
struct GainStage {
    enum class Kind : int32 { mixer, amp, levmult, xfade1, xfade2, outlevel, polyareain, db };

    struct Term {
        Kind kind = Kind::mixer;
        int32 value = 127; // a knob value; tenths of a decibel for db

        bool operator==(const Term&) const = default;
    };

    bool on = true;
    int32 count = 0; // terms in use, 0..4; unused terms hold {mixer, 127}
    std::array<Term, 4> terms{};

    static constexpr GainStage unity() { return GainStage{}; }
    static constexpr GainStage off() {
        GainStage s;
        s.on = false;
        return s;
    }

    bool operator==(const GainStage&) const = default;
};

// A precomputed DSP word standing in for the word of the field at valueIndex.
struct MorphWord {
    int32 valueIndex = -1; // -1: free slot
    int32 word = 0;

    bool operator==(const MorphWord&) const = default;
};

// osc1 / osc2: "oscN.type" .. "route.oscN.sync.constUnipolar".
struct OscParams {
    int32 type = 0;
    int32 wave = 2;
    int32 coarse = 64;
    int32 fine = 64;
    int32 kbt = 64;
    int32 pw = 64;
    int32 shape = 64;
    int32 partials = 1;
    int32 level = 127;
    Route pitch1;
    Route pitch2;
    Route pwm;
    Route sync;

    static constexpr OscParams osc1() {
        OscParams o;
        o.type = 2;
        return o;
    }

    bool operator==(const OscParams&) const = default;
};

// slv1 .. slv4, each with its pwm and fma routes.
struct SlaveParams {
    int32 type = 0;
    int32 master = 0;
    int32 detune = 64;
    int32 fine = 64;
    int32 pw = 64;
    int32 level = 127;
    Route pwm;
    Route fma;

    bool operator==(const SlaveParams&) const = default;
};

// lfo1 / lfo2, the voice LFOs, with their master selector.
struct LfoParams {
    int32 on = 0;
    int32 mode = 0;
    int32 rate = 64;
    int32 range = 1;
    int32 wave = 0;
    int32 phase = 64;
    int32 mono = 0;
    int32 unipolar = 0;
    int32 resetOnGate = 0;
    int32 slaveKind = 0;
    int32 master = 0;

    bool operator==(const LfoParams&) const = default;
};

// olfo1 / olfo2, the output LFOs, with their rate modulation route.
struct OutLfoParams {
    int32 type = 0;
    int32 slaveKind = 0;
    int32 master = 0;
    int32 rate = 64;
    int32 range = 1;
    int32 wave = 0;
    int32 phase = 64;
    int32 mono = 0;
    Route rateMod;

    bool operator==(const OutLfoParams&) const = default;
};

// sb.partialN.*: one partial of the sine bank.
struct SbPartial {
    int32 detune = 64;
    int32 fine = 64;
    int32 level = 100;
    int32 mute = 0;

    bool operator==(const SbPartial&) const = default;
};

struct Patch {
    int32 ioVoiceInput = 0;

    int32 hwCharacter = 0;
    int32 hwInputDrive = 0;
    int32 hwAdcNoise = 1;
    int32 hwDryDroop = 1;
    int32 hwMasterVolume = 127;

    int32 archSynthesis = 0; // 1 shared synthesis, otherwise one per voice

    int32 midiVoices = 1;
    int32 midiBendRange = 2;
    int32 midiOctaveShift = 2;
    std::array<int32, 32> midiStartKey = patch_detail::filled<32>(64);

    int32 modMix = 0;
    GainStage modGainL = GainStage::unity();
    GainStage modGainR = GainStage::off();
    std::array<int32, 3> modMixerSrc{1, 2, 0};
    std::array<int32, 3> modMixerLevel{127, 127, 127};
    int32 modXfade = 64;
    std::array<int32, 2> modNoiseColor{0, 0}; // mod.noise1.color, mod.noise2.color

    GainStage vgGain = GainStage::unity();

    int32 vfType = 0;
    int32 vfFreqB = 64;
    int32 vfFreqD = 60;
    int32 vfResD = 0;
    int32 vfOutD = 0;

    int32 eqOn = 0;
    int32 eqFreq = 60;
    int32 eqGain = 64;
    int32 eqBw = 0;
    int32 eqInLevel = 127;

    int32 gateInOn = 0;
    int32 gateInAttack = 0;
    int32 gateInRelease = 20;
    int32 gateInThreshold = 24;
    int32 gateInRatio = 20;
    int32 gateInGate = 0;
    int32 gateInHold = 0;
    int32 gateInLink = 0;
    int32 gateInPosition = 0;

    int32 compInOn = 0;
    int32 compInAttack = 0;
    int32 compInRelease = 20;
    int32 compInThreshold = 20;
    int32 compInRatio = 20;
    int32 compInRefLevel = 30;
    int32 compInLimiter = 12;
    int32 compInLink = 0;

    std::array<int32, 16> vocBand{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    int32 vocLevel = 64;
    int32 vocEmphasis = 1;
    int32 vocMonitor = 0;

    std::array<OscParams, 2> osc{OscParams::osc1(), OscParams{}};

    // slv1..slv3 stand here in the table; slv4 (and the fma routes of 1..3) later.
    std::array<SlaveParams, 4> slv{};

    int32 noiseOn = 0;
    int32 noiseColor = 0;
    int32 noiseLevel = 0;

    int32 cmixType = 0;
    int32 cmixDirect = 0;
    std::array<int32, 3> cmixSrc{0, 99, 99}; // 99 selects no source

    int32 mixMinus6 = 0;

    int32 cfType = 0;
    int32 cfMode = 0;
    int32 cfSlope = 1;
    int32 cfFreq = 60;
    int32 cfRes = 0;
    int32 cfGc = 1;
    int32 cfKbt = 64;
    Route cfFm1;
    Route cfFm2;
    Route cfResMod;
    int32 cfVowelL = 0;
    int32 cfVowelM = 1;
    int32 cfVowelR = 2;
    int32 cfVowelSel = 64;
    int32 cfVowelFreq = 64;
    int32 cfVowelRes = 64;
    int32 cfVowelIn = 100;
    Route cfVowelNav;
    Route cfVowelFm;

    int32 shelfPosition = 0;
    int32 shelfFreq = 60;
    int32 shelfGain = 64;
    int32 shelfMode = 0;
    int32 shelfInLevel = 127;

    int32 vcaOn = 1;
    int32 vcaPosition = 0;
    int32 vcaGate = 0;
    int32 vcaShape = 0;
    int32 vcaAttack = 0;
    int32 vcaDecay = 0;
    int32 vcaSustain = 64;
    int32 vcaRelease = 0;
    int32 vcaInvert = 0;

    int32 menvOn = 0;
    int32 menvShape = 0;
    int32 menvAttack = 0;
    int32 menvDecay = 0;
    int32 menvSustain = 64;
    int32 menvRelease = 0;
    int32 menvInvert = 0;

    std::array<LfoParams, 2> lfo{};

    int32 vefAttack = 0;
    int32 vefRelease = 20;

    int32 portMode = 0;
    int32 portTime = 64;

    int32 vuvOn = 0;
    int32 vuvLp = 52;
    int32 vuvHp = 100;
    int32 vuvAttack = 0;
    int32 vuvRelease = 20;
    int32 vuvNoiseColor = 41;
    std::array<int32, 3> vuvNoiseLevel{127, 127, 127};

    GainStage carrierSynthGain = GainStage::unity();
    GainStage carrierScR = GainStage::off();
    GainStage carrierMainL = GainStage::off();

    int32 voiceOutLevel = 127;
    int32 voicePlus6 = 0;

    int32 postOn = 0;
    int32 postShape = 0;
    int32 postAttack = 0;
    int32 postDecay = 0;
    int32 postSustain = 64;
    int32 postRelease = 0;
    int32 postInvert = 0;

    int32 dryMode = 0;
    int32 drySource = 0;
    int32 dryXfade = 127;
    int32 dryLevelDry = 0;
    int32 dryLevelWet = 127;

    int32 outvcaOn = 0;
    int32 outvcaGate = 0;
    int32 outvcaShape = 0;
    int32 outvcaAttack = 0;
    int32 outvcaDecay = 0;
    int32 outvcaSustain = 64;
    int32 outvcaRelease = 0;
    int32 outvcaInvert = 0;

    int32 gateOutOn = 0;
    int32 gateOutAttack = 0;
    int32 gateOutRelease = 20;
    int32 gateOutThreshold = 24;
    int32 gateOutRatio = 20;
    int32 gateOutGate = 0;
    int32 gateOutHold = 0;
    int32 gateOutLink = 0;
    int32 gateOutPosition = 0;

    int32 odOn = 0;
    int32 odAmount = 0;

    int32 compOutOn = 0;
    int32 compOutAttack = 0;
    int32 compOutRelease = 20;
    int32 compOutThreshold = 20;
    int32 compOutRatio = 20;
    int32 compOutRefLevel = 30;
    int32 compOutLimiter = 12;
    int32 compOutLink = 0;

    int32 phOn = 0;
    int32 phRate = 60;
    int32 phLfo = 0;
    int32 phCenter = 64;
    int32 phFeedback = 64;
    int32 phPeaks = 0;
    int32 phSpread = 64;
    int32 phDepth = 64;
    int32 phInLevel = 127;

    int32 chOn = 0;
    int32 chDetune = 64;
    int32 chAmount = 64;

    GainStage pgGain = GainStage::unity();

    int32 outLevel = 100;

    // Not fields: filled only by makePatch, never reached by name.
    std::array<MorphWord, 8> morphWords{};

    int32 postPosition = 0;

    int32 vphOn = 0;
    int32 vphRate = 60;
    int32 vphLfo = 0;
    int32 vphCenter = 64;
    int32 vphFeedback = 64;
    int32 vphPeaks = 0;
    int32 vphSpread = 64;
    int32 vphDepth = 64;
    int32 vphInLevel = 127;

    Route phCfMod;
    Route phSpreadMod;

    int32 panOn = 0;
    int32 panPan = 64;
    Route panMod;

    std::array<OutLfoParams, 2> olfo{};

    int32 ringOn = 0;
    int32 ringDepth = 64;
    Route ringDepthMod;
    int32 ringEfAttack = 0;
    int32 ringEfRelease = 20;
    int32 ringOscCoarse = 64;
    int32 ringOscFine = 64;
    int32 ringOscKbt = 1;
    Route ringOscPitch;
    int32 ringPan = 64;
    Route ringPanMod;
    int32 ringOutLevel = 100;

    int32 ptrkOn = 0;
    int32 ptrkAttack = 0;
    int32 ptrkRelease = 20;
    GainStage ptrkGain = GainStage::unity();
    int32 ptrkRange = 64;
    int32 ptrkSmooth = 64;

    int32 sbOn = 0;
    int32 sbMaster = 0;
    int32 sbMixin = 99;
    int32 sbLevel = 127;
    Route sbSync;
    std::array<SbPartial, 6> sbPartial{};

    int32 vcaModule = 0;

    int32 drumOn = 0;
    int32 drumLevel = 127;
    int32 drumOsc1Pitch = 0;
    int32 drumOsc2Dtune = 0;
    int32 drumOsc1Decay = 16;
    int32 drumOsc2Decay = 16;
    int32 drumOsc1Level = 16;
    int32 drumOsc2Level = 16;
    int32 drumFiltFreq = 16;
    int32 drumFiltRes = 16;
    int32 drumFiltSwp = 16;
    int32 drumFiltDcy = 16;
    int32 drumFiltType = 0;
    int32 drumBendAmt = 16;
    int32 drumBendDecay = 16;
    int32 drumClick = 16;
    int32 drumNoise = 16;
    int32 drumMute = 0;

    std::array<int32, 8> cmix8Src{0, 1, 2, 3, 4, 5, 6, 7};

    int32 foldOn = 0;
    int32 foldWrap = 0;
    int32 foldSelfMod = 0;

    int32 nkeyOn = 0;
    int32 nkeyAttack = 0;
    int32 nkeyRelease = 20;
    int32 nkeyThreshold = 24;
    int32 nkeyRatio = 20;
    int32 nkeyGate = 0;
    int32 nkeyHold = 0;
    int32 nkeyFilterMode = 0;
    int32 nkeyFilterGc = 1;
    int32 nkeyFilterFreq = 60;
    int32 nkeyFilterKbt = 64;
    int32 nkeyFilterRes = 0;
    int32 nkeyFilterSlope = 1;
    int32 nkeyLevel = 127;

    int32 vdivOn = 0;
    int32 vdivTrimFreq = 60;
    int32 vdivTrimRes = 0;
    int32 vdivTrimGc = 1;
    int32 vdivDivA = 0;
    int32 vdivDivB = 0;
    int32 vdivAFreq = 60;
    int32 vdivAKbt = 64;
    int32 vdivARes = 0;
    int32 vdivALevel = 127;
    int32 vdivBFreq = 60;
    int32 vdivBKbt = 64;
    int32 vdivBRes = 0;
    int32 vdivBLevel = 127;
    Route vdivAFm;
    Route vdivBFm;

    int32 vfFreqF = 60;
    int32 vfKbtF = 0;
    int32 vfResF = 0;
    int32 vfSlopeF = 0;

    GainStage vgPostGain = GainStage::unity();

    int32 vefTap = 0;

    int32 dryfMode = 0;
    int32 dryfGc = 1;
    int32 dryfFreq = 60;
    int32 dryfKbt = 64;
    int32 dryfRes = 0;
    int32 dryfSlope = 1;

    int32 vptOn = 0;
    int32 vptFilterFreq = 60;
    int32 vptFilterRes = 0;
    int32 vptFilterGc = 1;
    int32 vptFilterOut = 1;
    int32 vptEfAttack = 0;
    int32 vptEfRelease = 20;
    int32 vptPortTime = 64;

    int32 vuvXfade = 0;
    int32 vuvMod = 127;
    int32 vuvSwap = 0;
    int32 vuvNoiseDirect = 0;

    int32 omixOn = 0;
    int32 omixLevelDry = 127;
    int32 omixLevelL = 127;
    int32 omixLevelR = 127;

    int32 noiseHpOn = 0;
    int32 noiseHpFreq = 64;

    int32 spkOn = 0;
    int32 spkTrig = 2;
    int32 spkFreq = 60;
    int32 spkKbt = 64;
    int32 spkRes = 0;
    int32 spkShift = 0;
    int32 spkLevel = 127;
    Route spkFm;

    int32 cswOn = 0;
    int32 cswLevel = 127;

    int32 voicePolyMix = 0;
    int32 voicePolyLevelL = 127;
    int32 voicePolyLevelR = 127;

    std::array<int32, 2> oscTimbre{64, 64}; // osc1.timbre, osc2.timbre

    std::array<int32, 3> fbankFreq{60, 60, 60};
    std::array<int32, 3> fbankRes{0, 0, 0};
    std::array<int32, 3> fbankGc{1, 1, 1};
    std::array<int32, 3> fbankLevel{127, 127, 127};
    int32 fbankDFreq = 60;
    int32 fbankDKbt = 64;
    int32 fbankDRes = 0;
    int32 fbankLevelHp = 127;
    int32 fbankLevelBp = 127;
    int32 fbankLevelLp = 127;

    int32 dryHpStages = 0;
    std::array<int32, 2> dryHpFreq{60, 60}; // dry.hp1Freq, dry.hp2Freq
    std::array<int32, 2> dryHpRes{0, 0};
    std::array<int32, 2> dryHpGc{1, 1};
    GainStage dryGain = GainStage::unity();
    int32 dryWetFirst = 0;

    int32 compOutPosition = 0;

    int32 dryVowelOn = 0;
    int32 dryVowelL = 0;
    int32 dryVowelM = 1;
    int32 dryVowelR = 2;
    int32 dryVowelIn = 100;
    int32 dryVowelSel = 64;
    int32 dryVowelFreq = 64;
    int32 dryVowelRes = 64;
    Route dryVowelNav;
    Route dryVowelFm;

    int32 dryEnvOn = 0;
    int32 dryEnvShape = 0;
    int32 dryEnvAttack = 0;
    int32 dryEnvDecay = 0;
    int32 dryEnvSustain = 64;
    int32 dryEnvRelease = 0;
    int32 dryEnvInvert = 0;

    int32 vgPosition = 0;

    int32 ofcOn = 0;
    int32 ofcFreq = 60;
    int32 ofcRes = 0;
    int32 ofcGc = 1;
    int32 ofcLevelHp = 127;
    int32 ofcLevelBp = 127;
    int32 ofcLevelLp = 127;

    int32 nshelfOn = 0;
    int32 nshelfFreq = 60;
    int32 nshelfGain = 64;
    int32 nshelfMode = 0;
    int32 nshelfInLevel = 127;

    int32 oeqOn = 0;
    int32 oeqFreq = 60;
    int32 oeqGain = 64;
    int32 oeqBw = 0;
    int32 oeqInLevel = 127;

    int32 vfFreqA = 64;

    int32 subOn = 0;
    int32 subTrig = 2;
    std::array<int32, 2> subOffset{64, 64}; // sub.offsetA, sub.offsetB
    std::array<int32, 2> subUnipolar{0, 0};
    std::array<int32, 2> subLevel{127, 127};

    int32 vcaSmooth = 64;
    int32 vcaShift = 0;

    std::array<int32, 2> vshOn{0, 0}; // vsh1.on, vsh2.on
    std::array<int32, 2> vshFreq{60, 60};
    std::array<int32, 2> vshGain{64, 64};
    std::array<int32, 2> vshMode{0, 0};
    std::array<int32, 2> vshInLevel{127, 127};

    int32 cchOn = 0;
    int32 cchDetune = 64;
    int32 cchAmount = 64;
    int32 cchLevelL = 127;
    int32 cchLevelR = 127;

    int32 oswOn = 0;
    int32 oswLevel = 127;

    int32 ogcOn = 0;
    int32 ogcShift = 0;
    int32 ogcCtl = 0;

    int32 vsmOn = 0;
    int32 vsmAmp = 64;
    int32 vsmTime = 64;

    Route dryXfadeMod;

    // Field by field: GainStage::on is followed by padding, so never memcmp.
    bool operator==(const Patch&) const = default;
};

static_assert(std::is_trivially_copyable_v<Patch>);

// The record defaults with the eight changes of the "Init" sound: shared synthesis,
// four voices, a louder vocoder and output, and a shaped amplitude envelope.
Patch initPatch();

// Number of named fields: 682 integers and 10 gain stages.
inline constexpr int kPatchFieldCount = 692;
// Largest value index: the last term of the last field.
inline constexpr int kMaxValueIndex = kPatchFieldCount * 4 - 1;

// Sets one field from its text form: a decimal int32 for an integer field; "off",
// "unity", "" or up to four "kind:value" terms for a gain stage. False when the name
// is unknown or the text is malformed; the field may then be partly written.
bool setPatchField(Patch& patch, std::string_view name, std::string_view value);

// Value index of a field name ("osc1.coarse") or gain-stage term name ("vg.gain[1]"),
// or -1.
int patchValueIndex(std::string_view name);

// The integer that a value index names, or null (unknown index, term 1..3 of an
// integer field, a gain-stage term at or beyond the stage's count).
int32* patchValue(Patch& patch, int valueIndex);
const int32* patchValue(const Patch& patch, int valueIndex);

// The 692 field names in table order; valid for the life of the process.
std::span<const std::string_view> patchFieldNames();

} // namespace zarn
