// Whether a module of the Chain runs under a patch: the conditions that the per-sample
// flow tests before it runs a module and that the parameter ramps test before they
// glide one of its words, named once. Most are the module's own on switch; the rest
// are selector values (patch/selectors.h) or both.
#pragma once

#include "patch/patch.h"

namespace zarn::runs {

// clang-format off
inline bool modMixer(const Patch& p) { return p.modMix == sel::kModMixer; }
inline bool modXfade(const Patch& p) { return p.modMix == sel::kModXfade; }
// The four vf tests compare one selector, so a value that matches none of the constants leaves
// them all false.
inline bool vfB(const Patch& p) { return p.vfType == sel::kVfB; }
inline bool vfD(const Patch& p) { return p.vfType == sel::kVfD; }
inline bool vfF(const Patch& p) { return p.vfType == sel::kVfF; }
inline bool vfA(const Patch& p) { return p.vfType == sel::kVfA; }
inline bool eq(const Patch& p) { return p.eqOn != 0; }
inline bool gateIn(const Patch& p) { return p.gateInOn != 0; }
inline bool compIn(const Patch& p) { return p.compInOn != 0; }
inline bool vuv(const Patch& p) { return p.vuvOn != 0; }
inline bool sineBank(const Patch& p) { return p.sbOn != 0; }
inline bool carrierNoise(const Patch& p) { return p.noiseOn != 0; }
// The sub-modules of the noise need the noise itself as well: with noiseOn at 0 their own switches
// have no effect.
inline bool noiseHp(const Patch& p) { return p.noiseOn != 0 && p.noiseHpOn != 0; }
inline bool noiseShelf(const Patch& p) { return p.noiseOn != 0 && p.nshelfOn != 0; }
inline bool cmix3(const Patch& p) { return p.cmixType == sel::kCmix3; }
inline bool cmix8(const Patch& p) { return p.cmixType == sel::kCmix8; }
inline bool filterBank(const Patch& p) { return p.cfType == sel::kCfBank; }
// The position doubles as the switch: 0 means no shelf, and shelfInVoices and shelfInBlocks tell
// where a running one sits.
inline bool shelf(const Patch& p) { return p.shelfPosition != 0; }
inline bool drum(const Patch& p) { return p.drumOn != 0; }
inline bool portamento(const Patch& p) { return p.portMode != 0; }
// Any nonzero mode counts as running; dryXfade and dryMixer then tell which mode it is.
inline bool dry(const Patch& p) { return p.dryMode != 0; }
inline bool dryXfade(const Patch& p) { return p.dryMode == sel::kDryXfade; }
inline bool dryMixer(const Patch& p) { return p.dryMode == sel::kDryMixer; }
// Filter and vowel depend on the dry path, so their settings may stay in a patch whose dryMode is
// 0 without making either run.
inline bool dryFilter(const Patch& p) { return dry(p) && p.drySource == sel::kDryFiltered; }
inline bool dryVowel(const Patch& p) { return dry(p) && p.dryVowelOn != 0; }
inline bool gateOut(const Patch& p) { return p.gateOutOn != 0; }
inline bool overdrive(const Patch& p) { return p.odOn != 0; }
inline bool compOut(const Patch& p) { return p.compOutOn != 0; }
inline bool phaser(const Patch& p) { return p.phOn != 0; }
inline bool chorus(const Patch& p) { return p.chOn != 0; }
inline bool voicePhaser(const Patch& p) { return p.vphOn != 0; }
inline bool pan(const Patch& p) { return p.panOn != 0; }
inline bool ring(const Patch& p) { return p.ringOn != 0; }
inline bool pitchTrack(const Patch& p) { return p.ptrkOn != 0; }
inline bool fold(const Patch& p) { return p.foldOn != 0; }
inline bool noiseKey(const Patch& p) { return p.nkeyOn != 0; }
inline bool voiceDivider(const Patch& p) { return p.vdivOn != 0; }
inline bool outMixer(const Patch& p) { return p.omixOn != 0; }
inline bool spike(const Patch& p) { return p.spkOn != 0; }
inline bool carrierSwitch(const Patch& p) { return p.cswOn != 0; }
// Needs shared synthesis as well as its own switch, so a patch with one output block per voice
// reports false even with voicePolyMix set.
inline bool polyMixer(const Patch& p) {
    return p.voicePolyMix != 0 && p.archSynthesis == sel::kSharedSynthesis;
}
inline bool outFilter(const Patch& p) { return p.ofcOn != 0; }
inline bool voicePitchTrack(const Patch& p) { return p.vptOn != 0; }
inline bool outEq(const Patch& p) { return p.oeqOn != 0; }
inline bool sub(const Patch& p) { return p.subOn != 0; }
// Narrower than vca: it holds only when the switch is on and the smooth module is selected, so vca
// is true whenever this is.
inline bool smoothVca(const Patch& p) { return p.vcaOn != 0 && p.vcaModule == sel::kVcaSmooth; }
inline bool carrierChorus(const Patch& p) { return p.cchOn != 0; }
inline bool outSwitch(const Patch& p) { return p.oswOn != 0; }
inline bool voiceSmooth(const Patch& p) { return p.vsmOn != 0; }
// The two voice shelves have independent switches in one array, counted from 0 while the names
// count from 1.
inline bool voiceShelf1(const Patch& p) { return p.vshOn[0] != 0; }
inline bool voiceShelf2(const Patch& p) { return p.vshOn[1] != 0; }
inline bool vca(const Patch& p) { return p.vcaOn != 0; }
inline bool modEnv(const Patch& p) { return p.menvOn != 0; }
inline bool post(const Patch& p) { return p.postOn != 0; }
inline bool outVca(const Patch& p) { return p.outvcaOn != 0; }
inline bool outGainControl(const Patch& p) { return p.ogcOn != 0; }
inline bool dryEnv(const Patch& p) { return p.dryEnvOn != 0; }
// Has the same signature as the other patch tests, so it can stand wherever one of them is
// expected for a module that has no condition.
inline bool always(const Patch&) { return true; }
// Voice LFO i (0, 1).
inline bool lfo(const Patch& p, int i) { return p.lfo[i].on != 0; }
// The gain stages that the flow passes by while they are off.
inline bool modGainR(const Patch& p) { return p.modGainR.on; }
// makePatch may turn this stage and carrierScR on or off when the live carrier differs from the
// preset's, so ask the patch that plays and not the preset's stored one.
inline bool carrierSynthGain(const Patch& p) { return p.carrierSynthGain.on; }
inline bool carrierScR(const Patch& p) { return p.carrierScR.on; }
inline bool carrierMainL(const Patch& p) { return p.carrierMainL.on; }
// Placements: where in the flow a module that runs takes its place.
inline bool vcaBeforeFilter(const Patch& p) {
    return vca(p) && p.vcaPosition == sel::kVcaBeforeFilter;
}
// Tests for anything but the position before the filter, so a running vca has exactly one of the
// two places, even with an unexpected position value.
inline bool vcaAfterFilter(const Patch& p) {
    return vca(p) && p.vcaPosition != sel::kVcaBeforeFilter;
}
// Unlike the tests below it, this needs no separate switch, because the shelf has only its
// position.
inline bool shelfInVoices(const Patch& p) { return p.shelfPosition == sel::kShelfCarrier; }
inline bool shelfInBlocks(const Patch& p) { return p.shelfPosition == sel::kShelfBlock; }
inline bool compOutEarly(const Patch& p) {
    return compOut(p) && p.compOutPosition == sel::kCompEarly;
}
// Early and late each compare with a named position. Any other value leaves both false while
// compOut still holds, so test the placement, not just the switch, where the module is run.
inline bool compOutLate(const Patch& p) {
    return compOut(p) && p.compOutPosition == sel::kCompLate;
}
inline bool gateOutMono(const Patch& p) {
    return gateOut(p) && p.gateOutPosition == sel::kGateMono;
}
// The same rule as for the compressor: a position that is neither mono nor stereo makes both
// placements false although gateOut is true.
inline bool gateOutStereo(const Patch& p) {
    return gateOut(p) && p.gateOutPosition == sel::kGateStereo;
}
inline bool postAfterSynthesis(const Patch& p) {
    return post(p) && p.postPosition == sel::kPostAfterSynthesis;
}
// The four post placements read one position field, and each also requires postOn. A new position
// needs its own test here, or post would hold with no placement to run it.
inline bool postAfterShelf(const Patch& p) {
    return post(p) && p.postPosition == sel::kPostAfterShelf;
}
inline bool postAfterMix(const Patch& p) { return post(p) && p.postPosition == sel::kPostAfterMix; }
inline bool postBeforeFilter(const Patch& p) {
    return post(p) && p.postPosition == sel::kPostBeforeFilter;
}
// clang-format on

} // namespace zarn::runs
