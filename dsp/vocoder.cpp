#include "dsp/vocoder.h"

#include "dsp/isa.h"
#include "dsp/tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#ifdef ZARN_ISA_X86
#include <immintrin.h>
#endif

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

// ---------------------------------------------------------------------------
// Scalar reference: one band, one section after another
// ---------------------------------------------------------------------------

// One band-filter section on input accumulator x; c points at {a2, a1, b2, b1}.
// Returns the section's output accumulator.
inline int64 bandSection(const int32* c, int64& older, int64& newer, int64 x) {
    const int64 w2 = older;
    const int64 w1 = newer;
    const int64 a = x - 2 * c[0] * w2 - 2 * c[1] * w1;
    older = newer;
    newer = store(2 * a);
    return a + 2 * c[2] * w2 + 2 * c[3] * w1;
}

// Runs all sixteen band filters on the word e and hands each band's output
// accumulator to out(j, y).
template <class Out> inline void runBands(VocoderBandStates& st, int32 e, Out&& out) {
    {
        const int32* c = kBandFilters.data() + bandOffsets[0];
        int64 y = bandSection(c + 1, st.older[0][0], st.newer[0][0], 2 * int64{c[0]} * e);
        y = bandSection(c + 5, st.older[1][0], st.newer[1][0], y >> bandShifts[0][0]);
        out(0, y);
    }
#pragma GCC unroll 16
    for (int j = 1; j < 16; ++j) {
        const int32* c = kBandFilters.data() + bandOffsets[j];
        const auto& shift = bandShifts[j];
        int64 y = bandSection(c + 1, st.older[0][j], st.newer[0][j], 2 * int64{c[0]} * e);
        y = bandSection(c + 5, st.older[1][j], st.newer[1][j], y >> shift[0]);
        y = bandSection(c + 9, st.older[2][j], st.newer[2][j], y >> shift[1]);
        y = bandSection(c + 13, st.older[3][j], st.newer[3][j], y >> shift[2]);
        out(j, y);
    }
}

// The four sections in cascade on word x; `chain` 0 is the decimator, 1 the
// interpolator, whose section k keeps its states at 2k + chain. Returns the last
// section's accumulator.
inline int64 rateFilter(int64* older, int64* newer, int chain, int32 x) {
    int64 y = kRateInputGain * x;
    for (int k = 0; k < 4; ++k) {
        const RateSection& c = kRateSections[k];
        const int i = 2 * k + chain;
        const int64 s0 = older[i];
        const int64 s1 = newer[i];
        const int64 a = y - c.p0 * s0 + c.p1 * s1;
        older[i] = newer[i];
        newer[i] = store(2 * a);
        y = (a + c.z0 * s0 + c.z1 * s1) >> c.shift;
    }
    return y;
}

// ---------------------------------------------------------------------------
// Band-parallel form: each step runs on all sixteen bands at once
// ---------------------------------------------------------------------------

// The coefficients in the states' layout: [section][band], products pre-doubled.
// Per section the state path takes p = na2 * w2 + na1 * w1 (the negated a2 and a1)
// and the output path q = q2 * w2 + q1 * w1 (b - a), so that each is one sum of
// products of the states: the section's A is x + p and its output x + q.
// Band 0 has two sections; its sections 3 and 4 have zero coefficients and no
// shift, so they pass their input through unchanged (their states meet only zeros).
// Every entry fits 32 bits; 64-bit lanes let the products use the 32 x 32 -> 64
// multiply of the vector units without reshuffling.
struct BandLayout {
    alignas(64) int64 gain[16];
    alignas(64) int64 na2[4][16];
    alignas(64) int64 na1[4][16];
    alignas(64) int64 q2[4][16];
    alignas(64) int64 q1[4][16];
    alignas(64) int64 shift[3][16]; // after each section but the last
    alignas(64) int64 k[3][16];     // envelope pairs per stage: K and 2^23 - K
    alignas(64) int64 c[3][16];
};

BandLayout makeBandLayout() {
    using vocoder_tables::kEnvelopeK;
    using vocoder_tables::kEnvelopeOneMinusK;
    BandLayout l{};
    for (int j = 0; j < 16; ++j) {
        const int32* c = kBandFilters.data() + bandOffsets[j];
        l.gain[j] = 2 * c[0];
        for (int s = 0; s < (j == 0 ? 2 : 4); ++s) {
            const int64 a2 = c[1 + 4 * s], a1 = c[2 + 4 * s];
            const int64 b2 = c[3 + 4 * s], b1 = c[4 + 4 * s];
            l.na2[s][j] = -2 * a2;
            l.na1[s][j] = -2 * a1;
            l.q2[s][j] = 2 * (b2 - a2);
            l.q1[s][j] = 2 * (b1 - a1);
        }
        for (int s = 0; s < 3; ++s) l.shift[s][j] = bandShifts[j][s];
        for (int stage = 0; stage < 3; ++stage) {
            l.k[stage][j] = kEnvelopeK[3 * j + stage];
            l.c[stage][j] = kEnvelopeOneMinusK[3 * j + stage];
        }
    }
    return l;
}

const BandLayout& bandLayout() {
    static const BandLayout layout = makeBandLayout();
    return layout;
}

// The rate filters' coefficients per state slot, as the states lie: section k of
// the decimator and of the interpolator side by side. As in the bands, the state
// path is y + p with p = p1 * s1 - p0 * s0, and the output y + q with
// q = (p1 + z1) * s1 + (z0 - p0) * s0.
struct RateLayout {
    int64 p0[8], p1[8], q0[8], q1[8];
};

constexpr RateLayout makeRateLayout() {
    RateLayout l{};
    for (int i = 0; i < 8; ++i) {
        const RateSection& c = kRateSections[i / 2];
        l.p0[i] = c.p0;
        l.p1[i] = c.p1;
        l.q0[i] = c.z0 - c.p0;
        l.q1[i] = c.p1 + c.z1;
    }
    return l;
}
constexpr RateLayout kRateLayout = makeRateLayout();

// The band loops per instruction set, from one source. The baseline is the
// compiler's default target; its 64-bit products are whatever that target has.
// Their vectors never cross an interface, so the note on vector argument passing
// does not apply (it is given at the end of the file, so it stays off for all of it).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace lanes_baseline {
using V = int64 __attribute__((vector_size(16)));
using VI = int32 __attribute__((vector_size(8)));
constexpr int kWidth = 2;
constexpr bool kNativeShift = false;
constexpr bool kLowProducts = false;
inline V mulWide(V a, V b) {
    return a * b;
}
inline V mulWide2(V a, V b) {
    return a * b;
}
inline V gatherSources(const int32* envelope, const int32* sources, int c) {
    V v;
    for (int i = 0; i < kWidth; ++i) {
        const int32 s = sources[2 * (c * kWidth + i)];
        v[i] = s < 16 ? envelope[s] : 0;
    }
    return v;
}
inline int64 sumLanes(V v) {
    return v[0] + v[1];
}
#include "dsp/vocoder_lanes.inc"
} // namespace lanes_baseline

#ifdef ZARN_ISA_X86

ZARN_TARGET_BEGIN("avx2")
namespace lanes_avx2 {
using V = int64 __attribute__((vector_size(32)));
using VI = int32 __attribute__((vector_size(16)));
constexpr int kWidth = 4;
constexpr bool kNativeShift = false;
constexpr bool kLowProducts = true;
inline V mulWide(V a, V b) {
    return (V)_mm256_mul_epi32((__m256i)a, (__m256i)b);
}
using V2 = int64 __attribute__((vector_size(16)));
inline V2 mulWide2(V2 a, V2 b) {
    return (V2)_mm_mul_epi32((__m128i)a, (__m128i)b);
}
// Two eight-word permutes, one per half of the envelopes, and the one the index's
// bit 3 picks; a source of 16 or more gives zero.
inline V gatherSources(const int32* envelope, const int32* sources, int c) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(envelope));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(envelope + 8));
    const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources + 8 * c));
    const __m256 pick = _mm256_castsi256_ps(_mm256_slli_epi32(i, 28));
    const __m256i w = _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lo, i)),
                         _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(hi, i)), pick));
    return (V)_mm256_andnot_si256(_mm256_cmpgt_epi32(i, _mm256_set1_epi32(15)), w);
}
inline int64 sumLanes(V v) {
    const __m128i s =
        _mm_add_epi64(_mm256_castsi256_si128((__m256i)v), _mm256_extracti128_si256((__m256i)v, 1));
    return _mm_cvtsi128_si64(s) + _mm_extract_epi64(s, 1);
}
#include "dsp/vocoder_lanes.inc"
} // namespace lanes_avx2
ZARN_TARGET_END

ZARN_TARGET_BEGIN("avx512f,avx512vl")
// 256-bit vectors, for the arithmetic shifts and the masks of AVX-512: while 512-bit
// operations are in flight the processor closes one of its three vector ports, which
// the rate filters' pairs need more than the band loop gains from the width.
namespace lanes_avx512 {
using V = int64 __attribute__((vector_size(32)));
using VI = int32 __attribute__((vector_size(16)));
constexpr int kWidth = 4;
constexpr bool kNativeShift = true;
constexpr bool kLowProducts = true;
// The same 256-bit products and sum as the AVX2 set.
using lanes_avx2::mulWide;
using lanes_avx2::mulWide2;
using lanes_avx2::sumLanes;
using lanes_avx2::V2;
// One two-table permute of the envelopes; a source of 16 or more gives zero.
inline V gatherSources(const int32* envelope, const int32* sources, int c) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(envelope));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(envelope + 8));
    const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources + 8 * c));
    const __mmask8 keep = _mm256_cmplt_epi32_mask(i, _mm256_set1_epi32(16));
    return (V)_mm256_maskz_permutex2var_epi32(keep, lo, i, hi);
}
#include "dsp/vocoder_lanes.inc"
} // namespace lanes_avx512

// The analysis bank runs once per chain beside up to sixteen synthesis banks: for it
// the full width pays.
namespace lanes_avx512_wide {
using V = int64 __attribute__((vector_size(64)));
using VI = int32 __attribute__((vector_size(32)));
constexpr int kWidth = 8;
constexpr bool kNativeShift = true;
constexpr bool kLowProducts = true;
inline V mulWide(V a, V b) {
    // The zero-masking form: the plain one trips a false uninitialised warning.
    return (V)_mm512_maskz_mul_epi32(0xFF, (__m512i)a, (__m512i)b);
}
using lanes_avx512::mulWide2;
inline V gatherSources(const int32* envelope, const int32* sources, int c) {
    const __m512i env = _mm512_loadu_si512(envelope);
    const __m512i i = _mm512_loadu_si512(sources + 16 * c);
    return (V)_mm512_maskz_permutex2var_epi32(0xFFFF, env, i, _mm512_setzero_si512());
}
inline int64 sumLanes(V v) {
    using V4 = int64 __attribute__((vector_size(32)));
    using V2 = int64 __attribute__((vector_size(16)));
    const V4 h =
        __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7);
    const V2 s = __builtin_shufflevector(h, h, 0, 1) + __builtin_shufflevector(h, h, 2, 3);
    return s[0] + s[1];
}
#include "dsp/vocoder_lanes.inc"
} // namespace lanes_avx512_wide
ZARN_TARGET_END

#else
// Elsewhere the wide sets are never available; their rows run the baseline.
namespace lanes_avx2 = lanes_baseline;
namespace lanes_avx512 = lanes_baseline;
namespace lanes_avx512_wide = lanes_baseline;
#endif

using AnalysisBands = void (*)(const BandLayout&, VocoderBandStates&, int32, int32*, int32*);
using SynthesisBands = void (*)(VocoderBandStates&, VocoderRateStates&, const int32*,
                                const VocoderBandSources&);
using SynthesisAudio = int (*)(VocoderRateStates&, int32, int, bool);

} // namespace

// ---------------------------------------------------------------------------
// The bank steps, reference and band-parallel, and their dispatch
// ---------------------------------------------------------------------------

struct VocoderKernels {
    // The AVX2 loops keep only the low dword of each state word right (all that
    // their products read); the others read whole ones. A bank changing its set
    // sign-extends its states, so that every set goes on from the same words.
    static void settle(int64* words, int n) {
        for (int i = 0; i < n; ++i) words[i] = static_cast<int32>(words[i]);
    }
    static void settle(VocoderBandStates& st) {
        settle(&st.older[0][0], 4 * 16);
        settle(&st.newer[0][0], 4 * 16);
    }

    // Band input with the pre-emphasis; updates its memory.
    static int32 emphasise(VocoderAnalysis& an) {
        const int64 o = dsp24::sext24(an.decimated);
        int32 e = static_cast<int32>(o);
        if (an.emphasis) e = dsp24::storeShl(9104808 * o - 12912842 * int64{an.emphasisState}, 3);
        // Follows the input also when off, so switching on starts from a current value.
        an.emphasisState = static_cast<int32>((9104808 * o) >> 24);
        return e;
    }

    static void analysisTickScalar(VocoderAnalysis& an) {
        using vocoder_tables::kEnvelopeK;
        using vocoder_tables::kEnvelopeOneMinusK;

        runBands(an.bands, emphasise(an), [&an](int j, int64 y) {
            const int64 d = store(dsp24::magnitude(y));
            const int32* k = &kEnvelopeK[3 * j];
            const int32* c = &kEnvelopeOneMinusK[3 * j];

            // Peak stage: rises at once, falls by one pole.
            const int64 jAcc = 2 * (c[0] * int64{an.peak[j]} + k[0] * d);
            an.peak[j] = dsp24::magnitude(jAcc) < dsp24::load(static_cast<int32>(d))
                             ? static_cast<int32>(d)
                             : store(jAcc);

            // The larger of a slow and a fast smoothing: rises fast, falls slowly.
            const int64 p = an.peak[j];
            const int64 v = an.envelope[j];
            const int64 slow = 2 * (c[1] * v + k[1] * p);
            const int64 fast = 2 * (c[2] * v + k[2] * p);
            an.envelope[j] = store(dsp24::magnitude(slow) < dsp24::magnitude(fast) ? fast : slow);
        });
    }

    template <AnalysisBands bands> static void analysisTickLanes(VocoderAnalysis& an) {
        const int32 e = emphasise(an);
        bands(bandLayout(), an.bands, e, an.peak.data(), an.envelope.data());
    }

    static int synthesisAudioScalar(VocoderRateStates& st, int32 gain, int x, bool tick) {
        const int64 y4 = rateFilter(st.older, st.newer, 0, dsp24::sext24(x));
        if (tick) {
            st.decimated = store(2 * y4);
            st.held = st.bankOut;
        }
        const int32 u = store(rateFilter(st.older, st.newer, 1, static_cast<int32>(st.held)));
        return store(16 * int64{gain} * u);
    }

    static void synthesisTickScalar(VocoderBandStates& bands, VocoderRateStates& rate,
                                    const int32* envelope, const VocoderBandSources& sources) {
        int64 acc = 0;
        runBands(bands, static_cast<int32>(rate.decimated), [&](int j, int64 y) {
            const int32 env = envelope[sources.index[j]] & sources.mask[j];
            acc += 2 * int64{store(y)} * env;
        });
        rate.bankOut = dsp24::storeShl(acc, 4);
    }

    VocoderIsa isa;
    void (*analysisTick)(VocoderAnalysis&);
    // Called straight from processAudio, with the states it works on.
    SynthesisAudio synthesisAudio;
    // Called straight from controlTick, with what it works on.
    SynthesisBands synthesisTick;
};

namespace {

template <VocoderIsa isa, AnalysisBands a, SynthesisAudio r, SynthesisBands s>
constexpr VocoderKernels lanes() {
    return {isa, VocoderKernels::analysisTickLanes<a>, r, s};
}

// One row per VocoderIsa, in its order.
constexpr VocoderKernels kKernels[kVocoderIsaCount] = {
    {VocoderIsa::Scalar, VocoderKernels::analysisTickScalar, VocoderKernels::synthesisAudioScalar,
     VocoderKernels::synthesisTickScalar},
    lanes<VocoderIsa::Baseline, lanes_baseline::analysisBands, lanes_baseline::synthesisAudio,
          lanes_baseline::synthesisBands>(),
    lanes<VocoderIsa::Avx2, lanes_avx2::analysisBands, lanes_avx2::synthesisAudio,
          lanes_avx2::synthesisBands>(),
    lanes<VocoderIsa::Avx512, lanes_avx512_wide::analysisBands, lanes_avx512::synthesisAudio,
          lanes_avx512::synthesisBands>(),
};

} // namespace

const VocoderKernels* vocoderKernels(VocoderIsa isa) {
    return &kKernels[static_cast<int>(isa)];
}

namespace {
// The instruction set each VocoderIsa needs, in its order.
constexpr isa::Set kNeeds[kVocoderIsaCount] = {isa::Set::baseline, isa::Set::baseline,
                                               isa::Set::avx2, isa::Set::avx512};
} // namespace

bool vocoderIsaAvailable(VocoderIsa set) {
    const int i = static_cast<int>(set);
    return i >= 0 && i < kVocoderIsaCount && isa::machineHas(kNeeds[i]);
}

// The widest of AVX-512 and AVX2 that may run, else the scalar loops: the baseline
// lanes, without a 32 x 32 -> 64 vector product, lose to them.
VocoderIsa vocoderBestIsa() {
    static const VocoderIsa best = isa::usable(isa::Set::avx512) ? VocoderIsa::Avx512
                                   : isa::usable(isa::Set::avx2) ? VocoderIsa::Avx2
                                                                 : VocoderIsa::Scalar;
    return best;
}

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

bool VocoderAnalysis::setInstructionSet(VocoderIsa set) {
    if (!vocoderIsaAvailable(set)) return false;
    kernels = vocoderKernels(set);
    VocoderKernels::settle(bands);
    return true;
}

VocoderIsa VocoderAnalysis::instructionSet() const {
    return kernels->isa;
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
    kernels->analysisTick(*this);
}

namespace {

template <typename Word, std::size_t N> bool allZero(const Word (&words)[N]) {
    return std::all_of(std::begin(words), std::end(words), [](Word w) { return w == 0; });
}

bool allZero(const VocoderBandStates& s) {
    for (int i = 0; i < 4; ++i)
        if (!allZero(s.older[i]) || !allZero(s.newer[i])) return false;
    return true;
}

} // namespace

bool VocoderAnalysis::atRest() const {
    const auto zero = [](const std::array<int32, 16>& a) { return a == std::array<int32, 16>{}; };
    return decimator[0] == 0 && decimator[1] == 0 && decimated == 0 && emphasisState == 0 &&
           zero(peak) && zero(envelope) && allZero(bands);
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
    rate = {};
    bands = {};
}

bool VocoderSynthesis::setInstructionSet(VocoderIsa set) {
    if (!vocoderIsaAvailable(set)) return false;
    kernels = vocoderKernels(set);
    VocoderKernels::settle(bands);
    VocoderKernels::settle(rate.older, 8);
    VocoderKernels::settle(rate.newer, 8);
    return true;
}

VocoderIsa VocoderSynthesis::instructionSet() const {
    return kernels->isa;
}

void VocoderSynthesis::setBandSource(int band, int source) {
    if (band < 0 || band > 15) return;
    const int s = knob::clamp(source, 16);
    sources.index[band] = s > 0 ? s - 1 : 0;
    sources.mask[band] = s > 0 ? -1 : 0;
    sources.lanes[2 * band] = s > 0 ? s - 1 : VocoderBandSources::kNone;
}

void VocoderSynthesis::setLevel(int value) {
    level = knob::clamp(value);
    gainWord = levelWord();
}

int32 VocoderSynthesis::levelWord() const {
    return vocoder_tables::kLevelTable[level];
}

int VocoderSynthesis::processAudio(int x, bool tick) {
    return kernels->synthesisAudio(rate, gainWord, x, tick);
}

void VocoderSynthesis::controlTick(const VocoderAnalysis& analysis) {
    kernels->synthesisTick(bands, rate, analysis.envelope.data(), sources);
}

bool VocoderSynthesis::atRest() const {
    // Whole 64-bit lanes: a lane whose high half a band loop left stale counts as busy.
    return rate.decimated == 0 && rate.bankOut == 0 && rate.held == 0 && allZero(rate.older) &&
           allZero(rate.newer) && allZero(bands);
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
