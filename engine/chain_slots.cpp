// The ramp slot table: one row per group of slots, in slot order. A row gives its
// slots' names (blank-separated, i outer and j inner), its size, the shift it glides
// with while its module runs (and the run condition), where its target word comes
// from and where a word goes, always through the receiving module's own setter. The
// rows whose shift or target depends on a module type or on the slot have hooks.
#include "dsp/tables.h"
#include "engine/chain.h"
#include "engine/chain_params.h"
#include "engine/voice_settings.h"
#include "patch/runs.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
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
    std::string_view names;
    std::uint8_t ni, nj;
    std::uint8_t shift;         // while the row's module runs
    bool (*runs)(const Patch&); // whether it runs
    Access access;
    int (*shiftOf)(const Chain&, int i, int j) = nullptr; // replaces shift and runs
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
// A level word of the Chain itself, the out level law of a patch field.
template <int32 Chain::*W, int32 Patch::*F> constexpr Access outLevel() {
    return {[](const Chain& c, int, int) -> int32 {
                return synth_tables::kOutLevel[static_cast<std::size_t>(knob::clamp(c.patch.*F))];
            },
            [](Chain& c, int, int, int32 w) { c.*W = w; }};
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

// The carrier filter Param of cf slot `index` under "cf.type", or -1.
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
// Calls f(filter, Param) with the voice's carrier filter of "cf.type" and the Param of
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

// The carrier shelf: in the blocks at "shelf.position" kShelfBlock, else in the voices.
constexpr Shelf kShelfParam[] = {Shelf::freq, Shelf::gain, Shelf::inputLvl};
constexpr Access kShelf = {[](const Chain& c, int i, int) -> int32 {
                               return c.patch.shelfPosition == kShelfBlock
                                          ? c.blocks[0].shelf.word(kShelfParam[i])
                                          : c.voices[0].shelf.word(kShelfParam[i]);
                           },
                           [](Chain& c, int i, int, int32 w) {
                               if (c.patch.shelfPosition == kShelfBlock)
                                   for (auto& b : c.blocks) b.shelf.setWord(kShelfParam[i], w);
                               else
                                   for (auto& v : c.voices) v.shelf.setWord(kShelfParam[i], w);
                           }};

// Voice LFO i, j: rate, phase; in slave mode the LfoSlave, whose phase glides only
// while its kind is free.
int lfoShift(const Chain& c, int i, int j) {
    const LfoParams& lfo = c.patch.lfo[i];
    if (lfo.on == 0) return 0;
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

// The portamento time: PortamentoB at "port.mode" kPortB, else PortamentoA.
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

// Output LFO i, j: rate, phase, rateMod, in the module that "olfoN.type" selects.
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

// Dry high-pass stage i, j: frequency, resonance; stage i runs below "dry.hpStages".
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

// The voice smoothing amplifier's gain word, kept by the Chain.
constexpr Access kVsmAmp = {
    [](const Chain& c, int, int) -> int32 { return Amplifier::gainWord(c.patch.vsmAmp); },
    [](Chain& c, int, int, int32 w) { c.vsmAmp = w; }};

// The vuv crossfade's mix (4) and modulation (6) words.
int vuvXfadeShift(const Chain& c, int i, int) {
    return !runs::vuv(c.patch) ? 0 : i == 0 ? 4 : 6;
}

using V = Chain::Voice;
using B = Chain::OutBlocks;
using Ch = Chain;

// clang-format off
constexpr Group kGroups[] = {
    {"mod.gainL[0] mod.gainL[1] mod.gainL[2] mod.gainL[3] mod.gainR[0] mod.gainR[1] "
     "mod.gainR[2] mod.gainR[3] vg.gain[0] vg.gain[1] vg.gain[2] vg.gain[3] "
     "carrier.synthGain[0] carrier.synthGain[1] carrier.synthGain[2] carrier.synthGain[3] "
     "carrier.scR[0] carrier.scR[1] carrier.scR[2] carrier.scR[3] carrier.mainL[0] "
     "carrier.mainL[1] carrier.mainL[2] carrier.mainL[3] pg.gain[0] pg.gain[1] pg.gain[2] "
     "pg.gain[3] ptrk.gain[0] ptrk.gain[1] ptrk.gain[2] ptrk.gain[3] dry.gain[0] dry.gain[1] "
     "dry.gain[2] dry.gain[3]",
     9, 4, 0, nullptr, kGainTerms, gainShift},
    {"mod.mixer.level1 mod.mixer.level2 mod.mixer.level3",
     3, 1, 5, runs::modMixer, onChain<&Ch::modMixer, MIX3_LEVELS>()},
    {"mod.xfade", 1, 1, 4, runs::modXfade, onChain<&Ch::modXfade, XFade::Param::crossfade>()},
    {"mod.noise1.color mod.noise2.color", 2, 1, 5, runs::modMixer, kModNoiseColors},
    {"vf.freqB", 1, 1, 4, runs::vfB, onChain<&Ch::vfB, FB::frequency>()},
    {"vf.freqD vf.resD", 2, 1, 4, runs::vfD, onChain<&Ch::vfD, FD::frequency, FD::resonance>()},
    {"eq.inLevel", 1, 1, 4, runs::eq, onChain<&Ch::eq, EqMid::Param::inputLvl>()},
    {"gate.in.attack gate.in.release",
     2, 1, 4, runs::gateIn, onChain<&Ch::gateIn, Exp::attack, Exp::release>()},
    {"comp.in.attack comp.in.release",
     2, 1, 4, runs::compIn, onChain<&Ch::compIn, Comp::attack, Comp::release>()},
    {"vef.attack vef.release", 2, 1, 4, runs::always, onChain<&Ch::vef, false, true>()},
    {"vuv.lp", 1, 1, 4, runs::vuv, onChain<&Ch::vuvLp, FA::frequency>()},
    {"vuv.hp", 1, 1, 4, runs::vuv, onChain<&Ch::vuvHp, FB::frequency>()},
    {"vuv.lpEf.attack vuv.lpEf.release",
     2, 1, 4, runs::vuv, onChain<&Ch::vuvLpFollower, false, true>()},
    {"vuv.hpEf.attack vuv.hpEf.release",
     2, 1, 4, runs::vuv, onChain<&Ch::vuvHpFollower, false, true>()},
    {"voc.level", 1, 1, 5, runs::always, kVocoderLevel},
    {"osc1.fine osc1.kbt osc1.pw osc1.pma1 osc1.pma2 osc1.pwma osc1.shape osc2.fine osc2.kbt "
     "osc2.pw osc2.pma1 osc2.pma2 osc2.pwma osc2.shape",
     2, 7, 0, nullptr, {oscTarget, oscWrite}, oscShift},
    {"slv1.fine slv1.pw slv1.pwma slv2.fine slv2.pw slv2.pwma slv3.fine slv3.pw slv3.pwma",
     3, 3, 0, nullptr, {slaveTarget, slaveWrite}, slaveShift},
    {"sb.partial1.fine sb.partial1.level sb.partial2.fine sb.partial2.level sb.partial3.fine "
     "sb.partial3.level sb.partial4.fine sb.partial4.level sb.partial5.fine "
     "sb.partial5.level sb.partial6.fine sb.partial6.level",
     6, 2, 4, runs::sineBank, kSinePartials},
    {"noise.color", 1, 1, 5, runs::carrierNoise, colorOnVoices<&V::carrierNoise>()},
    {"vuv.noiseColor", 1, 1, 5, runs::vuv, colorOnVoices<&V::vuvNoise>()},
    {"cmix3.level1 cmix3.level2 cmix3.level3", 3, 1, 5, runs::cmix3, kCarrierMixer},
    {"cmix8.level1 cmix8.level2 cmix8.level3 cmix8.level4 cmix8.level5 cmix8.level6 "
     "cmix8.level7 cmix8.level8",
     8, 1, 5, runs::cmix8, onChain<&Ch::cmix8, Mix8::level1, Mix8::level2, Mix8::level3,
                                          Mix8::level4, Mix8::level5, Mix8::level6, Mix8::level7,
                                          Mix8::level8>()},
    {"vuv.noiseLevel1 vuv.noiseLevel2 vuv.noiseLevel3",
     3, 1, 5, runs::vuv, onChain<&Ch::vuvNoiseMixer, MIX3_LEVELS>()},
    {"cf.freq cf.kbt cf.res cf.fm1 cf.fm2 cf.resMod cf.vowelIn cf.vowelSel cf.vowelFreq "
     "cf.vowelRes",
     10, 1, 0, nullptr, {cfTarget, cfWrite}, cfShift},
    {"shelf.freq shelf.gain shelf.inLevel", 3, 1, 5, runs::shelf, kShelf},
    {"drum.osc1Pitch drum.osc2Dtune drum.osc1Decay drum.osc2Decay drum.osc1Level "
     "drum.osc2Level drum.filtFreq drum.filtRes drum.filtSwp drum.filtDcy drum.bendAmt "
     "drum.bendDecay drum.click drum.noise",
     14, 1, 4, runs::drum, onVoices<&V::drum, Drum::osc1Pitch, Drum::osc2Dtune,
                                            Drum::osc1Decay, Drum::osc2Decay, Drum::osc1Level,
                                            Drum::osc2Level, Drum::filtFreq, Drum::filtRes,
                                            Drum::filtSwp, Drum::filtDcy, Drum::bendAmt,
                                            Drum::bendDecay, Drum::click, Drum::noise>()},
    {"lfo1.rate lfo1.phase lfo2.rate lfo2.phase", 2, 2, 0, nullptr, kVoiceLfo, lfoShift},
    {"port.time", 1, 1, 4, runs::portamento, kPortamento},
    {"voice.outLevel",
     1, 1, 6, runs::always, outLevel<&Ch::voiceOutLevel, &Patch::voiceOutLevel>()},
    {"dry.xfade", 1, 1, 4, runs::dryXfade, onChain<&Ch::dryXfade, XFade::Param::crossfade>()},
    {"dry.levelDry dry.levelWet",
     2, 1, 5, runs::dryMixer, onChain<&Ch::dryMixer, Mix::level1, Mix::level2>()},
    {"gate.out.attack gate.out.release",
     2, 1, 4, runs::gateOut, onBlocks<&B::gateOut, Exp::attack, Exp::release>()},
    {"od.amount", 1, 1, 5, runs::overdrive, onBlocks<&B::od, Overdrive::Param::overdrive>()},
    {"comp.out.attack comp.out.release",
     2, 1, 4, runs::compOut, onBlocks<&B::compOut, Comp::attack, Comp::release>()},
    {"ph.rate ph.cfMod ph.center ph.spreadMod ph.feedback ph.spread ph.depth ph.inLevel",
     8, 1, 4, runs::phaser, onBlocks<&B::ph, PHASER_PARAMS>()},
    {"ch.detune ch.amount", 2, 1, 4, runs::chorus, onBlocks<&B::ch, StereoChorus::Param::detune,
                                            StereoChorus::Param::amount>()},
    {"out.level", 1, 1, 6, runs::always, outLevel<&Ch::outLevel, &Patch::outLevel>()},
    {"vph.rate vph.center vph.feedback vph.spread vph.depth vph.inLevel",
     6, 1, 4, runs::voicePhaser, onChain<&Ch::vph, Ph::rate, Ph::centerFreq, Ph::feedback,
                                                 Ph::spread, Ph::depth, Ph::inputLevel>()},
    {"pan.pan pan.mod",
     2, 1, 5, runs::pan, onChain<&Ch::outPan, Pan::Param::pan, Pan::Param::panMod>()},
    {"olfo1.rate olfo1.phase olfo1.rateMod olfo2.rate olfo2.phase olfo2.rateMod",
     2, 3, 0, nullptr, kOutLfo, olfoShift},
    {"ring.depth ring.depthMod", 2, 1, 4, runs::ring, onChain<&Ch::ringMod, RingMod::Param::depth,
                                          RingMod::Param::depthMod>()},
    {"ring.efAttack ring.efRelease",
     2, 1, 4, runs::ring, onChain<&Ch::ringFollower, false, true>()},
    {"ring.oscFine ring.oscPitch",
     2, 1, 4, runs::ring, onBlocks<&B::ringOsc, OscC::Param::fine, OscC::Param::pma1>()},
    {"ring.pan ring.panMod",
     2, 1, 5, runs::ring, onChain<&Ch::ringPan, Pan::Param::pan, Pan::Param::panMod>()},
    {"ring.outLevel", 1, 1, 6, runs::ring, outLevel<&Ch::ringOutLevel, &Patch::ringOutLevel>()},
    {"ptrk.attack ptrk.release",
     2, 1, 4, runs::pitchTrack, onChain<&Ch::ptrkFollower, false, true>()},
    {"ptrk.smooth", 1, 1, 5, runs::pitchTrack, wordOnChain<&Ch::ptrkSmooth>()},
    {"route.osc1.pitch1.constLevel route.osc1.pitch2.constLevel route.osc1.pwm.constLevel "
     "route.osc1.sync.constLevel route.osc2.pitch1.constLevel route.osc2.pitch2.constLevel "
     "route.osc2.pwm.constLevel route.osc2.sync.constLevel route.slv1.pwm.constLevel "
     "route.slv2.pwm.constLevel route.slv3.pwm.constLevel route.cf.fm1.constLevel "
     "route.cf.fm2.constLevel route.cf.resMod.constLevel route.cf.vowelNav.constLevel "
     "route.cf.vowelFm.constLevel route.ph.cfMod.constLevel route.ph.spreadMod.constLevel "
     "route.pan.mod.constLevel route.olfo1.rateMod.constLevel route.olfo2.rateMod.constLevel "
     "route.ring.depthMod.constLevel route.ring.oscPitch.constLevel "
     "route.ring.panMod.constLevel route.sb.sync.constLevel route.vdiv.aFm.constLevel "
     "route.vdiv.bFm.constLevel route.spk.fm.constLevel route.dry.vowelNav.constLevel "
     "route.dry.vowelFm.constLevel",
     30, 1, 0, nullptr, kRouteConstants, routeShift},
    {"fold.wrap fold.selfMod", 2, 1, 5, runs::fold, onChain<&Ch::fold, WaveWrap::Param::wrap,
                                          WaveWrap::Param::wrapMod>()},
    {"nkey.attack nkey.release",
     2, 1, 4, runs::noiseKey, onVoices<&V::nkeyGate, Exp::attack, Exp::release>()},
    {"nkey.filterFreq nkey.filterKbt nkey.filterRes",
     3, 1, 4, runs::noiseKey, onVoices<&V::nkeyFilter, FE::frequency, FE::kbt,
                                               FE::resonance>()},
    {"vdiv.trimFreq vdiv.trimRes",
     2, 1, 4, runs::voiceDivider, onChain<&Ch::vdivTrim, FC::frequency,
                                                  FC::resonance>()},
    {"vdiv.aFreq vdiv.aKbt vdiv.aRes vdiv.aFm vdiv.bFreq vdiv.bKbt vdiv.bRes vdiv.bFm",
     2, 4, 4, runs::voiceDivider, kDividerFilters},
    {"slv4.fine", 1, 1, 0, nullptr, kSlave4Fine, slave4FineShift},
    {"slv4.pw slv4.pwma", 2, 1, 0, nullptr, kSlave4B, slave4BShift},
    {"slv1.fma slv2.fma slv3.fma slv4.fma", 4, 1, 0, nullptr, kSlaveFm, slaveFmShift},
    {"vf.freqF vf.kbtF vf.resF",
     3, 1, 4, runs::vfF, onChain<&Ch::vfF, FF::frequency, FF::kbt, FF::resonance>()},
    {"vg.postGain[0] vg.postGain[1] vg.postGain[2] vg.postGain[3]",
     1, 4, 0, nullptr, kPostGainTerms, postGainShift},
    {"dryf.freq dryf.kbt dryf.res", 3, 1, 4, runs::dryFilter, kDryFilters},
    {"vpt.filterFreq vpt.filterRes",
     2, 1, 4, runs::voicePitchTrack, onChain<&Ch::vptFilter, FC::frequency,
                                                     FC::resonance>()},
    {"vpt.efAttack vpt.efRelease",
     2, 1, 4, runs::voicePitchTrack, onChain<&Ch::vptFollower, false, true>()},
    {"vpt.portTime", 1, 1, 4, runs::voicePitchTrack, wordOnChain<&Ch::vptPort>()},
    {"vuv.xfade vuv.mod", 2, 1, 0, nullptr, onChain<&Ch::vuvXfade, XFade::Param::crossfade,
                                      XFade::Param::mod>(), vuvXfadeShift},
    {"omix.levelDry omix.levelL omix.levelR",
     3, 1, 5, runs::outMixer, onChain<&Ch::omix, MIX3_LEVELS>()},
    {"noise.hpFreq", 1, 1, 4, runs::noiseHp, onVoices<&V::noiseHp, FB::frequency>()},
    {"spk.freq spk.kbt spk.res spk.fm",
     4, 1, 4, runs::spike, onVoices<&V::spkFilter, FD::frequency, FD::kbt, FD::resonance,
                                            FD::freqMa>()},
    {"csw.level", 1, 1, 6, runs::carrierSwitch, wordOnVoices<&V::csw>()},
    {"voice.polyLevelL voice.polyLevelR",
     2, 1, 5, runs::polyMixer, onChain<&Ch::polyMixer, Mix::level1, Mix::level2>()},
    {"fbank.freq1 fbank.res1 fbank.freq2 fbank.res2 fbank.freq3 fbank.res3",
     3, 2, 4, runs::filterBank, kBankBands},
    {"fbank.dFreq fbank.dKbt fbank.dRes",
     3, 1, 4, runs::filterBank, onVoices<&V::bankD, FD::frequency, FD::kbt,
                                                 FD::resonance>()},
    {"fbank.level1 fbank.level2 fbank.level3 fbank.levelHp fbank.levelBp fbank.levelLp",
     6, 1, 5, runs::filterBank, kBankLevels},
    {"dry.hp1Freq dry.hp1Res dry.hp2Freq dry.hp2Res", 2, 2, 0, nullptr, kDryHighPass, dryHpShift},
    {"dry.vowelIn dry.vowelSel dry.vowelFreq dry.vowelRes",
     4, 1, 4, runs::dryVowel, onBlocks<&B::dryVowel, VocalFilter::Param::level,
                                              VocalFilter::Param::navigator,
                                              VocalFilter::Param::frequency,
                                              VocalFilter::Param::resonance>()},
    {"ofc.freq ofc.res",
     2, 1, 4, runs::outFilter, onBlocks<&B::ofc, FC::frequency, FC::resonance>()},
    {"ofc.levelHp ofc.levelBp ofc.levelLp",
     3, 1, 5, runs::outFilter, onChain<&Ch::ofcMixer, MIX3_LEVELS>()},
    {"nshelf.freq nshelf.gain nshelf.inLevel",
     3, 1, 5, runs::noiseShelf, onVoices<&V::nshelf, Shelf::freq, Shelf::gain,
                                                 Shelf::inputLvl>()},
    {"oeq.inLevel", 1, 1, 4, runs::outEq, onBlocks<&B::oeq, EqMid::Param::inputLvl>()},
    {"vf.freqA", 1, 1, 4, runs::vfA, onChain<&Ch::vfA, FA::frequency>()},
    {"sub.offsetA sub.offsetB", 2, 1, 4, runs::sub, kSubOffsets},
    {"vca.smooth", 1, 1, 5, runs::smoothVca, wordOnVoices<&V::vcaSmooth>()},
    {"vsh1.freq vsh1.gain vsh1.inLevel vsh2.freq vsh2.gain vsh2.inLevel",
     2, 3, 0, nullptr, kVoiceShelves, voiceShelfShift},
    {"cch.detune cch.amount",
     2, 1, 4, runs::carrierChorus, onVoices<&V::cch, StereoChorus::Param::detune,
                                                    StereoChorus::Param::amount>()},
    {"cch.levelL cch.levelR",
     2, 1, 5, runs::carrierChorus, onChain<&Ch::cchMixer, Mix::level1, Mix::level2>()},
    {"osw.level", 1, 1, 4, runs::outSwitch, wordOnBlocks<&B::osw>()},
    {"dry.xfadeMod", 1, 1, 6, runs::dryXfade, onChain<&Ch::dryXfade, XFade::Param::mod>()},
    {"vsm.amp", 1, 1, 5, runs::voiceSmooth, kVsmAmp},
    {"vsm.time", 1, 1, 5, runs::voiceSmooth, wordOnChain<&Ch::vsmSmooth>()},
};
// clang-format on

#undef MIX3_LEVELS
#undef PHASER_PARAMS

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

// The longest slot name that rampSlotName holds, and its terminating zero.
constexpr std::size_t kNameSize = 40;

// The number of blank-separated names in s, or -1 when one is too long to hold.
constexpr int nameCount(std::string_view s) {
    int n = 0;
    std::size_t length = 0;
    for (const char ch : s) {
        if (ch == ' ') {
            length = 0;
            continue;
        }
        if (length++ == 0) ++n;
        if (length >= kNameSize) return -1;
    }
    return n;
}
constexpr bool everyRowNamesItsSlots() {
    for (const Group& g : kGroups)
        if (nameCount(g.names) != g.ni * g.nj) return false;
    return true;
}
static_assert(everyRowNamesItsSlots(), "a row names each of its slots, each name short enough");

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
        int k = 0;
        for (const Group& g : kGroups) {
            std::string_view rest = g.names;
            while (!rest.empty()) {
                const auto end = rest.find(' ');
                const std::string_view name = rest.substr(0, end);
                name.copy(t[static_cast<std::size_t>(k++)].data(), name.size());
                rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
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
