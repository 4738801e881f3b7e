// The ramp slot table: one row per group of slots, in slot order. A row gives its
// slots' names (fields by their members of kField, i outer and j inner), its size, the shift it
// glides with while its module runs (and the run condition), where its target word comes from and
// where a word goes, always through the receiving module's own setter. The rows whose shift or
// target depends on a module type or on the slot have hooks.
#include "dsp/tables.h"
#include "engine/chain.h"
#include "engine/chain_params.h"
#include "engine/voice_settings.h"
#include "patch/field_table.h"
#include "patch/runs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zarn {

namespace {

using namespace sel;

// Where a slot's target comes from and where its words go. Simple rows have one index
// (either i or j is always 0), so i + j is the slot's place in the row.
struct Access {
    int32 (*target)(const Chain& c, int i, int j);
    void (*write)(Chain& c, int i, int j, int32 w);
};

struct Group {
    std::uint8_t ni, nj;
    std::uint8_t shift;         // while the row's module runs
    bool (*runs)(const Patch&); // whether it runs
    Access access;
    int (*shiftOf)(const Chain&, int i, int j) = nullptr; // replaces shift and runs
};

// A slot's name: the field whose word it ramps, named by its member of kField (a gain
// stage stands for its terms, named "[0]" to "[3]" after it), or a label for a word
// that is no field of its own.
struct SlotName {
    std::int16_t position = -1; // in the field table
    std::int8_t term = -1;      // of a gain stage: -1 for all its terms until listed
    bool stage = false;
    const char* label = nullptr;

    constexpr SlotName() = default;
    consteval SlotName(const int32& field)
        : position(static_cast<std::int16_t>(field_table::integerPosition(field))) {}
    consteval SlotName(const GainStage& field)
        : position(static_cast<std::int16_t>(field_table::stagePosition(field))), stage(true) {}

    constexpr bool named() const { return position >= 0 || label != nullptr; }
};

// The name of a slot whose word no field holds alone (a route's amount as its module
// names it, a follower of two fields, a mixer input that a selector fills). A label
// that spells a field fails the build: that slot takes the field's member instead.
consteval SlotName label(const char* text) {
    SlotName n;
    n.label = field_table::notAFieldName(text);
    return n;
}

// The most names of one row: the route constants.
constexpr int kMaxRowNames = 30;
struct Names {
    SlotName at[kMaxRowNames];
};

// A row of the slot table: its slots' names (i outer, j inner; a gain stage names all
// its j), then its group. Only the compiler reads the rows: the Chain keeps the groups
// and the names of the slots apart, below.
struct Row {
    Names names;
    std::uint8_t ni, nj;
    std::uint8_t shift;
    bool (*runs)(const Patch&);
    Access access;
    int (*shiftOf)(const Chain&, int i, int j) = nullptr;

    constexpr Group group() const { return {ni, nj, shift, runs, access, shiftOf}; }
};

// Word P[i + j] of a module of the Chain, of every voice (read from voice 0) or of
// every block (read from block 0).
template <auto M, auto... P> constexpr Access onChain() {
    return {
        [](const Chain& c, int i, int j) -> int32 { return (c.*M).word(std::array{P...}[i + j]); },
        [](Chain& c, int i, int j, int32 w) { (c.*M).setWord(std::array{P...}[i + j], w); }};
}
template <auto M, auto... P> constexpr Access onVoices() {
    return {[](const Chain& c, int i, int j) -> int32 {
                return (c.voices[0].*M).word(std::array{P...}[i + j]);
            },
            [](Chain& c, int i, int j, int32 w) {
                for (auto& v : c.voices) (v.*M).setWord(std::array{P...}[i + j], w);
            }};
}
template <auto M, auto... P> constexpr Access onBlocks() {
    return {[](const Chain& c, int i, int j) -> int32 {
                return (c.blocks[0].*M).word(std::array{P...}[i + j]);
            },
            [](Chain& c, int i, int j, int32 w) {
                for (auto& b : c.blocks) (b.*M).setWord(std::array{P...}[i + j], w);
            }};
}
// The one word of a module without parameters.
template <auto M> constexpr Access wordOnChain() {
    return {[](const Chain& c, int, int) -> int32 { return (c.*M).word(); },
            [](Chain& c, int, int, int32 w) { (c.*M).setWord(w); }};
}
template <auto M> constexpr Access wordOnVoices() {
    return {[](const Chain& c, int, int) -> int32 { return (c.voices[0].*M).word(); },
            [](Chain& c, int, int, int32 w) {
                for (auto& v : c.voices) (v.*M).setWord(w);
            }};
}
template <auto M> constexpr Access wordOnBlocks() {
    return {[](const Chain& c, int, int) -> int32 { return (c.blocks[0].*M).word(); },
            [](Chain& c, int, int, int32 w) {
                for (auto& b : c.blocks) (b.*M).setWord(w);
            }};
}
// A gain word of the Chain itself, its target the law of a patch field.
template <auto W, int32 Patch::*F> constexpr Access knobWordOnChain() {
    return {[](const Chain& c, int, int) -> int32 {
                return std::remove_reference_t<decltype(c.*W)>::target(c.patch.*F);
            },
            [](Chain& c, int, int, int32 w) { (c.*W).setWord(w); }};
}

using namespace params;
#define MIX3_LEVELS Mix::level1, Mix::level2, Mix::level3
#define PHASER_PARAMS                                                                              \
    Ph::rate, Ph::cfMod, Ph::centerFreq, Ph::spreadMod, Ph::feedback, Ph::spread, Ph::depth,       \
        Ph::inputLevel

// ---- hooks: the rows whose receiver or shift depends on a type or on the slot ----

// Gain stage i's term j; the modulator stages glide only without a modulator mix,
// the pitch-track and dry stages only while theirs run.
constexpr GainStageProc Chain::*kGainStages[] = {
    &Chain::modGainL, &Chain::modGainR, &Chain::vgGain,   &Chain::synthGain, &Chain::scR,
    &Chain::mainL,    &Chain::pgGain,   &Chain::ptrkGain, &Chain::dryGain};
enum GainIndex { kModGainL, kModGainR, kPtrkGain = 7, kDryGain = 8 };

int gainShift(const Chain& c, int i, int j) {
    const Patch& p = c.patch;
    const GainStageProc& g = c.*kGainStages[i];
    if ((i == kModGainL || i == kModGainR) && p.modMix != 0) return 0;
    if (i == kPtrkGain && !runs::pitchTrack(p)) return 0;
    if (i == kDryGain && !runs::dry(p)) return 0;
    return g.on ? g.rampShift(j) : 0;
}
constexpr Access kGainTerms = {
    [](const Chain& c, int i, int j) -> int32 { return (c.*kGainStages[i]).word(j); },
    [](Chain& c, int i, int j, int32 w) { (c.*kGainStages[i]).setWord(j, w); }};

int postGainShift(const Chain& c, int, int j) {
    return c.vgPostGain.on ? c.vgPostGain.rampShift(j) : 0;
}
constexpr Access kPostGainTerms = {
    [](const Chain& c, int, int j) -> int32 { return c.vgPostGain.word(j); },
    [](Chain& c, int, int j, int32 w) { c.vgPostGain.setWord(j, w); }};

constexpr Access kModNoiseColors = {
    [](const Chain& c, int i, int) -> int32 { return c.modNoise[i].color(); },
    [](Chain& c, int i, int, int32 w) { c.modNoise[i].setColorWord(w); }};
template <Noise Chain::Voice::*N> constexpr Access colorOnVoices() {
    return {[](const Chain& c, int, int) -> int32 { return (c.voices[0].*N).color(); },
            [](Chain& c, int, int, int32 w) {
                for (auto& v : c.voices) (v.*N).setColorWord(w);
            }};
}

// The vocoder level: the shared synthesis and every voice's.
constexpr Access kVocoderLevel = {
    [](const Chain& c, int, int) -> int32 { return c.synthesis.levelWord(); },
    [](Chain& c, int, int, int32 w) {
        c.synthesis.setLevelWord(w);
        for (auto& v : c.voices) v.synthesis.setLevelWord(w);
    }};

// The morph word of the first used slot of p naming morph-index entry `entry`.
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

// The oscillator slots, j: fine, kbt, pw, pma1, pma2, pwma, shape; each oscillator type
// maps them to its Params and shifts (types outside 1..5, row 0, never ramp).
enum OscSlot { kFine, kKbt, kPw, kPma1, kPma2, kPwma, kShape, kOscSlots };
constexpr int kOscShift[6][kOscSlots] = {
    {0, 0, 0, 0, 0, 0, 0}, {4, 4, 0, 4, 4, 0, 0}, {4, 5, 5, 5, 5, 5, 0},
    {4, 4, 0, 4, 4, 5, 0}, {4, 0, 0, 4, 4, 0, 4}, {4, 0, 0, 4, 4, 0, 0},
};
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
// The morph-index entry of oscillator n's slot, or -1 for a slot without one.
constexpr int kOscMorphEntry[kOscSlots] = {-1, 8, 6, 0, 2, 4, -1};

int oscShift(const Chain& c, int i, int j) {
    const int32 type = c.patch.osc[i].type;
    return kOscShift[type >= kOscMaster && type <= kOscFormant ? type : 0][j];
}
// Calls f(member, Param) with the voice's member array of an oscillator type's modules
// and slot j's Param; nothing for a type outside 1..5.
template <typename F> void withOscType(int32 type, int j, F f) {
    using V = Chain::Voice;
    switch (type) {
    case kOscMaster:
        return f(&V::masterOsc, kMasterMap[j]);
    case kOscA:
        return f(&V::oscA, kOscAMap[j]);
    case kOscB:
        return f(&V::oscB, kOscBMap[j]);
    case kOscSpectral:
        return f(&V::spectralOsc, kSpectralMap[j]);
    case kOscFormant:
        return f(&V::formantOsc, kFormantMap[j]);
    default:
        return;
    }
}
// Calls f(module, Param) with oscillator i's module of its type and slot j's Param.
template <typename F> void withOsc(const Chain::Voice& v, int i, int32 type, int j, F f) {
    withOscType(type, j, [&](auto member, auto param) { f((v.*member)[i], param); });
}
int32 oscTarget(const Chain& c, int i, int j) {
    int m = 0;
    if (kOscMorphEntry[j] >= 0 && morphFirst(c.patch, kOscMorphEntry[j] + i, m)) return m;
    int32 word = 0;
    withOsc(c.voices[0], i, c.patch.osc[i].type, j,
            [&](const auto& osc, auto param) { word = osc.word(param); });
    return word;
}
void oscWrite(Chain& c, int i, int j, int32 w) {
    withOscType(c.patch.osc[i].type, j, [&](auto member, auto param) {
        applyToEveryVoice(
            c.voices, [&](Chain::Voice& v) { return std::tie((v.*member)[i]); },
            [&](Chain::Voice& v) { (v.*member)[i].setWord(param, w); });
    });
}

// The slave slots of slaves 1 to 3, j: fine, pw, pwma.
constexpr OscSlvB::Param kSlaveBMap[] = {OscSlvB::Param::fine, OscSlvB::Param::pw,
                                         OscSlvB::Param::pwma};
int slaveShift(const Chain& c, int i, int j) {
    const int32 type = c.patch.slv[i].type;
    if (type == kSlaveC || type == kSlaveE) return j == 0 ? 4 : 0;
    return type == kSlaveB ? 4 : 0;
}
int32 slaveTarget(const Chain& c, int i, int j) {
    int m = 0;
    // The pulse width and PWM amount entries of the morph-index table.
    if (j > 0 && morphFirst(c.patch, (j == 1 ? 10 : 13) + i, m)) return m;
    const int32 type = c.patch.slv[i].type;
    const auto& v = c.voices[0];
    if (type == kSlaveC) return v.slaveC[i].word(OscSlvC::Param::fine);
    if (type == kSlaveE) return v.slaveE[i].word(OscSlvE::Param::fine);
    return v.slaveB[i].word(kSlaveBMap[j]);
}
// Word w of slave module `member` of every voice.
template <auto Member, class Param> void slaveWordOnVoices(Chain& c, int i, Param p, int32 w) {
    applyToEveryVoice(
        c.voices, [&](Chain::Voice& v) { return std::tie((v.*Member)[i]); },
        [&](Chain::Voice& v) { (v.*Member)[i].setWord(p, w); });
}
void slaveWrite(Chain& c, int i, int j, int32 w) {
    const int32 type = c.patch.slv[i].type;
    if (type == kSlaveC)
        slaveWordOnVoices<&Chain::Voice::slaveC>(c, i, OscSlvC::Param::fine, w);
    else if (type == kSlaveE)
        slaveWordOnVoices<&Chain::Voice::slaveE>(c, i, OscSlvE::Param::fine, w);
    else
        slaveWordOnVoices<&Chain::Voice::slaveB>(c, i, kSlaveBMap[j], w);
}

// The fourth slave's fine tuning, in whichever of its C and B kinds it runs.
int slave4FineShift(const Chain& c, int, int) {
    return c.patch.slv[3].type != 0 ? 4 : 0;
}
constexpr Access kSlave4Fine = {[](const Chain& c, int, int) -> int32 {
                                    const auto& v = c.voices[0];
                                    return c.patch.slv[3].type == kSlaveC
                                               ? v.slaveC[3].word(OscSlvC::Param::fine)
                                               : v.slaveB[3].word(OscSlvB::Param::fine);
                                },
                                [](Chain& c, int, int, int32 w) {
                                    const bool slaveC = c.patch.slv[3].type == kSlaveC;
                                    for (auto& v : c.voices) {
                                        if (slaveC)
                                            v.slaveC[3].setWord(OscSlvC::Param::fine, w);
                                        else
                                            v.slaveB[3].setWord(OscSlvB::Param::fine, w);
                                    }
                                }};
int slave4BShift(const Chain& c, int, int) {
    return c.patch.slv[3].type == kSlaveB ? 4 : 0;
}
constexpr Access kSlave4B = {
    [](const Chain& c, int i, int) -> int32 {
        return c.voices[0].slaveB[3].word(i == 0 ? OscSlvB::Param::pw : OscSlvB::Param::pwma);
    },
    [](Chain& c, int i, int, int32 w) {
        for (auto& v : c.voices)
            v.slaveB[3].setWord(i == 0 ? OscSlvB::Param::pw : OscSlvB::Param::pwma, w);
    }};
// Slave i's FM amount, while it runs as an OscSlvC.
int slaveFmShift(const Chain& c, int i, int) {
    return c.patch.slv[static_cast<std::size_t>(i)].type == kSlaveC ? 5 : 0;
}
constexpr Access kSlaveFm = {[](const Chain& c, int i, int) -> int32 {
                                 return c.voices[0].slaveC[i].word(OscSlvC::Param::fma);
                             },
                             [](Chain& c, int i, int, int32 w) {
                                 for (auto& v : c.voices)
                                     v.slaveC[i].setWord(OscSlvC::Param::fma, w);
                             }};

// The three-input carrier mixer's levels, which morph words may replace.
constexpr Access kCarrierMixer = {
    [](const Chain& c, int i, int) -> int32 {
        int m = 0;
        if (archiveMixerMorphWord(c.patch, i, m)) return m;
        return c.cmixMixer.word(static_cast<Mix>(i));
    },
    [](Chain& c, int i, int, int32 w) { c.cmixMixer.setWord(static_cast<Mix>(i), w); }};

// The carrier filter Param of cf slot `index` under `cfType`, or -1.
int cfParam(int type, int index) {
    constexpr int kNone = -1;
    const auto n = [](auto p) { return static_cast<int>(p); };
    using V = VocalFilter::Param;
    static const int table[6][10] = {
        {n(FE::frequency), n(FE::kbt), n(FE::resonance), n(FE::freqMa1), n(FE::freqMa2),
         n(FE::resMa), kNone, kNone, kNone, kNone},
        {n(FF::frequency), n(FF::kbt), n(FF::resonance), n(FF::freqMa1), n(FF::freqMa2), kNone,
         kNone, kNone, kNone, kNone},
        {n(FC::frequency), kNone, n(FC::resonance), kNone, kNone, kNone, kNone, kNone, kNone,
         kNone},
        {n(FD::frequency), n(FD::kbt), n(FD::resonance), n(FD::freqMa), kNone, kNone, kNone, kNone,
         kNone, kNone},
        {kNone, kNone, kNone, kNone, kNone, kNone, n(V::level), n(V::navigator), n(V::frequency),
         n(V::resonance)},
        {n(FB::frequency), kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone},
    };
    if (type < kCfE || type > kCfB || index < 0 || index > 9) return kNone;
    return table[type - 1][index];
}
int cfShift(const Chain& c, int i, int) {
    return cfParam(c.patch.cfType, i) >= 0 ? 4 : 0;
}
// Calls f(filter, Param) with the voice's carrier filter of `cfType` and the Param of
// cf slot i; nothing where that filter lacks the slot.
template <typename Voice, typename F> void withCarrierFilter(Voice& v, int32 type, int i, F f) {
    const int param = cfParam(type, i);
    if (param < 0) return;
    switch (type) {
    case kCfE:
        return f(v.cfE, static_cast<FE>(param));
    case kCfF:
        return f(v.cfF, static_cast<FF>(param));
    case kCfC:
        return f(v.cfC, static_cast<FC>(param));
    case kCfD:
        return f(v.cfD, static_cast<FD>(param));
    case kCfVowel:
        return f(v.cfVowel, static_cast<VocalFilter::Param>(param));
    case kCfB:
        return f(v.cfB, static_cast<FB>(param));
    default:
        return;
    }
}
int32 cfTarget(const Chain& c, int i, int) {
    int32 word = 0;
    withCarrierFilter(c.voices[0], c.patch.cfType, i,
                      [&](const auto& f, auto param) { word = f.word(param); });
    return word;
}
void cfWrite(Chain& c, int i, int, int32 w) {
    for (auto& v : c.voices)
        withCarrierFilter(v, c.patch.cfType, i, [&](auto& f, auto param) { f.setWord(param, w); });
}

// The carrier shelf: in the blocks at `shelfPosition` kShelfBlock, else in the voices.
constexpr Shelf kShelfParam[] = {Shelf::freq, Shelf::gain, Shelf::inputLvl};
constexpr Access kShelf = {[](const Chain& c, int i, int) -> int32 {
                               return runs::shelfInBlocks(c.patch)
                                          ? c.blocks[0].shelf.word(kShelfParam[i])
                                          : c.voices[0].shelf.word(kShelfParam[i]);
                           },
                           [](Chain& c, int i, int, int32 w) {
                               if (runs::shelfInBlocks(c.patch))
                                   for (auto& b : c.blocks) b.shelf.setWord(kShelfParam[i], w);
                               else
                                   for (auto& v : c.voices) v.shelf.setWord(kShelfParam[i], w);
                           }};

// Voice LFO i, j: rate, phase; in slave mode the LfoSlave, whose phase glides only
// while its kind is free.
int lfoShift(const Chain& c, int i, int j) {
    if (!runs::lfo(c.patch, i)) return 0;
    const LfoParams& lfo = c.patch.lfo[i];
    if (lfo.mode == kLfoSlaveMode && j == 1) return lfo.slaveKind == kSlaveKindFree ? 4 : 0;
    return 4;
}
constexpr Access kVoiceLfo = {
    [](const Chain& c, int i, int j) -> int32 {
        const auto& v = c.voices[0];
        if (c.patch.lfo[i].mode == kLfoSlaveMode)
            return v.lfoSlave[i].word(j == 1 ? LfoSlave::Param::phase : LfoSlave::Param::rate);
        return v.lfoA[i].word(j == 1 ? LfoA::Param::phase : LfoA::Param::rate);
    },
    [](Chain& c, int i, int j, int32 w) {
        const bool slave = c.patch.lfo[i].mode == kLfoSlaveMode;
        for (auto& v : c.voices) {
            if (slave)
                v.lfoSlave[i].setWord(j == 1 ? LfoSlave::Param::phase : LfoSlave::Param::rate, w);
            else
                v.lfoA[i].setWord(j == 1 ? LfoA::Param::phase : LfoA::Param::rate, w);
        }
    }};

// The portamento time: PortamentoB at `portMode` kPortB, else PortamentoA.
constexpr Access kPortamento = {[](const Chain& c, int, int) -> int32 {
                                    return c.patch.portMode == kPortB ? c.voices[0].portB.word()
                                                                      : c.voices[0].portA.word();
                                },
                                [](Chain& c, int, int, int32 w) {
                                    const bool glideB = c.patch.portMode == kPortB;
                                    for (auto& v : c.voices) {
                                        if (glideB)
                                            v.portB.setWord(w);
                                        else
                                            v.portA.setWord(w);
                                    }
                                }};

// Output LFO i, j: rate, phase, rateMod, in the module that `olfo[i].type` selects.
int olfoShift(const Chain& c, int i, int j) {
    const OutLfoParams& lfo = c.patch.olfo[i];
    switch (lfo.type) {
    case kOlfoA:
        return j == 2 ? 5 : 4;
    case kOlfoC:
        return j == 1 ? 0 : 4;
    case kOlfoSlave:
        return j == 0 || (j == 1 && lfo.slaveKind == kSlaveKindFree) ? 4 : 0;
    default:
        return 0;
    }
}
constexpr LfoA::Param kOlfoAParam[] = {LfoA::Param::rate, LfoA::Param::phase, LfoA::Param::rateMod};
constexpr LfoC::Param olfoCParam(int j) {
    return j == 2 ? LfoC::Param::rateMod : LfoC::Param::rate;
}
constexpr LfoSlave::Param olfoSlaveParam(int j) {
    return j == 1 ? LfoSlave::Param::phase : LfoSlave::Param::rate;
}
// Calls f(lfo, Param) with output LFO i's module of its type and slot j's Param.
template <typename Block, typename F> void withOutLfo(Block& b, int i, int32 type, int j, F f) {
    switch (type) {
    case kOlfoA:
        return f(b.olfoA[i], kOlfoAParam[j]);
    case kOlfoC:
        return f(b.olfoC[i], olfoCParam(j));
    case kOlfoSlave:
        return f(b.olfoSlave[i], olfoSlaveParam(j));
    default:
        return;
    }
}
constexpr Access kOutLfo = {
    [](const Chain& c, int i, int j) -> int32 {
        int32 word = 0;
        withOutLfo(c.blocks[0], i, c.patch.olfo[i].type, j,
                   [&](const auto& lfo, auto param) { word = lfo.word(param); });
        return word;
    },
    [](Chain& c, int i, int j, int32 w) {
        for (auto& b : c.blocks)
            withOutLfo(b, i, c.patch.olfo[i].type, j,
                       [&](auto& lfo, auto param) { lfo.setWord(param, w); });
    }};

// The constant of named route i, while the route reads its constant.
int routeShift(const Chain& c, int i, int) {
    return Chain::namedRoute(c.patch, i).src == kRouteConstant ? 4 : 0;
}
constexpr Access kRouteConstants = {[](const Chain& c, int i, int) -> int32 {
                                        return Chain::routeConstant(Chain::namedRoute(c.patch, i));
                                    },
                                    [](Chain& c, int i, int, int32 w) { c.routeConst[i] = w; }};

// Sine bank partial i, j: fine, level.
constexpr Access kSinePartials = {
    [](const Chain& c, int i, int j) -> int32 {
        return c.voices[0].sineBank.word(
            j == 0 ? OscSineBank::Param::fine : OscSineBank::Param::level, i);
    },
    [](Chain& c, int i, int j, int32 w) {
        const auto param = j == 0 ? OscSineBank::Param::fine : OscSineBank::Param::level;
        for (auto& v : c.voices) v.sineBank.setWord(param, i, w);
    }};

// Divider filter i (a, b), j: frequency, kbt, resonance, FM amount.
constexpr FD kDividerParam[] = {FD::frequency, FD::kbt, FD::resonance, FD::freqMa};
constexpr Access kDividerFilters = {[](const Chain& c, int i, int j) -> int32 {
                                        return c.voices[0].vdivFilter[i].word(kDividerParam[j]);
                                    },
                                    [](Chain& c, int i, int j, int32 w) {
                                        for (auto& v : c.voices)
                                            v.vdivFilter[i].setWord(kDividerParam[j], w);
                                    }};

// Filter bank band i, j: frequency, resonance.
constexpr Access kBankBands = {
    [](const Chain& c, int i, int j) -> int32 {
        return c.voices[0].bankC[i].word(j == 0 ? FC::frequency : FC::resonance);
    },
    [](Chain& c, int i, int j, int32 w) {
        for (auto& v : c.voices) v.bankC[i].setWord(j == 0 ? FC::frequency : FC::resonance, w);
    }};
// The bank's input levels (i < 3), then its output levels.
constexpr Access kBankLevels = {
    [](const Chain& c, int i, int) -> int32 {
        return (i < 3 ? c.bankIn : c.bankOut).word(static_cast<Mix>(i % 3));
    },
    [](Chain& c, int i, int, int32 w) {
        (i < 3 ? c.bankIn : c.bankOut).setWord(static_cast<Mix>(i % 3), w);
    }};

// Dry high-pass stage i, j: frequency, resonance; stage i runs below `dryHpStages`.
int dryHpShift(const Chain& c, int i, int) {
    return runs::dry(c.patch) && i < c.patch.dryHpStages ? 4 : 0;
}
constexpr Access kDryHighPass = {
    [](const Chain& c, int i, int j) -> int32 {
        return c.blocks[0].dryHp[i].word(j == 0 ? FC::frequency : FC::resonance);
    },
    [](Chain& c, int i, int j, int32 w) {
        for (auto& b : c.blocks) b.dryHp[i].setWord(j == 0 ? FC::frequency : FC::resonance, w);
    }};

// The key-tracked dry filters, one per block (a plain array of the Chain).
constexpr FE kDryfParam[] = {FE::frequency, FE::kbt, FE::resonance};
constexpr Access kDryFilters = {
    [](const Chain& c, int i, int) -> int32 { return c.dryf[0].word(kDryfParam[i]); },
    [](Chain& c, int i, int, int32 w) {
        for (auto& f : c.dryf) f.setWord(kDryfParam[i], w);
    }};

// The sub generator's two offsets.
constexpr Access kSubOffsets = {
    [](const Chain& c, int i, int) -> int32 { return c.subOffset[i].word(); },
    [](Chain& c, int i, int, int32 w) { c.subOffset[i].setWord(w); }};

// Voice shelves 1 and 2 (i), j: freq, gain, inLevel.
int voiceShelfShift(const Chain& c, int i, int) {
    return c.patch.vshOn[static_cast<std::size_t>(i)] != 0 ? 5 : 0;
}
constexpr Access kVoiceShelves = {
    [](const Chain& c, int i, int j) -> int32 { return c.vsh[i].word(kShelfParam[j]); },
    [](Chain& c, int i, int j, int32 w) { c.vsh[i].setWord(kShelfParam[j], w); }};

// The vuv crossfade's mix (4) and modulation (6) words.
int vuvXfadeShift(const Chain& c, int i, int) {
    return !runs::vuv(c.patch) ? 0 : i == 0 ? 4 : 6;
}

using V = Chain::Voice;
using B = Chain::OutBlocks;
using Ch = Chain;

// clang-format off
constexpr Row kRows[] = {
    {{kField.modGainL, kField.modGainR, kField.vgGain, kField.carrierSynthGain, kField.carrierScR,
     kField.carrierMainL, kField.pgGain, kField.ptrkGain, kField.dryGain},
     9, 4, 0, nullptr, kGainTerms, gainShift},
    {{kField.modMixerLevel[0], kField.modMixerLevel[1], kField.modMixerLevel[2]},
     3, 1, 5, runs::modMixer, onChain<&Ch::modMixer, MIX3_LEVELS>()},
    {{kField.modXfade}, 1, 1, 4, runs::modXfade, onChain<&Ch::modXfade, XFade::Param::crossfade>()},
    {{kField.modNoiseColor[0], kField.modNoiseColor[1]}, 2, 1, 5, runs::modMixer, kModNoiseColors},
    {{kField.vfFreqB}, 1, 1, 4, runs::vfB, onChain<&Ch::vfB, FB::frequency>()},
    {{kField.vfFreqD, kField.vfResD},
     2, 1, 4, runs::vfD, onChain<&Ch::vfD, FD::frequency, FD::resonance>()},
    {{kField.eqInLevel}, 1, 1, 4, runs::eq, onChain<&Ch::eq, EqMid::Param::inputLvl>()},
    {{kField.gateInAttack, kField.gateInRelease},
     2, 1, 4, runs::gateIn, onChain<&Ch::gateIn, Exp::attack, Exp::release>()},
    {{kField.compInAttack, kField.compInRelease},
     2, 1, 4, runs::compIn, onChain<&Ch::compIn, Comp::attack, Comp::release>()},
    {{kField.vefAttack, kField.vefRelease},
     2, 1, 4, runs::always, onChain<&Ch::vef, false, true>()},
    {{kField.vuvLp}, 1, 1, 4, runs::vuv, onChain<&Ch::vuvLp, FA::frequency>()},
    {{kField.vuvHp}, 1, 1, 4, runs::vuv, onChain<&Ch::vuvHp, FB::frequency>()},
    {{label("vuv.lpEf.attack"), label("vuv.lpEf.release")},
     2, 1, 4, runs::vuv, onChain<&Ch::vuvLpFollower, false, true>()},
    {{label("vuv.hpEf.attack"), label("vuv.hpEf.release")},
     2, 1, 4, runs::vuv, onChain<&Ch::vuvHpFollower, false, true>()},
    {{kField.vocLevel}, 1, 1, 5, runs::always, kVocoderLevel},
    {{kField.osc[0].fine, kField.osc[0].kbt, kField.osc[0].pw, label("osc1.pma1"),
     label("osc1.pma2"), label("osc1.pwma"), kField.osc[0].shape, kField.osc[1].fine,
     kField.osc[1].kbt, kField.osc[1].pw, label("osc2.pma1"), label("osc2.pma2"),
     label("osc2.pwma"), kField.osc[1].shape},
     2, 7, 0, nullptr, {oscTarget, oscWrite}, oscShift},
    {{kField.slv[0].fine, kField.slv[0].pw, label("slv1.pwma"), kField.slv[1].fine,
     kField.slv[1].pw, label("slv2.pwma"), kField.slv[2].fine, kField.slv[2].pw,
     label("slv3.pwma")},
     3, 3, 0, nullptr, {slaveTarget, slaveWrite}, slaveShift},
    {{kField.sbPartial[0].fine, kField.sbPartial[0].level, kField.sbPartial[1].fine,
     kField.sbPartial[1].level, kField.sbPartial[2].fine, kField.sbPartial[2].level,
     kField.sbPartial[3].fine, kField.sbPartial[3].level, kField.sbPartial[4].fine,
     kField.sbPartial[4].level, kField.sbPartial[5].fine, kField.sbPartial[5].level},
     6, 2, 4, runs::sineBank, kSinePartials},
    {{kField.noiseColor}, 1, 1, 5, runs::carrierNoise, colorOnVoices<&V::carrierNoise>()},
    {{kField.vuvNoiseColor}, 1, 1, 5, runs::vuv, colorOnVoices<&V::vuvNoise>()},
    {{label("cmix3.level1"), label("cmix3.level2"), label("cmix3.level3")},
     3, 1, 5, runs::cmix3, kCarrierMixer},
    {{label("cmix8.level1"), label("cmix8.level2"), label("cmix8.level3"), label("cmix8.level4"),
     label("cmix8.level5"), label("cmix8.level6"), label("cmix8.level7"), label("cmix8.level8")},
     8, 1, 5, runs::cmix8, onChain<&Ch::cmix8, Mix8::level1, Mix8::level2, Mix8::level3,
                                   Mix8::level4, Mix8::level5, Mix8::level6, Mix8::level7,
                                   Mix8::level8>()},
    {{kField.vuvNoiseLevel[0], kField.vuvNoiseLevel[1], kField.vuvNoiseLevel[2]},
     3, 1, 5, runs::vuv, onChain<&Ch::vuvNoiseMixer, MIX3_LEVELS>()},
    {{kField.cfFreq, kField.cfKbt, kField.cfRes, label("cf.fm1"), label("cf.fm2"),
     label("cf.resMod"), kField.cfVowelIn, kField.cfVowelSel, kField.cfVowelFreq,
     kField.cfVowelRes},
     10, 1, 0, nullptr, {cfTarget, cfWrite}, cfShift},
    {{kField.shelfFreq, kField.shelfGain, kField.shelfInLevel}, 3, 1, 5, runs::shelf, kShelf},
    {{kField.drumOsc1Pitch, kField.drumOsc2Dtune, kField.drumOsc1Decay, kField.drumOsc2Decay,
     kField.drumOsc1Level, kField.drumOsc2Level, kField.drumFiltFreq, kField.drumFiltRes,
     kField.drumFiltSwp, kField.drumFiltDcy, kField.drumBendAmt, kField.drumBendDecay,
     kField.drumClick, kField.drumNoise},
     14, 1, 4, runs::drum, onVoices<&V::drum, Drum::osc1Pitch, Drum::osc2Dtune, Drum::osc1Decay,
                                    Drum::osc2Decay, Drum::osc1Level, Drum::osc2Level,
                                    Drum::filtFreq, Drum::filtRes, Drum::filtSwp, Drum::filtDcy,
                                    Drum::bendAmt, Drum::bendDecay, Drum::click, Drum::noise>()},
    {{kField.lfo[0].rate, kField.lfo[0].phase, kField.lfo[1].rate, kField.lfo[1].phase},
     2, 2, 0, nullptr, kVoiceLfo, lfoShift},
    {{kField.portTime}, 1, 1, 4, runs::portamento, kPortamento},
    {{kField.voiceOutLevel},
     1, 1, 6, runs::always, knobWordOnChain<&Ch::voiceOutLevel, &Patch::voiceOutLevel>()},
    {{kField.dryXfade}, 1, 1, 4, runs::dryXfade, onChain<&Ch::dryXfade, XFade::Param::crossfade>()},
    {{kField.dryLevelDry, kField.dryLevelWet},
     2, 1, 5, runs::dryMixer, onChain<&Ch::dryMixer, Mix::level1, Mix::level2>()},
    {{kField.gateOutAttack, kField.gateOutRelease},
     2, 1, 4, runs::gateOut, onBlocks<&B::gateOut, Exp::attack, Exp::release>()},
    {{kField.odAmount}, 1, 1, 5, runs::overdrive, onBlocks<&B::od, Overdrive::Param::overdrive>()},
    {{kField.compOutAttack, kField.compOutRelease},
     2, 1, 4, runs::compOut, onBlocks<&B::compOut, Comp::attack, Comp::release>()},
    {{kField.phRate, label("ph.cfMod"), kField.phCenter, label("ph.spreadMod"), kField.phFeedback,
     kField.phSpread, kField.phDepth, kField.phInLevel},
     8, 1, 4, runs::phaser, onBlocks<&B::ph, PHASER_PARAMS>()},
    {{kField.chDetune, kField.chAmount},
     2, 1, 4, runs::chorus,
         onBlocks<&B::ch, StereoChorus::Param::detune, StereoChorus::Param::amount>()},
    {{kField.outLevel}, 1, 1, 6, runs::always, knobWordOnChain<&Ch::outLevel, &Patch::outLevel>()},
    {{kField.vphRate, kField.vphCenter, kField.vphFeedback, kField.vphSpread, kField.vphDepth,
     kField.vphInLevel},
     6, 1, 4, runs::voicePhaser, onChain<&Ch::vph, Ph::rate, Ph::centerFreq, Ph::feedback,
                                         Ph::spread, Ph::depth, Ph::inputLevel>()},
    {{kField.panPan, label("pan.mod")},
     2, 1, 5, runs::pan, onChain<&Ch::outPan, Pan::Param::pan, Pan::Param::panMod>()},
    {{kField.olfo[0].rate, kField.olfo[0].phase, label("olfo1.rateMod"), kField.olfo[1].rate,
     kField.olfo[1].phase, label("olfo2.rateMod")},
     2, 3, 0, nullptr, kOutLfo, olfoShift},
    {{kField.ringDepth, label("ring.depthMod")},
     2, 1, 4, runs::ring, onChain<&Ch::ringMod, RingMod::Param::depth, RingMod::Param::depthMod>()},
    {{kField.ringEfAttack, kField.ringEfRelease},
     2, 1, 4, runs::ring, onChain<&Ch::ringFollower, false, true>()},
    {{kField.ringOscFine, label("ring.oscPitch")},
     2, 1, 4, runs::ring, onBlocks<&B::ringOsc, OscC::Param::fine, OscC::Param::pma1>()},
    {{kField.ringPan, label("ring.panMod")},
     2, 1, 5, runs::ring, onChain<&Ch::ringPan, Pan::Param::pan, Pan::Param::panMod>()},
    {{kField.ringOutLevel},
     1, 1, 6, runs::ring, knobWordOnChain<&Ch::ringOutLevel, &Patch::ringOutLevel>()},
    {{kField.ptrkAttack, kField.ptrkRelease},
     2, 1, 4, runs::pitchTrack, onChain<&Ch::ptrkFollower, false, true>()},
    {{kField.ptrkSmooth}, 1, 1, 5, runs::pitchTrack, wordOnChain<&Ch::ptrkSmooth>()},
    {{kField.osc[0].pitch1.constLevel, kField.osc[0].pitch2.constLevel,
     kField.osc[0].pwm.constLevel, kField.osc[0].sync.constLevel, kField.osc[1].pitch1.constLevel,
     kField.osc[1].pitch2.constLevel, kField.osc[1].pwm.constLevel, kField.osc[1].sync.constLevel,
     kField.slv[0].pwm.constLevel, kField.slv[1].pwm.constLevel, kField.slv[2].pwm.constLevel,
     kField.cfFm1.constLevel, kField.cfFm2.constLevel, kField.cfResMod.constLevel,
     kField.cfVowelNav.constLevel, kField.cfVowelFm.constLevel, kField.phCfMod.constLevel,
     kField.phSpreadMod.constLevel, kField.panMod.constLevel, kField.olfo[0].rateMod.constLevel,
     kField.olfo[1].rateMod.constLevel, kField.ringDepthMod.constLevel,
     kField.ringOscPitch.constLevel, kField.ringPanMod.constLevel, kField.sbSync.constLevel,
     kField.vdivAFm.constLevel, kField.vdivBFm.constLevel, kField.spkFm.constLevel,
     kField.dryVowelNav.constLevel, kField.dryVowelFm.constLevel},
     30, 1, 0, nullptr, kRouteConstants, routeShift},
    {{kField.foldWrap, kField.foldSelfMod},
     2, 1, 5, runs::fold, onChain<&Ch::fold, WaveWrap::Param::wrap, WaveWrap::Param::wrapMod>()},
    {{kField.nkeyAttack, kField.nkeyRelease},
     2, 1, 4, runs::noiseKey, onVoices<&V::nkeyGate, Exp::attack, Exp::release>()},
    {{kField.nkeyFilterFreq, kField.nkeyFilterKbt, kField.nkeyFilterRes},
     3, 1, 4, runs::noiseKey, onVoices<&V::nkeyFilter, FE::frequency, FE::kbt, FE::resonance>()},
    {{kField.vdivTrimFreq, kField.vdivTrimRes},
     2, 1, 4, runs::voiceDivider, onChain<&Ch::vdivTrim, FC::frequency, FC::resonance>()},
    {{kField.vdivAFreq, kField.vdivAKbt, kField.vdivARes, label("vdiv.aFm"), kField.vdivBFreq,
     kField.vdivBKbt, kField.vdivBRes, label("vdiv.bFm")},
     2, 4, 4, runs::voiceDivider, kDividerFilters},
    {{kField.slv[3].fine}, 1, 1, 0, nullptr, kSlave4Fine, slave4FineShift},
    {{kField.slv[3].pw, label("slv4.pwma")}, 2, 1, 0, nullptr, kSlave4B, slave4BShift},
    {{label("slv1.fma"), label("slv2.fma"), label("slv3.fma"), label("slv4.fma")},
     4, 1, 0, nullptr, kSlaveFm, slaveFmShift},
    {{kField.vfFreqF, kField.vfKbtF, kField.vfResF},
     3, 1, 4, runs::vfF, onChain<&Ch::vfF, FF::frequency, FF::kbt, FF::resonance>()},
    {{kField.vgPostGain}, 1, 4, 0, nullptr, kPostGainTerms, postGainShift},
    {{kField.dryfFreq, kField.dryfKbt, kField.dryfRes}, 3, 1, 4, runs::dryFilter, kDryFilters},
    {{kField.vptFilterFreq, kField.vptFilterRes},
     2, 1, 4, runs::voicePitchTrack, onChain<&Ch::vptFilter, FC::frequency, FC::resonance>()},
    {{kField.vptEfAttack, kField.vptEfRelease},
     2, 1, 4, runs::voicePitchTrack, onChain<&Ch::vptFollower, false, true>()},
    {{kField.vptPortTime}, 1, 1, 4, runs::voicePitchTrack, wordOnChain<&Ch::vptPort>()},
    {{kField.vuvXfade, kField.vuvMod},
     2, 1, 0, nullptr, onChain<&Ch::vuvXfade, XFade::Param::crossfade, XFade::Param::mod>(),
         vuvXfadeShift},
    {{kField.omixLevelDry, kField.omixLevelL, kField.omixLevelR},
     3, 1, 5, runs::outMixer, onChain<&Ch::omix, MIX3_LEVELS>()},
    {{kField.noiseHpFreq}, 1, 1, 4, runs::noiseHp, onVoices<&V::noiseHp, FB::frequency>()},
    {{kField.spkFreq, kField.spkKbt, kField.spkRes, label("spk.fm")},
     4, 1, 4, runs::spike,
         onVoices<&V::spkFilter, FD::frequency, FD::kbt, FD::resonance, FD::freqMa>()},
    {{kField.cswLevel}, 1, 1, 6, runs::carrierSwitch, wordOnVoices<&V::csw>()},
    {{kField.voicePolyLevelL, kField.voicePolyLevelR},
     2, 1, 5, runs::polyMixer, onChain<&Ch::polyMixer, Mix::level1, Mix::level2>()},
    {{kField.fbankFreq[0], kField.fbankRes[0], kField.fbankFreq[1], kField.fbankRes[1],
     kField.fbankFreq[2], kField.fbankRes[2]},
     3, 2, 4, runs::filterBank, kBankBands},
    {{kField.fbankDFreq, kField.fbankDKbt, kField.fbankDRes},
     3, 1, 4, runs::filterBank, onVoices<&V::bankD, FD::frequency, FD::kbt, FD::resonance>()},
    {{kField.fbankLevel[0], kField.fbankLevel[1], kField.fbankLevel[2], kField.fbankLevelHp,
     kField.fbankLevelBp, kField.fbankLevelLp},
     6, 1, 5, runs::filterBank, kBankLevels},
    {{kField.dryHpFreq[0], kField.dryHpRes[0], kField.dryHpFreq[1], kField.dryHpRes[1]},
     2, 2, 0, nullptr, kDryHighPass, dryHpShift},
    {{kField.dryVowelIn, kField.dryVowelSel, kField.dryVowelFreq, kField.dryVowelRes},
     4, 1, 4, runs::dryVowel, onBlocks<&B::dryVowel, VocalFilter::Param::level,
                                       VocalFilter::Param::navigator, VocalFilter::Param::frequency,
                                       VocalFilter::Param::resonance>()},
    {{kField.ofcFreq, kField.ofcRes},
     2, 1, 4, runs::outFilter, onBlocks<&B::ofc, FC::frequency, FC::resonance>()},
    {{kField.ofcLevelHp, kField.ofcLevelBp, kField.ofcLevelLp},
     3, 1, 5, runs::outFilter, onChain<&Ch::ofcMixer, MIX3_LEVELS>()},
    {{kField.nshelfFreq, kField.nshelfGain, kField.nshelfInLevel},
     3, 1, 5, runs::noiseShelf, onVoices<&V::nshelf, Shelf::freq, Shelf::gain, Shelf::inputLvl>()},
    {{kField.oeqInLevel}, 1, 1, 4, runs::outEq, onBlocks<&B::oeq, EqMid::Param::inputLvl>()},
    {{kField.vfFreqA}, 1, 1, 4, runs::vfA, onChain<&Ch::vfA, FA::frequency>()},
    {{kField.subOffset[0], kField.subOffset[1]}, 2, 1, 4, runs::sub, kSubOffsets},
    {{kField.vcaSmooth}, 1, 1, 5, runs::smoothVca, wordOnVoices<&V::vcaSmooth>()},
    {{kField.vshFreq[0], kField.vshGain[0], kField.vshInLevel[0], kField.vshFreq[1],
     kField.vshGain[1], kField.vshInLevel[1]},
     2, 3, 0, nullptr, kVoiceShelves, voiceShelfShift},
    {{kField.cchDetune, kField.cchAmount},
     2, 1, 4, runs::carrierChorus,
         onVoices<&V::cch, StereoChorus::Param::detune, StereoChorus::Param::amount>()},
    {{kField.cchLevelL, kField.cchLevelR},
     2, 1, 5, runs::carrierChorus, onChain<&Ch::cchMixer, Mix::level1, Mix::level2>()},
    {{kField.oswLevel}, 1, 1, 4, runs::outSwitch, wordOnBlocks<&B::osw>()},
    {{label("dry.xfadeMod")}, 1, 1, 6, runs::dryXfade, onChain<&Ch::dryXfade, XFade::Param::mod>()},
    {{kField.vsmAmp}, 1, 1, 5, runs::voiceSmooth, knobWordOnChain<&Ch::vsmAmp, &Patch::vsmAmp>()},
    {{kField.vsmTime}, 1, 1, 5, runs::voiceSmooth, wordOnChain<&Ch::vsmSmooth>()},
};
// clang-format on

#undef MIX3_LEVELS
#undef PHASER_PARAMS

// The groups of the rows, which the Chain reads while it plays.
constexpr auto kGroups = [] {
    std::array<Group, std::size(kRows)> g{};
    for (std::size_t k = 0; k < g.size(); ++k) g[k] = kRows[k].group();
    return g;
}();

// Each slot's group and place in it, in slot order.
struct Slot {
    std::uint16_t group;
    std::uint8_t i, j;
};
struct Slots {
    Slot slot[Chain::kRampSlots];
    int count;
};
constexpr Slots makeSlots() {
    Slots t{};
    int k = 0;
    for (std::size_t g = 0; g < std::size(kGroups); ++g)
        for (int i = 0; i < kGroups[g].ni; ++i)
            for (int j = 0; j < kGroups[g].nj; ++j)
                if (k < Chain::kRampSlots)
                    t.slot[k++] = {static_cast<std::uint16_t>(g), static_cast<std::uint8_t>(i),
                                   static_cast<std::uint8_t>(j)};
                else
                    ++k;
    t.count = k;
    return t;
}
constexpr Slots kSlots = makeSlots();
static_assert(kSlots.count == Chain::kRampSlots, "the rows hold every ramp slot once");

// The slots a row's names stand for.
constexpr int namedSlots(const Row& r) {
    int n = 0;
    for (const SlotName& name : r.names.at)
        if (name.named()) n += name.stage ? r.nj : 1;
    return n;
}
constexpr bool everyRowNamesItsSlots() {
    for (const Row& r : kRows)
        if (namedSlots(r) != r.ni * r.nj) return false;
    return true;
}
static_assert(everyRowNamesItsSlots(), "a row names each of its slots");

// The name of each slot, in slot order: a gain stage's name is given once per term.
constexpr auto kSlotNames = [] {
    std::array<SlotName, Chain::kRampSlots> t{};
    std::size_t k = 0;
    for (const Row& r : kRows)
        for (const SlotName& name : r.names.at)
            for (int j = 0; name.named() && j < (name.stage ? r.nj : 1); ++j) {
                if (k == t.size()) return t;
                t[k] = name;
                if (name.stage) t[k].term = static_cast<std::int8_t>(j);
                ++k;
            }
    return t;
}();

// The longest slot name that rampSlotName holds, and its terminating zero.
constexpr std::size_t kNameSize = 40;

constexpr std::size_t length(const char* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}
constexpr bool everyNameFits() {
    for (const SlotName& name : kSlotNames) {
        const std::size_t n =
            name.label ? length(name.label)
                       : field_table::fields[name.position].name.size() + (name.stage ? 3 : 0);
        if (n >= kNameSize) return false;
    }
    return true;
}
static_assert(everyNameFits(), "rampSlotName holds every slot's name");

// The slots of the archive and more groups, as the tables of their parameters count them.
constexpr int kArchiveFirst = 235, kArchiveSlots = 24;
constexpr int kMoreFirst = 298, kMoreSlots = 22;
static_assert(kMoreFirst + kMoreSlots == Chain::kRampSlots);

} // namespace

int Chain::rampSlotCount() {
    return kRampSlots;
}

const char* Chain::rampSlotName(int slot) {
    static const auto names = [] {
        std::array<std::array<char, kNameSize>, kRampSlots> t{};
        const auto fields = patchFieldNames();
        for (std::size_t k = 0; k < t.size(); ++k) {
            const SlotName& name = kSlotNames[k];
            char* out = t[k].data();
            if (name.label) {
                std::copy_n(name.label, length(name.label), out);
                continue;
            }
            const std::string_view field = fields[static_cast<std::size_t>(name.position)];
            out = std::copy(field.begin(), field.end(), out);
            if (name.stage) {
                *out++ = '[';
                *out++ = static_cast<char>('0' + name.term);
                *out = ']';
            }
        }
        return t;
    }();
    return static_cast<unsigned>(slot) < static_cast<unsigned>(kRampSlots)
               ? names[static_cast<std::size_t>(slot)].data()
               : "";
}

int Chain::rampShift(int slot) const {
    const Slot& s = kSlots.slot[slot];
    const Group& g = kGroups[s.group];
    if (g.shiftOf) return g.shiftOf(*this, s.i, s.j);
    return g.runs(patch) ? g.shift : 0;
}

namespace {
// The targets and shifts of group G's slots, from s on. With the group a constant, its
// hooks are known calls that the compiler can inline.
template <std::size_t G> void groupTargets(const Chain& c, int& s, int32* target, int32* shift) {
    constexpr Group g = kGroups[G];
    int fixed = 0;
    if constexpr (g.shiftOf == nullptr) fixed = g.runs(c.patch) ? g.shift : 0;
    for (int i = 0; i < g.ni; ++i)
        for (int j = 0; j < g.nj; ++j, ++s) {
            target[s] = g.access.target(c, i, j);
            if constexpr (g.shiftOf != nullptr)
                shift[s] = g.shiftOf(c, i, j);
            else
                shift[s] = fixed;
        }
}
template <std::size_t... G>
void allTargets(const Chain& c, int32* target, int32* shift, std::index_sequence<G...>) {
    int s = 0;
    (groupTargets<G>(c, s, target, shift), ...);
}
} // namespace

void Chain::rampTargets(int32 (&target)[kRampSlots], int32 (&shift)[kRampSlots]) const {
    allTargets(*this, target, shift, std::make_index_sequence<std::size(kGroups)>{});
}

int Chain::rampTarget(int slot) const {
    const Slot& s = kSlots.slot[slot];
    return kGroups[s.group].access.target(*this, s.i, s.j);
}

void Chain::rampWrite(int slot, int word) {
    const Slot& s = kSlots.slot[slot];
    kGroups[s.group].access.write(*this, s.i, s.j, word);
}

bool Chain::slotInBlockLeftAlone(int slot) const {
    const Slot& s = kSlots.slot[slot];
    const auto write = kGroups[s.group].access.write;
    if (write == oscWrite) return !blockSet[s.i];
    // A slave's FM amount lives in its OscSlvC, a module of the slave's block; slave 4
    // has no block.
    const bool slave = write == slaveWrite || (write == kSlaveFm.write && s.i < 3);
    return slave && !blockSet[2 + s.i];
}

bool Chain::isRouteSlot(int slot) {
    static constexpr auto route = [] {
        std::array<bool, kRampSlots> t{};
        for (int s = 0; s < kRampSlots; ++s)
            t[static_cast<std::size_t>(s)] =
                kGroups[kSlots.slot[s].group].access.write == kRouteConstants.write;
        return t;
    }();
    return route[static_cast<std::size_t>(slot)];
}

int archiveRampSlotCount() {
    return kArchiveSlots;
}

const char* archiveRampSlotName(int i) {
    return i >= 0 && i < kArchiveSlots ? Chain::rampSlotName(kArchiveFirst + i) : "";
}

const char* moreRampSlotName(int i) {
    return i >= 0 && i < kMoreSlots ? Chain::rampSlotName(kMoreFirst + i) : "";
}

} // namespace zarn
