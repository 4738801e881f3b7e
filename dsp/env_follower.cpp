#include "dsp/env_follower.h"

#include "dsp/tables.h"

namespace zarn {

using dsp24::load;
using dsp24::store;

namespace ct = carrier_tables;

// Either setter recomputes every word from the knobs, so a word that a ramp
// wrote for the other knob is replaced too.
void EnvFollower::words() {
    peakDecay = kPeakDecay;
    attackWord = word(false);
    releaseWord = word(true);
}

void EnvFollower::setAttack(int a) {
    attack = knob::clamp(a);
    words();
}

void EnvFollower::setRelease(int r) {
    release = knob::clamp(r);
    words();
}

void EnvFollower::setParams(int a, int r) {
    setAttack(a);
    setRelease(r);
}

int32 EnvFollower::word(bool rel) const {
    return rel ? ct::kEnvFollowRelease[release] : ct::kEnvFollowAttack[attack];
}

void EnvFollower::setWord(bool rel, int32 w) {
    (rel ? releaseWord : attackWord) = prow::written(w);
}

void EnvFollower::reset() {
    peak = 0;
    out = 0;
}

int EnvFollower::processSample(int x) {
    const int64 mag = dsp24::magnitude(x);
    int64 p = load(peak);
    const int64 d = mag * (int64{1} << 24) - p;
    if (d >= 0)
        p += load(store(d)); // jump to the new peak
    else
        p -= 2 * int64{store(d)} * peakDecay;
    peak = store(p);

    // The unsaturated peak drives the smoothing; the table words are negative.
    const int64 e = p - load(out);
    const int32 k = e >= 0 ? attackWord : releaseWord;
    out = store(load(out) - 2 * int64{store(e)} * k);
    return out;
}

void Smooth::setTime(int t) {
    time = knob::clamp(t);
    coef = ct::kSmoothCoef[time];
}

int32 Smooth::word() const {
    return ct::kSmoothCoef[time];
}

void Smooth::reset() {
    y = 0;
}

int Smooth::tick(int x) {
    y = store(load(y) + 2 * int64{coef} * x - 2 * int64{y} * coef);
    return y;
}

} // namespace zarn
