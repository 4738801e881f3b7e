#include "dsp/drum_synth.h"

#include "dsp/noise_step.h"
#include "dsp/osc_kernels.h"
#include "dsp/tables.h"

namespace zarn {

using dsp24::load;
using dsp24::sext24;
using dsp24::store;

namespace st = synth_tables;
namespace ct = carrier_tables;
namespace vt = vo_tables;

namespace {

constexpr int64 kFiltDampBase = dsp24::q23(0.99); // the resonance never quite cancels the damping

constexpr bool outside48(int64 acc) {
    return acc > dsp24::kAccMax || acc < dsp24::kAccMin;
}

// Half-semitone steps upwards from note 12 of the filter frequency table.
int32 pitchFreq(int k) {
    const int64 fine = st::kFineTune[64 * (k & 1)];
    return static_cast<int32>(2 * ((vt::kSvfFreq[(k >> 1) + 12] * fine * 2) >> 24));
}

// Quarter-semitone steps above unison (0x10000).
int32 detuneRatio(int k) {
    const int64 fine = st::kFineTune[32 * ((k + 2) & 3)];
    return static_cast<int32>(2 * ((ct::kDetune[((k + 2) >> 2) + 64] * fine) >> 24));
}

// One decaying sine resonator at the control rate, struck by setting b.
struct Resonator {
    int32& a;
    int32& b;
    int32& out;

    void step(int32 f, int32 damp, bool strike, int32 strikeLevel) {
        const int32 A = store(load(a) + 2 * int64{b} * f);
        a = A;
        b = strike ? strikeLevel : store(2 * (int64{b} * damp - int64{f} * A));
        // Smooth the output with a corner that follows the pitch.
        const int64 k = dsp24::clampWord(8 * int64{f});
        out = store(load(out) + 2 * k * (int64{A} - out));
    }
};

} // namespace

DrumSynth::DrumSynth() {
    for (int i = 0; i <= static_cast<int>(Param::mute); ++i) {
        const Param p = static_cast<Param>(i);
        setWord(p, word(p));
    }
    reset();
}

// The words of the knobs; setWord derives the pitch, detune, decay and
// resonance coefficients from theirs and stores the others.
constexpr ParamRow<DrumSynth> DrumSynth::paramRows[] = {
    {.knob = &DrumSynth::osc1Pitch},
    {.knob = &DrumSynth::osc2Dtune},
    {.knob = &DrumSynth::osc1Decay, .law = [](int k) { return st::kEnvDecayCoef[k]; }},
    {.knob = &DrumSynth::osc2Decay, .law = [](int k) { return st::kEnvDecayCoef[k]; }},
    {.knob = &DrumSynth::osc1Level,
     .slot = &DrumSynth::osc1Gain,
     .law = [](int k) { return vt::kLevel[k]; }},
    {.knob = &DrumSynth::osc2Level,
     .slot = &DrumSynth::osc2Gain,
     .law = [](int k) { return vt::kLevel[k]; }},
    {.knob = &DrumSynth::filtFreq,
     .slot = &DrumSynth::filtFreqWord,
     .law = [](int k) { return vt::kSvfFreq[k]; }},
    {.knob = &DrumSynth::filtRes, .law = knob::quarter},
    {.knob = &DrumSynth::filtSwp, .slot = &DrumSynth::sweepWord, .law = knob::linear},
    {.knob = &DrumSynth::filtDcy,
     .slot = &DrumSynth::filtDecay,
     .law = [](int k) { return st::kEnvDecayCoef[k]; }},
    {.knob = &DrumSynth::filtType, .max = 2},
    {.knob = &DrumSynth::bendAmt,
     .slot = &DrumSynth::bendGain,
     .law = [](int k) { return vt::kLevel[k]; }},
    {.knob = &DrumSynth::bendDecay,
     .slot = &DrumSynth::bendDecayWord,
     .law = [](int k) { return st::kEnvDecayCoef[k]; }},
    {.knob = &DrumSynth::click,
     .slot = &DrumSynth::clickGain,
     .law = [](int k) { return vt::kLevel[k]; }},
    {.knob = &DrumSynth::noise,
     .slot = &DrumSynth::noiseGain,
     .law = [](int k) { return vt::kLevel[k]; }},
    {.knob = &DrumSynth::mute, .max = 1},
};

void DrumSynth::setParam(Param p, int value) {
    // Each knob drives its own word alone: one set again to what it holds changes
    // nothing unless setWord overrode that word.
    const int i = static_cast<int>(p);
    if (i < 0 || i >= static_cast<int>(std::size(paramRows))) return;
    const int before = this->*paramRows[i].knob;
    prow::setKnob(paramRows, *this, p, value);
    if (this->*paramRows[i].knob != before || (overrides >> i & 1) != 0) setWord(p, word(p));
}

int32 DrumSynth::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void DrumSynth::setWord(Param p, int32 w) {
    const int32 v = prow::written(w);
    switch (p) {
    case Param::osc1Pitch:
        osc1Freq = pitchFreq(knob::clamp(w));
        break;
    case Param::osc2Dtune:
        osc2Ratio = detuneRatio(knob::clamp(w));
        break;
    case Param::osc1Decay:
        osc1Damp = static_cast<int32>(2 * ((int64{v} * v) >> 24));
        break;
    case Param::osc2Decay:
        osc2Damp = static_cast<int32>(2 * ((int64{v} * v) >> 24));
        break;
    case Param::filtRes: {
        // Damping from the resonance: G = 1 - 0.99 B.
        const int64 B = dsp24::clampWord(4 * int64{v});
        filtDamp = store(load(dsp24::kMax) - 2 * B * kFiltDampBase);
        break;
    }
    default: // the words that are stored as they come; the filter type and mute have none
        if (prow::setWord(paramRows, *this, p, w) < 0) return;
        break;
    }
    prow::markOverride(overrides, static_cast<int>(p), w != word(p));
}

void DrumSynth::reset() {
    gate = prevGate = bend = fenv = 0;
    r1a = r1b = r1out = r2a = r2b = r2out = 0;
    oscMix = clickAmp = 0;
    lfsr = 5555;
    noiseState = 0;
    f1a = f1b = f2a = f2b = 0;
    clickState = 0;
}

void DrumSynth::controlTick(int gateIn, int level, int pitch) {
    // The drum strikes one tick after the gate rises.
    const bool trigger = gate > 0 && prevGate <= 0;
    prevGate = gate;
    gate = sext24(gateIn);

    int32 strike = 0;
    int64 env = fenv;
    int64 bend0 = bend;
    clickAmp = 0;
    if (trigger) {
        strike = store(int64{level} * (int64{1} << 25)); // twice the level
        clickAmp = store(4 * int64{clickGain} * level);
        bend0 = store(2 * int64{bendGain} * level);
        env = level;
    }
    bend = store(2 * bend0 * bendDecayWord);
    fenv = store(2 * env * filtDecay);

    // Pitch plus bend through the oscillators' exponential (65536 at 0).
    const int32 factor = osck::pitchExp(load(bend) + 2 * int64{pitch} * dsp24::kMax);

    // Four times the island-rate frequency word, since the resonators run at 24 kHz.
    const int32 f1 = store(int64{osc1Freq} * factor * 1024);
    const int32 f2 = store(int64{f1} * osc2Ratio * 256);
    Resonator{r1a, r1b, r1out}.step(f1, osc1Damp, trigger, strike);
    Resonator{r2a, r2b, r2out}.step(f2, osc2Damp, trigger, strike);
    oscMix = store(2 * (int64{r1out} * osc1Gain + int64{r2out} * osc2Gain));
}

int DrumSynth::processSample() {
    // Noise through a first-order high-pass: 0.98376 (1 - z^-1) / (1 - 0.96752 z^-1).
    lfsr = static_cast<int32>(noiseStep(static_cast<uint32>(lfsr)));
    const int64 d = 16504794 * int64{sext24(lfsr)};
    const int32 nw = store(load(noiseState) + d);
    noiseState = store(16232374 * int64{nw} - d);

    // Envelope-shaped noise into the filter.
    const int32 ns = store(2 * int64{nw} * fenv);
    const int64 W = load(store(2 * int64{noiseGain} * ns));

    // Sweep: the filter envelope raises the frequency exponentially.
    const int64 t8 = 8 * int64{sweepWord} * fenv;
    int64 u, v;
    if (t8 > dsp24::kAccMax) {
        u = 6284355;
        v = 4441705;
    } else if (t8 < dsp24::kAccMin) {
        u = 3;
        v = 0x400000;
    } else {
        u = st::kExpSemitone[128 + (t8 >> 40)];
        v = st::kExpFine[(t8 >> 33) & 127];
    }

    const int64 F = dsp24::q23(1.8) * int64{filtDamp};
    const int64 E = F >> 24;

    const int32 fw = store(2 * int64{filtFreqWord} * v);
    const int64 H = u * fw;
    int64 K, J;
    if (outside48(H * 8192)) {
        K = dsp24::kMax;
        J = 0x3FFFFF;
    } else {
        K = sext24(H >> 11);
        J = sext24(H >> 12);
    }
    const int64 L = store(F - 2 * E * J);

    // Stage 1.
    const int64 N = load(f1a) + 2 * K * f1b;
    const int32 hp = store(W - 4 * L * f1b - N);
    f1a = store(N);
    const int64 M = load(f1b) + 2 * K * hp;
    f1b = store(M);
    const int32 R = filtType == lowPass ? f1a : filtType == bandPass ? f1b : hp;

    // Stage 2.
    const int64 U = load(f2a) + 2 * K * f2b;
    f2a = store(U);
    const int32 hp2 = store(2 * int64{filtDamp} * R - 4 * L * f2b - U);
    const int64 S = load(f2b) + 2 * K * hp2;
    f2b = store(S);
    const int64 X = filtType == lowPass ? U : filtType == bandPass ? S : load(hp2);

    // Click: full height for the control period after a strike, then a fast decay.
    const int64 clickAcc = clickAmp > 0 ? load(clickAmp) : int64{clickState} * 13100506;
    clickState = static_cast<int32>(clickAcc >> 24);

    if (mute != 0) return 0;
    return store(X + load(oscMix) + clickAcc);
}

} // namespace zarn
