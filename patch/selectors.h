// The values of the patch's selector fields (types, modes, positions, sources), each
// named once for the Chain and for tools/gen_presets.py, which reads the definitions
// below: keep them one `inline constexpr int32 kName = value;` a line. Values not named
// here select the field's default behaviour (usually "off" or "none").
#pragma once

#include <cstdint>

namespace zarn::sel {

using int32 = std::int32_t;

// "arch.synthesis": one shared synthesis for all voices; any other value, one per voice.
inline constexpr int32 kSharedSynthesis = 1;

// "io.voiceInput": the second input joins the modulator.
inline constexpr int32 kVoiceInputSecond = 1;

// "mod.mix"
inline constexpr int32 kModMixer = 1;
inline constexpr int32 kModXfade = 2;
// Modulator mixer sources ("mod.mixer.srcN").
inline constexpr int32 kModMain = 1;
inline constexpr int32 kModSecond = 2;
inline constexpr int32 kModNoise1 = 3;
inline constexpr int32 kModNoise2 = 4;

// "vf.type"
inline constexpr int32 kVfB = 1;
inline constexpr int32 kVfD = 2;
inline constexpr int32 kVfF = 3;
inline constexpr int32 kVfA = 4;

// "vef.tap"
inline constexpr int32 kTapBeforeFilters = 0;
inline constexpr int32 kTapAfterPostGain = 1;

// "post.position"
inline constexpr int32 kPostAfterSynthesis = 0;
inline constexpr int32 kPostAfterShelf = 1;
inline constexpr int32 kPostAfterMix = 2;
inline constexpr int32 kPostBeforeFilter = 3;
// "comp.out.position"
inline constexpr int32 kCompLate = 0;
inline constexpr int32 kCompEarly = 1;
// "gate.out.position"
inline constexpr int32 kGateMono = 0;
inline constexpr int32 kGateStereo = 1;
// "shelf.position"
inline constexpr int32 kShelfCarrier = 1;
inline constexpr int32 kShelfBlock = 2;
// "vca.position"
inline constexpr int32 kVcaBeforeFilter = 1;
// "vca.module"
inline constexpr int32 kVcaModEnv = 1;
inline constexpr int32 kVcaSmooth = 2;
// "vca.gate", "outvca.gate"
inline constexpr int32 kGateFromInput = 1;
// "dry.mode"
inline constexpr int32 kDryXfade = 1;
inline constexpr int32 kDryMixer = 2;
// "dry.source"
inline constexpr int32 kDryMod = 1;
inline constexpr int32 kDryFiltered = 2;
inline constexpr int32 kDryCarrier = 3;
// "port.mode"
inline constexpr int32 kPortA = 1;
inline constexpr int32 kPortB = 2;
// "lfoN.mode"
inline constexpr int32 kLfoSlaveMode = 1;
// "lfoN.slaveKind", "olfoN.slaveKind": the kind whose phase ramps.
inline constexpr int32 kSlaveKindFree = 0;
// "olfoN.type"
inline constexpr int32 kOlfoA = 1;
inline constexpr int32 kOlfoC = 2;
inline constexpr int32 kOlfoSlave = 3;
// "olfo2.master": follow olfo1
inline constexpr int32 kOlfoFollowFirst = 1;

// "oscN.type"
inline constexpr int32 kOscMaster = 1;
inline constexpr int32 kOscA = 2;
inline constexpr int32 kOscB = 3;
inline constexpr int32 kOscSpectral = 4;
inline constexpr int32 kOscFormant = 5;
// "slvN.type"
inline constexpr int32 kSlaveC = 1;
inline constexpr int32 kSlaveB = 2;
inline constexpr int32 kSlaveE = 3;
// "cmix.type"
inline constexpr int32 kCmix3 = 1;
inline constexpr int32 kCmix8 = 2;
// "cf.type"
inline constexpr int32 kCfE = 1;
inline constexpr int32 kCfF = 2;
inline constexpr int32 kCfC = 3;
inline constexpr int32 kCfD = 4;
inline constexpr int32 kCfVowel = 5;
inline constexpr int32 kCfB = 6;
inline constexpr int32 kCfBank = 7;
// Output choice of a state-variable filter ("cf.mode", "vf.outD", "vpt.filterOut").
inline constexpr int32 kSvfLow = 0;
inline constexpr int32 kSvfBand = 1;
inline constexpr int32 kSvfHigh = 2;

// Carrier source numbers ("cmix.srcN", "cmix8.srcN", "cmix.direct", "sb.mixin").
inline constexpr int32 kSrcOsc1 = 0;
inline constexpr int32 kSrcOsc2 = 1;
inline constexpr int32 kSrcSlave1 = 2;
inline constexpr int32 kSrcSlave2 = 3;
inline constexpr int32 kSrcSlave3 = 4;
inline constexpr int32 kSrcNoise = 5;
inline constexpr int32 kSrcSineBank = 6;
inline constexpr int32 kSrcDrum = 7;
inline constexpr int32 kSrcNoiseKey = 8;
inline constexpr int32 kSrcDivA = 9;
inline constexpr int32 kSrcDivB = 10;
inline constexpr int32 kSrcSlave4 = 11;
inline constexpr int32 kSrcSpk = 12;
inline constexpr int32 kSrcSubA = 13;
inline constexpr int32 kSrcSubB = 14;
inline constexpr int32 kSources = 15;
// No source (the default of "cmix.src2", "cmix.src3" and "sb.mixin").
inline constexpr int32 kSrcNone = 99;
// The sine bank mixes in only the sources computed before it.
inline constexpr int32 kSineBankMixable = 6;

// Modulation source numbers of a route ("route.*.src"); 0 is none.
inline constexpr int32 kRouteLfo1 = 1;
inline constexpr int32 kRouteLfo2 = 2;
inline constexpr int32 kRouteVef = 3;
inline constexpr int32 kRouteMenv = 4;
inline constexpr int32 kRouteVca = 5;
inline constexpr int32 kRouteOutvca = 6;
inline constexpr int32 kRoutePort = 7;
inline constexpr int32 kRouteConstant = 8;
inline constexpr int32 kRouteOlfo1 = 9;
inline constexpr int32 kRouteOlfo2 = 10;
inline constexpr int32 kRouteRing = 11;
inline constexpr int32 kRoutePtrk = 12;
inline constexpr int32 kRouteMain = 13;
inline constexpr int32 kRouteVpt = 14;
inline constexpr int32 kRouteVsm = 15;

// Master choices: "slvN.master" (any other value follows oscillator 2) and
// "lfoN.master" (any other value runs from a fixed word).
inline constexpr int32 kSlaveFollowsOsc1 = 0;
inline constexpr int32 kSlaveFixed = 2;
inline constexpr int32 kLfoFollowsOsc1 = 1;
inline constexpr int32 kLfoFollowsOsc2 = 2;

} // namespace zarn::sel
