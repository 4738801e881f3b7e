// Patch application: every setting of the patch reaches its modules, incrementally
// (only the setters whose fields changed) or forced (every setter).
#include "dsp/dynamics.h"
#include "dsp/tables.h"
#include "engine/chain.h"
#include "engine/chain_params.h"
#include "engine/chain_rows.h"
#include "patch/preset.h"

#include <algorithm>

namespace zarn {
namespace {

using rows::Args;
using rows::forceOnChain;
using rows::forceOnVoices;
using rows::onBlocks;
using rows::onChain;
using rows::onVoices;
using Voice = Chain::Voice;
using Block = Chain::OutBlocks;

using namespace params;

int32 outLevelWord(int32 v) {
    return synth_tables::kOutLevel[static_cast<std::size_t>(knob::clamp(v))];
}

// ---- Modulator and analysis ----
const auto& modulatorRows() {
    static const rows::Table t(std::array{
        ZARN_STAGE_ROW(modGainL, modGainL),
        ZARN_STAGE_ROW(modGainR, modGainR),
        rows::chainParam<&Chain::modMixer, Mix::level1>("mod.mixer.level1"),
        rows::chainParam<&Chain::modMixer, Mix::level2>("mod.mixer.level2"),
        rows::chainParam<&Chain::modMixer, Mix::level3>("mod.mixer.level3"),
        rows::chainParam<&Chain::modXfade, Fade::crossfade>("mod.xfade"),
        forceOnChain([](Chain& c, const Args&) { c.modXfade.setParam(Fade::mod, 0); }),
        onChain({"mod.noise1.color"},
                [](Chain& c, const Args& a) { c.modNoise[0].setColor(a[0]); }),
        onChain({"mod.noise2.color"},
                [](Chain& c, const Args& a) { c.modNoise[1].setColor(a[0]); }),
        ZARN_STAGE_ROW(vgGain, vgGain),
        rows::chainParam<&Chain::vfB, FB::frequency>("vf.freqB"),
        rows::chainParam<&Chain::vfD, FD::frequency>("vf.freqD"),
        rows::chainParam<&Chain::vfD, FD::resonance>("vf.resD"),
        forceOnChain([](Chain& c, const Args&) {
            c.vfD.setParam(FD::kbt, 0);
            c.vfD.setParam(FD::freqMa, 0);
        }),
        rows::chainParam<&Chain::eq, Mid::midFreq>("eq.freq"),
        rows::chainParam<&Chain::eq, Mid::gain>("eq.gain"),
        rows::chainParam<&Chain::eq, Mid::bandwidth>("eq.bw"),
        rows::chainParam<&Chain::eq, Mid::inputLvl>("eq.inLevel"),
        onChain(ZARN_GATE_FIELDS("gate.in"),
                [](Chain& c, const Args& a) { rows::setGate(c.gateIn, a); }),
        onChain(ZARN_COMP_FIELDS("comp.in"),
                [](Chain& c, const Args& a) { rows::setComp(c.compIn, a); }),
        onChain({"vef.attack", "vef.release"},
                [](Chain& c, const Args& a) { c.vef.setParams(a[0], a[1]); }),
        rows::chainParam<&Chain::vuvLp, FA::frequency>("vuv.lp"),
        rows::chainParam<&Chain::vuvHp, FB::frequency>("vuv.hp"),
        onChain({"vuv.attack", "vuv.release"},
                [](Chain& c, const Args& a) {
                    c.vuvLpFollower.setParams(a[0], a[1]);
                    c.vuvHpFollower.setParams(a[0], a[1]);
                }),
        onChain({"voc.emphasis"},
                [](Chain& c, const Args& a) { c.analysis.setEmphasis(a[0] != 0); }),
    });
    return t;
}

// ---- Vocoder synthesis: the shared bank, then each voice's ----
void setBandSource(Chain& c, const Args& a) {
    c.synthesis.setBandSource(a.index, a[0]);
    for (Voice& v : c.voices) v.synthesis.setBandSource(a.index, a[0]);
}

#define BAND(n) onChain({"voc.band" #n}, setBandSource, n - 1)

const auto& synthesisRows() {
    static const rows::Table t(std::array{
        BAND(1),
        BAND(2),
        BAND(3),
        BAND(4),
        BAND(5),
        BAND(6),
        BAND(7),
        BAND(8),
        BAND(9),
        BAND(10),
        BAND(11),
        BAND(12),
        BAND(13),
        BAND(14),
        BAND(15),
        BAND(16),
        onChain({"voc.level"},
                [](Chain& c, const Args& a) {
                    c.synthesis.setLevel(a[0]);
                    for (Voice& v : c.voices) v.synthesis.setLevel(a[0]);
                }),
    });
    return t;
}

#undef BAND

// ---- Sine bank and noise colours: one loop over the voices ----
void setPartial(Voice& v, const Args& a) {
    using P = OscSineBank::Param;
    v.sineBank.setParam(P::detune, a.index, a[0]);
    v.sineBank.setParam(P::fine, a.index, a[1]);
    v.sineBank.setParam(P::level, a.index, a[2]);
    v.sineBank.setParam(P::mute, a.index, a[3]);
}

#define PARTIAL(n)                                                                                 \
    onVoices({"sb.partial" #n ".detune", "sb.partial" #n ".fine", "sb.partial" #n ".level",        \
              "sb.partial" #n ".mute"},                                                            \
             setPartial, n - 1)

const auto& sineBankRows() {
    static const rows::Table t(std::array{
        PARTIAL(1),
        PARTIAL(2),
        PARTIAL(3),
        PARTIAL(4),
        PARTIAL(5),
        PARTIAL(6),
        onVoices({"noise.color"}, [](Voice& v, const Args& a) { v.carrierNoise.setColor(a[0]); }),
        onVoices({"vuv.noiseColor"}, [](Voice& v, const Args& a) { v.vuvNoise.setColor(a[0]); }),
    });
    return t;
}

#undef PARTIAL

// ---- Carrier filters, envelopes, drum, LFOs and portamento: one loop over the voices ----
void setDrum(Voice& v, const Args& a) {
    v.drum.setParam(static_cast<DrumSynth::Param>(a.index), a[0]);
}

#define DRUM(field, k) onVoices({"drum." field}, setDrum, k)

#define LFO_ROWS(n)                                                                                \
    onVoices(                                                                                      \
        {"lfo" #n ".rate"},                                                                        \
        [](Voice& v, const Args& a) {                                                              \
            v.lfoA[a.index].setParam(LA::rate, a[0]);                                              \
            v.lfoSlave[a.index].setParam(LS::rate, a[0]);                                          \
        },                                                                                         \
        n - 1),                                                                                    \
        rows::voiceParam<&Voice::lfoA, LA::range>("lfo" #n ".range", n - 1),                       \
        onVoices(                                                                                  \
            {"lfo" #n ".wave"},                                                                    \
            [](Voice& v, const Args& a) {                                                          \
                v.lfoA[a.index].setParam(LA::wave, a[0]);                                          \
                v.lfoSlave[a.index].setParam(LS::wave, a[0]);                                      \
            },                                                                                     \
            n - 1),                                                                                \
        onVoices(                                                                                  \
            {"lfo" #n ".phase"},                                                                   \
            [](Voice& v, const Args& a) {                                                          \
                v.lfoA[a.index].setParam(LA::phase, a[0]);                                         \
                v.lfoSlave[a.index].setParam(LS::phase, a[0]);                                     \
            },                                                                                     \
            n - 1),                                                                                \
        rows::voiceParam<&Voice::lfoA, LA::mono>("lfo" #n ".mono", n - 1)

const auto& voiceGroup1Rows() {
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::cfE, FE::type>("cf.mode"),
        onVoices({"cf.gc"},
                 [](Voice& v, const Args& a) {
                     v.cfE.setParam(FE::gainComp, a[0]);
                     v.cfC.setParam(FC::gainComp, a[0]);
                 }),
        onVoices({"cf.freq"},
                 [](Voice& v, const Args& a) {
                     v.cfE.setParam(FE::frequency, a[0]);
                     v.cfF.setParam(FF::frequency, a[0]);
                     v.cfC.setParam(FC::frequency, a[0]);
                     v.cfD.setParam(FD::frequency, a[0]);
                     v.cfB.setParam(FB::frequency, a[0]);
                 }),
        onVoices({"cf.kbt"},
                 [](Voice& v, const Args& a) {
                     v.cfE.setParam(FE::kbt, a[0]);
                     v.cfF.setParam(FF::kbt, a[0]);
                     v.cfD.setParam(FD::kbt, a[0]);
                 }),
        onVoices({"cf.res"},
                 [](Voice& v, const Args& a) {
                     v.cfE.setParam(FE::resonance, a[0]);
                     // setParam may kick the ladder into oscillation; a change made
                     // while playing leaves its feedback memory alone.
                     if (a.force)
                         v.cfF.setParam(FF::resonance, a[0]);
                     else
                         v.cfF.setValue(FF::resonance, a[0]);
                     v.cfC.setParam(FC::resonance, a[0]);
                     v.cfD.setParam(FD::resonance, a[0]);
                 }),
        onVoices({"cf.slope"},
                 [](Voice& v, const Args& a) {
                     v.cfE.setParam(FE::slope, a[0]);
                     v.cfF.setParam(FF::slope, a[0]);
                 }),
        onVoices({"route.cf.fm1.amount"},
                 [](Voice& v, const Args& a) {
                     v.cfE.setParam(FE::freqMa1, a[0]);
                     v.cfF.setParam(FF::freqMa1, a[0]);
                     v.cfD.setParam(FD::freqMa, a[0]);
                 }),
        onVoices({"route.cf.fm2.amount"},
                 [](Voice& v, const Args& a) {
                     v.cfE.setParam(FE::freqMa2, a[0]);
                     v.cfF.setParam(FF::freqMa2, a[0]);
                 }),
        rows::voiceParam<&Voice::cfE, FE::resMa>("route.cf.resMod.amount"),
        rows::voiceParam<&Voice::cfVowel, Vowel::vowel1>("cf.vowelL"),
        rows::voiceParam<&Voice::cfVowel, Vowel::vowel2>("cf.vowelM"),
        rows::voiceParam<&Voice::cfVowel, Vowel::vowel3>("cf.vowelR"),
        rows::voiceParam<&Voice::cfVowel, Vowel::level>("cf.vowelIn"),
        rows::voiceParam<&Voice::cfVowel, Vowel::navigator>("cf.vowelSel"),
        rows::voiceParam<&Voice::cfVowel, Vowel::navMa>("route.cf.vowelNav.amount"),
        rows::voiceParam<&Voice::cfVowel, Vowel::frequency>("cf.vowelFreq"),
        rows::voiceParam<&Voice::cfVowel, Vowel::freqMa>("route.cf.vowelFm.amount"),
        rows::voiceParam<&Voice::cfVowel, Vowel::resonance>("cf.vowelRes"),
        rows::voiceParam<&Voice::shelf, Shelf::freq>("shelf.freq"),
        rows::voiceParam<&Voice::shelf, Shelf::gain>("shelf.gain"),
        rows::voiceParam<&Voice::shelf, Shelf::shelving>("shelf.mode"),
        rows::voiceParam<&Voice::shelf, Shelf::inputLvl>("shelf.inLevel"),
        onVoices(ZARN_ENVELOPE_FIELDS("vca"),
                 [](Voice& v, const Args& a) {
                     rows::setAdsr(v.vcaEnv, a);
                     v.vcaModEnv.setParams(a[1], a[2], a[3], a[4], a[5] != 0);
                 }),
        DRUM("osc1Pitch", 0),
        DRUM("osc2Dtune", 1),
        DRUM("osc1Decay", 2),
        DRUM("osc2Decay", 3),
        DRUM("osc1Level", 4),
        DRUM("osc2Level", 5),
        DRUM("filtFreq", 6),
        DRUM("filtRes", 7),
        DRUM("filtSwp", 8),
        DRUM("filtDcy", 9),
        DRUM("filtType", 10),
        DRUM("bendAmt", 11),
        DRUM("bendDecay", 12),
        DRUM("click", 13),
        DRUM("noise", 14),
        DRUM("mute", 15),
        onVoices(ZARN_ENVELOPE_FIELDS("menv"),
                 [](Voice& v, const Args& a) { rows::setAdsr(v.menv, a); }),
        onVoices(ZARN_ENVELOPE_FIELDS("post"),
                 [](Voice& v, const Args& a) { rows::setAdsr(v.postEnv, a); }),
        LFO_ROWS(1),
        LFO_ROWS(2),
        onVoices({"port.time"},
                 [](Voice& v, const Args& a) {
                     v.portA.setTime(a[0]);
                     v.portB.setTime(a[0]);
                 }),
    });
    return t;
}

#undef DRUM
#undef LFO_ROWS

// ---- Shared carrier stages and post envelope ----
const auto& carrierRows() {
    static const rows::Table t(std::array{
        ZARN_STAGE_ROW(carrierSynthGain, synthGain),
        ZARN_STAGE_ROW(carrierScR, scR),
        ZARN_STAGE_ROW(carrierMainL, mainL),
        onChain({"voice.outLevel"},
                [](Chain& c, const Args& a) { c.voiceOutLevel = outLevelWord(a[0]); }),
        onChain(ZARN_ENVELOPE_FIELDS("post"),
                [](Chain& c, const Args& a) { rows::setAdsr(c.postEnvShared, a); }),
    });
    return t;
}

// ---- Output section ----
#define OLFO_ROWS(n)                                                                               \
    onBlocks(                                                                                      \
        {"olfo" #n ".rate"},                                                                       \
        [](Block& b, const Args& a) {                                                              \
            b.olfoA[a.index].setParam(LA::rate, a[0]);                                             \
            b.olfoC[a.index].setParam(LC::rate, a[0]);                                             \
            b.olfoSlave[a.index].setParam(LS::rate, a[0]);                                         \
        },                                                                                         \
        n - 1),                                                                                    \
        onBlocks(                                                                                  \
            {"olfo" #n ".range"},                                                                  \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::range, a[0]);                                        \
                b.olfoC[a.index].setParam(LC::range, a[0]);                                        \
            },                                                                                     \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {"olfo" #n ".wave"},                                                                   \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::wave, a[0]);                                         \
                b.olfoC[a.index].setParam(LC::wave, a[0]);                                         \
                b.olfoSlave[a.index].setParam(LS::wave, a[0]);                                     \
            },                                                                                     \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {"olfo" #n ".phase"},                                                                  \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::phase, a[0]);                                        \
                b.olfoSlave[a.index].setParam(LS::phase, a[0]);                                    \
            },                                                                                     \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {"route.olfo" #n ".rateMod.amount"},                                                   \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::rateMod, a[0]);                                      \
                b.olfoC[a.index].setParam(LC::rateMod, a[0]);                                      \
            },                                                                                     \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {"olfo" #n ".mono"},                                                                   \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::mono, a[0]);                                         \
                b.olfoC[a.index].setParam(LC::mono, a[0]);                                         \
            },                                                                                     \
            n - 1)

const auto& outputRows() {
    static const rows::Table t(std::array{
        onBlocks(ZARN_ENVELOPE_FIELDS("outvca"),
                 [](Block& b, const Args& a) { rows::setAdsr(b.outvcaEnv, a); }),
        rows::chainParam<&Chain::dryXfade, Fade::crossfade>("dry.xfade"),
        rows::chainParam<&Chain::dryMixer, Mix::level1>("dry.levelDry"),
        rows::chainParam<&Chain::dryMixer, Mix::level2>("dry.levelWet"),
        forceOnChain([](Chain& c, const Args&) { c.dryMixer.setParam(Mix::level3, 0); }),
        rows::blockParam<&Block::shelf, Shelf::freq>("shelf.freq"),
        rows::blockParam<&Block::shelf, Shelf::gain>("shelf.gain"),
        rows::blockParam<&Block::shelf, Shelf::shelving>("shelf.mode"),
        rows::blockParam<&Block::shelf, Shelf::inputLvl>("shelf.inLevel"),
        onBlocks(ZARN_GATE_FIELDS("gate.out"),
                 [](Block& b, const Args& a) { rows::setGate(b.gateOut, a); }),
        rows::blockParam<&Block::od, Overdrive::Param::overdrive>("od.amount"),
        onBlocks(ZARN_COMP_FIELDS("comp.out"),
                 [](Block& b, const Args& a) { rows::setComp(b.compOut, a); }),
        rows::blockParam<&Block::ph, Ph::rate>("ph.rate"),
        rows::blockParam<&Block::ph, Ph::lfo>("ph.lfo"),
        rows::blockParam<&Block::ph, Ph::centerFreq>("ph.center"),
        rows::blockParam<&Block::ph, Ph::feedback>("ph.feedback"),
        rows::blockParam<&Block::ph, Ph::peaks>("ph.peaks"),
        rows::blockParam<&Block::ph, Ph::spread>("ph.spread"),
        rows::blockParam<&Block::ph, Ph::depth>("ph.depth"),
        rows::blockParam<&Block::ph, Ph::inputLevel>("ph.inLevel"),
        rows::blockParam<&Block::ch, Cho::detune>("ch.detune"),
        rows::blockParam<&Block::ch, Cho::amount>("ch.amount"),
        ZARN_STAGE_ROW(pgGain, pgGain),
        onChain({"out.level"}, [](Chain& c, const Args& a) { c.outLevel = outLevelWord(a[0]); }),
        rows::chainParam<&Chain::vph, Ph::rate>("vph.rate"),
        rows::chainParam<&Chain::vph, Ph::lfo>("vph.lfo"),
        rows::chainParam<&Chain::vph, Ph::centerFreq>("vph.center"),
        rows::chainParam<&Chain::vph, Ph::feedback>("vph.feedback"),
        rows::chainParam<&Chain::vph, Ph::peaks>("vph.peaks"),
        rows::chainParam<&Chain::vph, Ph::spread>("vph.spread"),
        rows::chainParam<&Chain::vph, Ph::depth>("vph.depth"),
        rows::chainParam<&Chain::vph, Ph::inputLevel>("vph.inLevel"),
        rows::blockParam<&Block::ph, Ph::cfMod>("route.ph.cfMod.amount"),
        rows::blockParam<&Block::ph, Ph::spreadMod>("route.ph.spreadMod.amount"),
        rows::chainParam<&Chain::outPan, PanP::pan>("pan.pan"),
        rows::chainParam<&Chain::outPan, PanP::panMod>("route.pan.mod.amount"),
        OLFO_ROWS(1),
        OLFO_ROWS(2),
    });
    return t;
}

#undef OLFO_ROWS

// ---- Ring modulator, pitch tracker and fold ----
const auto& ringRows() {
    using Ring = RingMod::Param;
    using Osc = OscC::Param;
    using Wrap = WaveWrap::Param;
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::ringMod, Ring::depth>("ring.depth"),
        rows::chainParam<&Chain::ringMod, Ring::depthMod>("route.ring.depthMod.amount"),
        onChain({"ring.efAttack", "ring.efRelease"},
                [](Chain& c, const Args& a) { c.ringFollower.setParams(a[0], a[1]); }),
        rows::blockParam<&Block::ringOsc, Osc::coarse>("ring.oscCoarse"),
        rows::blockParam<&Block::ringOsc, Osc::fine>("ring.oscFine"),
        rows::blockParam<&Block::ringOsc, Osc::kbt>("ring.oscKbt"),
        rows::blockParam<&Block::ringOsc, Osc::pma1>("route.ring.oscPitch.amount"),
        rows::chainParam<&Chain::ringPan, PanP::pan>("ring.pan"),
        rows::chainParam<&Chain::ringPan, PanP::panMod>("route.ring.panMod.amount"),
        onChain({"ring.outLevel"},
                [](Chain& c, const Args& a) { c.ringOutLevel = outLevelWord(a[0]); }),
        onChain({"ptrk.attack", "ptrk.release"},
                [](Chain& c, const Args& a) { c.ptrkFollower.setParams(a[0], a[1]); }),
        ZARN_STAGE_ROW(ptrkGain, ptrkGain),
        onChain({"ptrk.range"}, [](Chain& c, const Args& a) { c.ptrkPartial.setRange(a[0]); }),
        onChain({"ptrk.smooth"}, [](Chain& c, const Args& a) { c.ptrkSmooth.setTime(a[0]); }),
        rows::chainParam<&Chain::fold, Wrap::wrap>("fold.wrap"),
        rows::chainParam<&Chain::fold, Wrap::wrapMod>("fold.selfMod"),
    });
    return t;
}

// ---- Noise key and voice dividers: one loop over the voices ----
#define VDIV_ROWS(x, i)                                                                            \
    rows::voiceParam<&Voice::vdivFilter, FD::frequency>("vdiv." x "Freq", i),                      \
        rows::voiceParam<&Voice::vdivFilter, FD::kbt>("vdiv." x "Kbt", i),                         \
        rows::voiceParam<&Voice::vdivFilter, FD::resonance>("vdiv." x "Res", i),                   \
        rows::voiceParam<&Voice::vdivFilter, FD::freqMa>("route.vdiv." x "Fm.amount", i)

const auto& voiceGroup2Rows() {
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::nkeyGate, Exp::attack>("nkey.attack"),
        rows::voiceParam<&Voice::nkeyGate, Exp::release>("nkey.release"),
        rows::voiceParam<&Voice::nkeyGate, Exp::threshold>("nkey.threshold"),
        rows::voiceParam<&Voice::nkeyGate, Exp::ratio>("nkey.ratio"),
        rows::voiceParam<&Voice::nkeyGate, Exp::gate>("nkey.gate"),
        rows::voiceParam<&Voice::nkeyGate, Exp::gateHold>("nkey.hold"),
        forceOnVoices([](Voice& v, const Args&) { v.nkeyGate.setParam(Exp::scActive, 1); }),
        rows::voiceParam<&Voice::nkeyFilter, FE::type>("nkey.filterMode"),
        rows::voiceParam<&Voice::nkeyFilter, FE::gainComp>("nkey.filterGc"),
        rows::voiceParam<&Voice::nkeyFilter, FE::frequency>("nkey.filterFreq"),
        rows::voiceParam<&Voice::nkeyFilter, FE::kbt>("nkey.filterKbt"),
        rows::voiceParam<&Voice::nkeyFilter, FE::resonance>("nkey.filterRes"),
        rows::voiceParam<&Voice::nkeyFilter, FE::slope>("nkey.filterSlope"),
        VDIV_ROWS("a", 0),
        VDIV_ROWS("b", 1),
    });
    return t;
}

#undef VDIV_ROWS

// ---- Dividers, mixers, dry path and output filter ----
#define DRY_HP_ROWS(n)                                                                             \
    rows::blockParam<&Block::dryHp, FC::frequency>("dry.hp" #n "Freq", n - 1),                     \
        rows::blockParam<&Block::dryHp, FC::resonance>("dry.hp" #n "Res", n - 1),                  \
        rows::blockParam<&Block::dryHp, FC::gainComp>("dry.hp" #n "Gc", n - 1)

const auto& laterRows() {
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::vdivTrim, FC::frequency>("vdiv.trimFreq"),
        rows::chainParam<&Chain::vdivTrim, FC::resonance>("vdiv.trimRes"),
        rows::chainParam<&Chain::vdivTrim, FC::gainComp>("vdiv.trimGc"),
        onChain({"vdiv.divA"}, [](Chain& c, const Args& a) { c.vdivDiv[0].setDivider(a[0]); }),
        onChain({"vdiv.divB"}, [](Chain& c, const Args& a) { c.vdivDiv[1].setDivider(a[0]); }),
        rows::chainParam<&Chain::omix, Mix::level1>("omix.levelDry"),
        rows::chainParam<&Chain::omix, Mix::level2>("omix.levelL"),
        rows::chainParam<&Chain::omix, Mix::level3>("omix.levelR"),
        onChain({"spk.shift"}, [](Chain& c, const Args& a) { c.spkShift = a[0] != 0; }),
        rows::chainParam<&Chain::bankIn, Mix::level1>("fbank.level1"),
        rows::chainParam<&Chain::bankIn, Mix::level2>("fbank.level2"),
        rows::chainParam<&Chain::bankIn, Mix::level3>("fbank.level3"),
        rows::chainParam<&Chain::bankOut, Mix::level1>("fbank.levelHp"),
        rows::chainParam<&Chain::bankOut, Mix::level2>("fbank.levelBp"),
        rows::chainParam<&Chain::bankOut, Mix::level3>("fbank.levelLp"),
        DRY_HP_ROWS(1),
        DRY_HP_ROWS(2),
        ZARN_STAGE_ROW(dryGain, dryGain),
        rows::blockParam<&Block::dryVowel, Vowel::vowel1>("dry.vowelL"),
        rows::blockParam<&Block::dryVowel, Vowel::vowel2>("dry.vowelM"),
        rows::blockParam<&Block::dryVowel, Vowel::vowel3>("dry.vowelR"),
        rows::blockParam<&Block::dryVowel, Vowel::level>("dry.vowelIn"),
        rows::blockParam<&Block::dryVowel, Vowel::navigator>("dry.vowelSel"),
        rows::blockParam<&Block::dryVowel, Vowel::navMa>("route.dry.vowelNav.amount"),
        rows::blockParam<&Block::dryVowel, Vowel::frequency>("dry.vowelFreq"),
        rows::blockParam<&Block::dryVowel, Vowel::freqMa>("route.dry.vowelFm.amount"),
        rows::blockParam<&Block::dryVowel, Vowel::resonance>("dry.vowelRes"),
        onBlocks(ZARN_ENVELOPE_FIELDS("dry.env"),
                 [](Block& b, const Args& a) { rows::setAdsr(b.dryEnv, a); }),
        rows::blockParam<&Block::ofc, FC::frequency>("ofc.freq"),
        rows::blockParam<&Block::ofc, FC::resonance>("ofc.res"),
        rows::blockParam<&Block::ofc, FC::gainComp>("ofc.gc"),
        rows::chainParam<&Chain::ofcMixer, Mix::level1>("ofc.levelHp"),
        rows::chainParam<&Chain::ofcMixer, Mix::level2>("ofc.levelBp"),
        rows::chainParam<&Chain::ofcMixer, Mix::level3>("ofc.levelLp"),
        rows::chainParam<&Chain::polyMixer, Mix::level1>("voice.polyLevelL"),
        rows::chainParam<&Chain::polyMixer, Mix::level2>("voice.polyLevelR"),
        forceOnChain([](Chain& c, const Args&) { c.polyMixer.setParam(Mix::level3, 0); }),
    });
    return t;
}

#undef DRY_HP_ROWS

// ---- Noise filter, spk, switch, formant timbre, filter bank: one loop over the voices ----
#define BANK_ROWS(n)                                                                               \
    rows::voiceParam<&Voice::bankC, FC::frequency>("fbank.freq" #n, n - 1),                        \
        rows::voiceParam<&Voice::bankC, FC::resonance>("fbank.res" #n, n - 1),                     \
        rows::voiceParam<&Voice::bankC, FC::gainComp>("fbank.gc" #n, n - 1)

const auto& voiceGroup3Rows() {
    using Formant = FormantOsc::Param;
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::noiseHp, FB::frequency>("noise.hpFreq"),
        rows::voiceParam<&Voice::spkFilter, FD::frequency>("spk.freq"),
        rows::voiceParam<&Voice::spkFilter, FD::kbt>("spk.kbt"),
        rows::voiceParam<&Voice::spkFilter, FD::resonance>("spk.res"),
        rows::voiceParam<&Voice::spkFilter, FD::freqMa>("route.spk.fm.amount"),
        onVoices({"csw.level"}, [](Voice& v, const Args& a) { v.csw.setLevel(a[0]); }),
        onVoices({"osc1.timbre"},
                 [](Voice& v, const Args& a) { v.formantOsc[0].setParam(Formant::timbre, a[0]); }),
        onVoices({"osc2.timbre"},
                 [](Voice& v, const Args& a) { v.formantOsc[1].setParam(Formant::timbre, a[0]); }),
        BANK_ROWS(1),
        BANK_ROWS(2),
        BANK_ROWS(3),
        rows::voiceParam<&Voice::bankD, FD::frequency>("fbank.dFreq"),
        rows::voiceParam<&Voice::bankD, FD::kbt>("fbank.dKbt"),
        rows::voiceParam<&Voice::bankD, FD::resonance>("fbank.dRes"),
        forceOnVoices([](Voice& v, const Args&) { v.bankD.setParam(FD::freqMa, 0); }),
    });
    return t;
}

#undef BANK_ROWS

// ---- Oscillator and slave blocks ----

// Every module of one oscillator set, whichever type the block selects.
void applyOscBlock(Voice& v, int n, const OscParams& o) {
    {
        using P = OscA::Param;
        OscA& m = v.oscA[n];
        m.setParam(P::coarse, o.coarse);
        m.setParam(P::fine, o.fine);
        m.setParam(P::kbt, o.kbt);
        m.setParam(P::pw, o.pw);
        m.setParam(P::wave, o.wave);
        m.setParam(P::pma1, o.pitch1.amount);
        m.setParam(P::pma2, o.pitch2.amount);
        m.setParam(P::pwma, o.pwm.amount);
    }
    {
        using P = OscB::Param;
        OscB& m = v.oscB[n];
        m.setParam(P::coarse, o.coarse);
        m.setParam(P::fine, o.fine);
        m.setParam(P::kbt, o.kbt);
        m.setParam(P::wave, o.wave);
        m.setParam(P::pma1, o.pitch1.amount);
        m.setParam(P::pma2, o.pitch2.amount);
        m.setParam(P::pwma, o.pwm.amount);
    }
    {
        using P = MasterOsc::Param;
        MasterOsc& m = v.masterOsc[n];
        m.setParam(P::coarse, o.coarse);
        m.setParam(P::fine, o.fine);
        m.setParam(P::kbt, o.kbt);
        m.setParam(P::pma1, o.pitch1.amount);
        m.setParam(P::pma2, o.pitch2.amount);
    }
    {
        using P = SpectralOsc::Param;
        SpectralOsc& m = v.spectralOsc[n];
        m.setParam(P::coarse, o.coarse);
        m.setParam(P::fine, o.fine);
        m.setParam(P::kbt, o.kbt);
        m.setParam(P::shape, o.shape);
        m.setParam(P::partials, o.partials);
        m.setParam(P::pma1, o.pitch1.amount);
        m.setParam(P::pma2, o.pitch2.amount);
    }
    {
        using P = FormantOsc::Param;
        FormantOsc& m = v.formantOsc[n];
        m.setParam(P::coarse, o.coarse);
        m.setParam(P::fine, o.fine);
        m.setParam(P::kbt, o.kbt);
        m.setParam(P::pma1, o.pitch1.amount);
        m.setParam(P::pma2, o.pitch2.amount);
    }
}

// A module whose knobs hold still: its first setter alone brings back the words that
// setWord overrode (the others would then change nothing), and without an override
// none has anything to do.
template <class M> void refreshKnobs(M& m, typename M::Param first, int32 value) {
    if (m.overridden()) m.setParam(first, value);
}

// applyOscBlock of the block as last applied: its morph words or glides alone moved.
void refreshOscBlock(Voice& v, int n, const OscParams& o) {
    refreshKnobs(v.oscA[n], OscA::Param::coarse, o.coarse);
    refreshKnobs(v.oscB[n], OscB::Param::coarse, o.coarse);
    refreshKnobs(v.masterOsc[n], MasterOsc::Param::coarse, o.coarse);
    refreshKnobs(v.spectralOsc[n], SpectralOsc::Param::coarse, o.coarse);
    refreshKnobs(v.formantOsc[n], FormantOsc::Param::coarse, o.coarse);
}

// Every module of slaves 1..3 (n = 0..2); the FM amounts come with the archive group.
void applySlaveBlock(Voice& v, int n, const SlaveParams& s) {
    v.slaveC[n].setParam(OscSlvC::Param::detune, s.detune);
    v.slaveC[n].setParam(OscSlvC::Param::fine, s.fine);
    using B = OscSlvB::Param;
    v.slaveB[n].setParam(B::detune, s.detune);
    v.slaveB[n].setParam(B::fine, s.fine);
    v.slaveB[n].setParam(B::pw, s.pw);
    v.slaveB[n].setParam(B::pwma, s.pwm.amount);
    v.slaveE[n].setParam(OscSlvE::Param::detune, s.detune);
    v.slaveE[n].setParam(OscSlvE::Param::fine, s.fine);
}

// applySlaveBlock of the block as last applied.
void refreshSlaveBlock(Voice& v, int n, const SlaveParams& s) {
    refreshKnobs(v.slaveC[n], OscSlvC::Param::detune, s.detune);
    refreshKnobs(v.slaveB[n], OscSlvB::Param::detune, s.detune);
    refreshKnobs(v.slaveE[n], OscSlvE::Param::detune, s.detune);
}

// ---- Carrier mixers, on every application ----

// The level knob of carrier source s in p; a source outside 0..14 (99: none) gives 0.
int32 sourceLevel(const Patch& p, int32 s) {
    static const auto offsets = [] {
        std::array<int32, 15> o{};
        for (std::size_t i = 0; i < o.size(); ++i)
            o[i] = rows::fieldOffset(rows::kCarrierSourceLevels[i]);
        return o;
    }();
    if (s < 0 || s > 14) return 0;
    return rows::fieldAt(p, offsets[s]);
}

void applyCarrierMixers(Chain& c, const Patch& p) {
    for (int i = 0; i < 3; ++i)
        c.cmixMixer.setParam(static_cast<Mix>(i), sourceLevel(p, p.cmixSrc[i]));
    for (int i = 0; i < 8; ++i)
        c.cmix8.setParam(static_cast<Mix8>(i), sourceLevel(p, p.cmix8Src[i]));
    c.cmix8.setParam(Mix8::minus6db, p.mixMinus6);
    for (int i = 0; i < 3; ++i) c.vuvNoiseMixer.setParam(static_cast<Mix>(i), p.vuvNoiseLevel[i]);
}

} // namespace

namespace {
// The fields whose words morph word slots replace in the oscillator and slave blocks.
constexpr FieldName kMorphFields[16] = {"route.osc1.pitch1.amount",
                                        "route.osc2.pitch1.amount",
                                        "route.osc1.pitch2.amount",
                                        "route.osc2.pitch2.amount",
                                        "route.osc1.pwm.amount",
                                        "route.osc2.pwm.amount",
                                        "osc1.pw",
                                        "osc2.pw",
                                        "osc1.kbt",
                                        "osc2.kbt",
                                        "slv1.pw",
                                        "slv2.pw",
                                        "slv3.pw",
                                        "route.slv1.pwm.amount",
                                        "route.slv2.pwm.amount",
                                        "route.slv3.pwm.amount"};
constexpr std::array<int32, 16> kMorphIndex = [] {
    std::array<int32, 16> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = kMorphFields[i].valueIndex();
    return t;
}();
} // namespace

const std::array<int32, 16>& morphValueIndexTable() {
    return kMorphIndex;
}

void Chain::setPatch(const Patch& p) {
    applyParams(p, false);
}

// Blocks 0 and 1 are osc1 and osc2, 2 to 4 the slaves slv1 to slv3. Every matching slot
// is written in slot order, so of two slots on one field the later one stands.
void Chain::applyMorphWords(const Patch& p, int block, Voice& v) {
    const std::array<int32, 16>& t = morphValueIndexTable();
    for (const MorphWord& m : p.morphWords) {
        if (m.valueIndex < 0) continue;
        const int32 w = m.word;
        if (block < 2) {
            const int n = block;
            const auto entry = [&](int i) { return m.valueIndex == t[i]; };
            if (entry(n)) {
                v.oscA[n].setWord(OscA::Param::pma1, w);
                v.oscB[n].setWord(OscB::Param::pma1, w);
                v.masterOsc[n].setWord(MasterOsc::Param::pma1, w);
                v.spectralOsc[n].setWord(SpectralOsc::Param::pma1, w);
            } else if (entry(2 + n)) {
                v.oscA[n].setWord(OscA::Param::pma2, w);
                v.oscB[n].setWord(OscB::Param::pma2, w);
                v.masterOsc[n].setWord(MasterOsc::Param::pma2, w);
                v.spectralOsc[n].setWord(SpectralOsc::Param::pma2, w);
            } else if (entry(4 + n)) {
                v.oscA[n].setWord(OscA::Param::pwma, w);
                v.oscB[n].setWord(OscB::Param::pwma, w);
            } else if (entry(6 + n)) {
                v.oscA[n].setWord(OscA::Param::pw, w);
            } else if (entry(8 + n)) {
                v.oscA[n].setWord(OscA::Param::kbt, w);
                v.oscB[n].setWord(OscB::Param::kbt, w);
            }
        } else if (block < 5) {
            const int n = block - 2;
            if (m.valueIndex == t[10 + n])
                v.slaveB[n].setWord(OscSlvB::Param::pw, w);
            else if (m.valueIndex == t[13 + n])
                v.slaveB[n].setWord(OscSlvB::Param::pwma, w);
        }
    }
}

namespace {
// Whether morph word m replaces a word of block `block` (as applyMorphWords numbers them).
bool morphReaches(const MorphWord& m, int block) {
    const std::array<int32, 16>& t = morphValueIndexTable();
    if (m.valueIndex < 0) return false;
    if (block >= 2) return m.valueIndex == t[10 + block - 2] || m.valueIndex == t[13 + block - 2];
    for (const int entry : {0, 2, 4, 6, 8})
        if (m.valueIndex == t[entry + block]) return true;
    return false;
}

// Whether a morph word of either patch reaches the block.
bool morphReachesBlock(const Patch& p, const Patch& applied, int block) {
    for (std::size_t k = 0; k < p.morphWords.size(); ++k)
        if (morphReaches(p.morphWords[k], block) || morphReaches(applied.morphWords[k], block))
            return true;
    return false;
}
} // namespace

bool Chain::blockOverridden(int block) const {
    for (const Voice& v : voices) {
        const bool any =
            block < 2 ? v.oscA[block].overridden() || v.oscB[block].overridden() ||
                            v.masterOsc[block].overridden() || v.spectralOsc[block].overridden() ||
                            v.formantOsc[block].overridden()
                      : v.slaveC[block - 2].overridden() || v.slaveB[block - 2].overridden() ||
                            v.slaveE[block - 2].overridden();
        if (any) return true;
    }
    return false;
}

bool Chain::blockDue(const Patch& p, int block, bool morphChanged) const {
    // With unchanged knobs, no morph word on it and every word its knobs' word (no glide
    // or morph word has moved one since), applying the block again changes nothing.
    return morphChanged && (morphReachesBlock(p, patch, block) || blockOverridden(block));
}

void Chain::applyParams(const Patch& p, bool force) {
    // 1. Voice count, limited by the synthesis mode.
    if (force || p.midiVoices != patch.midiVoices || p.archSynthesis != patch.archSynthesis)
        setVoiceCount(p.midiVoices < 1 ? 1 : std::min(p.midiVoices, maxVoices(p.archSynthesis)),
                      p.archSynthesis);

    // 2. Bend range; the mono allocator has none.
    if (force || p.midiBendRange != patch.midiBendRange)
        polyAllocator.setBendRange(p.midiBendRange);

    // 3. The tables.
    rows::applyRows(*this, p, force, modulatorRows());
    rows::applyRows(*this, p, force, synthesisRows());

    const bool morphChanged = force || p.morphWords != patch.morphWords;
    for (int n = 0; n < 2; ++n) {
        const bool same = settingsApplied && p.osc[n] == heldOsc[n];
        // The timbre row sets a FormantOsc of the block later on.
        blockSet[n] = force || p.oscTimbre[n] != patch.oscTimbre[n];
        if (same && !blockDue(p, n, morphChanged)) continue;
        blockSet[n] = true;
        for (Voice& v : voices) {
            if (same)
                refreshOscBlock(v, n, p.osc[n]);
            else
                applyOscBlock(v, n, p.osc[n]);
            applyMorphWords(p, n, v);
        }
        heldOsc[n] = p.osc[n];
    }
    for (int n = 0; n < 3; ++n) {
        const bool same = settingsApplied && p.slv[n] == heldSlv[n];
        blockSet[2 + n] = force;
        if (same && !blockDue(p, 2 + n, morphChanged)) continue;
        blockSet[2 + n] = true;
        for (Voice& v : voices) {
            if (same)
                refreshSlaveBlock(v, n, p.slv[n]);
            else
                applySlaveBlock(v, n, p.slv[n]);
            applyMorphWords(p, 2 + n, v);
        }
        heldSlv[n] = p.slv[n];
    }

    rows::applyPerVoice(*this, p, force, sineBankRows());
    applyCarrierMixers(*this, p);
    rows::applyPerVoice(*this, p, force, voiceGroup1Rows());
    rows::applyRows(*this, p, force, carrierRows());
    rows::applyRows(*this, p, force, outputRows());
    rows::applyRows(*this, p, force, ringRows());
    rows::applyPerVoice(*this, p, force, voiceGroup2Rows());
    rows::applyRows(*this, p, force, laterRows());
    rows::applyPerVoice(*this, p, force, voiceGroup3Rows());

    // 4. The later field groups, which still see the previous copy.
    applyArchiveParams(p, force);
    applyMoreParams(p, force);

    // 5.-6. The new copy; the slave LFOs take a changed kind from it.
    bool kindsChanged = false;
    for (int i = 0; i < 2; ++i)
        kindsChanged = kindsChanged || p.lfo[i].slaveKind != patch.lfo[i].slaveKind ||
                       p.olfo[i].slaveKind != patch.olfo[i].slaveKind;
    const bool routesChanged = routesDiffer(p);
    if (&p != &patch) patch = p;
    if (routesChanged) resolveRoutes();
    if (!force && kindsChanged) setLfoKinds();

    // 7. The ramps take their new targets.
    rampAfterApply(force);
    settingsApplied = settingsApplied || force;
}

// ============================================================================
// The archive group of patch fields: the fourth slave and the slaves' FM amounts,
// the ladder voice filter, the post voice gain, the dry-source filters, the voice
// pitch tracker and the voiced/unvoiced crossfade; and the morph words that reach
// the three-input carrier mixer.
namespace {

using rows::Args;
using rows::onChain;
using rows::onVoices;
using Voice = Chain::Voice;

// The selector values of the patch fields (patch/selectors.h).
using namespace sel;

#define FMA_ROW(n) rows::voiceParam<&Voice::slaveC, SlvC::fma>("route.slv" #n ".fma.amount", n - 1)

// One loop over the voices: the three FM amounts, then slave 4 (its record compared whole).
const auto& slaveRows() {
    static const rows::Table t(std::array{
        FMA_ROW(1),
        FMA_ROW(2),
        FMA_ROW(3),
        rows::recordOnVoices([](const Patch& n, const Patch& a) { return !(n.slv[3] == a.slv[3]); },
                             [](Voice& v, const Args& a) {
                                 v.slaveC[3].setParam(SlvC::detune, a[0]);
                                 v.slaveC[3].setParam(SlvC::fine, a[1]);
                                 v.slaveC[3].setParam(SlvC::fma, a[2]);
                                 v.slaveB[3].setParam(SlvB::detune, a[0]);
                                 v.slaveB[3].setParam(SlvB::fine, a[1]);
                                 v.slaveB[3].setParam(SlvB::pw, a[3]);
                                 v.slaveB[3].setParam(SlvB::pwma, a[4]);
                             },
                             {"slv4.detune", "slv4.fine", "route.slv4.fma.amount", "slv4.pw",
                              "route.slv4.pwm.amount"}),
    });
    return t;
}

#undef FMA_ROW

#define DRYF_ROW(field, param)                                                                     \
    onChain({"dryf." field}, [](Chain& c, const Args& a) {                                         \
        for (FilterE & f : c.dryf) f.setParam(FE::param, a[0]);                                    \
    })

const auto& archiveRows() {
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::vfF, FF::frequency>("vf.freqF"),
        rows::chainParam<&Chain::vfF, FF::kbt>("vf.kbtF"),
        onChain({"vf.resF"},
                [](Chain& c, const Args& a) {
                    // As the carrier ladder: only a forced application may kick it.
                    if (a.force)
                        c.vfF.setParam(FF::resonance, a[0]);
                    else
                        c.vfF.setValue(FF::resonance, a[0]);
                }),
        rows::chainParam<&Chain::vfF, FF::slope>("vf.slopeF"),
        rows::forceOnChain([](Chain& c, const Args&) {
            c.vfF.setParam(FF::freqMa1, 0);
            c.vfF.setParam(FF::freqMa2, 0);
        }),
        ZARN_STAGE_ROW(vgPostGain, vgPostGain),
        DRYF_ROW("mode", type),
        DRYF_ROW("gc", gainComp),
        DRYF_ROW("freq", frequency),
        DRYF_ROW("kbt", kbt),
        DRYF_ROW("res", resonance),
        DRYF_ROW("slope", slope),
        rows::chainParam<&Chain::vptFilter, FC::frequency>("vpt.filterFreq"),
        rows::chainParam<&Chain::vptFilter, FC::resonance>("vpt.filterRes"),
        rows::chainParam<&Chain::vptFilter, FC::gainComp>("vpt.filterGc"),
        onChain({"vpt.efAttack", "vpt.efRelease"},
                [](Chain& c, const Args& a) { c.vptFollower.setParams(a[0], a[1]); }),
        onChain({"vpt.portTime"}, [](Chain& c, const Args& a) { c.vptPort.setTime(a[0]); }),
        onChain(
            {"vuv.xfade"},
            [](Chain& c, const Args& a) { c.vuvXfade.setParam(XFade::Param::crossfade, a[0]); }),
        rows::chainParam<&Chain::vuvXfade, XFade::Param::mod>("vuv.mod"),
    });
    return t;
}

#undef DRYF_ROW

} // namespace

namespace {
constexpr std::array<int32, 15> kMixerMorphIndex = [] {
    std::array<int32, 15> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = rows::kCarrierSourceLevels[i].valueIndex();
    return t;
}();
} // namespace

const std::array<int32, 15>& mixerMorphIndexTable() {
    return kMixerMorphIndex;
}

bool archiveMixerMorphWord(const Patch& p, int input, int& word) {
    if (input < 0 || input > 2) return false;
    const int32 s = p.cmixSrc[input];
    if (s < 0 || s > 14) return false;
    const int32 index = mixerMorphIndexTable()[s];
    for (const MorphWord& m : p.morphWords) {
        if (m.valueIndex >= 0 && m.valueIndex == index) {
            word = m.word;
            return true;
        }
    }
    return false;
}

void Chain::applyArchiveParams(const Patch& p, bool force) {
    rows::applyPerVoice(*this, p, force, slaveRows());
    rows::applyRows(*this, p, force, archiveRows());

    // After the carrier mixer rows have set the knob levels: a morph word on a source's level field
    // replaces that input's level whenever the three-input mixer is selected.
    if (p.cmixType == kCmix3) {
        for (int input = 0; input < 3; ++input) {
            int w = 0;
            if (archiveMixerMorphWord(p, input, w))
                cmixMixer.setWord(static_cast<Mixer3::Param>(input), w);
        }
    }
}

// ============================================================================
// The more group of patch fields: the noise shelf, the sub-oscillator offsets, the
// vocal shelves, the carrier chorus, the output switch and equaliser, the VCA
// smoothing and the vsm follower.
namespace {

using rows::Args;
using rows::onBlocks;
using rows::onChain;
using rows::onVoices;
using Voice = Chain::Voice;
using Block = Chain::OutBlocks;

#define VSH_ROWS(n)                                                                                \
    rows::chainParam<&Chain::vsh, Shelf::freq>("vsh" #n ".freq", n - 1),                           \
        rows::chainParam<&Chain::vsh, Shelf::gain>("vsh" #n ".gain", n - 1),                       \
        rows::chainParam<&Chain::vsh, Shelf::shelving>("vsh" #n ".mode", n - 1),                   \
        rows::chainParam<&Chain::vsh, Shelf::inputLvl>("vsh" #n ".inLevel", n - 1)

const auto& moreRows() {
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::vfA, FilterA::Param::frequency>("vf.freqA"),
        onChain({"sub.offsetA", "sub.unipolarA"},
                [](Chain& c, const Args& a) { c.subOffset[0].setParams(a[0], a[1]); }),
        onChain({"sub.offsetB", "sub.unipolarB"},
                [](Chain& c, const Args& a) { c.subOffset[1].setParams(a[0], a[1]); }),
        onChain({"vca.shift"}, [](Chain& c, const Args& a) { c.vcaShift = a[0] != 0; }),
        VSH_ROWS(1),
        VSH_ROWS(2),
    });
    return t;
}

#undef VSH_ROWS

// One loop over the voices.
const auto& chorusRows() {
    using Cho = StereoChorus::Param;
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::cch, Cho::detune>("cch.detune"),
        rows::voiceParam<&Voice::cch, Cho::amount>("cch.amount"),
    });
    return t;
}

const auto& outputMoreRows() {
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::cchMixer, Mix::level1>("cch.levelL"),
        rows::chainParam<&Chain::cchMixer, Mix::level2>("cch.levelR"),
        rows::forceOnChain([](Chain& c, const Args&) { c.cchMixer.setParam(Mix::level3, 0); }),
        onBlocks({"osw.level"}, [](Block& b, const Args& a) { b.osw.setLevel(a[0]); }),
        onChain({"ogc.shift"}, [](Chain& c, const Args& a) { c.ogcShift = a[0] != 0; }),
        onChain({"vsm.amp"}, [](Chain& c, const Args& a) { c.vsmAmp = Amplifier::gainWord(a[0]); }),
        onChain({"vsm.time"}, [](Chain& c, const Args& a) { c.vsmSmooth.setTime(a[0]); }),
        rows::chainParam<&Chain::dryXfade, XFade::Param::mod>("route.dry.xfadeMod.amount"),
        onVoices({"vca.smooth"}, [](Voice& v, const Args& a) { v.vcaSmooth.setTime(a[0]); }),
    });
    return t;
}

// One loop over the voices.
const auto& noiseShelfRows() {
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::nshelf, Shelf::freq>("nshelf.freq"),
        rows::voiceParam<&Voice::nshelf, Shelf::gain>("nshelf.gain"),
        rows::voiceParam<&Voice::nshelf, Shelf::shelving>("nshelf.mode"),
        rows::voiceParam<&Voice::nshelf, Shelf::inputLvl>("nshelf.inLevel"),
    });
    return t;
}

// One loop over the blocks.
const auto& outputEqRows() {
    static const rows::Table t(std::array{
        rows::blockParam<&Block::oeq, Mid::midFreq>("oeq.freq"),
        rows::blockParam<&Block::oeq, Mid::gain>("oeq.gain"),
        rows::blockParam<&Block::oeq, Mid::bandwidth>("oeq.bw"),
        rows::blockParam<&Block::oeq, Mid::inputLvl>("oeq.inLevel"),
    });
    return t;
}

} // namespace

void Chain::applyMoreParams(const Patch& p, bool force) {
    rows::applyRows(*this, p, force, moreRows());
    rows::applyPerVoice(*this, p, force, chorusRows());
    rows::applyRows(*this, p, force, outputMoreRows());
    rows::applyPerVoice(*this, p, force, noiseShelfRows());
    rows::applyPerBlock(*this, p, force, outputEqRows());
}

} // namespace zarn
