// The run-time form of one gain stage of the patch: up to four terms, each a
// level law, a crossfade, a doubling or a decibel gain, applied in order.
#pragma once

#include "dsp/dsp24.h"
#include "dsp/effects.h"
#include "patch/patch.h"

#include <algorithm>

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
    // process on each of x[0..n-1], term by term.
    void processEach(int32* x, int n) const;

    // The ramps' view of term i: its target word, its word and its glide speed.
    int word(int i) const;
    void setWord(int i, int w);
    int rampShift(int i) const;

  private:
    // Calls f with term t as a per-word function; a term that changes nothing
    // makes no call.
    template <class F> static void withTerm(const Stage& t, F&& f);
};

template <class F> inline void GainStageProc::withTerm(const Stage& t, F&& f) {
    using namespace dsp24;
    switch (t.kind) {
    case kMixer:
        f([&t](int x) { return t.termMixer.processSample(x, 0, 0); });
        break;
    case kAmp:
        f([&t](int x) { return storeShl(mul(x, t.termWord), 2); });
        break;
    case kLevMult:
    case kOutLevel:
        f([&t](int x) { return store(mul(x, t.termWord)); });
        break;
    case kXfade1:
        f([&t](int x) { return t.termFade.processSample(x, 0, 0); });
        break;
    case kXfade2:
        f([&t](int x) { return t.termFade.processSample(0, x, 0); });
        break;
    case kPolyAreaIn:
        if (t.termWord != 0) f([](int x) { return storeShl(load(x), 1); });
        break;
    case kDb:
        f([&t](int x) { return toWord(toDouble(x) * t.dbGain); });
        break;
    default:
        break;
    }
}

inline int GainStageProc::process(int x) const {
    if (!on) return 0;
    for (int i = 0; i < count; ++i) withTerm(terms[i], [&x](auto term) { x = term(x); });
    return x;
}

inline void GainStageProc::processEach(int32* x, int n) const {
    if (!on) {
        std::fill(x, x + n, 0);
        return;
    }
    for (int i = 0; i < count; ++i)
        withTerm(terms[i], [x, n](auto term) {
            for (int k = 0; k < n; ++k) x[k] = term(x[k]);
        });
}

} // namespace zarn
