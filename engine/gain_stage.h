// The run-time form of one gain stage of the patch: up to four terms, each a
// level law, a crossfade, a doubling or a decibel gain, applied in order.
#pragma once

#include "dsp/dsp24.h"
#include "dsp/effects.h"
#include "patch/patch.h"

namespace zarn {

class GainStageProc {
  public:
    // Term kinds as GainStage::Kind numbers them; unknown kinds load as kSkip.
    static constexpr int32 kMixer = static_cast<int32>(GainStage::Kind::mixer);
    static constexpr int32 kAmp = static_cast<int32>(GainStage::Kind::amp);
    static constexpr int32 kLevMult = static_cast<int32>(GainStage::Kind::levmult);
    static constexpr int32 kXfade1 = static_cast<int32>(GainStage::Kind::xfade1);
    static constexpr int32 kXfade2 = static_cast<int32>(GainStage::Kind::xfade2);
    static constexpr int32 kOutLevel = static_cast<int32>(GainStage::Kind::outlevel);
    static constexpr int32 kPolyAreaIn = static_cast<int32>(GainStage::Kind::polyareain);
    static constexpr int32 kDb = static_cast<int32>(GainStage::Kind::db);
    static constexpr int32 kSkip = -1;

    struct Stage {
        int32 kind = kMixer;
        int32 knob = 0;     // the value clamped to 0..127
        int32 termWord = 0; // amp, levmult, outlevel: the gain; polyareain: 1 or 0
        Mixer3 termMixer;
        XFade termFade;
        double dbGain = 1.0;
    };

    bool on = false;
    int32 count = 0;
    Stage terms[4];

    void set(const GainStage& stage);
    int process(int x) const;

    // The ramps' view of term i: its target word, its word and its glide speed.
    int word(int i) const;
    void setWord(int i, int w);
    int rampShift(int i) const;
};

inline int GainStageProc::process(int x) const {
    using namespace dsp24;
    if (!on) return 0;
    for (int i = 0; i < count; ++i) {
        const Stage& t = terms[i];
        switch (t.kind) {
        case kMixer:
            x = t.termMixer.processSample(x, 0, 0);
            break;
        case kAmp:
            x = storeShl(mul(x, t.termWord), 2);
            break;
        case kLevMult:
        case kOutLevel:
            x = store(mul(x, t.termWord));
            break;
        case kXfade1:
            x = t.termFade.processSample(x, 0, 0);
            break;
        case kXfade2:
            x = t.termFade.processSample(0, x, 0);
            break;
        case kPolyAreaIn:
            if (t.termWord != 0) x = storeShl(load(x), 1);
            break;
        case kDb:
            x = toWord(toDouble(x) * t.dbGain);
            break;
        default:
            break;
        }
    }
    return x;
}

} // namespace zarn
