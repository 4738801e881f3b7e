/*
 * Produces the voice's control signals, one value per tick: LFOs, a two-stage envelope, glides, a
 * mixer, a clock divider, a partial quantizer and random pulses. Setters turn knobs into words,
 * and the ticks combine those words with their inputs and a little running state. LfoA and LfoC
 * leave their modulated rate in rateOut in the form LfoSlave::tick takes as masterRate, so a
 * master has to tick first for a slave to follow the same tick's rate. Signals are mostly quarter
 * scale, with 0x200000 as one.
 */
#include "dsp/control_modules.h"

#include "dsp/noise_step.h"
#include "dsp/osc_kernels.h"
#include "dsp/tables.h"

namespace zarn {

using dsp24::load;
using dsp24::sext24;
using dsp24::store;
using dsp24::wrap48;

namespace st = synth_tables;
namespace ct = carrier_tables;

namespace {

// The oscillators' sine polynomial as a quarter-scale sine of x in -1..1 (peak
// 0x1FFFFA at x = 1).
int32 sinePoly(int64 x) {
    const int64 r = osck::sineFull(osck::sinePowers(x));
    // Adding 2^23 rounds at word scale; the two extra bits of shift then make the quarter.
    return static_cast<int32>((r + 0x800000) >> 26);
}

// The five LFO waveforms of a 24-bit phase at +-0x200000. `shifted` moves the
// sine and triangle a quarter cycle on so that they start at 0 and rise.
int32 lfoWave(int wave, int64 p, bool shifted) {
    switch (wave) {
    case 2:
        return sext24(p) >> 2;
    // Shifted, the falling saw starts a cycle at its top, 0x200000; unshifted it starts at 0. The
    // 64-bit q lets -q reach 0x800000.
    case 3: {
        const int64 q = shifted ? sext24(p - 0x800000) : sext24(p);
        return static_cast<int32>((-q) >> 2);
    }
    case 4:
        // Both squares start high. They differ only at phase 0x800000, which is still high here
        // and already low in the unshifted one.
        if (shifted) return sext24(p - 0x800000) <= 0 ? 0x1FFFFF : -dsp24::kControlUnity;
        return sext24(p) < 0 ? -dsp24::kControlUnity : 0x1FFFFF;
    default: {
        const int64 q = shifted ? sext24(p + 0x400000) : sext24(p);
        const int64 x = 2 * dsp24::magnitude(q) - 0x7FFFFF; // -1 at q = 0, +1 at |q| = 1
        // At q = -0x800000 x comes to 0x800001, one step past what the polynomial takes as 1, so
        // it is limited first.
        if (wave == 0) return sinePoly(std::min<int64>(x, dsp24::kMax));
        return static_cast<int32>(x >> 2);
    }
    }
}

// The rate law shared by LfoA and LfoC.
int32 rateWord(int range, int rate) {
    switch (range) {
    case 1:
        return ct::kLfoRateLo[rate];
    case 2:
        return ct::kLfoRateHi[rate];
    default:
        // The slowest range counts from 1, so knob 0 still moves the phase.
        return rate + 1;
    }
}

// Rate of LfoA and LfoC under exponential modulation: the rate word that slave
// LFOs follow and the phase increment of this tick.
struct LfoRate {
    int32 out;
    int32 increment;
};

LfoRate modulatedRate(int64 modAcc, int32 rateBase) {
    // The oscillators' exponential with a quarter of the accumulator: a semitone
    // is 2^41 of the rate modulation.
    const int64 h = int64{osck::pitchExp(modAcc >> 2)} * rateBase;
    // Apart from rounding, the published rate is 16 times the increment, which gives slaves four
    // more bits of a slow rate.
    return {store(h * 4096), store(h * 256)};
}

} // namespace

// --- LfoA ------------------------------------------------------------------

constexpr ParamRow<LfoA> LfoA::paramRows[] = {
    {.knob = &LfoA::rate,
     .slot = &LfoA::rateBase,
     .joint = prow::both<rateWord, &LfoA::range, &LfoA::rate>},
    {.knob = &LfoA::range, .max = 2, .law = prow::none},
    {.knob = &LfoA::wave, .max = 4, .law = prow::none},
    {.knob = &LfoA::rateMod, .slot = &LfoA::rateModWord, .law = osck::modAmount},
    {}, // mono: an action, in setParam
    {.knob = &LfoA::rateMod2, .slot = &LfoA::rateMod2Word, .law = knob::linear},
    {.knob = &LfoA::phase,
     .slot = &LfoA::phaseOffset,
     .law = [](int k) { return k * 0x20000 - 0x800000; }},
    {.knob = &LfoA::mute, .max = 1, .law = prow::none},
};

void LfoA::setParam(Param p, int value) {
    // Each positive write restarts the phase, a repeated one too.
    if (p == Param::mono && value > 0) phaseAcc = 0; // mono restarts the phase
    prow::setParam(paramRows, *this, p, value, overrides);
}

int32 LfoA::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void LfoA::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
}

void LfoA::words() {
    prow::update(paramRows, *this);
}

void LfoA::reset(int startPhase) {
    prevSync = 0;
    rateOut = 0;
    phaseAcc = sext24(startPhase);
}

int LfoA::tick(int rateModIn, int rateMod2In, int sync) {
    const int64 acc = 8 * int64{rateModIn} * rateModWord + 16 * int64{rateMod2In} * rateMod2Word;
    const LfoRate r = modulatedRate(acc, rateBase);
    // Set before the sync and mute decisions, so slaves keep following a muted or restarting
    // master.
    rateOut = r.out;

    // The tick of a sync edge outputs phase 0 itself; the increment starts to count on the next
    // one.
    if (dsp24::risingEdge(prevSync, sync))
        phaseAcc = 0;
    else
        phaseAcc = sext24(int64{phaseAcc} + r.increment);

    // Mute silences only the output. The phase has already moved, so unmuting picks the wave up
    // where it would have been.
    return mute ? 0 : lfoWave(wave, int64{phaseAcc} + phaseOffset, true);
}

// --- LfoC ------------------------------------------------------------------

constexpr ParamRow<LfoC> LfoC::paramRows[] = {
    {.knob = &LfoC::rate,
     .slot = &LfoC::rateBase,
     .joint = prow::both<rateWord, &LfoC::range, &LfoC::rate>},
    {.knob = &LfoC::range, .max = 2, .law = prow::none},
    {.knob = &LfoC::wave, .max = 4, .law = prow::none},
    {.knob = &LfoC::rateMod, .slot = &LfoC::rateModWord, .law = osck::modAmount},
    {}, // mono: an action, in setParam
    {.knob = &LfoC::mute, .max = 1, .law = prow::none},
};

void LfoC::setParam(Param p, int value) {
    if (p == Param::mono && value > 0) phaseAcc = 0; // mono restarts the phase
    prow::setParam(paramRows, *this, p, value, overrides);
}

int32 LfoC::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void LfoC::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
}

void LfoC::words() {
    prow::update(paramRows, *this);
}

void LfoC::reset(int startPhase) {
    rateOut = 0;
    phaseAcc = sext24(startPhase);
}

int LfoC::tick(int rateModIn) {
    const LfoRate r = modulatedRate(8 * int64{rateModIn} * rateModWord, rateBase);
    rateOut = r.out;
    phaseAcc = sext24(int64{phaseAcc} + r.increment);
    if (mute) return 0;
    // The unshifted waves with the sine and triangle moved back into step with LfoA.
    const int32 lead = wave <= 1 ? 0x400000 : 0;
    // The falling saw stays half a cycle apart from LfoA's: at phase 0 it gives 0 here and the
    // peak there.
    return lfoWave(wave, int64{phaseAcc} + lead, false);
}

// --- LfoSlave --------------------------------------------------------------

constexpr ParamRow<LfoSlave> LfoSlave::paramRows[] = {
    {.knob = &LfoSlave::rate,
     .slot = &LfoSlave::ratioWord,
     .law = [](int k) { return ct::kDetune[k]; }},
    {.knob = &LfoSlave::phase,
     .slot = &LfoSlave::phaseOffset,
     .law = [](int k) { return k == 127 ? dsp24::kMax : k * 0x20000 - 0x800000; }},
    {.knob = &LfoSlave::wave, .max = 4, .law = prow::none},
    {}, // Param 3 has no effect
    {.knob = &LfoSlave::mute, .max = 1, .law = prow::none},
};

void LfoSlave::setParam(Param p, int value) {
    prow::setParam(paramRows, *this, p, value, overrides);
}

int32 LfoSlave::word(Param p) const {
    return prow::word(paramRows, *this, p);
}

void LfoSlave::setWord(Param p, int32 w) {
    prow::setWord(paramRows, *this, p, w, overrides);
}

void LfoSlave::words() {
    prow::update(paramRows, *this);
}

void LfoSlave::reset(int startPhase) {
    prevSync = 0;
    // phaseAcc is a 24-bit phase for the lfo kind and a 48-bit one for the others, so kind has to
    // be set before the reset, and changing it later calls for another.
    phaseAcc = kind == lfo ? sext24(startPhase) : load(sext24(startPhase));
}

int LfoSlave::tick(int masterRate, int sync) {
    // A ratio word of 0x20000 is unison: 8 * 0x20000 = 2^20, which store brings down to masterRate
    // / 16, the master's own increment.
    const int64 d = 8 * int64{masterRate} * ratioWord;
    if (kind == lfo) {
        if (dsp24::risingEdge(prevSync, sync))
            phaseAcc = 0;
        else
            phaseAcc = sext24(phaseAcc + store(d));
        return mute ? 0 : lfoWave(wave, phaseAcc + phaseOffset, true);
    }

    // 48-bit oscillator: the saw shows the new phase, sine and triangle the old one.
    const int64 old = phaseAcc;
    phaseAcc = wrap48(old + d);
    // Folds the phase into a triangle from -2^46 at phase 0 to 2^46 at half a cycle.
    const int64 a = dsp24::magnitude(old) - (int64{1} << 46);
    switch (kind) {
    case saw:
        return static_cast<int32>(phaseAcc >> 26);
    case sine:
        // Only the phase -2^47 gives 2 * a = 2^47, just outside the range; it gets the sine's peak
        // directly.
        return 2 * a > dsp24::kAccMax ? 0x1FFFFA : sinePoly((2 * a) >> 24);
    default: // triangle
        // 2^46 >> 25 is 0x200000, the quarter-scale peak.
        return static_cast<int32>(a >> 25);
    }
}

// --- AdEnv -----------------------------------------------------------------

constexpr ParamRow<AdEnv> AdEnv::paramRows[] = {
    {.knob = &AdEnv::attack},
    {.knob = &AdEnv::decay},
    {.knob = &AdEnv::decayOnGateOff, .max = 1},
};

void AdEnv::setParam(Param p, int value) {
    prow::setKnob(paramRows, *this, p, value);
}

void AdEnv::reset() {
    level = 0;
    prevGate = 0;
    // Decay from level 0 stays at 0, so the envelope is silent until a gate rises.
    stage = 1;
}

int AdEnv::tick(int gate, int amplitude) {
    // The attack starts from the present level. With decayOnGateOff clear, a gate that falls early
    // does not cut it short.
    if (prevGate <= 0 && gate > 0)
        stage = 0;
    else if (gate <= 0 && decayOnGateOff)
        stage = 1;
    prevGate = gate;

    const int64 acc =
        stage == 0
            ? 2 * (int64{st::kEnvAttackLin[attack]} * dsp24::kMax + int64{dsp24::kMax} * level)
            : 2 * int64{st::kEnvDecayCoef[decay]} * level;
    // Only the attack can overflow: the decay multiplies the level by a factor below one, so stage
    // does not pass 1.
    if (acc > dsp24::kAccMax || acc < dsp24::kAccMin) {
        stage += 1;
        level = acc > 0 ? dsp24::kMax : dsp24::kMin;
    } else {
        level = static_cast<int32>(acc >> 24);
    }
    // Quarter-scale level times amplitude; an amplitude of 0x200000 leaves it unchanged.
    return store(8 * int64{level >> 2} * amplitude);
}

// --- PortamentoA / PortamentoB ---------------------------------------------

namespace {
// acc * coef for a 48-bit accumulator, formed in two halves as the hardware does.
int64 glideProduct(int64 acc, int32 coef) {
    // A 48-bit value times a 24-bit one would not fit in 64 bits. The low half keeps the fraction
    // below one word, so slow glides go on moving.
    return 2 * coef * (acc >> 24) + ((coef * (acc & 0xFFFFFF)) >> 23);
}
} // namespace

void PortamentoA::setTime(int t) {
    time = knob::clamp(t);
    coef = st::kEnvDecayCoef[time];
}

int32 PortamentoA::word() const {
    return st::kEnvDecayCoef[time];
}

void PortamentoA::reset() {
    prevTarget = 0;
    acc = 0;
}

// One-pole glide towards the target of the previous tick. With coef 0x400000 (one half), acc at 0
// and a previous target of 0x100000, the output is 0x080000, then 0x0C0000.
int PortamentoA::tick(int target, int enable) {
    const int64 p = prevTarget;
    prevTarget = target;
    int64 next = p * (int64{1} << 24);
    // With enable off the accumulator takes the target whole, so a glide enabled later starts from
    // the last pitch and not from an old one.
    if (enable > 0) next += glideProduct(acc, coef) - 2 * p * coef;
    acc = wrap48(next);
    return store(next);
}

void PortamentoB::setTime(int t) {
    time = knob::clamp(t);
    coef = st::kEnvDecayCoef[time];
}

int32 PortamentoB::word() const {
    return st::kEnvDecayCoef[time];
}

void PortamentoB::reset() {
    acc = 0;
    gate = 0;
    prevGate = 0;
}

int PortamentoB::tick(int target, int gateIn) {
    const int64 t = target;
    int64 next = t * (int64{1} << 24) - 2 * t * coef + glideProduct(acc, coef);
    // gate and prevGate still hold the inputs of one and two ticks ago. A note after a gap jumps
    // to its pitch, while targets that change under a held gate glide.
    if (gate > 0 && int64{gate} * prevGate <= 0)
        next = t * (int64{1} << 24); // gate rose a tick ago
    prevGate = gate;
    gate = gateIn;
    acc = wrap48(next);
    return store(next);
}

// --- ControlMixer ----------------------------------------------------------

constexpr ParamRow<ControlMixer> ControlMixer::paramRows[] = {
    {.knob = &ControlMixer::invert1, .max = 1}, {.knob = &ControlMixer::level1},
    {.knob = &ControlMixer::invert2, .max = 1}, {.knob = &ControlMixer::level2},
    {.knob = &ControlMixer::linear, .max = 1},
};

void ControlMixer::setParam(Param p, int value) {
    prow::setKnob(paramRows, *this, p, value);
    // The linear switch changes the law of both levels, so both words are formed again whichever
    // knob moved.
    words();
}

int ControlMixer::levelWord(int k) const {
    k = knob::clamp(k);
    return linear ? knob::linear(k) : osck::modAmount(k);
}

void ControlMixer::words() {
    word1 = levelWord(level1);
    word2 = levelWord(level2);
}

int ControlMixer::tick(int a, int b) const {
    const int64 ta = int64{a} * word1;
    const int64 tb = int64{b} * word2;
    return store(2 * ((invert1 ? -ta : ta) + (invert2 ? -tb : tb)));
}

// --- ClkDiv ----------------------------------------------------------------

void ClkDiv::setDivider(int d) {
    // The output is high for d + 1 sign changes and low for as many, so it divides by d + 1: with
    // d = 1, counts 0 and 1 are high, 2 and 3 low.
    divider = knob::clamp(d);
}

void ClkDiv::reset() {
    counter = 0;
    lastSign = -1;
    prevReset = 0;
}

int ClkDiv::tick(int x, int resetIn) {
    // Zero counts as negative.
    const int sign = x > 0 ? 1 : -1;
    if (sign != lastSign) counter += 1;
    lastSign = sign;
    // A reset parks the counter at the end of a low phase: the next change starts high.
    if (dsp24::risingEdge(prevReset, resetIn)) counter = 2 * divider + 1;
    // The comparison also catches a counter left past the end when the divider is lowered.
    if (counter >= 2 * divider + 2) counter = 0;
    return counter <= divider ? dsp24::kControlUnity : 0;
}

// --- PartialGen ------------------------------------------------------------

void PartialGen::setRange(int k) {
    range = knob::linear(k);
}

int PartialGen::tick(int x) const {
    const int64 p = 2 * int64{range} * x;
    // One partial is 2^39 of the product. With range 0x7FFFFF, x = 0x80000 gives partial 16 and x
    // = 0x100000 gives 32, where the fixed top value takes over from the table.
    const int64 i = (dsp24::magnitude(p) + (int64{1} << 38)) >> 39; // nearest partial
    const int32 w = i >= 32 ? 0x1E0000 : ct::kPartialInterval[i];
    // The magnitude was looked up, so negative inputs mirror positive ones.
    return x < 0 ? -w : w;
}

// --- RndPulsGen ------------------------------------------------------------

void RndPulsGen::setDensity(int d) {
    density = knob::clamp(d);
}

void RndPulsGen::reset() {
    // Restarting from the fixed seed makes the pulse pattern repeat exactly after each reset.
    lfsr = kSeed;
    phase = 0;
}

int RndPulsGen::tick() {
    const int32 inc = st::kCoarseFreq[density] >> 6;
    // Read before the register steps, so a new bit is heard one tick after the phase wraps. Equal
    // neighbouring bits join into one longer pulse.
    const int out = (lfsr & 0x800000) != 0 ? 0 : dsp24::kControlUnity;
    // The register steps once per phase cycle and holds in between, so density sets how often the
    // output may change.
    if (int64{phase} + inc > dsp24::kMax) lfsr = noiseStep(lfsr);
    phase = sext24(int64{phase} + inc);
    return out;
}

} // namespace zarn
