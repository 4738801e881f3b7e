// The field table: every named field of a Patch in its fixed order, with an accessor
// to its member. Patch field access (patch/patch.cpp) reads it at run time; code that
// knows a field when it is built names its member of `kField`, which the compiler finds
// here (`FieldName`), so that the names live in this table alone.
#pragma once

#include "patch/patch.h"

#include <iterator>
#include <string_view>

namespace zarn {
namespace field_table {

// One named field: exactly one of the two accessors is set, as `stage` says (a flag
// of its own, so that the compiler can read it: it cannot compare a function's address
// in every build).
struct PatchField {
    // The compiler joins the name from adjacent literals, so the view points at static storage and
    // stays valid for the whole run. The row macros fill a PatchField by position (name, integer
    // accessor, stage accessor, flag), so a change to the order of these members has to be made in
    // INT and STAGE too. Names are compared whole and case matters: find("eq.freq") gives 61,
    // find("EQ.freq") gives -1.
    std::string_view name;
    // Null on a gain stage row, so test stage before calling it. It takes a writable Patch and
    // returns a reference, which lets one accessor serve both reading and writing. That is also
    // why probe() has to cast the const away from kField before a look-up can call it.
    int32& (*intRef)(Patch&);
    // The counterpart for GainStage members, null on an integer row. The two kinds need separate
    // pointers because a function pointer has one fixed return type.
    GainStage& (*stageRef)(Patch&);
    // Has to agree with the pointer that is set. integerPosition and stagePosition test it before
    // they call an accessor. A call through a null pointer is not a constant expression, so a row
    // with the wrong flag would break the build of each name whose search gets as far as that row.
    bool stage;
};

// Table rows. A route row stands for its four fields in member order.
// clang-format off
#define INT(name, member) \
    PatchField{name, [](Patch& p) -> int32& { return p.member; }, nullptr, false}
// The lambda captures nothing, so it converts to a plain function pointer, and it can run during
// compilation, which the position look-ups depend on. The explicit return type matters: without it
// the lambda would return a copy, and neither writing through the row nor comparing addresses
// would work. As in INT, the member argument is placed after "p." as it is written, so a path with
// indexes and dots works as well as a single name.
#define STAGE(name, member) \
    PatchField{name, nullptr, [](Patch& p) -> GainStage& { return p.member; }, true}
// clang-format on
#define ROUTE(name, member)                                                                        \
    INT("route." name ".src", member.src), INT("route." name ".amount", member.amount),            \
        INT("route." name ".constLevel", member.constLevel),                                       \
        INT("route." name ".constUnipolar", member.constUnipolar)
// Field n of a numbered series ("midi.startKey7" is midiStartKey[6]).
#define AT(prefix, n, suffix, member) INT(prefix #n suffix, member[n - 1])
// Expands to 25 rows: nine integers, then four routes of four fields each. n is the number in the
// name and i the array index, one lower, so OSC(1, 0) names osc[0].type "osc1.type" and the source
// of its first pitch route "route.osc1.pitch1.src". The pair is passed by hand and has to match. A
// row added here would move every later field by one for each use of the macro; that is why the
// timbre fields stand as rows of their own further down.
#define OSC(n, i)                                                                                  \
    INT("osc" #n ".type", osc[i].type), INT("osc" #n ".wave", osc[i].wave),                        \
        INT("osc" #n ".coarse", osc[i].coarse), INT("osc" #n ".fine", osc[i].fine),                \
        INT("osc" #n ".kbt", osc[i].kbt), INT("osc" #n ".pw", osc[i].pw),                          \
        INT("osc" #n ".shape", osc[i].shape), INT("osc" #n ".partials", osc[i].partials),          \
        INT("osc" #n ".level", osc[i].level), ROUTE("osc" #n ".pitch1", osc[i].pitch1),            \
        ROUTE("osc" #n ".pitch2", osc[i].pitch2), ROUTE("osc" #n ".pwm", osc[i].pwm),              \
        ROUTE("osc" #n ".sync", osc[i].sync)
// Ten rows: six integers and the pwm route. The fma route is left out and listed separately,
// because it comes much later in the order for the first three entries. The fourth entry follows
// those routes, so the rows of slv[3] do not adjoin those of slv[2], and no position can be worked
// out as a fixed step from "slv1.type".
#define SLAVE(n, i)                                                                                \
    INT("slv" #n ".type", slv[i].type), INT("slv" #n ".master", slv[i].master),                    \
        INT("slv" #n ".detune", slv[i].detune), INT("slv" #n ".fine", slv[i].fine),                \
        INT("slv" #n ".pw", slv[i].pw), INT("slv" #n ".level", slv[i].level),                      \
        ROUTE("slv" #n ".pwm", slv[i].pwm)
// Ten rows, all integers. The master member of the same struct has its rows near the end of the
// table ("lfo1.master", "lfo2.master"), so one lfo entry is not a single unbroken run of
// positions.
#define LFO(n, i)                                                                                  \
    INT("lfo" #n ".on", lfo[i].on), INT("lfo" #n ".mode", lfo[i].mode),                            \
        INT("lfo" #n ".rate", lfo[i].rate), INT("lfo" #n ".range", lfo[i].range),                  \
        INT("lfo" #n ".wave", lfo[i].wave), INT("lfo" #n ".phase", lfo[i].phase),                  \
        INT("lfo" #n ".mono", lfo[i].mono), INT("lfo" #n ".unipolar", lfo[i].unipolar),            \
        INT("lfo" #n ".resetOnGate", lfo[i].resetOnGate),                                          \
        INT("lfo" #n ".slaveKind", lfo[i].slaveKind)
// Twelve rows: eight integers and the four fields of the rateMod route, whose names begin with
// "route.", as in "route.olfo1.rateMod.amount". Unlike LFO it includes master, so each olfo entry
// is one unbroken run.
#define OLFO(n, i)                                                                                 \
    INT("olfo" #n ".type", olfo[i].type), INT("olfo" #n ".slaveKind", olfo[i].slaveKind),          \
        INT("olfo" #n ".master", olfo[i].master), INT("olfo" #n ".rate", olfo[i].rate),            \
        INT("olfo" #n ".range", olfo[i].range), INT("olfo" #n ".wave", olfo[i].wave),              \
        INT("olfo" #n ".phase", olfo[i].phase), INT("olfo" #n ".mono", olfo[i].mono),              \
        ROUTE("olfo" #n ".rateMod", olfo[i].rateMod)
// Four rows. The name counts from 1 and the array from 0: PARTIAL(6, 5) gives "sb.partial6.detune"
// for sbPartial[5].detune.
#define PARTIAL(n, i)                                                                              \
    INT("sb.partial" #n ".detune", sbPartial[i].detune),                                           \
        INT("sb.partial" #n ".fine", sbPartial[i].fine),                                           \
        INT("sb.partial" #n ".level", sbPartial[i].level),                                         \
        INT("sb.partial" #n ".mute", sbPartial[i].mute)
// Nine rows for a group of flat members that share a prefix. g is the text prefix of the names and
// m the identifier prefix that ## joins to each member, so PHASER("vph", vph) ties "vph.rate" to
// vphRate. m has to be a bare identifier; an index or a dot can't be joined this way. The
// modulation routes of ph are separate rows after the vph group.
#define PHASER(g, m)                                                                               \
    INT(g ".on", m##On), INT(g ".rate", m##Rate), INT(g ".lfo", m##Lfo),                           \
        INT(g ".center", m##Center), INT(g ".feedback", m##Feedback), INT(g ".peaks", m##Peaks),   \
        INT(g ".spread", m##Spread), INT(g ".depth", m##Depth), INT(g ".inLevel", m##InLevel)
// Six rows, with no switch among them: the on fields are rows of their own where a group has one.
// The two prefixes may differ in form, as in ENVELOPE("dry.env", dryEnv), which ties
// "dry.env.attack" to dryEnvAttack. The shape row comes first in each group, so the attack row
// stands one position after it.
#define ENVELOPE(g, m)                                                                             \
    INT(g ".shape", m##Shape), INT(g ".attack", m##Attack), INT(g ".decay", m##Decay),             \
        INT(g ".sustain", m##Sustain), INT(g ".release", m##Release), INT(g ".invert", m##Invert)
// Nine rows, used for gateIn and gateOut. Both uses take the same suffixes, so a member added to
// one group alone can't go in here: the expansion for the other would name a member that Patch
// lacks.
#define GATE(g, m)                                                                                 \
    INT(g ".on", m##On), INT(g ".attack", m##Attack), INT(g ".release", m##Release),               \
        INT(g ".threshold", m##Threshold), INT(g ".ratio", m##Ratio), INT(g ".gate", m##Gate),     \
        INT(g ".hold", m##Hold), INT(g ".link", m##Link), INT(g ".position", m##Position)
// Eight rows. Unlike GATE there is no position row, since "comp.out.position" is a row of its own
// much later and the table has none for comp.in. Putting it here would demand a compInPosition
// member and shift everything after the first COMP.
#define COMP(g, m)                                                                                 \
    INT(g ".on", m##On), INT(g ".attack", m##Attack), INT(g ".release", m##Release),               \
        INT(g ".threshold", m##Threshold), INT(g ".ratio", m##Ratio),                              \
        INT(g ".refLevel", m##RefLevel), INT(g ".limiter", m##Limiter), INT(g ".link", m##Link)
// Five rows read from parallel arrays, where the index follows the member name and not a struct:
// SHELF("vsh1", 0) ties "vsh1.freq" to vshFreq[0]. The number is part of g here, so it has to be
// kept one above i by hand.
#define SHELF(g, i)                                                                                \
    INT(g ".on", vshOn[i]), INT(g ".freq", vshFreq[i]), INT(g ".gain", vshGain[i]),                \
        INT(g ".mode", vshMode[i]), INT(g ".inLevel", vshInLevel[i])

// The fixed field order: a field's position times 4 is its value index, so rows
// are never reordered.
inline constexpr PatchField fields[] = {
    INT("io.voiceInput", ioVoiceInput),

    INT("hw.character", hwCharacter),
    INT("hw.inputDrive", hwInputDrive),
    INT("hw.adcNoise", hwAdcNoise),
    INT("hw.dryDroop", hwDryDroop),
    INT("hw.masterVolume", hwMasterVolume),

    INT("arch.synthesis", archSynthesis),

    INT("midi.voices", midiVoices),
    INT("midi.bendRange", midiBendRange),
    INT("midi.octaveShift", midiOctaveShift),
    AT("midi.startKey", 1, "", midiStartKey),
    AT("midi.startKey", 2, "", midiStartKey),
    AT("midi.startKey", 3, "", midiStartKey),
    AT("midi.startKey", 4, "", midiStartKey),
    AT("midi.startKey", 5, "", midiStartKey),
    AT("midi.startKey", 6, "", midiStartKey),
    AT("midi.startKey", 7, "", midiStartKey),
    AT("midi.startKey", 8, "", midiStartKey),
    AT("midi.startKey", 9, "", midiStartKey),
    AT("midi.startKey", 10, "", midiStartKey),
    AT("midi.startKey", 11, "", midiStartKey),
    AT("midi.startKey", 12, "", midiStartKey),
    AT("midi.startKey", 13, "", midiStartKey),
    AT("midi.startKey", 14, "", midiStartKey),
    AT("midi.startKey", 15, "", midiStartKey),
    AT("midi.startKey", 16, "", midiStartKey),
    AT("midi.startKey", 17, "", midiStartKey),
    AT("midi.startKey", 18, "", midiStartKey),
    AT("midi.startKey", 19, "", midiStartKey),
    AT("midi.startKey", 20, "", midiStartKey),
    AT("midi.startKey", 21, "", midiStartKey),
    AT("midi.startKey", 22, "", midiStartKey),
    AT("midi.startKey", 23, "", midiStartKey),
    AT("midi.startKey", 24, "", midiStartKey),
    AT("midi.startKey", 25, "", midiStartKey),
    AT("midi.startKey", 26, "", midiStartKey),
    AT("midi.startKey", 27, "", midiStartKey),
    AT("midi.startKey", 28, "", midiStartKey),
    AT("midi.startKey", 29, "", midiStartKey),
    AT("midi.startKey", 30, "", midiStartKey),
    AT("midi.startKey", 31, "", midiStartKey),
    AT("midi.startKey", 32, "", midiStartKey),

    INT("mod.mix", modMix),
    STAGE("mod.gainL", modGainL),
    STAGE("mod.gainR", modGainR),
    AT("mod.mixer.src", 1, "", modMixerSrc),
    AT("mod.mixer.src", 2, "", modMixerSrc),
    AT("mod.mixer.src", 3, "", modMixerSrc),
    AT("mod.mixer.level", 1, "", modMixerLevel),
    AT("mod.mixer.level", 2, "", modMixerLevel),
    AT("mod.mixer.level", 3, "", modMixerLevel),
    INT("mod.xfade", modXfade),
    AT("mod.noise", 1, ".color", modNoiseColor),
    AT("mod.noise", 2, ".color", modNoiseColor),

    STAGE("vg.gain", vgGain),

    INT("vf.type", vfType),
    INT("vf.freqB", vfFreqB),
    INT("vf.freqD", vfFreqD),
    INT("vf.resD", vfResD),
    INT("vf.outD", vfOutD),

    INT("eq.on", eqOn),
    INT("eq.freq", eqFreq),
    INT("eq.gain", eqGain),
    INT("eq.bw", eqBw),
    INT("eq.inLevel", eqInLevel),

    GATE("gate.in", gateIn),
    COMP("comp.in", compIn),

    AT("voc.band", 1, "", vocBand),
    AT("voc.band", 2, "", vocBand),
    AT("voc.band", 3, "", vocBand),
    AT("voc.band", 4, "", vocBand),
    AT("voc.band", 5, "", vocBand),
    AT("voc.band", 6, "", vocBand),
    AT("voc.band", 7, "", vocBand),
    AT("voc.band", 8, "", vocBand),
    AT("voc.band", 9, "", vocBand),
    AT("voc.band", 10, "", vocBand),
    AT("voc.band", 11, "", vocBand),
    AT("voc.band", 12, "", vocBand),
    AT("voc.band", 13, "", vocBand),
    AT("voc.band", 14, "", vocBand),
    AT("voc.band", 15, "", vocBand),
    AT("voc.band", 16, "", vocBand),
    INT("voc.level", vocLevel),
    INT("voc.emphasis", vocEmphasis),
    INT("voc.monitor", vocMonitor),

    OSC(1, 0),
    OSC(2, 1),
    SLAVE(1, 0),
    SLAVE(2, 1),
    SLAVE(3, 2),

    INT("noise.on", noiseOn),
    INT("noise.color", noiseColor),
    INT("noise.level", noiseLevel),

    INT("cmix.type", cmixType),
    INT("cmix.direct", cmixDirect),
    AT("cmix.src", 1, "", cmixSrc),
    AT("cmix.src", 2, "", cmixSrc),
    AT("cmix.src", 3, "", cmixSrc),

    INT("mix.minus6", mixMinus6),

    INT("cf.type", cfType),
    INT("cf.mode", cfMode),
    INT("cf.slope", cfSlope),
    INT("cf.freq", cfFreq),
    INT("cf.res", cfRes),
    INT("cf.gc", cfGc),
    INT("cf.kbt", cfKbt),
    ROUTE("cf.fm1", cfFm1),
    ROUTE("cf.fm2", cfFm2),
    ROUTE("cf.resMod", cfResMod),
    INT("cf.vowelL", cfVowelL),
    INT("cf.vowelM", cfVowelM),
    INT("cf.vowelR", cfVowelR),
    INT("cf.vowelSel", cfVowelSel),
    INT("cf.vowelFreq", cfVowelFreq),
    INT("cf.vowelRes", cfVowelRes),
    INT("cf.vowelIn", cfVowelIn),
    ROUTE("cf.vowelNav", cfVowelNav),
    ROUTE("cf.vowelFm", cfVowelFm),

    INT("shelf.position", shelfPosition),
    INT("shelf.freq", shelfFreq),
    INT("shelf.gain", shelfGain),
    INT("shelf.mode", shelfMode),
    INT("shelf.inLevel", shelfInLevel),

    INT("vca.on", vcaOn),
    INT("vca.position", vcaPosition),
    INT("vca.gate", vcaGate),
    ENVELOPE("vca", vca),

    INT("menv.on", menvOn),
    ENVELOPE("menv", menv),

    LFO(1, 0),
    LFO(2, 1),

    INT("vef.attack", vefAttack),
    INT("vef.release", vefRelease),

    INT("port.mode", portMode),
    INT("port.time", portTime),

    INT("vuv.on", vuvOn),
    INT("vuv.lp", vuvLp),
    INT("vuv.hp", vuvHp),
    INT("vuv.attack", vuvAttack),
    INT("vuv.release", vuvRelease),
    INT("vuv.noiseColor", vuvNoiseColor),
    AT("vuv.noiseLevel", 1, "", vuvNoiseLevel),
    AT("vuv.noiseLevel", 2, "", vuvNoiseLevel),
    AT("vuv.noiseLevel", 3, "", vuvNoiseLevel),

    STAGE("carrier.synthGain", carrierSynthGain),
    STAGE("carrier.scR", carrierScR),
    STAGE("carrier.mainL", carrierMainL),

    INT("voice.outLevel", voiceOutLevel),
    INT("voice.plus6", voicePlus6),

    INT("post.on", postOn),
    ENVELOPE("post", post),

    INT("dry.mode", dryMode),
    INT("dry.source", drySource),
    INT("dry.xfade", dryXfade),
    INT("dry.levelDry", dryLevelDry),
    INT("dry.levelWet", dryLevelWet),

    INT("outvca.on", outvcaOn),
    INT("outvca.gate", outvcaGate),
    ENVELOPE("outvca", outvca),

    GATE("gate.out", gateOut),

    INT("od.on", odOn),
    INT("od.amount", odAmount),

    COMP("comp.out", compOut),

    PHASER("ph", ph),

    INT("ch.on", chOn),
    INT("ch.detune", chDetune),
    INT("ch.amount", chAmount),

    STAGE("pg.gain", pgGain),

    INT("out.level", outLevel),

    INT("post.position", postPosition),

    PHASER("vph", vph),
    ROUTE("ph.cfMod", phCfMod),
    ROUTE("ph.spreadMod", phSpreadMod),

    INT("pan.on", panOn),
    INT("pan.pan", panPan),
    ROUTE("pan.mod", panMod),

    OLFO(1, 0),
    OLFO(2, 1),

    INT("ring.on", ringOn),
    INT("ring.depth", ringDepth),
    ROUTE("ring.depthMod", ringDepthMod),
    INT("ring.efAttack", ringEfAttack),
    INT("ring.efRelease", ringEfRelease),
    INT("ring.oscCoarse", ringOscCoarse),
    INT("ring.oscFine", ringOscFine),
    INT("ring.oscKbt", ringOscKbt),
    ROUTE("ring.oscPitch", ringOscPitch),
    INT("ring.pan", ringPan),
    ROUTE("ring.panMod", ringPanMod),
    INT("ring.outLevel", ringOutLevel),

    INT("ptrk.on", ptrkOn),
    INT("ptrk.attack", ptrkAttack),
    INT("ptrk.release", ptrkRelease),
    STAGE("ptrk.gain", ptrkGain),
    INT("ptrk.range", ptrkRange),
    INT("ptrk.smooth", ptrkSmooth),

    INT("sb.on", sbOn),
    INT("sb.master", sbMaster),
    INT("sb.mixin", sbMixin),
    INT("sb.level", sbLevel),
    ROUTE("sb.sync", sbSync),
    PARTIAL(1, 0),
    PARTIAL(2, 1),
    PARTIAL(3, 2),
    PARTIAL(4, 3),
    PARTIAL(5, 4),
    PARTIAL(6, 5),

    INT("vca.module", vcaModule),

    INT("drum.on", drumOn),
    INT("drum.level", drumLevel),
    INT("drum.osc1Pitch", drumOsc1Pitch),
    INT("drum.osc2Dtune", drumOsc2Dtune),
    INT("drum.osc1Decay", drumOsc1Decay),
    INT("drum.osc2Decay", drumOsc2Decay),
    INT("drum.osc1Level", drumOsc1Level),
    INT("drum.osc2Level", drumOsc2Level),
    INT("drum.filtFreq", drumFiltFreq),
    INT("drum.filtRes", drumFiltRes),
    INT("drum.filtSwp", drumFiltSwp),
    INT("drum.filtDcy", drumFiltDcy),
    INT("drum.filtType", drumFiltType),
    INT("drum.bendAmt", drumBendAmt),
    INT("drum.bendDecay", drumBendDecay),
    INT("drum.click", drumClick),
    INT("drum.noise", drumNoise),
    INT("drum.mute", drumMute),

    AT("cmix8.src", 1, "", cmix8Src),
    AT("cmix8.src", 2, "", cmix8Src),
    AT("cmix8.src", 3, "", cmix8Src),
    AT("cmix8.src", 4, "", cmix8Src),
    AT("cmix8.src", 5, "", cmix8Src),
    AT("cmix8.src", 6, "", cmix8Src),
    AT("cmix8.src", 7, "", cmix8Src),
    AT("cmix8.src", 8, "", cmix8Src),

    INT("fold.on", foldOn),
    INT("fold.wrap", foldWrap),
    INT("fold.selfMod", foldSelfMod),

    INT("nkey.on", nkeyOn),
    INT("nkey.attack", nkeyAttack),
    INT("nkey.release", nkeyRelease),
    INT("nkey.threshold", nkeyThreshold),
    INT("nkey.ratio", nkeyRatio),
    INT("nkey.gate", nkeyGate),
    INT("nkey.hold", nkeyHold),
    INT("nkey.filterMode", nkeyFilterMode),
    INT("nkey.filterGc", nkeyFilterGc),
    INT("nkey.filterFreq", nkeyFilterFreq),
    INT("nkey.filterKbt", nkeyFilterKbt),
    INT("nkey.filterRes", nkeyFilterRes),
    INT("nkey.filterSlope", nkeyFilterSlope),
    INT("nkey.level", nkeyLevel),

    INT("vdiv.on", vdivOn),
    INT("vdiv.trimFreq", vdivTrimFreq),
    INT("vdiv.trimRes", vdivTrimRes),
    INT("vdiv.trimGc", vdivTrimGc),
    INT("vdiv.divA", vdivDivA),
    INT("vdiv.divB", vdivDivB),
    INT("vdiv.aFreq", vdivAFreq),
    INT("vdiv.aKbt", vdivAKbt),
    INT("vdiv.aRes", vdivARes),
    INT("vdiv.aLevel", vdivALevel),
    INT("vdiv.bFreq", vdivBFreq),
    INT("vdiv.bKbt", vdivBKbt),
    INT("vdiv.bRes", vdivBRes),
    INT("vdiv.bLevel", vdivBLevel),
    ROUTE("vdiv.aFm", vdivAFm),
    ROUTE("vdiv.bFm", vdivBFm),
    ROUTE("slv1.fma", slv[0].fma),
    ROUTE("slv2.fma", slv[1].fma),
    ROUTE("slv3.fma", slv[2].fma),

    SLAVE(4, 3),
    ROUTE("slv4.fma", slv[3].fma),

    INT("vf.freqF", vfFreqF),
    INT("vf.kbtF", vfKbtF),
    INT("vf.resF", vfResF),
    INT("vf.slopeF", vfSlopeF),

    STAGE("vg.postGain", vgPostGain),

    INT("vef.tap", vefTap),

    INT("dryf.mode", dryfMode),
    INT("dryf.gc", dryfGc),
    INT("dryf.freq", dryfFreq),
    INT("dryf.kbt", dryfKbt),
    INT("dryf.res", dryfRes),
    INT("dryf.slope", dryfSlope),

    INT("vpt.on", vptOn),
    INT("vpt.filterFreq", vptFilterFreq),
    INT("vpt.filterRes", vptFilterRes),
    INT("vpt.filterGc", vptFilterGc),
    INT("vpt.filterOut", vptFilterOut),
    INT("vpt.efAttack", vptEfAttack),
    INT("vpt.efRelease", vptEfRelease),
    INT("vpt.portTime", vptPortTime),

    INT("vuv.xfade", vuvXfade),
    INT("vuv.mod", vuvMod),
    INT("vuv.swap", vuvSwap),
    INT("vuv.noiseDirect", vuvNoiseDirect),

    INT("omix.on", omixOn),
    INT("omix.levelDry", omixLevelDry),
    INT("omix.levelL", omixLevelL),
    INT("omix.levelR", omixLevelR),

    INT("noise.hpOn", noiseHpOn),
    INT("noise.hpFreq", noiseHpFreq),

    INT("spk.on", spkOn),
    INT("spk.trig", spkTrig),
    INT("spk.freq", spkFreq),
    INT("spk.kbt", spkKbt),
    INT("spk.res", spkRes),
    INT("spk.shift", spkShift),
    INT("spk.level", spkLevel),
    ROUTE("spk.fm", spkFm),

    INT("csw.on", cswOn),
    INT("csw.level", cswLevel),

    INT("voice.polyMix", voicePolyMix),
    INT("voice.polyLevelL", voicePolyLevelL),
    INT("voice.polyLevelR", voicePolyLevelR),

    INT("osc1.timbre", oscTimbre[0]),
    INT("osc2.timbre", oscTimbre[1]),

    AT("fbank.freq", 1, "", fbankFreq),
    AT("fbank.freq", 2, "", fbankFreq),
    AT("fbank.freq", 3, "", fbankFreq),
    AT("fbank.res", 1, "", fbankRes),
    AT("fbank.res", 2, "", fbankRes),
    AT("fbank.res", 3, "", fbankRes),
    AT("fbank.gc", 1, "", fbankGc),
    AT("fbank.gc", 2, "", fbankGc),
    AT("fbank.gc", 3, "", fbankGc),
    AT("fbank.level", 1, "", fbankLevel),
    AT("fbank.level", 2, "", fbankLevel),
    AT("fbank.level", 3, "", fbankLevel),
    INT("fbank.dFreq", fbankDFreq),
    INT("fbank.dKbt", fbankDKbt),
    INT("fbank.dRes", fbankDRes),
    INT("fbank.levelHp", fbankLevelHp),
    INT("fbank.levelBp", fbankLevelBp),
    INT("fbank.levelLp", fbankLevelLp),

    INT("dry.hpStages", dryHpStages),
    AT("dry.hp", 1, "Freq", dryHpFreq),
    AT("dry.hp", 1, "Res", dryHpRes),
    AT("dry.hp", 1, "Gc", dryHpGc),
    AT("dry.hp", 2, "Freq", dryHpFreq),
    AT("dry.hp", 2, "Res", dryHpRes),
    AT("dry.hp", 2, "Gc", dryHpGc),
    STAGE("dry.gain", dryGain),
    INT("dry.wetFirst", dryWetFirst),

    INT("comp.out.position", compOutPosition),

    INT("dry.vowelOn", dryVowelOn),
    INT("dry.vowelL", dryVowelL),
    INT("dry.vowelM", dryVowelM),
    INT("dry.vowelR", dryVowelR),
    INT("dry.vowelIn", dryVowelIn),
    INT("dry.vowelSel", dryVowelSel),
    INT("dry.vowelFreq", dryVowelFreq),
    INT("dry.vowelRes", dryVowelRes),
    ROUTE("dry.vowelNav", dryVowelNav),
    ROUTE("dry.vowelFm", dryVowelFm),

    INT("dry.envOn", dryEnvOn),
    ENVELOPE("dry.env", dryEnv),

    INT("vg.position", vgPosition),

    INT("ofc.on", ofcOn),
    INT("ofc.freq", ofcFreq),
    INT("ofc.res", ofcRes),
    INT("ofc.gc", ofcGc),
    INT("ofc.levelHp", ofcLevelHp),
    INT("ofc.levelBp", ofcLevelBp),
    INT("ofc.levelLp", ofcLevelLp),

    INT("lfo1.master", lfo[0].master),
    INT("lfo2.master", lfo[1].master),

    INT("nshelf.on", nshelfOn),
    INT("nshelf.freq", nshelfFreq),
    INT("nshelf.gain", nshelfGain),
    INT("nshelf.mode", nshelfMode),
    INT("nshelf.inLevel", nshelfInLevel),

    INT("oeq.on", oeqOn),
    INT("oeq.freq", oeqFreq),
    INT("oeq.gain", oeqGain),
    INT("oeq.bw", oeqBw),
    INT("oeq.inLevel", oeqInLevel),

    INT("vf.freqA", vfFreqA),

    INT("sub.on", subOn),
    INT("sub.trig", subTrig),
    INT("sub.offsetA", subOffset[0]),
    INT("sub.unipolarA", subUnipolar[0]),
    INT("sub.levelA", subLevel[0]),
    INT("sub.offsetB", subOffset[1]),
    INT("sub.unipolarB", subUnipolar[1]),
    INT("sub.levelB", subLevel[1]),

    INT("vca.smooth", vcaSmooth),
    INT("vca.shift", vcaShift),

    SHELF("vsh1", 0),
    SHELF("vsh2", 1),

    INT("cch.on", cchOn),
    INT("cch.detune", cchDetune),
    INT("cch.amount", cchAmount),
    INT("cch.levelL", cchLevelL),
    INT("cch.levelR", cchLevelR),

    INT("osw.on", oswOn),
    INT("osw.level", oswLevel),

    INT("ogc.on", ogcOn),
    INT("ogc.shift", ogcShift),
    INT("ogc.ctl", ogcCtl),

    INT("vsm.on", vsmOn),
    INT("vsm.amp", vsmAmp),
    INT("vsm.time", vsmTime),

    ROUTE("dry.xfadeMod", dryXfadeMod),
};

// The array takes its length from its rows, while the loops below run to kPatchFieldCount, so this
// equality keeps them inside the array and makes them see every row. It catches a row that was
// added or dropped without changing the count. It does not notice two rows that changed places or
// a member listed twice, so those need care by hand.
static_assert(std::size(fields) == kPatchFieldCount);

#undef INT
#undef STAGE
#undef ROUTE
#undef AT
#undef OSC
#undef SLAVE
#undef LFO
#undef OLFO
#undef PARTIAL
#undef PHASER
#undef ENVELOPE
#undef GATE
#undef COMP
#undef SHELF

// The position of the field with exactly this name, or -1.
constexpr int find(std::string_view name) {
    // A plain scan in table order, so the cost grows with the position, and if two rows shared a
    // name the first would win. The function is constexpr because notAFieldName calls it during
    // compilation; at run time it serves equally well.
    for (int i = 0; i < kPatchFieldCount; ++i)
        if (fields[i].name == name) return i;
    // An empty or unknown name ends up here, since no row has an empty name. Test for a negative
    // result before using it as an index into fields.
    return -1;
}

} // namespace field_table

// A Patch for the compiler alone: code that knows a field when it is built names it as
// a member of this record (`kField.eqFreq`, `kField.osc[0].coarse`), and the compiler
// finds the member's place in the table, so that a misspelt member fails the build.
inline constexpr Patch kField{};

namespace field_table {

// Not constexpr: reaching one of these while the compiler looks up a member of kField
// is the build error that a member outside the table gives.
inline int notAPatchField() {
    // The value is there to give the function a result to return. The look-ups that call it are
    // consteval, so the call itself stops the build before any -1 could come back.
    return -1;
}
// Used by notAFieldName when a text does name a field. It is kept apart from notAPatchField
// because the function's name is what a compiler typically shows in its message, and here the name
// says what to write instead.
inline int aFieldIsNamedByItsMember() {
    // As above, the result is not used: the caller discards it with the comma operator, and the
    // call is already an error during compilation.
    return -1;
}

// The accessors take a Patch to write through; the compiler only takes addresses.
constexpr Patch& probe() {
    // kField is a const object, so nothing may be written through this reference. The cast is
    // needed because the accessors take a non-const Patch. It has to refer to kField itself and
    // not to a copy, since the look-ups compare addresses and a copy's members would match none of
    // those the caller names.
    return const_cast<Patch&>(kField);
}

// The table position of an integer member of kField.
consteval int integerPosition(const int32& member) {
    // Addresses are compared, not values, because many members of a default Patch may hold equal
    // values while each has its own address. Testing stage first skips the rows whose intRef is
    // null. For kField.eqFreq the scan passes rows 0 to 60 and stops at row 61, "eq.freq". Route
    // fields are found the same way, as kField.osc[0].pitch1.src, because ROUTE expands to integer
    // rows. The whole scan is done by the compiler and costs nothing at run time.
    for (int i = 0; i < kPatchFieldCount; ++i)
        if (!fields[i].stage && &fields[i].intRef(probe()) == &member) return i;
    // Reached when no row refers to this very object: a member of Patch that has no row, a member
    // of some Patch other than kField, or a temporary.
    return notAPatchField();
}

// The table position of a gain stage member of kField.
consteval int stagePosition(const GainStage& member) {
    // The same search over the rows that integerPosition skips. Positions are counted over the
    // whole table and not over the gain stages alone, so kField.modGainL gives 43 although it is
    // the first stage row. The result can therefore be used with fields and as a field position
    // like any other.
    for (int i = 0; i < kPatchFieldCount; ++i)
        if (fields[i].stage && &fields[i].stageRef(probe()) == &member) return i;
    // Reached for a GainStage without a row, with the same effect as in integerPosition: the build
    // stops.
    return notAPatchField();
}

// A text that names no field, or the build error that tells to name the field by its
// member instead.
consteval const char* notAFieldName(const char* text) {
    // The conditional evaluates one branch alone. For a text that is not in the table find gives
    // -1 and the text comes back unchanged. For "eq.freq" find gives 61, the other branch is
    // taken, and its call to a function that is not constexpr makes the expression invalid at
    // compile time. A text that is free today therefore starts to fail the build if a row with
    // that name is added.
    return find(text) < 0 ? text : (aFieldIsNamedByItsMember(), text);
}

} // namespace field_table

// An integer field named in the source by its member of kField: its table position,
// found by the compiler. FieldName(kField.osc[0].coars) does not compile; the default
// names no field.
struct FieldName {
    // Minus one marks a name that was not given. A real position runs from 0 to kPatchFieldCount -
    // 1, so the two can't be confused.
    int position = -1;

    // Left constexpr and not consteval, so that an unnamed FieldName can also be made at run time,
    // for instance as a default member or argument.
    constexpr FieldName() = default;
    // Not explicit, so a function that takes a FieldName can be passed kField.eqFreq directly.
    // Being consteval, it refuses an argument that is not fixed when the code is built. A bare
    // number is refused too: FieldName(5) binds the reference to a temporary, whose address
    // matches no row. GainStage members have no constructor here; their position comes from
    // stagePosition.
    consteval FieldName(const int32& member) : position(field_table::integerPosition(member)) {}

    // Ask this before using valueIndex(), which does not check: an unnamed field would give -1 * 4
    // = -4. For a named one, kField.eqFreq has position 61 and so value index 244.
    constexpr bool named() const { return position >= 0; }
    // The field's value index (its position times 4).
    constexpr int valueIndex() const { return position * 4; }
};

} // namespace zarn
