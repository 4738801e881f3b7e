// Patch application: every setting of the patch reaches its modules, incrementally
// (only the setters whose fields changed) or forced (every setter).
#include "dsp/tables.h"
#include "engine/chain.h"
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

using FA = FilterA::Param;
using FB = FilterB::Param;
using FC = FilterC::Param;
using FD = FilterD::Param;
using FE = FilterE::Param;
using FF = FilterF::Param;
using Shelf = EqShelving::Param;
using Mid = EqMid::Param;
using Vowel = VocalFilter::Param;
using Mix = Mixer3::Param;
using Mix8 = Mixer8::Param;
using Fade = XFade::Param;
using PanP = Pan::Param;
using Ph = Phaser::Param;
using Cho = StereoChorus::Param;
using Exp = Expander::Param;
using LA = LfoA::Param;
using LC = LfoC::Param;
using LS = LfoSlave::Param;

int32 outLevelWord(int32 v) {
    return synth_tables::kOutLevel[static_cast<std::size_t>(knob::clamp(v))];
}

// ---- Modulator and analysis ----
const auto& modulatorRows() {
    static const rows::Table t(std::array{
        ZARN_STAGE_ROW(modGainL, modGainL),
        ZARN_STAGE_ROW(modGainR, modGainR),
        onChain({"mod.mixer.level1"},
                [](Chain& c, const Args& a) { c.modMixer.setParam(Mix::level1, a[0]); }),
        onChain({"mod.mixer.level2"},
                [](Chain& c, const Args& a) { c.modMixer.setParam(Mix::level2, a[0]); }),
        onChain({"mod.mixer.level3"},
                [](Chain& c, const Args& a) { c.modMixer.setParam(Mix::level3, a[0]); }),
        onChain({"mod.xfade"},
                [](Chain& c, const Args& a) { c.modXfade.setParam(Fade::crossfade, a[0]); }),
        forceOnChain([](Chain& c, const Args&) { c.modXfade.setParam(Fade::mod, 0); }),
        onChain({"mod.noise1.color"},
                [](Chain& c, const Args& a) { c.modNoise[0].setColor(a[0]); }),
        onChain({"mod.noise2.color"},
                [](Chain& c, const Args& a) { c.modNoise[1].setColor(a[0]); }),
        ZARN_STAGE_ROW(vgGain, vgGain),
        onChain({"vf.freqB"}, [](Chain& c, const Args& a) { c.vfB.setParam(FB::frequency, a[0]); }),
        onChain({"vf.freqD"}, [](Chain& c, const Args& a) { c.vfD.setParam(FD::frequency, a[0]); }),
        onChain({"vf.resD"}, [](Chain& c, const Args& a) { c.vfD.setParam(FD::resonance, a[0]); }),
        forceOnChain([](Chain& c, const Args&) {
            c.vfD.setParam(FD::kbt, 0);
            c.vfD.setParam(FD::freqMa, 0);
        }),
        onChain({"eq.freq"}, [](Chain& c, const Args& a) { c.eq.setParam(Mid::midFreq, a[0]); }),
        onChain({"eq.gain"}, [](Chain& c, const Args& a) { c.eq.setParam(Mid::gain, a[0]); }),
        onChain({"eq.bw"}, [](Chain& c, const Args& a) { c.eq.setParam(Mid::bandwidth, a[0]); }),
        onChain({"eq.inLevel"},
                [](Chain& c, const Args& a) { c.eq.setParam(Mid::inputLvl, a[0]); }),
        onChain(ZARN_GATE_FIELDS("gate.in"),
                [](Chain& c, const Args& a) { rows::setGate(c.gateIn, a); }),
        onChain(ZARN_COMP_FIELDS("comp.in"),
                [](Chain& c, const Args& a) { rows::setComp(c.compIn, a); }),
        onChain({"vef.attack", "vef.release"},
                [](Chain& c, const Args& a) { c.vef.setParams(a[0], a[1]); }),
        onChain({"vuv.lp"}, [](Chain& c, const Args& a) { c.vuvLp.setParam(FA::frequency, a[0]); }),
        onChain({"vuv.hp"}, [](Chain& c, const Args& a) { c.vuvHp.setParam(FB::frequency, a[0]); }),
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

// ---- Sine bank and noise colours, each voice ----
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
        onVoices(                                                                                  \
            {"lfo" #n ".range"},                                                                   \
            [](Voice& v, const Args& a) { v.lfoA[a.index].setParam(LA::range, a[0]); }, n - 1),    \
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
        onVoices(                                                                                  \
            {"lfo" #n ".mono"},                                                                    \
            [](Voice& v, const Args& a) { v.lfoA[a.index].setParam(LA::mono, a[0]); }, n - 1)

const auto& voiceGroup1Rows() {
    static const rows::Table t(std::array{
        onVoices({"cf.mode"}, [](Voice& v, const Args& a) { v.cfE.setParam(FE::type, a[0]); }),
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
        onVoices({"route.cf.resMod.amount"},
                 [](Voice& v, const Args& a) { v.cfE.setParam(FE::resMa, a[0]); }),
        onVoices({"cf.vowelL"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::vowel1, a[0]); }),
        onVoices({"cf.vowelM"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::vowel2, a[0]); }),
        onVoices({"cf.vowelR"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::vowel3, a[0]); }),
        onVoices({"cf.vowelIn"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::level, a[0]); }),
        onVoices({"cf.vowelSel"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::navigator, a[0]); }),
        onVoices({"route.cf.vowelNav.amount"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::navMa, a[0]); }),
        onVoices({"cf.vowelFreq"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::frequency, a[0]); }),
        onVoices({"route.cf.vowelFm.amount"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::freqMa, a[0]); }),
        onVoices({"cf.vowelRes"},
                 [](Voice& v, const Args& a) { v.cfVowel.setParam(Vowel::resonance, a[0]); }),
        onVoices({"shelf.freq"},
                 [](Voice& v, const Args& a) { v.shelf.setParam(Shelf::freq, a[0]); }),
        onVoices({"shelf.gain"},
                 [](Voice& v, const Args& a) { v.shelf.setParam(Shelf::gain, a[0]); }),
        onVoices({"shelf.mode"},
                 [](Voice& v, const Args& a) { v.shelf.setParam(Shelf::shelving, a[0]); }),
        onVoices({"shelf.inLevel"},
                 [](Voice& v, const Args& a) { v.shelf.setParam(Shelf::inputLvl, a[0]); }),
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
        onChain({"dry.xfade"},
                [](Chain& c, const Args& a) { c.dryXfade.setParam(Fade::crossfade, a[0]); }),
        onChain({"dry.levelDry"},
                [](Chain& c, const Args& a) { c.dryMixer.setParam(Mix::level1, a[0]); }),
        onChain({"dry.levelWet"},
                [](Chain& c, const Args& a) { c.dryMixer.setParam(Mix::level2, a[0]); }),
        forceOnChain([](Chain& c, const Args&) { c.dryMixer.setParam(Mix::level3, 0); }),
        onBlocks({"shelf.freq"},
                 [](Block& b, const Args& a) { b.shelf.setParam(Shelf::freq, a[0]); }),
        onBlocks({"shelf.gain"},
                 [](Block& b, const Args& a) { b.shelf.setParam(Shelf::gain, a[0]); }),
        onBlocks({"shelf.mode"},
                 [](Block& b, const Args& a) { b.shelf.setParam(Shelf::shelving, a[0]); }),
        onBlocks({"shelf.inLevel"},
                 [](Block& b, const Args& a) { b.shelf.setParam(Shelf::inputLvl, a[0]); }),
        onBlocks(ZARN_GATE_FIELDS("gate.out"),
                 [](Block& b, const Args& a) { rows::setGate(b.gateOut, a); }),
        onBlocks({"od.amount"},
                 [](Block& b, const Args& a) { b.od.setParam(Overdrive::Param::overdrive, a[0]); }),
        onBlocks(ZARN_COMP_FIELDS("comp.out"),
                 [](Block& b, const Args& a) { rows::setComp(b.compOut, a); }),
        onBlocks({"ph.rate"}, [](Block& b, const Args& a) { b.ph.setParam(Ph::rate, a[0]); }),
        onBlocks({"ph.lfo"}, [](Block& b, const Args& a) { b.ph.setParam(Ph::lfo, a[0]); }),
        onBlocks({"ph.center"},
                 [](Block& b, const Args& a) { b.ph.setParam(Ph::centerFreq, a[0]); }),
        onBlocks({"ph.feedback"},
                 [](Block& b, const Args& a) { b.ph.setParam(Ph::feedback, a[0]); }),
        onBlocks({"ph.peaks"}, [](Block& b, const Args& a) { b.ph.setParam(Ph::peaks, a[0]); }),
        onBlocks({"ph.spread"}, [](Block& b, const Args& a) { b.ph.setParam(Ph::spread, a[0]); }),
        onBlocks({"ph.depth"}, [](Block& b, const Args& a) { b.ph.setParam(Ph::depth, a[0]); }),
        onBlocks({"ph.inLevel"},
                 [](Block& b, const Args& a) { b.ph.setParam(Ph::inputLevel, a[0]); }),
        onBlocks({"ch.detune"}, [](Block& b, const Args& a) { b.ch.setParam(Cho::detune, a[0]); }),
        onBlocks({"ch.amount"}, [](Block& b, const Args& a) { b.ch.setParam(Cho::amount, a[0]); }),
        ZARN_STAGE_ROW(pgGain, pgGain),
        onChain({"out.level"}, [](Chain& c, const Args& a) { c.outLevel = outLevelWord(a[0]); }),
        onChain({"vph.rate"}, [](Chain& c, const Args& a) { c.vph.setParam(Ph::rate, a[0]); }),
        onChain({"vph.lfo"}, [](Chain& c, const Args& a) { c.vph.setParam(Ph::lfo, a[0]); }),
        onChain({"vph.center"},
                [](Chain& c, const Args& a) { c.vph.setParam(Ph::centerFreq, a[0]); }),
        onChain({"vph.feedback"},
                [](Chain& c, const Args& a) { c.vph.setParam(Ph::feedback, a[0]); }),
        onChain({"vph.peaks"}, [](Chain& c, const Args& a) { c.vph.setParam(Ph::peaks, a[0]); }),
        onChain({"vph.spread"}, [](Chain& c, const Args& a) { c.vph.setParam(Ph::spread, a[0]); }),
        onChain({"vph.depth"}, [](Chain& c, const Args& a) { c.vph.setParam(Ph::depth, a[0]); }),
        onChain({"vph.inLevel"},
                [](Chain& c, const Args& a) { c.vph.setParam(Ph::inputLevel, a[0]); }),
        onBlocks({"route.ph.cfMod.amount"},
                 [](Block& b, const Args& a) { b.ph.setParam(Ph::cfMod, a[0]); }),
        onBlocks({"route.ph.spreadMod.amount"},
                 [](Block& b, const Args& a) { b.ph.setParam(Ph::spreadMod, a[0]); }),
        onChain({"pan.pan"}, [](Chain& c, const Args& a) { c.outPan.setParam(PanP::pan, a[0]); }),
        onChain({"route.pan.mod.amount"},
                [](Chain& c, const Args& a) { c.outPan.setParam(PanP::panMod, a[0]); }),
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
        onChain({"ring.depth"},
                [](Chain& c, const Args& a) { c.ringMod.setParam(Ring::depth, a[0]); }),
        onChain({"route.ring.depthMod.amount"},
                [](Chain& c, const Args& a) { c.ringMod.setParam(Ring::depthMod, a[0]); }),
        onChain({"ring.efAttack", "ring.efRelease"},
                [](Chain& c, const Args& a) { c.ringFollower.setParams(a[0], a[1]); }),
        onBlocks({"ring.oscCoarse"},
                 [](Block& b, const Args& a) { b.ringOsc.setParam(Osc::coarse, a[0]); }),
        onBlocks({"ring.oscFine"},
                 [](Block& b, const Args& a) { b.ringOsc.setParam(Osc::fine, a[0]); }),
        onBlocks({"ring.oscKbt"},
                 [](Block& b, const Args& a) { b.ringOsc.setParam(Osc::kbt, a[0]); }),
        onBlocks({"route.ring.oscPitch.amount"},
                 [](Block& b, const Args& a) { b.ringOsc.setParam(Osc::pma1, a[0]); }),
        onChain({"ring.pan"}, [](Chain& c, const Args& a) { c.ringPan.setParam(PanP::pan, a[0]); }),
        onChain({"route.ring.panMod.amount"},
                [](Chain& c, const Args& a) { c.ringPan.setParam(PanP::panMod, a[0]); }),
        onChain({"ring.outLevel"},
                [](Chain& c, const Args& a) { c.ringOutLevel = outLevelWord(a[0]); }),
        onChain({"ptrk.attack", "ptrk.release"},
                [](Chain& c, const Args& a) { c.ptrkFollower.setParams(a[0], a[1]); }),
        ZARN_STAGE_ROW(ptrkGain, ptrkGain),
        onChain({"ptrk.range"}, [](Chain& c, const Args& a) { c.ptrkPartial.setRange(a[0]); }),
        onChain({"ptrk.smooth"}, [](Chain& c, const Args& a) { c.ptrkSmooth.setTime(a[0]); }),
        onChain({"fold.wrap"}, [](Chain& c, const Args& a) { c.fold.setParam(Wrap::wrap, a[0]); }),
        onChain({"fold.selfMod"},
                [](Chain& c, const Args& a) { c.fold.setParam(Wrap::wrapMod, a[0]); }),
    });
    return t;
}

// ---- Noise key and voice dividers: one loop over the voices ----
#define VDIV_ROWS(x, i)                                                                            \
    onVoices(                                                                                      \
        {"vdiv." x "Freq"},                                                                        \
        [](Voice& v, const Args& a) { v.vdivFilter[a.index].setParam(FD::frequency, a[0]); }, i),  \
        onVoices(                                                                                  \
            {"vdiv." x "Kbt"},                                                                     \
            [](Voice& v, const Args& a) { v.vdivFilter[a.index].setParam(FD::kbt, a[0]); }, i),    \
        onVoices(                                                                                  \
            {"vdiv." x "Res"},                                                                     \
            [](Voice& v, const Args& a) { v.vdivFilter[a.index].setParam(FD::resonance, a[0]); },  \
            i),                                                                                    \
        onVoices(                                                                                  \
            {"route.vdiv." x "Fm.amount"},                                                         \
            [](Voice& v, const Args& a) { v.vdivFilter[a.index].setParam(FD::freqMa, a[0]); }, i)

const auto& voiceGroup2Rows() {
    static const rows::Table t(std::array{
        onVoices({"nkey.attack"},
                 [](Voice& v, const Args& a) { v.nkeyGate.setParam(Exp::attack, a[0]); }),
        onVoices({"nkey.release"},
                 [](Voice& v, const Args& a) { v.nkeyGate.setParam(Exp::release, a[0]); }),
        onVoices({"nkey.threshold"},
                 [](Voice& v, const Args& a) { v.nkeyGate.setParam(Exp::threshold, a[0]); }),
        onVoices({"nkey.ratio"},
                 [](Voice& v, const Args& a) { v.nkeyGate.setParam(Exp::ratio, a[0]); }),
        onVoices({"nkey.gate"},
                 [](Voice& v, const Args& a) { v.nkeyGate.setParam(Exp::gate, a[0]); }),
        onVoices({"nkey.hold"},
                 [](Voice& v, const Args& a) { v.nkeyGate.setParam(Exp::gateHold, a[0]); }),
        forceOnVoices([](Voice& v, const Args&) { v.nkeyGate.setParam(Exp::scActive, 1); }),
        onVoices({"nkey.filterMode"},
                 [](Voice& v, const Args& a) { v.nkeyFilter.setParam(FE::type, a[0]); }),
        onVoices({"nkey.filterGc"},
                 [](Voice& v, const Args& a) { v.nkeyFilter.setParam(FE::gainComp, a[0]); }),
        onVoices({"nkey.filterFreq"},
                 [](Voice& v, const Args& a) { v.nkeyFilter.setParam(FE::frequency, a[0]); }),
        onVoices({"nkey.filterKbt"},
                 [](Voice& v, const Args& a) { v.nkeyFilter.setParam(FE::kbt, a[0]); }),
        onVoices({"nkey.filterRes"},
                 [](Voice& v, const Args& a) { v.nkeyFilter.setParam(FE::resonance, a[0]); }),
        onVoices({"nkey.filterSlope"},
                 [](Voice& v, const Args& a) { v.nkeyFilter.setParam(FE::slope, a[0]); }),
        VDIV_ROWS("a", 0),
        VDIV_ROWS("b", 1),
    });
    return t;
}

#undef VDIV_ROWS

// ---- Dividers, mixers, dry path and output filter ----
#define DRY_HP_ROWS(n)                                                                             \
    onBlocks(                                                                                      \
        {"dry.hp" #n "Freq"},                                                                      \
        [](Block& b, const Args& a) { b.dryHp[a.index].setParam(FC::frequency, a[0]); }, n - 1),   \
        onBlocks(                                                                                  \
            {"dry.hp" #n "Res"},                                                                   \
            [](Block& b, const Args& a) { b.dryHp[a.index].setParam(FC::resonance, a[0]); },       \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {"dry.hp" #n "Gc"},                                                                    \
            [](Block& b, const Args& a) { b.dryHp[a.index].setParam(FC::gainComp, a[0]); }, n - 1)

const auto& laterRows() {
    static const rows::Table t(std::array{
        onChain({"vdiv.trimFreq"},
                [](Chain& c, const Args& a) { c.vdivTrim.setParam(FC::frequency, a[0]); }),
        onChain({"vdiv.trimRes"},
                [](Chain& c, const Args& a) { c.vdivTrim.setParam(FC::resonance, a[0]); }),
        onChain({"vdiv.trimGc"},
                [](Chain& c, const Args& a) { c.vdivTrim.setParam(FC::gainComp, a[0]); }),
        onChain({"vdiv.divA"}, [](Chain& c, const Args& a) { c.vdivDiv[0].setDivider(a[0]); }),
        onChain({"vdiv.divB"}, [](Chain& c, const Args& a) { c.vdivDiv[1].setDivider(a[0]); }),
        onChain({"omix.levelDry"},
                [](Chain& c, const Args& a) { c.omix.setParam(Mix::level1, a[0]); }),
        onChain({"omix.levelL"},
                [](Chain& c, const Args& a) { c.omix.setParam(Mix::level2, a[0]); }),
        onChain({"omix.levelR"},
                [](Chain& c, const Args& a) { c.omix.setParam(Mix::level3, a[0]); }),
        onChain({"spk.shift"}, [](Chain& c, const Args& a) { c.spkShift = a[0] != 0; }),
        onChain({"fbank.level1"},
                [](Chain& c, const Args& a) { c.bankIn.setParam(Mix::level1, a[0]); }),
        onChain({"fbank.level2"},
                [](Chain& c, const Args& a) { c.bankIn.setParam(Mix::level2, a[0]); }),
        onChain({"fbank.level3"},
                [](Chain& c, const Args& a) { c.bankIn.setParam(Mix::level3, a[0]); }),
        onChain({"fbank.levelHp"},
                [](Chain& c, const Args& a) { c.bankOut.setParam(Mix::level1, a[0]); }),
        onChain({"fbank.levelBp"},
                [](Chain& c, const Args& a) { c.bankOut.setParam(Mix::level2, a[0]); }),
        onChain({"fbank.levelLp"},
                [](Chain& c, const Args& a) { c.bankOut.setParam(Mix::level3, a[0]); }),
        DRY_HP_ROWS(1),
        DRY_HP_ROWS(2),
        ZARN_STAGE_ROW(dryGain, dryGain),
        onBlocks({"dry.vowelL"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::vowel1, a[0]); }),
        onBlocks({"dry.vowelM"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::vowel2, a[0]); }),
        onBlocks({"dry.vowelR"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::vowel3, a[0]); }),
        onBlocks({"dry.vowelIn"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::level, a[0]); }),
        onBlocks({"dry.vowelSel"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::navigator, a[0]); }),
        onBlocks({"route.dry.vowelNav.amount"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::navMa, a[0]); }),
        onBlocks({"dry.vowelFreq"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::frequency, a[0]); }),
        onBlocks({"route.dry.vowelFm.amount"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::freqMa, a[0]); }),
        onBlocks({"dry.vowelRes"},
                 [](Block& b, const Args& a) { b.dryVowel.setParam(Vowel::resonance, a[0]); }),
        onBlocks(ZARN_ENVELOPE_FIELDS("dry.env"),
                 [](Block& b, const Args& a) { rows::setAdsr(b.dryEnv, a); }),
        onBlocks({"ofc.freq"},
                 [](Block& b, const Args& a) { b.ofc.setParam(FC::frequency, a[0]); }),
        onBlocks({"ofc.res"}, [](Block& b, const Args& a) { b.ofc.setParam(FC::resonance, a[0]); }),
        onBlocks({"ofc.gc"}, [](Block& b, const Args& a) { b.ofc.setParam(FC::gainComp, a[0]); }),
        onChain({"ofc.levelHp"},
                [](Chain& c, const Args& a) { c.ofcMixer.setParam(Mix::level1, a[0]); }),
        onChain({"ofc.levelBp"},
                [](Chain& c, const Args& a) { c.ofcMixer.setParam(Mix::level2, a[0]); }),
        onChain({"ofc.levelLp"},
                [](Chain& c, const Args& a) { c.ofcMixer.setParam(Mix::level3, a[0]); }),
        onChain({"voice.polyLevelL"},
                [](Chain& c, const Args& a) { c.polyMixer.setParam(Mix::level1, a[0]); }),
        onChain({"voice.polyLevelR"},
                [](Chain& c, const Args& a) { c.polyMixer.setParam(Mix::level2, a[0]); }),
        forceOnChain([](Chain& c, const Args&) { c.polyMixer.setParam(Mix::level3, 0); }),
    });
    return t;
}

#undef DRY_HP_ROWS

// ---- Noise filter, spk, switch, formant timbre, filter bank: one loop over the voices ----
#define BANK_ROWS(n)                                                                               \
    onVoices(                                                                                      \
        {"fbank.freq" #n},                                                                         \
        [](Voice& v, const Args& a) { v.bankC[a.index].setParam(FC::frequency, a[0]); }, n - 1),   \
        onVoices(                                                                                  \
            {"fbank.res" #n},                                                                      \
            [](Voice& v, const Args& a) { v.bankC[a.index].setParam(FC::resonance, a[0]); },       \
            n - 1),                                                                                \
        onVoices(                                                                                  \
            {"fbank.gc" #n},                                                                       \
            [](Voice& v, const Args& a) { v.bankC[a.index].setParam(FC::gainComp, a[0]); }, n - 1)

const auto& voiceGroup3Rows() {
    using Formant = FormantOsc::Param;
    static const rows::Table t(std::array{
        onVoices({"noise.hpFreq"},
                 [](Voice& v, const Args& a) { v.noiseHp.setParam(FB::frequency, a[0]); }),
        onVoices({"spk.freq"},
                 [](Voice& v, const Args& a) { v.spkFilter.setParam(FD::frequency, a[0]); }),
        onVoices({"spk.kbt"}, [](Voice& v, const Args& a) { v.spkFilter.setParam(FD::kbt, a[0]); }),
        onVoices({"spk.res"},
                 [](Voice& v, const Args& a) { v.spkFilter.setParam(FD::resonance, a[0]); }),
        onVoices({"route.spk.fm.amount"},
                 [](Voice& v, const Args& a) { v.spkFilter.setParam(FD::freqMa, a[0]); }),
        onVoices({"csw.level"}, [](Voice& v, const Args& a) { v.csw.setLevel(a[0]); }),
        onVoices({"osc1.timbre"},
                 [](Voice& v, const Args& a) { v.formantOsc[0].setParam(Formant::timbre, a[0]); }),
        onVoices({"osc2.timbre"},
                 [](Voice& v, const Args& a) { v.formantOsc[1].setParam(Formant::timbre, a[0]); }),
        BANK_ROWS(1),
        BANK_ROWS(2),
        BANK_ROWS(3),
        onVoices({"fbank.dFreq"},
                 [](Voice& v, const Args& a) { v.bankD.setParam(FD::frequency, a[0]); }),
        onVoices({"fbank.dKbt"}, [](Voice& v, const Args& a) { v.bankD.setParam(FD::kbt, a[0]); }),
        onVoices({"fbank.dRes"},
                 [](Voice& v, const Args& a) { v.bankD.setParam(FD::resonance, a[0]); }),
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
        if (!morphChanged && p.osc[n] == patch.osc[n]) continue;
        for (Voice& v : voices) {
            applyOscBlock(v, n, p.osc[n]);
            applyMorphWords(p, n, v);
        }
    }
    for (int n = 0; n < 3; ++n) {
        if (!morphChanged && p.slv[n] == patch.slv[n]) continue;
        for (Voice& v : voices) {
            applySlaveBlock(v, n, p.slv[n]);
            applyMorphWords(p, 2 + n, v);
        }
    }

    rows::applyRows(*this, p, force, sineBankRows());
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
    if (&p != &patch) patch = p;
    resolveRoutes();
    if (!force && kindsChanged) setLfoKinds();

    // 7. The ramps take their new targets.
    rampAfterApply(force);
}

} // namespace zarn
