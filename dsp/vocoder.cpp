#include "dsp/vocoder.h"

#include "dsp/tables.h"

namespace zarn {

namespace {

using dsp24::store;
using vocoder_tables::kBandFilters;

// First coefficient (g) of each band in kBandFilters.
constexpr std::array<int, 16> bandOffsets = {0,   9,   26,  43,  60,  77,  94,  111,
                                             128, 145, 162, 179, 196, 213, 230, 247};

// Right shifts of a band's signal after its sections 1, 2 and 3.
constexpr std::array<std::array<int, 3>, 16> bandShifts = {{
    {10, 0, 0},
    {1, 3, 10},
    {4, 1, 10},
    {1, 3, 9},
    {4, 2, 8},
    {1, 4, 8},
    {1, 4, 8},
    {5, 2, 7},
    {1, 4, 7},
    {4, 3, 6},
    {2, 4, 5},
    {5, 2, 5},
    {3, 3, 4},
    {3, 3, 3},
    {3, 3, 2},
    {4, 2, 1},
}};

// One band-filter section on input accumulator x; c points at {a2, a1, b2, b1}
// and w at the states {older, newer}. Returns the section's output accumulator.
inline int64 bandSection(const int32* c, int32* w, int64 x) {
    const int64 w2 = w[0];
    const int64 w1 = w[1];
    const int64 a = x - 2 * c[0] * w2 - 2 * c[1] * w1;
    w[0] = w[1];
    w[1] = store(2 * a);
    return a + 2 * c[2] * w2 + 2 * c[3] * w1;
}

// Runs all sixteen band filters on the word e and hands each band's output
// accumulator to out(j, y). Coefficients and states are walked in order.
template <class Out> inline void runBands(VocoderBandStates& bands, int32 e, Out&& out) {
    {
        const int32* c = kBandFilters.data() + bandOffsets[0];
        int32* w = bands[0].data();
        int64 y = bandSection(c + 1, w, 2 * int64{c[0]} * e);
        y = bandSection(c + 5, w + 2, y >> bandShifts[0][0]);
        out(0, y);
    }
#pragma GCC unroll 16
    for (int j = 1; j < 16; ++j) {
        const int32* c = kBandFilters.data() + bandOffsets[j];
        int32* w = bands[j].data();
        const auto& shift = bandShifts[j];
        int64 y = bandSection(c + 1, w, 2 * int64{c[0]} * e);
        y = bandSection(c + 5, w + 2, y >> shift[0]);
        y = bandSection(c + 9, w + 4, y >> shift[1]);
        y = bandSection(c + 13, w + 6, y >> shift[2]);
        out(j, y);
    }
}

// One section of the synthesis decimator and interpolator (both use the same four):
// A = x - p0*s0 + p1*s1, Y = (A + z0*s0 + z1*s1) >> shift, with the old states.
struct RateSection {
    int64 p0, p1, z0, z1;
    int shift;
};
constexpr int64 kRateInputGain = 166478;
constexpr std::array<RateSection, 4> kRateSections = {{
    {6895430, 13414398, 8143086, 16528056, 5},
    {6192358, 13623676, 8388022, 16772928, 5},
    {5810742, 13866092, 8043492, 16428476, 4},
    {7843066, 13627522, 8143086, 16528040, 0},
}};

// The four sections in cascade on word x; returns the last section's accumulator.
inline int64 rateFilter(std::array<int32, 8>& s, int32 x) {
    int64 y = kRateInputGain * x;
    for (int k = 0; k < 4; ++k) {
        const RateSection& c = kRateSections[k];
        const int64 s0 = s[2 * k];
        const int64 s1 = s[2 * k + 1];
        const int64 a = y - c.p0 * s0 + c.p1 * s1;
        s[2 * k] = s[2 * k + 1];
        s[2 * k + 1] = store(2 * a);
        y = (a + c.z0 * s0 + c.z1 * s1) >> c.shift;
    }
    return y;
}

} // namespace

// ---------------------------------------------------------------------------
// Analysis
// ---------------------------------------------------------------------------

void VocoderAnalysis::reset() {
    decimator = {};
    decimated = 0;
    phase = 0;
    emphasisState = 0;
    bands = {};
    peak = {};
    envelope = {};
}

bool VocoderAnalysis::processAudio(int x) {
    const int64 in = dsp24::sext24(x);
    const int64 d0 = decimator[0];
    const int64 d1 = decimator[1];
    const int64 a = 460530 * in - 3827216 * d0 + 10373704 * d1;
    decimator = {decimator[1], store(2 * a)};
    const bool tick = phase == 3;
    if (tick) {
        const int64 b = a + (int64{1} << 23) * d0 + ((int64{1} << 24) - 2) * d1;
        decimated = store(2 * b);
    }
    phase = (phase + 1) & 3;
    return tick;
}

void VocoderAnalysis::controlTick() {
    using vocoder_tables::kEnvelopeK;
    using vocoder_tables::kEnvelopeOneMinusK;

    const int64 o = dsp24::sext24(decimated);
    int32 e = static_cast<int32>(o);
    if (emphasis) e = dsp24::storeShl(9104808 * o - 12912842 * int64{emphasisState}, 3);
    // Follows the input also when off, so switching on starts from a current value.
    emphasisState = static_cast<int32>((9104808 * o) >> 24);

    runBands(bands, e, [this](int j, int64 y) {
        const int64 d = store(dsp24::magnitude(y));
        const int32* k = &kEnvelopeK[3 * j];
        const int32* c = &kEnvelopeOneMinusK[3 * j];

        // Peak stage: rises at once, falls by one pole.
        const int64 jAcc = 2 * (c[0] * int64{peak[j]} + k[0] * d);
        peak[j] = dsp24::magnitude(jAcc) < dsp24::load(static_cast<int32>(d))
                      ? static_cast<int32>(d)
                      : store(jAcc);

        // The larger of a slow and a fast smoothing: rises fast, falls slowly.
        const int64 p = peak[j];
        const int64 v = envelope[j];
        const int64 slow = 2 * (c[1] * v + k[1] * p);
        const int64 fast = 2 * (c[2] * v + k[2] * p);
        envelope[j] = store(dsp24::magnitude(slow) < dsp24::magnitude(fast) ? fast : slow);
    });
}

// ---------------------------------------------------------------------------
// Synthesis
// ---------------------------------------------------------------------------

VocoderSynthesis::VocoderSynthesis() {
    for (int j = 0; j < 16; ++j) setBandSource(j, j + 1);
    setLevel(64);
    reset();
}

void VocoderSynthesis::reset() {
    downState = {};
    upState = {};
    decimated = 0;
    bankOut = 0;
    held = 0;
    bands = {};
}

void VocoderSynthesis::setBandSource(int band, int source) {
    if (band < 0 || band > 15) return;
    const int s = knob::clamp(source, 16);
    sourceIndex[band] = s > 0 ? s - 1 : 0;
    sourceMask[band] = s > 0 ? -1 : 0;
}

void VocoderSynthesis::setLevel(int value) {
    level = knob::clamp(value);
    gainWord = levelWord();
}

int32 VocoderSynthesis::levelWord() const {
    return vocoder_tables::kLevelTable[level];
}

int VocoderSynthesis::processAudio(int x, bool tick) {
    const int64 y4 = rateFilter(downState, dsp24::sext24(x));
    if (tick) {
        decimated = store(2 * y4);
        held = bankOut;
    }
    const int32 u = store(rateFilter(upState, held));
    return store(16 * int64{gainWord} * u);
}

void VocoderSynthesis::controlTick(const VocoderAnalysis& analysis) {
    int64 acc = 0;
    runBands(bands, decimated, [&](int j, int64 y) {
        const int32 env = analysis.envelope[sourceIndex[j]] & sourceMask[j];
        acc += 2 * int64{store(y)} * env;
    });
    bankOut = dsp24::storeShl(acc, 4);
}

// ---------------------------------------------------------------------------
// Stand-alone vocoder
// ---------------------------------------------------------------------------

void Vocoder::reset() {
    analysis.reset();
    synthesis.reset();
}

void Vocoder::setBandMap(const std::array<int, 16>& map) {
    for (int j = 0; j < 16; ++j) synthesis.setBandSource(j, map[j]);
}

int Vocoder::processSample(int modulator, int carrier) {
    const int32 m = dsp24::clampWord(modulator);
    const int32 c = dsp24::clampWord(carrier);
    const bool tick = analysis.processAudio(m);
    const int out = synthesis.processAudio(c, tick);
    if (tick) {
        analysis.controlTick();
        synthesis.controlTick(analysis);
    }
    return monitor ? m : out;
}

void Vocoder::process(const int* modulator, const int* carrier, int* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = processSample(modulator[i], carrier[i]);
}

} // namespace zarn
