/*
 * Turns the gain stage of a patch into at most four run-time terms and gives ramps access to their
 * gain words. set derives from each value the word or factor that process and processEach apply;
 * until it runs, the stage is off and outputs zeros. Ramps then read word, write the running gain
 * through setWord and take their speed from rampShift.
 */
#include "engine/gain_stage.h"

#include "dsp/dynamics.h"
#include "dsp/tables.h"

#include <cmath>

namespace zarn {

namespace {

// Ramp speed of each kind, as 1/2^shift of the distance per step; 0 jumps.
constexpr int kKindShift[] = {5, 5, 4, 4, 4, 6, 0, 0};

} // namespace

void GainStageProc::set(const GainStage& stage) {
    on = stage.on;
    count = std::clamp<int32>(stage.count, 0, 4);
    for (int i = 0; i < count; ++i) {
        const GainStage::Term& term = stage.terms[i];
        const int32 v = term.value;
        // Keeps the kOutLevel index in range; kPolyAreaIn and kDb use the unclamped v.
        const int32 k = knob::clamp(v);
        Stage& t = terms[i];
        t.kind = static_cast<int32>(term.kind);
        t.knob = k;
        switch (t.kind) {
        case kMixer:
            t.termMixer.setParam(Mixer3::Param::level1, k);
            t.termMixer.setParam(Mixer3::Param::level2, 0);
            t.termMixer.setParam(Mixer3::Param::level3, 0);
            break;
        case kAmp:
            t.termWord = Amplifier::gainWord(k);
            break;
        case kLevMult:
            t.termWord = LevMult::gainWord(k, 1);
            break;
        case kXfade1:
        case kXfade2:
            t.termFade.setParam(XFade::Param::crossfade, k);
            t.termFade.setParam(XFade::Param::mod, 0);
            break;
        case kOutLevel:
            t.termWord = synth_tables::kOutLevel[k];
            break;
        case kPolyAreaIn:
            t.termWord = v > 0 ? 1 : 0;
            break;
        // The value counts tenths of a decibel and may be negative.
        case kDb:
            // For example, -60 is -6 dB: 10^(-60/200) is about 0.501.
            t.dbGain = std::pow(10.0, v / 200.0);
            break;
        default:
            // A skipped term keeps its index but passes the signal unchanged.
            t.kind = kSkip;
            break;
        }
    }
}

int GainStageProc::word(int i) const {
    if (i < 0 || i >= count) return 0;
    const Stage& t = terms[i];
    switch (t.kind) {
    case kMixer:
        return t.termMixer.word(Mixer3::Param::level1);
    case kAmp:
        // Computed from the knob, not read from termWord, so the target stays put while setWord
        // moves the running gain.
        return Amplifier::gainWord(t.knob);
    case kLevMult:
        return LevMult::gainWord(t.knob, 1);
    case kXfade1:
    case kXfade2:
        return t.termFade.word(XFade::Param::crossfade);
    case kOutLevel:
        return synth_tables::kOutLevel[t.knob];
    default:
        return t.knob;
    }
}

void GainStageProc::setWord(int i, int w) {
    if (i < 0 || i >= count) return;
    Stage& t = terms[i];
    switch (t.kind) {
    case kMixer:
        t.termMixer.setWord(Mixer3::Param::level1, w);
        break;
    case kAmp:
    case kLevMult:
    case kOutLevel:
        t.termWord = w;
        break;
    case kXfade1:
    case kXfade2:
        t.termFade.setWord(XFade::Param::crossfade, w);
        break;
    default:
        break;
    }
}

int GainStageProc::rampShift(int i) const {
    if (i < 0 || i >= count) return 0;
    const int32 kind = terms[i].kind;
    // kSkip is -1 and fails the range test, so it gets 0; a shift of 5 covers 1/32 of the distance
    // per step.
    return kind >= 0 && kind < static_cast<int32>(std::size(kKindShift)) ? kKindShift[kind] : 0;
}

} // namespace zarn
