// The instrument: the carrier synthesizer that MIDI plays, the modulator path
// that conditions the voice input, the sixteen-band vocoder and the output
// chain, every module of every voice and output block side by side in one
// plain value object. Nothing here allocates, locks or throws; the object is
// large (a few hundred kilobytes), so it is built once, inside the Engine, and
// never copied.
//
// The Chain's files, by concern:
//   chain.h            the members and the inline route and source readers
//   chain.cpp          construction, reset, voice count, LFO kinds, route resolution
//   chain_apply.cpp    patch application: every application row, the oscillator and
//                      slave blocks, the morph words and the order of application
//   chain_rows.h/.cpp  what an application row is and how the tables run
//   chain_ramps.cpp    the ramps: queueing after an application and gliding
//   chain_slots.cpp    the ramp slot table: one row per group of slots
//   chain_flow.cpp     the per-sample flow and the control tick
//   gain_stage.h/.cpp  the gain stages; param_ramp.h/.cpp the ramp queue
// The patch side: patch/patch.h (the record), patch/field_table.h (its named fields),
// patch/selectors.h (the selector values) and patch/runs.h (when a module runs).
#pragma once

#include "dsp/adsr.h"
#include "dsp/candidate_modules.h"
#include "dsp/carrier_synth.h"
#include "dsp/control_modules.h"
#include "dsp/drum_synth.h"
#include "dsp/dsp24.h"
#include "dsp/dynamics.h"
#include "dsp/effects.h"
#include "dsp/env_follower.h"
#include "dsp/filters.h"
#include "dsp/noise.h"
#include "dsp/osc_a.h"
#include "dsp/oscillators.h"
#include "dsp/vocoder.h"
#include "dsp/voice_allocator.h"
#include "engine/gain_stage.h"
#include "engine/param_ramp.h"
#include "patch/patch.h"

#include <array>
#include <cstdint>

namespace zarn {

// The output level law: the gain word of a level knob 0..127 (values outside are clamped).
int32 outLevelWord(int32 knob);

// A gain word of the Chain itself, not of a module, that a knob sets through its law
// and a ramp slot glides: the application writes it through set, a glide through
// setWord. The flow reads it as the word it holds.
template <int32 (*Law)(int32)> class KnobWord {
  public:
    static int32 target(int32 knob) { return Law(knob); }
    void set(int32 knob) { value = Law(knob); }
    void setWord(int32 w) { value = w; }
    operator int32() const { return value; }

  private:
    int32 value = 0;
};

class Chain {
  public:
    static constexpr int kVoices = VoiceAllocator::kMaxVoices; // 32
    static constexpr int kBlocks = 16;
    static constexpr int kNamedRoutes = 30;
    static constexpr int kRampSlots = 320;
    static constexpr int kRampCapacity = 384;
    static constexpr int kStartDraws = 610; // start values drawn by every reset

    // Synthesis modes (`archSynthesis`): shared, any other value per voice.
    static constexpr int32 kSharedSynthesis = sel::kSharedSynthesis;

    // The routes that the per-sample flow reads. Where the patch is applied,
    // resolveRoutes finds for each voice the word that routeValue would read, so
    // that the flow reads a route from a table, with no switch on its source.
    enum FlowRoute : int {
        kOscPitch1,
        kOscPitch2 = kOscPitch1 + 2,
        kOscPwm = kOscPitch2 + 2,
        kOscSync = kOscPwm + 2,
        kSlvFma = kOscSync + 2,
        kSlvPwm = kSlvFma + 4,
        kSpkFm = kSlvPwm + 4,
        kVdivAFm,
        kVdivBFm,
        kSbSync,
        kCfFm1,
        kCfFm2,
        kCfResMod,
        kCfVowelNav,
        kCfVowelFm,
        kDryVowelNav,
        kDryVowelFm,
        kDryXfadeMod,
        kOgcCtl,
        kPhCfMod,
        kPhSpreadMod,
        kPanMod,
        kRingOscPitch,
        kRingDepthMod,
        kRingPanMod,
        kOlfoRateMod,
        kFlowRoutes = kOlfoRateMod + 2
    };

    // One voice of the carrier synthesizer.
    struct Voice {
        OscA oscA[2];
        OscB oscB[2];
        MasterOsc masterOsc[2];
        SpectralOsc spectralOsc[2];
        OscSlvC slaveC[4];
        OscSlvB slaveB[4];
        Noise carrierNoise;
        Noise vuvNoise;
        FilterE cfE;
        FilterF cfF;
        FilterC cfC;
        FilterD cfD;
        VocalFilter cfVowel;
        FilterB cfB;
        EqShelving shelf;
        Adsr vcaEnv;
        Adsr menv;
        Adsr postEnv;
        ModEnv vcaModEnv;
        DrumSynth drum;
        LfoA lfoA[2];
        LfoSlave lfoSlave[2];
        int32 lfoStart[2] = {};
        OscSineBank sineBank;
        FilterE nkeyFilter;
        Expander nkeyGate;
        FilterD vdivFilter[2];
        OscSlvE slaveE[3];
        FilterB noiseHp;
        int32 spkPrev = 0;
        int32 spkState = 0;
        FilterD spkFilter;
        int32 spkNext = 0;
        Switch4 csw;
        int32 cswCarry = 0;
        FormantOsc formantOsc[2];
        FilterC bankC[3];
        FilterD bankD;
        PortamentoA portA;
        PortamentoB portB;
        EqShelving nshelf;
        int32 subPrev = 0;
        int32 subA = 0;
        int32 subPrevA = 0;
        int32 subB = 0;
        int32 subNextA = 0;
        int32 subNextB = 0;
        Smooth vcaSmooth;
        StereoChorus cch;
        VocoderSynthesis synthesis;
        int32 lfoWord[2] = {};
        int32 menvWord = 0;
        int32 vcaWord = 0;
        int32 postWord = 0;
        int32 portPitch = 0;
        int32 oscPitch[2] = {};
    };

    // One output block.
    struct OutBlocks {
        EqShelving shelf;
        Adsr outvcaEnv;
        Expander gateOut;
        Overdrive od;
        Compressor compOut;
        Phaser ph;
        StereoChorus ch;
        LfoA olfoA[2];
        LfoC olfoC[2];
        LfoSlave olfoSlave[2];
        int32 olfoStart[2] = {};
        OscC ringOsc;
        int32 outvcaWord = 0;
        int32 olfoWord[2] = {};
        int32 olfoRate[2] = {};
        FilterC dryHp[2];
        VocalFilter dryVowel;
        Adsr dryEnv;
        int32 dryEnvWord = 0;
        FilterC ofc;
        EqMid oeq;
        Switch14 osw;
    };

    // ---- members, in this order ----
    Patch patch; // the applied patch
    VoiceAllocator polyAllocator;
    VoiceAllocator monoAllocator;
    Voice voices[kVoices];
    int32 activeVoices = 0;
    Noise modNoise[2];
    Mixer3 modMixer;
    XFade modXfade;
    GainStageProc modGainL, modGainR, vgGain;
    FilterB vfB;
    FilterD vfD;
    EqMid eq;
    Expander gateIn;
    Compressor compIn;
    EnvFollower vef;
    FilterA vuvLp;
    FilterB vuvHp;
    EnvFollower vuvLpFollower, vuvHpFollower;
    VocoderAnalysis analysis;
    Mixer3 cmixMixer;
    Mixer3 vuvNoiseMixer;
    Mixer8 cmix8;
    XFade vuvXfade;
    GainStageProc synthGain, scR, mainL;
    KnobWord<outLevelWord> voiceOutLevel;
    VocoderSynthesis synthesis;
    int32 sharedSum = 0;
    Adsr postEnvShared;
    XFade dryXfade;
    Mixer3 dryMixer;
    GainStageProc pgGain;
    KnobWord<outLevelWord> outLevel;
    OutBlocks blocks[kBlocks];
    Phaser vph;
    Pan outPan;
    Pan ringPan;
    RingMod ringMod;
    EnvFollower ringFollower;
    EnvFollower ptrkFollower;
    GainStageProc ptrkGain;
    PartialGen ptrkPartial;
    Smooth ptrkSmooth;
    KnobWord<outLevelWord> ringOutLevel;
    WaveWrap fold;
    FilterC vdivTrim;
    ClkDiv vdivDiv[2];
    Mixer3 omix;
    bool spkShift = false;
    Mixer3 polyMixer;
    Mixer3 bankIn, bankOut;
    Mixer3 ofcMixer;
    GainStageProc dryGain;
    // Signal words by which modules hand values to each other.
    int32 vefWord = 0;
    int32 inputLevel = 0;
    int32 vuvWord = 0;
    int32 postWord = 0;
    int32 ringWord = 0;
    int32 ptrkWord = 0;
    int32 mainWord = 0;
    int32 modWord = 0;
    int32 vdivTrimWord = 0;
    int32 vdivWord[2] = {};
    int32 linkWord = 0;
    FilterF vfF;
    GainStageProc vgPostGain;
    FilterE dryf[kBlocks];
    FilterC vptFilter;
    EnvFollower vptFollower;
    PortamentoA vptPort;
    int32 vptWord = 0;
    FilterA vfA;
    LevAdd subOffset[2];
    bool vcaShift = false;
    EqShelving vsh[2];
    Mixer3 cchMixer;
    bool ogcShift = false;
    Smooth vsmSmooth;
    KnobWord<Amplifier::gainWord> vsmAmp;
    int32 vsmWord = 0;
    int32 carrierOut[kBlocks] = {};
    int64 sampleCounter = 0;
    ParamRamp ramps;
    int32 rampValue[kRampCapacity] = {};
    int32 rampLastTarget[kRampCapacity] = {};
    int32 routeConst[32] = {};
    // routeConst index of the named route at each word of Patch, or -1.
    const std::int8_t* routeIndexByWord = nullptr;
    bool rampsArmed = false;
    // Per oscillator and slave block (numbered as applyMorphWords does): whether the
    // last application ran a setter of its modules.
    bool blockSet[5] = {};
    int32 controlPhase = 0;
    // The resolved flow routes: per voice the byte offset, inside this Chain, of
    // the word each reads (offsets rather than pointers, so that two Chains of
    // one patch hold the same bytes); the constants of the routes without a
    // ramped one; the output gain control's route; the word of no source.
    int32 routeAt[kVoices][kFlowRoutes] = {};
    int32 routeFixed[kFlowRoutes] = {};
    Route ogcRoute;
    int32 noSourceWord = 0;
    // The stages that the flow has found exactly at rest, every state word zero, so
    // that a zero input gives zero and leaves them as they are. While their input
    // stays zero the flow skips them (a phaser or chorus still moves its LFO on);
    // any other input runs them again. Only the flow runs these stages, and reset
    // only zeroes them, so a stage marked here stays at rest until it runs. With
    // skipAtRest off nothing is marked: every stage runs, as the reference to
    // compare skipping with.
    struct Resting {
        bool analysis = false;
        // Sets of bits: bit k for the bank of voice k, the phaser or chorus of block
        // k; the shared bank is bit 0 of its own.
        std::uint32_t sharedSynthesis = 0;
        std::uint32_t synthesis = 0;
        std::uint32_t phaser = 0;
        std::uint32_t chorus = 0;
    };
    Resting resting;
    bool skipAtRest = true;
    // The patch application's own records, kept apart from what the flow reads every
    // sample.
    // Whether a forced application has run: after that the knobs of every module of
    // a block hold heldOsc or heldSlv, the record its setters last took, so a later
    // one (a reset's) may treat an unchanged block as an incremental one does.
    bool settingsApplied = false;
    // Whether resolveRoutes has run, and what it read: the routes (the output gain
    // control's slot unused), `ogcCtl` and the synthesis mode. Only a change of
    // these calls it again; a reset's forced application leaves the routes alone.
    bool routesResolved = false;
    // Set while reset applies the patch again over the settings already in place.
    bool reapplying = false;
    Route resolvedFrom[kFlowRoutes] = {};
    int32 resolvedOgcCtl = 0;
    int32 resolvedSynthesis = 0;
    OscParams heldOsc[2] = {};
    SlaveParams heldSlv[3] = {};

    // ---- construction and reset ----
    Chain();
    // The poly allocator links to the mono allocator inside the same object.
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // Restarts every module, allocator, counter and signal word; every start
    // phase and noise seed is drawn from `seed`. The applied patch, the module
    // settings and the allocators' voice count and bend range stay.
    void reset(uint32 seed);
    // The parts of reset: every module's running state; the start phases and noise
    // seeds, drawn from `seed` in a fixed order (kStartDraws draws).
    void resetModules();
    void drawStarts(uint32 seed);

    // Sets the number of active voices: n clamped to 1..maxVoices(synthesis),
    // so per-voice synthesis never runs more voices than it has output blocks.
    // Patch application passes the synthesis mode of the patch it applies.
    void setVoiceCount(int32 n, int32 synthesis);
    // Writes the slave kinds of every LfoSlave from the applied patch and
    // restarts them at their stored start phases.
    void setLfoKinds();

    // ---- patch application ----
    void setPatch(const Patch& p);
    void applyParams(const Patch& p, bool force);
    void applyMorphWords(const Patch& p, int block, Voice& v);
    // Whether an oscillator or slave block (numbered as applyMorphWords does) with
    // unchanged knobs must still be applied again.
    bool blockDue(const Patch& p, int block, bool morphChanged) const;
    // Whether a word of that block, on some voice, differs from its knobs' word.
    bool blockOverridden(int block) const;
    // Whether a ramp slot's words lie in a block that the last application left alone,
    // so that they still hold where its glide stands.
    bool slotInBlockLeftAlone(int slot) const;
    void applyArchiveParams(const Patch& p, bool force);
    void applyMoreParams(const Patch& p, bool force);
    void resetArchive();
    void resetMore();

    // ---- the per-sample flow ----
    // One island sample: bits 0..31 the left word, 32..63 the right word.
    std::uint64_t processSample(int32 main, int32 second);
    // The steps of a sample: the voice signal and the analysis input,
    int32 modulatorInput(int32 main, int32 secondInput);
    int32 voiceSignal(int32 m, int32 main);
    int32 voiceFilter(int32 m);
    void mainFollowers(int32 main);
    bool inputDynamics(int32& v, int32& lk);
    int32 analysisInput(int32 v);
    // the synthesis, shared or per voice, and the output blocks with the ring path.
    struct SynthesisInput;
    int32 sharedSynthesisSample(const SynthesisInput& in, int32* out);
    int32 perVoiceSynthesisSample(const SynthesisInput& in, int n, int32* out);
    std::uint64_t outputMix(int n, const int32* out, bool linked, int32 lk, int32 v, int32 main);
    // The carriers of voices 0..n-1 into out[0..n-1], and their steps.
    void voiceCarriers(int n, int32* out);
    struct CarrierRows;
    void carrierOscillator(int i, int n, const int32* note, CarrierRows& s);
    void carrierSlaves(int n, CarrierRows& s);
    void carrierNoiseSource(int n, CarrierRows& s);
    void carrierEdgeSources(int n, const int32* note, CarrierRows& s);
    void carrierLateSources(int n, const int32* note, CarrierRows& s);
    void carrierMix(int n, const CarrierRows& s, int32* x);
    void carrierInserts(int n, int32* x);
    void carrierFilter(int n, const int32* note, int32* x);
    int slaveMaster(const SlaveParams& slave, const Voice& voice) const;
    int carrierVca(int x, const Voice& voice) const;
    // Output blocks 0..n-1, each given its envelope word env[j] and its input in
    // left[j], into left[j] and right[j].
    void outputBlocks(int n, const int32* env, int32* left, int32* right, int mod, int main);
    // The stages that rest (see Resting), each run or skipped.
    int32 synthesisSample(VocoderSynthesis& bank, std::uint32_t& set, std::uint32_t bit, int32 q,
                          bool tick);
    void synthesisTick(VocoderSynthesis& bank, std::uint32_t& set, std::uint32_t bit, int32 q);
    void analysisTick(int32 a);
    void quietPhasers(int n, int32* a, bool look);
    void quietChoruses(int n, int32* a, int32* r, bool look);
    void controlTick();
    void tickOutputLfos();
    int lfoMaster(const LfoParams& lfo, const Voice& voice) const;

    // ---- routing ----
    // The name of route i of those with a ramped constant, in routeConst order
    // ("osc1.pitch1" for route.osc1.pitch1.*), taken from the field table; "" beyond them.
    static const char* routeName(int i);
    // Route i of those with a ramped constant inside p.
    static const Route& namedRoute(const Patch& p, int i);
    // The constant source of a route computed from its level and polarity.
    static int32 routeConstant(const Route& route);
    // The table behind routeIndexByWord, built once from the named routes.
    static const std::int8_t* namedRouteIndexTable();

    // The route source that reads the route's own constant.
    static constexpr int32 kConstantSource = sel::kRouteConstant;
    // The word that a route of source src reads for voice; nullptr for the
    // constant source and for no source.
    const int32* sourceWord(int32 src, const Voice& voice) const;
    int32 routeValue(const Route& route, const Voice& voice) const;
    void resolveRoutes();
    // The route of the applied patch behind a FlowRoute (`ogcCtl` makes a route
    // of its own).
    const Route& flowRouteOf(int route) const;
    static const Route& flowRouteIn(const Patch& p, int route, const Route& ogc);
    // Whether applying p would resolve any route differently from the applied patch.
    bool routesDiffer(const Patch& p) const;
    int32 flowRoute(int k, int route) const {
        return *reinterpret_cast<const int32*>(reinterpret_cast<const char*>(this) +
                                               routeAt[k][route]);
    }
    // A route of the applied patch (by identity) gives its ramped constant.
    int32 constWord(const Route& route) const;
    // The ramped constant of a named route of the applied patch, or nullptr.
    const int32* rampedConst(const Route& route) const;
    int32 noteSignal(int k) const;
    const OutBlocks& outOf(const Voice& voice) const;
    int modSource(int n, int main, int second, int noise1, int noise2) const;

    // ---- parameter ramps ----
    static int rampSlotCount();
    static const char* rampSlotName(int slot);
    int rampShift(int slot) const;
    int rampTarget(int slot) const;
    // rampTarget and rampShift of every slot at once.
    void rampTargets(int32 (&target)[kRampSlots], int32 (&shift)[kRampSlots]) const;
    void rampWrite(int slot, int word);
    void rampAfterApply(bool force);
    // The ramp step at the start of each sample; costs one compare unless due.
    void rampStep() {
        if (sampleCounter >= ramps.nextStep) advanceRamps();
    }
    void advanceRamps();
    // Whether a slot holds a route constant, a word that only its ramp writes.
    static bool isRouteSlot(int slot);
};

// Whether a morph word of p replaces the level of carrier mixer input 0..2, and its word.
bool archiveMixerMorphWord(const Patch& p, int input, int& word);
// Value indices of the fields whose morph words reach the oscillators and slaves, in
// this order: the pitch-1 amounts of osc1 and osc2, their pitch-2 amounts, PWM amounts,
// pulse widths and key tracking, then the pulse widths of slv1..slv3 and their PWM
// amounts. Resolved from the names on first use, which is the Chain's construction.
const std::array<int32, 16>& morphValueIndexTable();
// Value indices of the 15 carrier source level fields, in carrier source order.
const std::array<int32, 15>& mixerMorphIndexTable();
int archiveRampSlotCount();
const char* archiveRampSlotName(int i);
const char* moreRampSlotName(int i);

// ---- routing, inline for the per-sample flow ----

inline int32 Chain::routeConstant(const Route& route) {
    const int32 k = route.constLevel < 0 ? 0 : route.constLevel;
    if (k > 126) return 0x200000;
    return route.constUnipolar != 0 ? k * 16384 : k * 32768 - 0x200000;
}

inline const int32* Chain::rampedConst(const Route& route) const {
    const auto at = reinterpret_cast<std::uintptr_t>(&route);
    const auto base = reinterpret_cast<std::uintptr_t>(&patch);
    if (at - base < sizeof(Patch)) {
        const int i = routeIndexByWord[(at - base) / sizeof(int32)];
        if (i >= 0) return &routeConst[i];
    }
    return nullptr;
}

inline int32 Chain::constWord(const Route& route) const {
    const int32* w = rampedConst(route);
    return w != nullptr ? *w : routeConstant(route);
}

inline const Chain::OutBlocks& Chain::outOf(const Voice& voice) const {
    if (patch.archSynthesis == kSharedSynthesis) return blocks[0];
    const auto k = &voice - voices;
    return k >= 0 && k < kBlocks ? blocks[k] : blocks[0];
}

inline const int32* Chain::sourceWord(int32 src, const Voice& voice) const {
    switch (src) {
    case sel::kRouteLfo1:
        return &voice.lfoWord[0];
    case sel::kRouteLfo2:
        return &voice.lfoWord[1];
    case sel::kRouteVef:
        return &vefWord;
    case sel::kRouteMenv:
        return &voice.menvWord;
    case sel::kRouteVca:
        return &voice.vcaWord;
    case sel::kRouteOutvca:
        return &outOf(voice).outvcaWord;
    case sel::kRoutePort:
        return &voice.portPitch;
    case sel::kRouteOlfo1:
        return &outOf(voice).olfoWord[0];
    case sel::kRouteOlfo2:
        return &outOf(voice).olfoWord[1];
    case sel::kRouteRing:
        return &ringWord;
    case sel::kRoutePtrk:
        return &ptrkWord;
    case sel::kRouteMain:
        return &mainWord;
    case sel::kRouteVpt:
        return &vptWord;
    case sel::kRouteVsm:
        return &vsmWord;
    default:
        return nullptr;
    }
}

inline int32 Chain::routeValue(const Route& route, const Voice& voice) const {
    if (route.src == kConstantSource) return constWord(route);
    const int32* w = sourceWord(route.src, voice);
    return w != nullptr ? *w : 0;
}

[[gnu::always_inline]] inline int32 Chain::noteSignal(int k) const {
    // midi.octaveShift 2 plays as written; each step is 12 semitones.
    const int32 shift = std::clamp(patch.midiOctaveShift, 0, 4);
    const VoiceAllocator::VoiceSlot& slot = polyAllocator.voices[k];
    return OscA::noteSignal(slot.key, polyAllocator.bend + (shift * 3 - 6) * (1 << 17));
}

inline int Chain::modSource(int n, int main, int second, int noise1, int noise2) const {
    switch (n) {
    case sel::kModMain:
        return main;
    case sel::kModSecond:
        return second;
    case sel::kModNoise1:
        return noise1;
    case sel::kModNoise2:
        return noise2;
    default:
        return 0;
    }
}

} // namespace zarn
