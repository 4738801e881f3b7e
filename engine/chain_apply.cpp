// Patch application: every setting of the patch reaches its modules, incrementally
// (only the setters whose fields changed) or forced (every setter).
#include "dsp/dynamics.h"
#include "dsp/tables.h"
#include "engine/chain.h"
#include "engine/chain_params.h"
#include "engine/chain_rows.h"
#include "engine/voice_settings.h"
#include "patch/preset.h"

#include <algorithm>
#include <tuple>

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

// ---- Modulator and analysis ----
const auto& modulatorRows() {
    // The table is a function-local static, built on the first call and reused by each later
    // application. std::array deduces its element type and length from the list, so every row
    // helper and row macro has to yield the same type, and adding a row needs no count to be
    // changed.
    static const rows::Table t(std::array{
        ZARN_STAGE_ROW(modGainL, modGainL),
        ZARN_STAGE_ROW(modGainR, modGainR),
        rows::chainParam<&Chain::modMixer, Mix::level1>(kField.modMixerLevel[0]),
        rows::chainParam<&Chain::modMixer, Mix::level2>(kField.modMixerLevel[1]),
        rows::chainParam<&Chain::modMixer, Mix::level3>(kField.modMixerLevel[2]),
        rows::chainParam<&Chain::modXfade, Fade::crossfade>(kField.modXfade),
        forceOnChain([](Chain& c, const Args&) { c.modXfade.setParam(Fade::mod, 0); }),
        onChain({kField.modNoiseColor[0]},
                [](Chain& c, const Args& a) { c.modNoise[0].setColor(a[0]); }),
        onChain({kField.modNoiseColor[1]},
                [](Chain& c, const Args& a) { c.modNoise[1].setColor(a[0]); }),
        ZARN_STAGE_ROW(vgGain, vgGain),
        rows::chainParam<&Chain::vfB, FB::frequency>(kField.vfFreqB),
        rows::chainParam<&Chain::vfD, FD::frequency>(kField.vfFreqD),
        rows::chainParam<&Chain::vfD, FD::resonance>(kField.vfResD),
        forceOnChain([](Chain& c, const Args&) {
            // No patch field feeds these two parameters, so the row has no field list to compare
            // and writes constants. Both amounts stay at 0 while the cutoff and resonance of the
            // same filter come from their knobs in the rows above.
            c.vfD.setParam(FD::kbt, 0);
            c.vfD.setParam(FD::freqMa, 0);
        }),
        rows::chainParam<&Chain::eq, Mid::midFreq>(kField.eqFreq),
        rows::chainParam<&Chain::eq, Mid::gain>(kField.eqGain),
        rows::chainParam<&Chain::eq, Mid::bandwidth>(kField.eqBw),
        rows::chainParam<&Chain::eq, Mid::inputLvl>(kField.eqInLevel),
        onChain(ZARN_GATE_FIELDS(gateIn),
                [](Chain& c, const Args& a) { rows::setGate(c.gateIn, a); }),
        onChain(ZARN_COMP_FIELDS(compIn),
                [](Chain& c, const Args& a) { rows::setComp(c.compIn, a); }),
        onChain({kField.vefAttack, kField.vefRelease},
                [](Chain& c, const Args& a) { c.vef.setParams(a[0], a[1]); }),
        rows::chainParam<&Chain::vuvLp, FA::frequency>(kField.vuvLp),
        rows::chainParam<&Chain::vuvHp, FB::frequency>(kField.vuvHp),
        onChain({kField.vuvAttack, kField.vuvRelease},
                [](Chain& c, const Args& a) {
                    // One attack and release pair times both followers, so the low and high
                    // detector paths react at the same speed. Writing one without the other would
                    // skew their comparison whenever the knobs move.
                    c.vuvLpFollower.setParams(a[0], a[1]);
                    c.vuvHpFollower.setParams(a[0], a[1]);
                }),
        onChain({kField.vocEmphasis},
                [](Chain& c, const Args& a) { c.analysis.setEmphasis(a[0] != 0); }),
    });
    // Returning a reference is sound because the table has static storage. Callers pass it
    // straight to rows::applyRows and neither copy nor change it.
    return t;
}

// ---- Vocoder synthesis: the shared bank, then each voice's ----
void setBandSource(Chain& c, const Args& a) {
    // a.index is the zero-based band number the row was built with and a[0] the source chosen for
    // it. The shared bank and each voice's own bank take the same value, so they agree on the band
    // whichever of them is heard.
    c.synthesis.setBandSource(a.index, a[0]);
    for (Voice& v : c.voices) v.synthesis.setBandSource(a.index, a[0]);
}

// Bands are numbered from 1 in the table and from 0 in the patch and the bank: BAND(16) watches
// vocBand[15] and passes 15 as the index. The field and the index both come from n, so they can't
// drift apart.
#define BAND(n) onChain({kField.vocBand[n - 1]}, setBandSource, n - 1)

// Each row here is a chain row although it also reaches the voices: the setter itself loops over
// them after writing the shared bank. The table therefore goes through applyRows; a loop per voice
// would write the shared bank again for each voice.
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
        onChain({kField.vocLevel},
                [](Chain& c, const Args& a) {
                    // As with the band sources, the level goes to the shared bank first and then
                    // to each voice's bank, so one change of vocLevel leaves no bank at the old
                    // level.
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
    // The positions in a follow the field list of PARTIAL: detune, fine, level, mute. Reordering
    // one list without the other would still compile, since the values are all read by position,
    // and would send them to the wrong parameters.
    v.sineBank.setParam(P::detune, a.index, a[0]);
    v.sineBank.setParam(P::fine, a.index, a[1]);
    v.sineBank.setParam(P::level, a.index, a[2]);
    v.sineBank.setParam(P::mute, a.index, a[3]);
}

// A partial is one row with four fields, so a change of any one of them rewrites all four for that
// partial and leaves the other partials alone. PARTIAL(6) reads sbPartial[5] and hands setPartial
// the index 5.
#define PARTIAL(n)                                                                                 \
    onVoices({kField.sbPartial[n - 1].detune, kField.sbPartial[n - 1].fine,                        \
              kField.sbPartial[n - 1].level, kField.sbPartial[n - 1].mute},                        \
             setPartial, n - 1)

// These rows all target voices, which is what lets applyParams run the table through
// applyPerVoice. A row that writes a chain or block module belongs in one of the tables given to
// applyRows instead.
const auto& sineBankRows() {
    static const rows::Table t(std::array{
        PARTIAL(1),
        PARTIAL(2),
        PARTIAL(3),
        PARTIAL(4),
        PARTIAL(5),
        PARTIAL(6),
        onVoices({kField.noiseColor},
                 [](Voice& v, const Args& a) { v.carrierNoise.setColor(a[0]); }),
        onVoices({kField.vuvNoiseColor},
                 [](Voice& v, const Args& a) { v.vuvNoise.setColor(a[0]); }),
    });
    // The same table object serves forced and incremental applications; what differs is the force
    // flag passed beside it, not the rows.
    return t;
}

#undef PARTIAL

// ---- Carrier filters, envelopes, drum, LFOs and portamento: one loop over the voices ----
void setDrum(Voice& v, const Args& a) {
    // The row index is cast straight to the parameter enumerator, so the number in each DRUM row
    // has to equal the value of the enumerator meant. DRUM(drumFiltRes, 7), for example, writes
    // the parameter whose value is 7.
    v.drum.setParam(static_cast<DrumSynth::Param>(a.index), a[0]);
}

// The sixteen drum fields share one setter and differ in the index alone. Reordering the DRUM rows
// is harmless, but renumbering one, or inserting an enumerator into DrumSynth::Param, redirects a
// knob.
#define DRUM(member, k) onVoices({kField.member}, setDrum, k)

// Expands to five rows for one voice LFO. Rate, wave and phase go to lfoA and to lfoSlave at the
// same index, so both carry the same shape settings, while range and mono reach lfoA alone.
// LFO_ROWS(2) reads lfo[1] and writes index 1. The body is a comma-separated list, so it can stand
// only among the elements of a table.
#define LFO_ROWS(n)                                                                                \
    onVoices(                                                                                      \
        {kField.lfo[n - 1].rate},                                                                  \
        [](Voice& v, const Args& a) {                                                              \
            v.lfoA[a.index].setParam(LA::rate, a[0]);                                              \
            v.lfoSlave[a.index].setParam(LS::rate, a[0]);                                          \
        },                                                                                         \
        n - 1),                                                                                    \
        rows::voiceParam<&Voice::lfoA, LA::range>(kField.lfo[n - 1].range, n - 1),                 \
        onVoices(                                                                                  \
            {kField.lfo[n - 1].wave},                                                              \
            [](Voice& v, const Args& a) {                                                          \
                v.lfoA[a.index].setParam(LA::wave, a[0]);                                          \
                v.lfoSlave[a.index].setParam(LS::wave, a[0]);                                      \
            },                                                                                     \
            n - 1),                                                                                \
        onVoices(                                                                                  \
            {kField.lfo[n - 1].phase},                                                             \
            [](Voice& v, const Args& a) {                                                          \
                v.lfoA[a.index].setParam(LA::phase, a[0]);                                         \
                v.lfoSlave[a.index].setParam(LS::phase, a[0]);                                     \
            },                                                                                     \
            n - 1),                                                                                \
        rows::voiceParam<&Voice::lfoA, LA::mono>(kField.lfo[n - 1].mono, n - 1)

// One knob here often fans out to several filter modules, each kept up to date whatever filter the
// patch uses. The lists differ between knobs because a module is written only for the parameters
// it takes.
const auto& voiceGroup1Rows() {
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::cfE, FE::type>(kField.cfMode),
        onVoices({kField.cfGc},
                 [](Voice& v, const Args& a) {
                     // Gain compensation goes to two of the carrier filters; the other filter
                     // modules of this group get no such setting from the patch.
                     v.cfE.setParam(FE::gainComp, a[0]);
                     v.cfC.setParam(FC::gainComp, a[0]);
                 }),
        onVoices({kField.cfFreq},
                 [](Voice& v, const Args& a) {
                     // The cutoff is the one setting that all five filters share, and the only one
                     // that cfB receives. A filter left out here would keep an old cutoff until
                     // its next write.
                     v.cfE.setParam(FE::frequency, a[0]);
                     v.cfF.setParam(FF::frequency, a[0]);
                     v.cfC.setParam(FC::frequency, a[0]);
                     v.cfD.setParam(FD::frequency, a[0]);
                     v.cfB.setParam(FB::frequency, a[0]);
                 }),
        onVoices({kField.cfKbt},
                 [](Voice& v, const Args& a) {
                     // Keyboard tracking reaches three of the five filters. cfC and cfB take a
                     // cutoff from the row above but no tracking amount.
                     v.cfE.setParam(FE::kbt, a[0]);
                     v.cfF.setParam(FF::kbt, a[0]);
                     v.cfD.setParam(FD::kbt, a[0]);
                 }),
        onVoices({kField.cfRes},
                 [](Voice& v, const Args& a) {
                     // Besides cfF, whose setter depends on the force flag, the resonance goes
                     // through setParam in cfE, cfC and cfD on forced and incremental applications
                     // alike.
                     v.cfE.setParam(FE::resonance, a[0]);
                     // setParam may kick the ladder into oscillation; a change made
                     // while playing leaves its feedback memory alone.
                     if (a.force)
                         v.cfF.setParam(FF::resonance, a[0]);
                     else
                         v.cfF.setValue(FF::resonance, a[0]);
                     // Nothing here depends on a.force: the special treatment of the resonance
                     // covers the ladder module only, so these two are written the same way during
                     // play and on a full application.
                     v.cfC.setParam(FC::resonance, a[0]);
                     v.cfD.setParam(FD::resonance, a[0]);
                 }),
        onVoices({kField.cfSlope},
                 [](Voice& v, const Args& a) {
                     // Slope exists for cfE and cfF alone among the carrier filters, so changing
                     // it leaves the rest untouched.
                     v.cfE.setParam(FE::slope, a[0]);
                     v.cfF.setParam(FF::slope, a[0]);
                 }),
        onVoices({kField.cfFm1.amount},
                 [](Voice& v, const Args& a) {
                     // The first modulation amount has a target in three filters. cfD has a single
                     // modulation input, named freqMa without a number, and it is tied to this
                     // amount rather than to the second one.
                     v.cfE.setParam(FE::freqMa1, a[0]);
                     v.cfF.setParam(FF::freqMa1, a[0]);
                     v.cfD.setParam(FD::freqMa, a[0]);
                 }),
        onVoices({kField.cfFm2.amount},
                 [](Voice& v, const Args& a) {
                     // The second amount goes only to the two filters with a second modulation
                     // input, so cfD does not respond to cfFm2.
                     v.cfE.setParam(FE::freqMa2, a[0]);
                     v.cfF.setParam(FF::freqMa2, a[0]);
                 }),
        rows::voiceParam<&Voice::cfE, FE::resMa>(kField.cfResMod.amount),
        rows::voiceParam<&Voice::cfVowel, Vowel::vowel1>(kField.cfVowelL),
        rows::voiceParam<&Voice::cfVowel, Vowel::vowel2>(kField.cfVowelM),
        rows::voiceParam<&Voice::cfVowel, Vowel::vowel3>(kField.cfVowelR),
        rows::voiceParam<&Voice::cfVowel, Vowel::level>(kField.cfVowelIn),
        rows::voiceParam<&Voice::cfVowel, Vowel::navigator>(kField.cfVowelSel),
        rows::voiceParam<&Voice::cfVowel, Vowel::navMa>(kField.cfVowelNav.amount),
        rows::voiceParam<&Voice::cfVowel, Vowel::frequency>(kField.cfVowelFreq),
        rows::voiceParam<&Voice::cfVowel, Vowel::freqMa>(kField.cfVowelFm.amount),
        rows::voiceParam<&Voice::cfVowel, Vowel::resonance>(kField.cfVowelRes),
        rows::voiceParam<&Voice::shelf, Shelf::freq>(kField.shelfFreq),
        rows::voiceParam<&Voice::shelf, Shelf::gain>(kField.shelfGain),
        rows::voiceParam<&Voice::shelf, Shelf::shelving>(kField.shelfMode),
        rows::voiceParam<&Voice::shelf, Shelf::inputLvl>(kField.shelfInLevel),
        onVoices(ZARN_ENVELOPE_FIELDS(vca),
                 [](Voice& v, const Args& a) {
                     // One record sets two envelopes. setAdsr takes the whole argument list, while
                     // the modulation envelope skips a[0] and turns a[5] into a flag. Both depend
                     // on the field order that ZARN_ENVELOPE_FIELDS lays down, so a change to that
                     // macro has to be followed here as well as in setAdsr.
                     rows::setAdsr(v.vcaEnv, a);
                     v.vcaModEnv.setParams(a[1], a[2], a[3], a[4], a[5] != 0);
                 }),
        DRUM(drumOsc1Pitch, 0),
        DRUM(drumOsc2Dtune, 1),
        DRUM(drumOsc1Decay, 2),
        DRUM(drumOsc2Decay, 3),
        DRUM(drumOsc1Level, 4),
        DRUM(drumOsc2Level, 5),
        DRUM(drumFiltFreq, 6),
        DRUM(drumFiltRes, 7),
        DRUM(drumFiltSwp, 8),
        DRUM(drumFiltDcy, 9),
        DRUM(drumFiltType, 10),
        DRUM(drumBendAmt, 11),
        DRUM(drumBendDecay, 12),
        DRUM(drumClick, 13),
        DRUM(drumNoise, 14),
        DRUM(drumMute, 15),
        onVoices(ZARN_ENVELOPE_FIELDS(menv),
                 [](Voice& v, const Args& a) { rows::setAdsr(v.menv, a); }),
        onVoices(ZARN_ENVELOPE_FIELDS(post),
                 [](Voice& v, const Args& a) { rows::setAdsr(v.postEnv, a); }),
        LFO_ROWS(1),
        LFO_ROWS(2),
        onVoices({kField.portTime},
                 [](Voice& v, const Args& a) {
                     // Both glides share the one time knob, so the two pitches they carry move at
                     // the same rate.
                     v.portA.setTime(a[0]);
                     v.portB.setTime(a[0]);
                 }),
    });
    // The post envelope of each voice is set in this table and its shared counterpart in
    // carrierRows, both from the same fields. A new field of that envelope needs to reach both.
    return t;
}

#undef DRUM
#undef LFO_ROWS

// ---- Shared carrier stages and post envelope ----
const auto& carrierRows() {
    // This table holds the carrier stages that exist once for the chain. The post fields appear
    // here a second time, for postEnvShared; the change test runs per table against the same
    // previous patch, so one edited knob triggers both rows.
    static const rows::Table t(std::array{
        ZARN_STAGE_ROW(carrierSynthGain, synthGain),
        ZARN_STAGE_ROW(carrierScR, scR),
        ZARN_STAGE_ROW(carrierMainL, mainL),
        onChain({kField.voiceOutLevel}, [](Chain& c, const Args& a) { c.voiceOutLevel.set(a[0]); }),
        onChain(ZARN_ENVELOPE_FIELDS(post),
                [](Chain& c, const Args& a) { rows::setAdsr(c.postEnvShared, a); }),
    });
    // The order of the rows in this table carries no dependency, since each row writes a different
    // module.
    return t;
}

// ---- Output section ----
#define OLFO_ROWS(n)                                                                               \
    onBlocks(                                                                                      \
        {kField.olfo[n - 1].rate},                                                                 \
        [](Block& b, const Args& a) {                                                              \
            b.olfoA[a.index].setParam(LA::rate, a[0]);                                             \
            b.olfoC[a.index].setParam(LC::rate, a[0]);                                             \
            b.olfoSlave[a.index].setParam(LS::rate, a[0]);                                         \
        },                                                                                         \
        n - 1),                                                                                    \
        onBlocks(                                                                                  \
            {kField.olfo[n - 1].range},                                                            \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::range, a[0]);                                        \
                b.olfoC[a.index].setParam(LC::range, a[0]);                                        \
            },                                                                                     \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {kField.olfo[n - 1].wave},                                                             \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::wave, a[0]);                                         \
                b.olfoC[a.index].setParam(LC::wave, a[0]);                                         \
                b.olfoSlave[a.index].setParam(LS::wave, a[0]);                                     \
            },                                                                                     \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {kField.olfo[n - 1].phase},                                                            \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::phase, a[0]);                                        \
                b.olfoSlave[a.index].setParam(LS::phase, a[0]);                                    \
            },                                                                                     \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {kField.olfo[n - 1].rateMod.amount},                                                   \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::rateMod, a[0]);                                      \
                b.olfoC[a.index].setParam(LC::rateMod, a[0]);                                      \
            },                                                                                     \
            n - 1),                                                                                \
        onBlocks(                                                                                  \
            {kField.olfo[n - 1].mono},                                                             \
            [](Block& b, const Args& a) {                                                          \
                b.olfoA[a.index].setParam(LA::mono, a[0]);                                         \
                b.olfoC[a.index].setParam(LC::mono, a[0]);                                         \
            },                                                                                     \
            n - 1)

// Chain and block rows are mixed here, so the table goes through applyRows and not through the
// per-block loop. The four shelf fields also appear in voiceGroup1Rows, so one shelf knob sets the
// shelves of the voices and of the output blocks together.
const auto& outputRows() {
    // Two inputs of dryMixer come from knobs and the third is held at 0 by a row without fields.
    // Each output LFO adds six rows: rate and wave reach three modules, range, rate modulation and
    // mono reach olfoA and olfoC, and phase reaches olfoA and olfoSlave.
    static const rows::Table t(std::array{
        onBlocks(ZARN_ENVELOPE_FIELDS(outvca),
                 [](Block& b, const Args& a) { rows::setAdsr(b.outvcaEnv, a); }),
        rows::chainParam<&Chain::dryXfade, Fade::crossfade>(kField.dryXfade),
        rows::chainParam<&Chain::dryMixer, Mix::level1>(kField.dryLevelDry),
        rows::chainParam<&Chain::dryMixer, Mix::level2>(kField.dryLevelWet),
        forceOnChain([](Chain& c, const Args&) { c.dryMixer.setParam(Mix::level3, 0); }),
        rows::blockParam<&Block::shelf, Shelf::freq>(kField.shelfFreq),
        rows::blockParam<&Block::shelf, Shelf::gain>(kField.shelfGain),
        rows::blockParam<&Block::shelf, Shelf::shelving>(kField.shelfMode),
        rows::blockParam<&Block::shelf, Shelf::inputLvl>(kField.shelfInLevel),
        onBlocks(ZARN_GATE_FIELDS(gateOut),
                 [](Block& b, const Args& a) { rows::setGate(b.gateOut, a); }),
        rows::blockParam<&Block::od, Overdrive::Param::overdrive>(kField.odAmount),
        onBlocks(ZARN_COMP_FIELDS(compOut),
                 [](Block& b, const Args& a) { rows::setComp(b.compOut, a); }),
        rows::blockParam<&Block::ph, Ph::rate>(kField.phRate),
        rows::blockParam<&Block::ph, Ph::lfo>(kField.phLfo),
        rows::blockParam<&Block::ph, Ph::centerFreq>(kField.phCenter),
        rows::blockParam<&Block::ph, Ph::feedback>(kField.phFeedback),
        rows::blockParam<&Block::ph, Ph::peaks>(kField.phPeaks),
        rows::blockParam<&Block::ph, Ph::spread>(kField.phSpread),
        rows::blockParam<&Block::ph, Ph::depth>(kField.phDepth),
        rows::blockParam<&Block::ph, Ph::inputLevel>(kField.phInLevel),
        rows::blockParam<&Block::ch, Cho::detune>(kField.chDetune),
        rows::blockParam<&Block::ch, Cho::amount>(kField.chAmount),
        ZARN_STAGE_ROW(pgGain, pgGain),
        onChain({kField.outLevel}, [](Chain& c, const Args& a) { c.outLevel.set(a[0]); }),
        rows::chainParam<&Chain::vph, Ph::rate>(kField.vphRate),
        rows::chainParam<&Chain::vph, Ph::lfo>(kField.vphLfo),
        rows::chainParam<&Chain::vph, Ph::centerFreq>(kField.vphCenter),
        rows::chainParam<&Chain::vph, Ph::feedback>(kField.vphFeedback),
        rows::chainParam<&Chain::vph, Ph::peaks>(kField.vphPeaks),
        rows::chainParam<&Chain::vph, Ph::spread>(kField.vphSpread),
        rows::chainParam<&Chain::vph, Ph::depth>(kField.vphDepth),
        rows::chainParam<&Chain::vph, Ph::inputLevel>(kField.vphInLevel),
        rows::blockParam<&Block::ph, Ph::cfMod>(kField.phCfMod.amount),
        rows::blockParam<&Block::ph, Ph::spreadMod>(kField.phSpreadMod.amount),
        rows::chainParam<&Chain::outPan, PanP::pan>(kField.panPan),
        rows::chainParam<&Chain::outPan, PanP::panMod>(kField.panMod.amount),
        OLFO_ROWS(1),
        OLFO_ROWS(2),
    });
    // The modulation amounts of the phaser and the pan are plain knob values and sit in this table
    // like the others; where their modulation comes from is a matter of routing, which applyParams
    // handles after the new patch is copied.
    return t;
}

#undef OLFO_ROWS

// ---- Ring modulator, pitch tracker and fold ----
const auto& ringRows() {
    using Ring = RingMod::Param;
    using Osc = OscC::Param;
    using Wrap = WaveWrap::Param;
    // The ring oscillator belongs to the output blocks while the modulator, follower and pan
    // belong to the chain, so both kinds of row appear. The attack and release of a follower share
    // one row because setParams takes them together: editing the attack alone passes the unchanged
    // release along with it.
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::ringMod, Ring::depth>(kField.ringDepth),
        rows::chainParam<&Chain::ringMod, Ring::depthMod>(kField.ringDepthMod.amount),
        onChain({kField.ringEfAttack, kField.ringEfRelease},
                [](Chain& c, const Args& a) { c.ringFollower.setParams(a[0], a[1]); }),
        rows::blockParam<&Block::ringOsc, Osc::coarse>(kField.ringOscCoarse),
        rows::blockParam<&Block::ringOsc, Osc::fine>(kField.ringOscFine),
        rows::blockParam<&Block::ringOsc, Osc::kbt>(kField.ringOscKbt),
        rows::blockParam<&Block::ringOsc, Osc::pma1>(kField.ringOscPitch.amount),
        rows::chainParam<&Chain::ringPan, PanP::pan>(kField.ringPan),
        rows::chainParam<&Chain::ringPan, PanP::panMod>(kField.ringPanMod.amount),
        onChain({kField.ringOutLevel}, [](Chain& c, const Args& a) { c.ringOutLevel.set(a[0]); }),
        onChain({kField.ptrkAttack, kField.ptrkRelease},
                [](Chain& c, const Args& a) { c.ptrkFollower.setParams(a[0], a[1]); }),
        ZARN_STAGE_ROW(ptrkGain, ptrkGain),
        onChain({kField.ptrkRange}, [](Chain& c, const Args& a) { c.ptrkPartial.setRange(a[0]); }),
        onChain({kField.ptrkSmooth}, [](Chain& c, const Args& a) { c.ptrkSmooth.setTime(a[0]); }),
        rows::chainParam<&Chain::fold, Wrap::wrap>(kField.foldWrap),
        rows::chainParam<&Chain::fold, Wrap::wrapMod>(kField.foldSelfMod),
    });
    // The two fold parameters both come straight from knobs; foldSelfMod sets an amount, so unlike
    // most modulation settings it has no nested .amount member.
    return t;
}

// ---- Noise key and voice dividers: one loop over the voices ----
#define VDIV_ROWS(x, i)                                                                            \
    rows::voiceParam<&Voice::vdivFilter, FD::frequency>(kField.vdiv##x##Freq, i),                  \
        rows::voiceParam<&Voice::vdivFilter, FD::kbt>(kField.vdiv##x##Kbt, i),                     \
        rows::voiceParam<&Voice::vdivFilter, FD::resonance>(kField.vdiv##x##Res, i),               \
        rows::voiceParam<&Voice::vdivFilter, FD::freqMa>(kField.vdiv##x##Fm.amount, i)

// Each row here targets a voice. The gate's scActive is fixed at 1 by a row without a field, so no
// patch value can turn it off. Of the two vdiv filters, the A fields go to index 0 and the B
// fields to index 1; the letter is pasted into the field name, so a mismatched index would still
// compile.
const auto& voiceGroup2Rows() {
    // VDIV_ROWS(A, 0) yields four rows, the first of them from vdivAFreq to vdivFilter[0]. Each
    // filter's knobs stay separate rows, so turning one knob calls one setter per voice.
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::nkeyGate, Exp::attack>(kField.nkeyAttack),
        rows::voiceParam<&Voice::nkeyGate, Exp::release>(kField.nkeyRelease),
        rows::voiceParam<&Voice::nkeyGate, Exp::threshold>(kField.nkeyThreshold),
        rows::voiceParam<&Voice::nkeyGate, Exp::ratio>(kField.nkeyRatio),
        rows::voiceParam<&Voice::nkeyGate, Exp::gate>(kField.nkeyGate),
        rows::voiceParam<&Voice::nkeyGate, Exp::gateHold>(kField.nkeyHold),
        forceOnVoices([](Voice& v, const Args&) { v.nkeyGate.setParam(Exp::scActive, 1); }),
        rows::voiceParam<&Voice::nkeyFilter, FE::type>(kField.nkeyFilterMode),
        rows::voiceParam<&Voice::nkeyFilter, FE::gainComp>(kField.nkeyFilterGc),
        rows::voiceParam<&Voice::nkeyFilter, FE::frequency>(kField.nkeyFilterFreq),
        rows::voiceParam<&Voice::nkeyFilter, FE::kbt>(kField.nkeyFilterKbt),
        rows::voiceParam<&Voice::nkeyFilter, FE::resonance>(kField.nkeyFilterRes),
        rows::voiceParam<&Voice::nkeyFilter, FE::slope>(kField.nkeyFilterSlope),
        VDIV_ROWS(A, 0),
        VDIV_ROWS(B, 1),
    });
    // applyParams runs this table after ringRows and before laterRows, which holds the dividers'
    // chain-level parts: the trim filter and the two divider settings.
    return t;
}

#undef VDIV_ROWS

// ---- Dividers, mixers, dry path and output filter ----
#define DRY_HP_ROWS(n)                                                                             \
    rows::blockParam<&Block::dryHp, FC::frequency>(kField.dryHpFreq[n - 1], n - 1),                \
        rows::blockParam<&Block::dryHp, FC::resonance>(kField.dryHpRes[n - 1], n - 1),             \
        rows::blockParam<&Block::dryHp, FC::gainComp>(kField.dryHpGc[n - 1], n - 1)

// Chain and block modules are mixed here. In polyMixer, as in dryMixer, two inputs come from knobs
// and the third is pinned to 0, since a three-input mixer is used for two signals.
const auto& laterRows() {
    // spkShift is stored as a plain flag in the chain, so any non-zero field value counts as on.
    // The DRY_HP_ROWS and fbankLevel entries count from 1 in names and from 0 in arrays:
    // DRY_HP_ROWS(2) reads dryHpFreq[1] and writes dryHp index 1.
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::vdivTrim, FC::frequency>(kField.vdivTrimFreq),
        rows::chainParam<&Chain::vdivTrim, FC::resonance>(kField.vdivTrimRes),
        rows::chainParam<&Chain::vdivTrim, FC::gainComp>(kField.vdivTrimGc),
        onChain({kField.vdivDivA}, [](Chain& c, const Args& a) { c.vdivDiv[0].setDivider(a[0]); }),
        onChain({kField.vdivDivB}, [](Chain& c, const Args& a) { c.vdivDiv[1].setDivider(a[0]); }),
        rows::chainParam<&Chain::omix, Mix::level1>(kField.omixLevelDry),
        rows::chainParam<&Chain::omix, Mix::level2>(kField.omixLevelL),
        rows::chainParam<&Chain::omix, Mix::level3>(kField.omixLevelR),
        onChain({kField.spkShift}, [](Chain& c, const Args& a) { c.spkShift = a[0] != 0; }),
        rows::chainParam<&Chain::bankIn, Mix::level1>(kField.fbankLevel[0]),
        rows::chainParam<&Chain::bankIn, Mix::level2>(kField.fbankLevel[1]),
        rows::chainParam<&Chain::bankIn, Mix::level3>(kField.fbankLevel[2]),
        rows::chainParam<&Chain::bankOut, Mix::level1>(kField.fbankLevelHp),
        rows::chainParam<&Chain::bankOut, Mix::level2>(kField.fbankLevelBp),
        rows::chainParam<&Chain::bankOut, Mix::level3>(kField.fbankLevelLp),
        DRY_HP_ROWS(1),
        DRY_HP_ROWS(2),
        ZARN_STAGE_ROW(dryGain, dryGain),
        rows::blockParam<&Block::dryVowel, Vowel::vowel1>(kField.dryVowelL),
        rows::blockParam<&Block::dryVowel, Vowel::vowel2>(kField.dryVowelM),
        rows::blockParam<&Block::dryVowel, Vowel::vowel3>(kField.dryVowelR),
        rows::blockParam<&Block::dryVowel, Vowel::level>(kField.dryVowelIn),
        rows::blockParam<&Block::dryVowel, Vowel::navigator>(kField.dryVowelSel),
        rows::blockParam<&Block::dryVowel, Vowel::navMa>(kField.dryVowelNav.amount),
        rows::blockParam<&Block::dryVowel, Vowel::frequency>(kField.dryVowelFreq),
        rows::blockParam<&Block::dryVowel, Vowel::freqMa>(kField.dryVowelFm.amount),
        rows::blockParam<&Block::dryVowel, Vowel::resonance>(kField.dryVowelRes),
        onBlocks(ZARN_ENVELOPE_FIELDS(dryEnv),
                 [](Block& b, const Args& a) { rows::setAdsr(b.dryEnv, a); }),
        rows::blockParam<&Block::ofc, FC::frequency>(kField.ofcFreq),
        rows::blockParam<&Block::ofc, FC::resonance>(kField.ofcRes),
        rows::blockParam<&Block::ofc, FC::gainComp>(kField.ofcGc),
        rows::chainParam<&Chain::ofcMixer, Mix::level1>(kField.ofcLevelHp),
        rows::chainParam<&Chain::ofcMixer, Mix::level2>(kField.ofcLevelBp),
        rows::chainParam<&Chain::ofcMixer, Mix::level3>(kField.ofcLevelLp),
        rows::chainParam<&Chain::polyMixer, Mix::level1>(kField.voicePolyLevelL),
        rows::chainParam<&Chain::polyMixer, Mix::level2>(kField.voicePolyLevelR),
        forceOnChain([](Chain& c, const Args&) { c.polyMixer.setParam(Mix::level3, 0); }),
    });
    // The settings of dryVowel here mirror those of cfVowel in voiceGroup1Rows parameter for
    // parameter, but come from their own fields, so the dry path and the carrier can hold
    // different vowels.
    return t;
}

#undef DRY_HP_ROWS

// ---- Noise filter, spk, switch, formant timbre, filter bank: one loop over the voices ----
#define BANK_ROWS(n)                                                                               \
    rows::voiceParam<&Voice::bankC, FC::frequency>(kField.fbankFreq[n - 1], n - 1),                \
        rows::voiceParam<&Voice::bankC, FC::resonance>(kField.fbankRes[n - 1], n - 1),             \
        rows::voiceParam<&Voice::bankC, FC::gainComp>(kField.fbankGc[n - 1], n - 1)

// The two timbre rows finish the formant oscillators: applyOscBlock sets pitch and modulation but
// not the timbre. That is why applyParams marks an oscillator block as set when its timbre
// changes, even if nothing else in the block did.
const auto& voiceGroup3Rows() {
    using Formant = FormantOsc::Param;
    // BANK_ROWS(1) to BANK_ROWS(3) fill bankC indices 0 to 2, three rows each. bankD stands beside
    // them with tracking of its own and with its frequency modulation held at 0 by a row without a
    // field.
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::noiseHp, FB::frequency>(kField.noiseHpFreq),
        rows::voiceParam<&Voice::spkFilter, FD::frequency>(kField.spkFreq),
        rows::voiceParam<&Voice::spkFilter, FD::kbt>(kField.spkKbt),
        rows::voiceParam<&Voice::spkFilter, FD::resonance>(kField.spkRes),
        rows::voiceParam<&Voice::spkFilter, FD::freqMa>(kField.spkFm.amount),
        onVoices({kField.cswLevel}, [](Voice& v, const Args& a) { v.csw.setLevel(a[0]); }),
        onVoices({kField.oscTimbre[0]},
                 [](Voice& v, const Args& a) { v.formantOsc[0].setParam(Formant::timbre, a[0]); }),
        onVoices({kField.oscTimbre[1]},
                 [](Voice& v, const Args& a) { v.formantOsc[1].setParam(Formant::timbre, a[0]); }),
        BANK_ROWS(1),
        BANK_ROWS(2),
        BANK_ROWS(3),
        rows::voiceParam<&Voice::bankD, FD::frequency>(kField.fbankDFreq),
        rows::voiceParam<&Voice::bankD, FD::kbt>(kField.fbankDKbt),
        rows::voiceParam<&Voice::bankD, FD::resonance>(kField.fbankDRes),
        forceOnVoices([](Voice& v, const Args&) { v.bankD.setParam(FD::freqMa, 0); }),
    });
    // This is the last table applied before the archive and more groups, so its timbre writes land
    // after the oscillator blocks have been set.
    return t;
}

#undef BANK_ROWS

// ---- Oscillator and slave blocks ----

// Every module of one oscillator set, whichever type the block selects.
void applyOscBlock(Voice& v, int n, const OscParams& o) {
    {
        using P = OscA::Param;
        // Of the five modules in a block, this is the one that takes a pulse width, so a morph
        // word on the pw field also goes to it alone. The scope around each module keeps the alias
        // P local to it.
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
        // Takes the pulse width modulation amount but no pulse width itself, so o.pw has no setter
        // here.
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
        // Has only the pitch settings: coarse, fine, tracking and the two pitch modulation
        // amounts. The wave and pulse width of the block don't apply to it.
        MasterOsc& m = v.masterOsc[n];
        m.setParam(P::coarse, o.coarse);
        m.setParam(P::fine, o.fine);
        m.setParam(P::kbt, o.kbt);
        m.setParam(P::pma1, o.pitch1.amount);
        m.setParam(P::pma2, o.pitch2.amount);
    }
    {
        using P = SpectralOsc::Param;
        // Shape and partials are used by this module alone; the others ignore those two fields of
        // the block.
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
        // The timbre is missing on purpose of the table layout: it lives in p.oscTimbre, outside
        // OscParams, and is written later by voiceGroup3Rows.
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
    // Value has to be the knob value the module already holds. With a new value the other knobs of
    // the module would still be left unwritten, so a changed block has to go through the full
    // apply function.
    if (m.overridden()) m.setParam(first, value);
}

// applyOscBlock of the block as last applied: its morph words or glides alone moved.
void refreshOscBlock(Voice& v, int n, const OscParams& o) {
    // Coarse is the first parameter applyOscBlock sets in each of the five modules, which is what
    // refreshKnobs asks for. The list of modules has to match applyOscBlock, or a module left out
    // would keep an override whose morph word is gone.
    refreshKnobs(v.oscA[n], OscA::Param::coarse, o.coarse);
    refreshKnobs(v.oscB[n], OscB::Param::coarse, o.coarse);
    refreshKnobs(v.masterOsc[n], MasterOsc::Param::coarse, o.coarse);
    refreshKnobs(v.spectralOsc[n], SpectralOsc::Param::coarse, o.coarse);
    refreshKnobs(v.formantOsc[n], FormantOsc::Param::coarse, o.coarse);
}

// Every module of slaves 1..3 (n = 0..2); the FM amounts come with the archive group.
void applySlaveBlock(Voice& v, int n, const SlaveParams& s) {
    // slaveC and slaveE take the two tuning values only. The same detune and fine go to all three
    // modules so that they are in tune with one another.
    v.slaveC[n].setParam(OscSlvC::Param::detune, s.detune);
    v.slaveC[n].setParam(OscSlvC::Param::fine, s.fine);
    using B = OscSlvB::Param;
    // Pulse width and its modulation amount concern slaveB alone, and they are the two fields of a
    // slave that applyMorphWords can replace afterwards.
    v.slaveB[n].setParam(B::detune, s.detune);
    v.slaveB[n].setParam(B::fine, s.fine);
    v.slaveB[n].setParam(B::pw, s.pw);
    v.slaveB[n].setParam(B::pwma, s.pwm.amount);
    v.slaveE[n].setParam(OscSlvE::Param::detune, s.detune);
    v.slaveE[n].setParam(OscSlvE::Param::fine, s.fine);
}

// applySlaveBlock of the block as last applied.
void refreshSlaveBlock(Voice& v, int n, const SlaveParams& s) {
    // Detune plays the part that coarse plays in refreshOscBlock: it is the first parameter
    // applySlaveBlock sets in each of these modules.
    refreshKnobs(v.slaveC[n], OscSlvC::Param::detune, s.detune);
    refreshKnobs(v.slaveB[n], OscSlvB::Param::detune, s.detune);
    refreshKnobs(v.slaveE[n], OscSlvE::Param::detune, s.detune);
}

// The modules of one block of a voice.
auto oscModules(int n) {
    // n is captured by value because the lambda outlives this call. std::tie returns references
    // into the voice, not copies. The tuple names the same five modules that applyOscBlock writes,
    // so a module added there belongs here too.
    return [n](Voice& v) {
        return std::tie(v.oscA[n], v.oscB[n], v.masterOsc[n], v.spectralOsc[n], v.formantOsc[n]);
    };
}
// The counterpart for slaves 1 to 3, naming the three modules that applySlaveBlock and
// applyMorphWords write. Slave 4 never comes this way; slaveRows sets it as a record.
auto slaveModules(int n) {
    return [n](Voice& v) { return std::tie(v.slaveC[n], v.slaveB[n], v.slaveE[n]); };
}

// ---- Carrier mixers, on every application ----

// The level knob of carrier source s in p; a source outside 0..14 (99: none) gives 0.
int32 sourceLevel(const Patch& p, int32 s) {
    // The offsets of the fifteen level fields are worked out once, on the first call, so later
    // lookups are a bounds check and one read. The position in the array is the source number
    // itself, so the order of kCarrierSourceLevels defines what each selector value means.
    static const auto offsets = [] {
        std::array<int32, 15> o{};
        // The array size and the loop bound agree through o.size(), while the range test below
        // repeats the limit as 14. A sixteenth source would need the size and that test changed
        // together.
        for (std::size_t i = 0; i < o.size(); ++i)
            o[i] = rows::fieldOffset(rows::kCarrierSourceLevels[i]);
        return o;
    }();
    // The test comes before the array access, which has no check of its own. Source 14 reads the
    // last offset; 15, 99 or a negative number yields level 0, so an input without a source is
    // silent and not left at its old level.
    if (s < 0 || s > 14) return 0;
    return rows::fieldAt(p, offsets[s]);
}

// Works without a change test because an input's level depends on two things, the source selected
// for it and that source's knob. If input 0 moves from source 2 to source 5, neither knob has
// changed but the level must. The call also puts the knob levels back before applyArchiveParams
// lays morph words over cmixMixer.
void applyCarrierMixers(Chain& c, const Patch& p) {
    // The cast relies on the first three enumerators being the input levels in order: i = 0 sets
    // the level of the input that cmixSrc[0] selects.
    for (int i = 0; i < 3; ++i)
        c.cmixMixer.setParam(static_cast<Mix>(i), sourceLevel(p, p.cmixSrc[i]));
    // The same lookup for the eight-input mixer. Both mixers are filled whichever one the patch
    // uses, so a switch between them finds current levels.
    for (int i = 0; i < 8; ++i)
        c.cmix8.setParam(static_cast<Mix8>(i), sourceLevel(p, p.cmix8Src[i]));
    // This is a setting of the mixer as a whole, with an enumerator of its own beyond the eight
    // input levels the loop covers.
    c.cmix8.setParam(Mix8::minus6db, p.mixMinus6);
    // These levels belong directly to their inputs, with no source selector in between, so they
    // are read without sourceLevel.
    for (int i = 0; i < 3; ++i) c.vuvNoiseMixer.setParam(static_cast<Mix>(i), p.vuvNoiseLevel[i]);
}

} // namespace

namespace {
// The fields whose words morph word slots replace in the oscillator and slave blocks.
constexpr FieldName kMorphFields[16] = {kField.osc[0].pitch1.amount,
                                        kField.osc[1].pitch1.amount,
                                        kField.osc[0].pitch2.amount,
                                        kField.osc[1].pitch2.amount,
                                        kField.osc[0].pwm.amount,
                                        kField.osc[1].pwm.amount,
                                        kField.osc[0].pw,
                                        kField.osc[1].pw,
                                        kField.osc[0].kbt,
                                        kField.osc[1].kbt,
                                        kField.slv[0].pw,
                                        kField.slv[1].pw,
                                        kField.slv[2].pw,
                                        kField.slv[0].pwm.amount,
                                        kField.slv[1].pwm.amount,
                                        kField.slv[2].pwm.amount};
// Built at compile time from the field list above and laid out in groups: five pairs for the two
// oscillators at 0, 2, 4, 6 and 8, then two triples for the slaves at 10 and 13. So entry 5 is the
// pulse width modulation of the second oscillator and entry 12 the pulse width of the third slave.
// applyMorphWords and morphReaches compute positions from this layout, so reordering kMorphFields
// changes what they match.
constexpr std::array<int32, 16> kMorphIndex = [] {
    std::array<int32, 16> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = kMorphFields[i].valueIndex();
    return t;
}();
} // namespace

// Gives access to the table by reference; it has static storage, so the reference stays valid for
// the whole run. Both morph functions for the blocks read it through here.
const std::array<int32, 16>& morphValueIndexTable() {
    return kMorphIndex;
}

// The incremental way in: settings are compared with the stored patch and unchanged ones are
// skipped. It relies on the modules already matching that patch, which a forced application
// establishes.
void Chain::setPatch(const Patch& p) {
    applyParams(p, false);
}

// Blocks 0 and 1 are osc1 and osc2, 2 to 4 the slaves slv1 to slv3. Every matching slot
// is written in slot order, so of two slots on one field the later one stands.
void Chain::applyMorphWords(const Patch& p, int block, Voice& v) {
    // Runs after the knob setters of the block, for one voice at a time. The words bypass the
    // knobs through setWord, and the next setParam of the module brings the knob words back, so
    // calling this before the setters would lose the morph.
    const std::array<int32, 16>& t = morphValueIndexTable();
    for (const MorphWord& m : p.morphWords) {
        // A negative index marks a slot that replaces nothing. Skipping it here keeps it from
        // being compared with the table at all.
        if (m.valueIndex < 0) continue;
        const int32 w = m.word;
        // The block number decides which part of the table is searched, so a slot aimed at another
        // block falls through without a write. Blocks from 5 upward match neither branch and do
        // nothing.
        if (block < 2) {
            const int n = block;
            // Compares the slot with one table entry. Adding n to the start of a pair picks the
            // oscillator: for the second one, entry(2 + n) looks at entry 3, its second pitch
            // amount.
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
                // Only the two modules that have a pulse width modulation parameter take this
                // word, the same two that receive o.pwm.amount in applyOscBlock.
                v.oscA[n].setWord(OscA::Param::pwma, w);
                v.oscB[n].setWord(OscB::Param::pwma, w);
            } else if (entry(6 + n)) {
                // Goes to the one module of the block with a pulse width knob.
                v.oscA[n].setWord(OscA::Param::pw, w);
            } else if (entry(8 + n)) {
                v.oscA[n].setWord(OscA::Param::kbt, w);
                v.oscB[n].setWord(OscB::Param::kbt, w);
            }
        } else if (block < 5) {
            // Turns the block number back into a slave index. Block 4 gives n = 2, so the slot is
            // compared with entry 12 for the pulse width and entry 15 for its modulation amount.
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
    // Answers in advance whether applyMorphWords would write something for this slot. The two have
    // to accept the same fields: one handled there but not here would be missed whenever the knobs
    // of the block stand still.
    const std::array<int32, 16>& t = morphValueIndexTable();
    if (m.valueIndex < 0) return false;
    // Covers the slave blocks. For block 3 the entries are 11 and 14, the pulse width and
    // modulation amount of the second slave. The caller passes blocks 0 to 4, which keeps the
    // index inside the sixteen entries.
    if (block >= 2) return m.valueIndex == t[10 + block - 2] || m.valueIndex == t[13 + block - 2];
    // The numbers are the starts of the five oscillator pairs and block picks the half: block 1
    // checks entries 1, 3, 5, 7 and 9.
    for (const int entry : {0, 2, 4, 6, 8})
        if (m.valueIndex == t[entry + block]) return true;
    return false;
}

// Whether a morph word of either patch reaches the block.
bool morphReachesBlock(const Patch& p, const Patch& applied, int block) {
    // Both patches count. A word in the new patch has to be written, and a word that was in the
    // applied patch but is gone now has to be taken back to the knob's value. Looking at the new
    // patch alone would leave the old word in the module.
    for (std::size_t k = 0; k < p.morphWords.size(); ++k)
        if (morphReaches(p.morphWords[k], block) || morphReaches(applied.morphWords[k], block))
            return true;
    return false;
}
} // namespace

// Catches words that were moved by something other than a morph slot and so do not show in either
// patch. One overridden module in one voice is enough, since a block is then refreshed for the
// voices together.
bool Chain::blockOverridden(int block) const {
    for (const Voice& v : voices) {
        // Block numbers from 2 up are turned into slave indices by subtracting 2. The modules
        // asked are the ones that refreshOscBlock and refreshSlaveBlock can restore, so a positive
        // answer can be acted on.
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

// The caller has already found the knobs of the block unchanged; changed knobs need no question.
// It compares p with the stored patch, so it has to run before the new copy is made. If the morph
// words did not change it returns false even for an overridden block, which leaves a running glide
// or a standing morph word alone.
bool Chain::blockDue(const Patch& p, int block, bool morphChanged) const {
    // With unchanged knobs, no morph word on it and every word its knobs' word (no glide
    // or morph word has moved one since), applying the block again changes nothing.
    return morphChanged && (morphReachesBlock(p, patch, block) || blockOverridden(block));
}

// Throughout steps 1 to 4 the member patch still holds the previous settings, and every change
// test is made against it; copying p earlier would make them all find no difference. The voice
// count is clamped first: 0 or less becomes 1, and a larger number is cut to what maxVoices allows
// for the synthesis mode.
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
    // The rows write the shared bank and the voice banks, so this table also goes through
    // applyRows.
    rows::applyRows(*this, p, force, synthesisRows());

    // Compares the whole set of slots once for all five blocks; blockDue then narrows a change
    // down to the blocks it touches.
    const bool morphChanged = force || p.morphWords != patch.morphWords;
    // The two oscillator blocks, which are numbers 0 and 1 for the morph functions as well, so n
    // serves both as array index and as block number.
    for (int n = 0; n < 2; ++n) {
        // The knobs are compared with the block last written, not with the stored patch. Until
        // settingsApplied is raised the held copy says nothing about the modules, so the block
        // counts as different and is written in full.
        const bool same = settingsApplied && p.osc[n] == heldOsc[n];
        // The timbre row sets a FormantOsc of the block later on.
        blockSet[n] = force || p.oscTimbre[n] != patch.oscTimbre[n];
        // The usual way out when some other knob moved: the knobs are the same and no morph word
        // or override needs attention. The mark set above stays, so a change of timbre alone is
        // still recorded.
        if (same && !blockDue(p, n, morphChanged)) continue;
        // From here the modules are written in every case, so the block is marked whatever its
        // timbre did.
        blockSet[n] = true;
        // Within one voice the order is fixed: knob values first, morph words second. With
        // unchanged knobs the short refresh is enough, as it takes overridden words back and
        // leaves the rest alone.
        applyToEveryVoice(voices, oscModules(n), [&](Voice& v) {
            // The test is on the knobs alone, so even a forced application takes the short path
            // when the block equals the one already held.
            if (same)
                refreshOscBlock(v, n, p.osc[n]);
            else
                applyOscBlock(v, n, p.osc[n]);
            // This has to follow either branch above, because both can put the knob's word back
            // where a morph word should stand.
            applyMorphWords(p, n, v);
        });
        // Held are the knob values, without the morph words laid over them, so the next comparison
        // sees knob changes only.
        heldOsc[n] = p.osc[n];
    }
    // Slaves 1 to 3 follow the same scheme with block numbers 2 to 4. Slave 4 is left out because
    // no morph field points at it; slaveRows sets it further on.
    for (int n = 0; n < 3; ++n) {
        const bool same = settingsApplied && p.slv[n] == heldSlv[n];
        // No other table sets a tracked parameter ahead of this test, so the mark starts from the
        // force flag alone, without the timbre check used for the oscillators.
        blockSet[2 + n] = force;
        if (same && !blockDue(p, 2 + n, morphChanged)) continue;
        blockSet[2 + n] = true;
        // As above, refresh or full apply comes first and the morph words last, this time with the
        // block number shifted by 2.
        applyToEveryVoice(voices, slaveModules(n), [&](Voice& v) {
            if (same)
                refreshSlaveBlock(v, n, p.slv[n]);
            else
                applySlaveBlock(v, n, p.slv[n]);
            applyMorphWords(p, 2 + n, v);
        });
        // Updated only when the block was written, so a skipped block keeps the copy it was
        // compared with, which is equal to p.slv[n] anyway.
        heldSlv[n] = p.slv[n];
    }

    // Tables whose rows all target voices go through applyPerVoice; tables that mix in chain or
    // block rows go through applyRows. Moving a row between tables can therefore require a
    // different call here.
    rows::applyPerVoice(*this, p, force, sineBankRows());
    // Has to come before applyArchiveParams, which replaces some of these levels with morph words;
    // the other way round the knob levels would overwrite them.
    applyCarrierMixers(*this, p);
    rows::applyPerVoice(*this, p, force, voiceGroup1Rows());
    rows::applyRows(*this, p, force, carrierRows());
    rows::applyRows(*this, p, force, outputRows());
    rows::applyRows(*this, p, force, ringRows());
    rows::applyPerVoice(*this, p, force, voiceGroup2Rows());
    rows::applyRows(*this, p, force, laterRows());
    // Runs after the oscillator blocks, so the timbre it writes lands on formant oscillators whose
    // pitch settings are already current.
    rows::applyPerVoice(*this, p, force, voiceGroup3Rows());

    // 4. The later field groups, which still see the previous copy.
    applyArchiveParams(p, force);
    // Like the archive group, this compares with the stored patch and so has to stay above the
    // copy below.
    applyMoreParams(p, force);

    // 5.-6. The new copy; the slave LFOs take a changed kind from it.
    bool kindsChanged = false;
    // Gathers a change in either LFO of the voices or of the output into one flag. The comparison
    // has to be made here, while the previous kinds are still in patch.
    for (int i = 0; i < 2; ++i)
        kindsChanged = kindsChanged || p.lfo[i].slaveKind != patch.lfo[i].slaveKind ||
                       p.olfo[i].slaveKind != patch.olfo[i].slaveKind;
    // Asked before the copy for the same reason, and acted on after it: resolveRoutes takes no
    // argument, so it has to find the new settings in the chain itself.
    const bool routesChanged = routesDiffer(p);
    // p may be the chain's own stored patch, as when the current settings are applied again; the
    // address test avoids copying the object onto itself.
    if (&p != &patch) patch = p;
    if (routesChanged) resolveRoutes();
    // Runs after the copy because it, too, takes no argument and reads the kinds from the stored
    // patch.
    if (!force && kindsChanged) setLfoKinds();

    // 7. The ramps take their new targets.
    rampAfterApply(force);
    // Once raised, the flag stays up: a forced application has written every block, so from then
    // on heldOsc and heldSlv describe what the modules hold.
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

// Sets the FM amount of slaves 1 to 3, which applySlaveBlock leaves out. FMA_ROW(3) reads slv[2]
// and writes slaveC at index 2.
#define FMA_ROW(n) rows::voiceParam<&Voice::slaveC, SlvC::fma>(kField.slv[n - 1].fma.amount, n - 1)

// One loop over the voices: the three FM amounts, then slave 4 (its record compared whole).
const auto& slaveRows() {
    // The record row has its own comparison: if any part of slv[3] differs, all five values are
    // written again. Slaves 1 to 3 need only their FM amount here, because applyParams has already
    // handled the rest.
    static const rows::Table t(std::array{
        FMA_ROW(1),
        FMA_ROW(2),
        FMA_ROW(3),
        rows::recordOnVoices([](const Patch& n, const Patch& a) { return !(n.slv[3] == a.slv[3]); },
                             [](Voice& v, const Args& a) {
                                 // The positions in a follow the field list at the end of the row:
                                 // detune, fine, FM amount, pulse width, pulse width modulation.
                                 // The FM amount goes to slaveC only and the two pulse width
                                 // values to slaveB only.
                                 v.slaveC[3].setParam(SlvC::detune, a[0]);
                                 v.slaveC[3].setParam(SlvC::fine, a[1]);
                                 v.slaveC[3].setParam(SlvC::fma, a[2]);
                                 // The same tuning as slaveC, so both modules of this slave sound
                                 // at the same pitch.
                                 v.slaveB[3].setParam(SlvB::detune, a[0]);
                                 v.slaveB[3].setParam(SlvB::fine, a[1]);
                                 v.slaveB[3].setParam(SlvB::pw, a[3]);
                                 v.slaveB[3].setParam(SlvB::pwma, a[4]);
                             },
                             {kField.slv[3].detune, kField.slv[3].fine, kField.slv[3].fma.amount,
                              kField.slv[3].pw, kField.slv[3].pwm.amount}),
    });
    return t;
}

#undef FMA_ROW

// One knob sets the parameter in every dry-source filter, so they stay alike in everything but
// their signals. The macro pastes the field and parameter names, and the value always arrives as
// a[0].
#define DRYF_ROW(member, param)                                                                    \
    onChain({kField.member}, [](Chain& c, const Args& a) {                                         \
        for (FilterE & f : c.dryf) f.setParam(FE::param, a[0]);                                    \
    })

// The ladder filter here is the chain's own, beside the one in each voice, and follows the same
// rule for its resonance. Its frequency modulation amounts have no fields and are set to 0.
const auto& archiveRows() {
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::vfF, FF::frequency>(kField.vfFreqF),
        rows::chainParam<&Chain::vfF, FF::kbt>(kField.vfKbtF),
        onChain({kField.vfResF},
                [](Chain& c, const Args& a) {
                    // As the carrier ladder: only a forced application may kick it.
                    if (a.force)
                        c.vfF.setParam(FF::resonance, a[0]);
                    else
                        c.vfF.setValue(FF::resonance, a[0]);
                }),
        rows::chainParam<&Chain::vfF, FF::slope>(kField.vfSlopeF),
        rows::forceOnChain([](Chain& c, const Args&) {
            // Both modulation inputs are closed with constants, so the cutoff of this filter
            // depends on its frequency, tracking and slope settings and not on a modulation
            // source.
            c.vfF.setParam(FF::freqMa1, 0);
            c.vfF.setParam(FF::freqMa2, 0);
        }),
        ZARN_STAGE_ROW(vgPostGain, vgPostGain),
        DRYF_ROW(dryfMode, type),
        DRYF_ROW(dryfGc, gainComp),
        DRYF_ROW(dryfFreq, frequency),
        DRYF_ROW(dryfKbt, kbt),
        DRYF_ROW(dryfRes, resonance),
        DRYF_ROW(dryfSlope, slope),
        rows::chainParam<&Chain::vptFilter, FC::frequency>(kField.vptFilterFreq),
        rows::chainParam<&Chain::vptFilter, FC::resonance>(kField.vptFilterRes),
        rows::chainParam<&Chain::vptFilter, FC::gainComp>(kField.vptFilterGc),
        onChain({kField.vptEfAttack, kField.vptEfRelease},
                [](Chain& c, const Args& a) { c.vptFollower.setParams(a[0], a[1]); }),
        onChain({kField.vptPortTime}, [](Chain& c, const Args& a) { c.vptPort.setTime(a[0]); }),
        onChain(
            {kField.vuvXfade},
            [](Chain& c, const Args& a) { c.vuvXfade.setParam(XFade::Param::crossfade, a[0]); }),
        rows::chainParam<&Chain::vuvXfade, XFade::Param::mod>(kField.vuvMod),
    });
    return t;
}

#undef DRYF_ROW

} // namespace

namespace {
// Holds the patch value index of each carrier source's level field. It is built from
// kCarrierSourceLevels in the same order as the offsets in sourceLevel, so one source number s
// finds both the knob level and the morph target.
constexpr std::array<int32, 15> kMixerMorphIndex = [] {
    std::array<int32, 15> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = rows::kCarrierSourceLevels[i].valueIndex();
    return t;
}();
} // namespace

// Exposes the compile-time table by reference, as morphValueIndexTable does for the blocks.
const std::array<int32, 15>& mixerMorphIndexTable() {
    return kMixerMorphIndex;
}

// Finds the morph word for one mixer input by way of its source: input to source number, source to
// level field, field to slot. The first matching slot is taken. When the result is false, word is
// left as the caller set it.
bool archiveMixerMorphWord(const Patch& p, int input, int& word) {
    if (input < 0 || input > 2) return false;
    const int32 s = p.cmixSrc[input];
    // Guards the table access below, with the same limits as sourceLevel: an input without a
    // source, such as 99, has no level field a morph word could point at.
    if (s < 0 || s > 14) return false;
    const int32 index = mixerMorphIndexTable()[s];
    for (const MorphWord& m : p.morphWords) {
        // The check for a negative index skips unused slots before the comparison, as in
        // applyMorphWords.
        if (m.valueIndex >= 0 && m.valueIndex == index) {
            word = m.word;
            return true;
        }
    }
    return false;
}

// Called from applyParams after the carrier mixers and before the patch is copied; both matter,
// the first for the morph words below and the second for the change tests in the two tables.
void Chain::applyArchiveParams(const Patch& p, bool force) {
    rows::applyPerVoice(*this, p, force, slaveRows());
    rows::applyRows(*this, p, force, archiveRows());

    // After the carrier mixer rows have set the knob levels: a morph word on a source's level field
    // replaces that input's level whenever the three-input mixer is selected.
    if (p.cmixType == kCmix3) {
        // Done on each application without a change test, because applyCarrierMixers has just put
        // the knob levels back. If two inputs select the same source, one morph word replaces the
        // level of both.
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

// Four rows for one vocal shelf. VSH_ROWS(2) reads entry 1 of each field array and writes vsh at
// index 1, with the index passed separately from the field.
#define VSH_ROWS(n)                                                                                \
    rows::chainParam<&Chain::vsh, Shelf::freq>(kField.vshFreq[n - 1], n - 1),                      \
        rows::chainParam<&Chain::vsh, Shelf::gain>(kField.vshGain[n - 1], n - 1),                  \
        rows::chainParam<&Chain::vsh, Shelf::shelving>(kField.vshMode[n - 1], n - 1),              \
        rows::chainParam<&Chain::vsh, Shelf::inputLvl>(kField.vshInLevel[n - 1], n - 1)

const auto& moreRows() {
    // Each sub-oscillator offset goes in together with its unipolar switch because setParams takes
    // both, so changing the switch passes the current offset again.
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::vfA, FilterA::Param::frequency>(kField.vfFreqA),
        onChain({kField.subOffset[0], kField.subUnipolar[0]},
                [](Chain& c, const Args& a) { c.subOffset[0].setParams(a[0], a[1]); }),
        onChain({kField.subOffset[1], kField.subUnipolar[1]},
                [](Chain& c, const Args& a) { c.subOffset[1].setParams(a[0], a[1]); }),
        onChain({kField.vcaShift}, [](Chain& c, const Args& a) { c.vcaShift = a[0] != 0; }),
        VSH_ROWS(1),
        VSH_ROWS(2),
    });
    return t;
}

#undef VSH_ROWS

// One loop over the voices.
const auto& chorusRows() {
    using Cho = StereoChorus::Param;
    // The alias is declared inside the function, so it holds for these two rows only and does not
    // affect other tables.
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::cch, Cho::detune>(kField.cchDetune),
        rows::voiceParam<&Voice::cch, Cho::amount>(kField.cchAmount),
    });
    return t;
}

// Chain, block and voice rows stand side by side here, so the table goes through applyRows, which
// copes with all three. The crossfade position itself is set in outputRows; only its modulation
// amount comes from here.
const auto& outputMoreRows() {
    // The third input of cchMixer is pinned to 0, since the knobs cover two levels only. The
    // ogcShift field is reduced to on or off, with any non-zero value counting as on.
    static const rows::Table t(std::array{
        rows::chainParam<&Chain::cchMixer, Mix::level1>(kField.cchLevelL),
        rows::chainParam<&Chain::cchMixer, Mix::level2>(kField.cchLevelR),
        rows::forceOnChain([](Chain& c, const Args&) { c.cchMixer.setParam(Mix::level3, 0); }),
        onBlocks({kField.oswLevel}, [](Block& b, const Args& a) { b.osw.setLevel(a[0]); }),
        onChain({kField.ogcShift}, [](Chain& c, const Args& a) { c.ogcShift = a[0] != 0; }),
        onChain({kField.vsmAmp}, [](Chain& c, const Args& a) { c.vsmAmp.set(a[0]); }),
        onChain({kField.vsmTime}, [](Chain& c, const Args& a) { c.vsmSmooth.setTime(a[0]); }),
        rows::chainParam<&Chain::dryXfade, XFade::Param::mod>(kField.dryXfadeMod.amount),
        onVoices({kField.vcaSmooth}, [](Voice& v, const Args& a) { v.vcaSmooth.setTime(a[0]); }),
    });
    return t;
}

// One loop over the voices.
const auto& noiseShelfRows() {
    // Each voice has a noise shelf of its own, but all of them take the same four knobs. These
    // fields are separate from the shelf fields used by voiceGroup1Rows and outputRows.
    static const rows::Table t(std::array{
        rows::voiceParam<&Voice::nshelf, Shelf::freq>(kField.nshelfFreq),
        rows::voiceParam<&Voice::nshelf, Shelf::gain>(kField.nshelfGain),
        rows::voiceParam<&Voice::nshelf, Shelf::shelving>(kField.nshelfMode),
        rows::voiceParam<&Voice::nshelf, Shelf::inputLvl>(kField.nshelfInLevel),
    });
    return t;
}

// One loop over the blocks.
const auto& outputEqRows() {
    // The equaliser in the output blocks has its own fields, apart from the chain's eq in
    // modulatorRows, although both use the same four parameters.
    static const rows::Table t(std::array{
        rows::blockParam<&Block::oeq, Mid::midFreq>(kField.oeqFreq),
        rows::blockParam<&Block::oeq, Mid::gain>(kField.oeqGain),
        rows::blockParam<&Block::oeq, Mid::bandwidth>(kField.oeqBw),
        rows::blockParam<&Block::oeq, Mid::inputLvl>(kField.oeqInLevel),
    });
    return t;
}

} // namespace

// The last group of settings before applyParams copies the patch, so its change tests still
// compare new with old.
void Chain::applyMoreParams(const Patch& p, bool force) {
    rows::applyRows(*this, p, force, moreRows());
    // The chorus rows are kept out of moreRows so that they can run in a loop over the voices;
    // moreRows holds chain rows.
    rows::applyPerVoice(*this, p, force, chorusRows());
    rows::applyRows(*this, p, force, outputMoreRows());
    rows::applyPerVoice(*this, p, force, noiseShelfRows());
    // The only table made up of block rows alone, so it gets the per-block loop. A chain or voice
    // row would not belong in it.
    rows::applyPerBlock(*this, p, force, outputEqRows());
}

} // namespace zarn
