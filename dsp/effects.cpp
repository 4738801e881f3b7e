/*
 * Derives fixed-point words from knob settings and runs audio through a modulated-delay chorus, a
 * chain of all-pass stages with feedback and a cubic overdrive; the ring modulator, wave wrapper,
 * mixers, crossfade and pan get their knob and word handling here. A knob setter derives words by
 * a law, while setWord writes a word past the knob. The three sample processors do their slower
 * coefficient work in controlTick, which must run before the sample that finds it due. Phasers run
 * singly, in interleaved groups or in AVX-512 lanes on the same state, so the stage arithmetic has
 * to stay identical in each path.
 */
#include "dsp/effects.h"

#include "dsp/isa.h"
#include "dsp/tables.h"

#include <algorithm>

#ifdef ZARN_ISA_X86
#include <immintrin.h>
#endif

namespace zarn {
namespace {

using namespace dsp24;
using vo_tables::kChorusInterp;
using vo_tables::kExpFine;
using vo_tables::kExpSemitone;
using vo_tables::kLevel;
using vo_tables::kPhaserCenter;
using vo_tables::kPhaserRate;

} // namespace

// ---------------------------------------------------------------------------
// StereoChorus
// ---------------------------------------------------------------------------

StereoChorus::StereoChorus(uint32 state) {
    setDefaults(*this);
    reset(state);
}

// The dry level depends on the wet one, so changes of the amount have to come through here to keep
// the pair matched. A wet word of 0 leaves the dry path at kMax.
void StereoChorus::setWet(int32 w) {
    wetWord = w;
    dryWord = kMax - (w >> 1); // half dry at full wet
}

// The amount's word sets two words, through setWet.
constexpr WordRow<StereoChorus> StereoChorus::wordRows[] = {
    {&StereoChorus::rateWord, [](int k) { return k * 8; }},
    {.law = knob::linear},
    {},
};

// Both words are derived again from their knobs on any accepted change, so a word written by
// setWord lasts only until the next knob is set, even if that is the other knob.
void StereoChorus::setParam(Param p, int value) {
    if (storeKnob(params, knobs, p, value) < 0) return;
    rateWord = word(Param::detune);
    setWet(word(Param::amount));
}

// Evaluates the law on the stored knob and does not look at rateWord or wetWord, so after setWord
// it still reports the knob's own value.
int32 StereoChorus::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void StereoChorus::setWord(Param p, int32 w) {
    if (p == Param::amount)
        setWet(prow::written(w));
    else
        prow::setWord(wordRows, *this, p, w);
}

// The phase wraps at 24 bits, so a cycle takes 2^24 / rateWord ticks: knob 127 gives a rate of
// 1016 and about 16513 ticks. A rate of 0 freezes the taps where they are.
void StereoChorus::controlTick() {
    lfoPhase = static_cast<int32>((int64{lfoPhase} + rateWord) & 0xFFFFFF);
    placeTaps();
}

// Splits each position into whole samples and a fraction in 1/32 steps, with 2^39 units to a
// sample. The result depends on lfoPhase alone, so it can be skipped for several ticks and made
// good by one call.
void StereoChorus::placeTaps() {
    tapsBehind = 0;
    const auto tapAt = [](int64 v) {
        return Tap{static_cast<int32>(v >> 39), static_cast<int32>((v >> 34) & 31)};
    };
    // Taps 2 and 3 run a quarter cycle behind 0 and 1.
    for (int side = 0; side < 2; ++side) {
        // Sign-extending the 24-bit phase and taking its magnitude folds the sawtooth into a
        // triangle. At phase 0x400000, t is 126 samples, so for side 0 the falling tap sits at 126
        // and the rising one at 126.5, which is offset 126 with row 16.
        const int64 t = magnitude(sext24(lfoPhase + side * 0x400000)) * 63 * (int64{1} << 18);
        const int64 falling = 63 * (int64{1} << 41) - t; // 252 .. 0 samples
        const int64 rising = (t >> 24) * 3 * (int64{1} << 22) + (int64{1} << 44); // 32 .. 221
        taps[2 * side] = tapAt(falling);
        taps[2 * side + 1] = tapAt(rising);
    }
}

// Interpolates over four neighbouring samples, older ones at higher indices. The mask wraps only
// the first index, so the other three can run past kLength - 1 into the copies that processSample
// keeps there.
int32 StereoChorus::readTap(Tap tap) const {
    const int64 base = (int64{writePos} + tap.offset) & (kLength - 1);
    const int32* weights = &kChorusInterp[4 * (tap.row & 31)];
    int64 acc = 0;
    for (int m = 0; m < 4; ++m) acc += mul(line[base + m], weights[m]);
    return rndOne(acc);
}

Stereo StereoChorus::processSample(int x) {
    if (controlDue(count)) controlTick();

    // The write position moves downwards, which makes writePos + offset the sample written that
    // many calls ago. The mask works as a wrap only while kLength is a power of two.
    writePos = (writePos - 1) & (kLength - 1);
    line[writePos] = x;
    // The start of the line is repeated after its end, so readTap can run over the end without
    // wrapping each index.
    if (writePos < kMirror) line[writePos + kLength] = x;

    // This exit comes after the tick and the write, so the LFO and the delay line stay current and
    // the effect resumes with real history when the switch goes back.
    if (knobs[2]) return {x, x}; // reading the taps changes nothing
    int32 t[4];
    for (int i = 0; i < 4; ++i) t[i] = readTap(taps[i]);

    // The two taps of a side are summed and clamped to a word before the wet gain, and the final
    // store limits the sum with the dry signal.
    const int64 dry = mul(x, dryWord);
    return {store(dry + mul(wetWord, clampWord(int64{t[0]} + t[1]))),
            store(dry + mul(wetWord, clampWord(int64{t[2]} + t[3])))};
}

// Looks at the whole line, the mirrored copies included. The LFO phase does not count, since a
// line of zeros gives zero from the taps wherever they are.
bool StereoChorus::atRest() const {
    return std::all_of(std::begin(line), std::end(line), [](int32 w) { return w == 0; });
}

// Needed before taps are read again after the phase has moved without them; one placement from the
// current phase is enough, however many ticks went by.
void StereoChorus::wake() {
    if (tapsBehind) placeTaps();
}

// Clears the audio and takes the low 24 bits of the seed as the starting LFO phase, so differently
// seeded instances can start apart. The knob words are kept, and the taps stay at offset 0 until
// they are next placed.
void StereoChorus::reset(uint32 state) {
    for (auto& w : line) w = 0;
    for (auto& tap : taps) tap = {};
    tapsBehind = 0;
    writePos = 0;
    count = 0;
    lfoPhase = static_cast<int32>(state & 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// Phaser
// ---------------------------------------------------------------------------

Phaser::Feedback Phaser::feedbackWords(int w) {
    // The feedback gain is about 1.98 times the word, and the two mix words start from 0x400000
    // and move apart by equal amounts. A word of 0 gives no feedback and an even mix.
    const int64 v = w;
    const int64 gain = 2 * ((v * 16609444) >> 24);
    if (v >= 0) {
        const int64 shift = 2 * ((v * 2516582) >> 24);
        // Positive feedback moves the mix by only about 0.3 of the word. For 0x200000 the gain is
        // 4152360, the shift 629144, and the mix words come out as 3565160 and 4823448.
        return {static_cast<int32>(gain), static_cast<int32>(0x400000 - shift),
                static_cast<int32>(std::min<int64>(0x400000 + shift, kMax))};
    }
    // Negative feedback moves the mix by the full word: -0x200000 gives 0x200000 and 0x600000. The
    // cap keeps the larger one within a word.
    return {static_cast<int32>(gain), static_cast<int32>(0x400000 + v),
            static_cast<int32>(std::min<int64>(0x400000 - v, kMax))};
}

// setParam may find that a knob needs no update, so the explicit update makes sure that the words
// and fb have been derived at least once.
Phaser::Phaser() {
    setDefaults(*this);
    update();
    reset();
}

// The law of each Param's word; null for the switches and `peaks`, which have none.
constexpr int32 (*const Phaser::laws[])(int) = {
    [](int k) { return kPhaserRate[k]; },
    nullptr, // lfo
    knob::linear,
    [](int k) { return kPhaserCenter[k]; },
    knob::linear,
    [](int k) { return k > 0 ? k * 65536 - 0x400000 : -0x3FFFFF; },
    nullptr, // peaks
    [](int k) { return k * 16384; },
    nullptr, // bypass
    knob::linear,
    [](int k) { return kLevel[k]; },
};

// A placement still owed from passTick is made first, with the words that were in force at that
// tick; the new value then takes effect from the next tick on.
void Phaser::setParam(Param p, int value) {
    wake();
    // A knob set again to what it holds changes no word unless setWord overrode one.
    if (prow::knobNeedsUpdate(params, knobs, p, value, overrides)) update();
}

// Derives every word that has a law, not just the changed one, so it also drops all overrides made
// by setWord. fb has to follow, as it is computed from the feedback word.
void Phaser::update() {
    for (std::size_t i = 0; i < std::size(laws); ++i)
        if (laws[i]) words[i] = laws[i](knobs[i]);
    fb = feedbackWords(words[static_cast<int>(Param::feedback)]);
    overrides = 0;
}

// Answers from the knob and ignores an override in words; a parameter without a law returns its
// plain knob value, and an unknown one 0.
int32 Phaser::word(Param p) const {
    const int i = paramIndex(params, p);
    if (i < 0) return 0;
    return laws[i] ? laws[i](knobs[i]) : knobs[i];
}

// Parameters without a law ignore the write. As in setParam, the owed placement must be made
// before the word changes, or it would use the new word for an old tick.
void Phaser::setWord(Param p, int32 w) {
    const int i = paramIndex(params, p);
    if (i < 0 || !laws[i]) return;
    wake();
    words[i] = prow::written(w);
    if (p == Param::feedback) fb = feedbackWords(words[i]);
    // Comparing with the law means that writing the value the knob already stands for does not
    // count as an override.
    prow::markOverride(overrides, i, words[i] != laws[i](knobs[i]));
}

// The stages are placed from the phase before the advance. Clearing behind.due discards an older
// owed placement, which this one replaces.
void Phaser::controlTick(int cfMod, int spreadMod) {
    const int32 phase = lfoPhase;
    lfoPhase = static_cast<int32>((int64{phase} + words[static_cast<int>(Param::rate)]) & 0xFFFFFF);
    behind.due = 0;
    placeStages(phase, cfMod, spreadMod);
}

// Advances the LFO exactly as controlTick does but only records the inputs of placeStages,
// including the phase before the advance.
void Phaser::passTick(int cfMod, int spreadMod) {
    // The stages hold zeros here: only the last tick's frequency and damping will be
    // heard, placed when the stages run again or a setter changes their words.
    behind = {lfoPhase, cfMod, spreadMod, 1};
    lfoPhase =
        static_cast<int32>((int64{lfoPhase} + words[static_cast<int>(Param::rate)]) & 0xFFFFFF);
}

// Replays only the latest skipped tick. That is sufficient because placeStages overwrites coefA
// and damp completely and reads neither of their earlier values.
void Phaser::wake() {
    if (!behind.due) return;
    behind.due = 0;
    placeStages(behind.phase, behind.cfMod, behind.spreadMod);
}

void Phaser::placeStages(int32 phase, int cfMod, int spreadMod) {
    int64 d = mul(words[static_cast<int>(Param::cfMod)], cfMod);
    if (knobs[static_cast<int>(Param::lfo)]) {
        // The triangle is -0x200000 at phase 0, 0 at 0x400000 and +0x200000 at half a cycle, so
        // the depth swings the frequency both ways around the centre.
        const int64 triangle = (2 * magnitude(sext24(phase)) - 0x800000) >> 2; // +-0x200000
        d += mul(words[static_cast<int>(Param::depth)], triangle);
    }

    // Exponential frequency factor: 1/128 semitone steps, 2^16 at no sweep.
    const int64 e = std::clamp(4 * d, kAccMin, load(kMax));
    // The high bits select the semitone around entry 188 and the next seven bits the fraction. The
    // shift rounds down, so a sweep of -2^34 becomes entry 187 with fine step 127, one step below
    // none.
    const int32 factor = store(mul(kExpFine[(e >> 34) & 127], kExpSemitone[188 + (e >> 41)]));

    // With the factor at 2^16, the multiplication by 256 and the store's 24-bit shift cancel out
    // and leave the centre word itself. The lowest table entry is the floor, however far the
    // modulation sweeps down.
    coefA = std::max<int32>(
        kPhaserCenter[0], store(int64{factor} * words[static_cast<int>(Param::centerFreq)] * 256));
    const int32 spread = std::max<int32>(
        0x30000, store(4 * (load(words[static_cast<int>(Param::spread)]) +
                            mul(words[static_cast<int>(Param::spreadMod)], spreadMod))));
    // Scales the spread by 1 - coefA / 2^24, so coefA has to be final by now. With coefA at
    // 0x400000 the damping is three quarters of the spread.
    damp = store(load(spread) - int64{spread} * coefA);
}

namespace {

// One all-pass stage on its two state words; returns the stage's output.
[[gnu::always_inline]] inline int64 phaserStage(int32& s1, int32& s2, int32 coefA, int32 damp,
                                                int64 acc) {
    // The new low and high parts both use the band value from before this sample, while the
    // returned sum uses the updated one; swapping these steps changes the filter. low stays at
    // full precision in the sum and is clamped only when stored as state.
    const int32 band = s2;
    const int64 low = load(s1) + mul(coefA, band);
    const int32 high = storeOne(acc - 4 * int64{damp} * band - low);
    s1 = storeOne(low);
    s2 = storeOne(load(band) + mul(coefA, high));
    return low + load(high) - 4 * int64{damp} * s2;
}

} // namespace

// With these words at zero and no input, each stage returns zero and leaves its state at zero,
// which is the condition passTick relies on.
bool Phaser::atRest() const {
    const auto zero = [](int32 w) { return w == 0; };
    return lastOut == 0 && std::all_of(std::begin(st1), std::end(st1), zero) &&
           std::all_of(std::begin(st2), std::end(st2), zero);
}

int Phaser::processSample(int x, int cfMod, int spreadMod) {
    if (controlDue(count)) controlTick(cfMod, spreadMod);

    const int64 h = mul(x, words[static_cast<int>(Param::inputLevel)]);
    const int32 in = store(h);

    // The stages run at an eighth of the input scale to leave headroom for the feedback.
    int64 acc = (h >> 3) + mul(fb.gain, lastOut);
    int32 out = 0;
    // All stages run even after the tapped one, so their states stay current when the tap moves. A
    // tap number of kStages or more would leave out at 0.
    const int tapAfter = knobs[static_cast<int>(Param::peaks)];
    for (int j = 0; j < kStages; ++j) {
        acc = phaserStage(st1[j], st2[j], coefA, damp, acc);
        if (j == tapAfter) out = store(acc);
    }
    lastOut = out;

    // Bypass still applies the input level and comes after the stages have run, so feedback and
    // filter state carry on underneath.
    if (knobs[static_cast<int>(Param::bypass)]) return in;
    // mul doubles its product, so the factor 16 is eight times a mul and undoes the eighth scale
    // at which the stages ran.
    return store(16 * int64{fb.wetMix} * out + mul(fb.dryMix, in));
}

// processSample of K phasers with their stages interleaved: each stage of one phaser
// runs next to the same stage of the others.
template <int K>
void Phaser::processGroup(Phaser* const* ph, int32* x, const int32* cfMod, const int32* spreadMod) {
    // The K phasers must be distinct objects, because every lane reads its lastOut before any lane
    // writes one back.
    int64 acc[K];
    int64 tapped[K] = {}; // the accumulator after the tapped stage
    int32 in[K];
    int32 coef[K];
    int32 dmp[K];
    int tapAfter[K];
    for (int i = 0; i < K; ++i) {
        Phaser& p = *ph[i];
        // The tick may place new coefficients, so it has to come before coefA and damp are copied
        // for the stage loop.
        if (controlDue(p.count)) p.controlTick(cfMod[i], spreadMod[i]);
        const int64 h = mul(x[i], p.words[static_cast<int>(Param::inputLevel)]);
        in[i] = store(h);
        acc[i] = (h >> 3) + mul(p.fb.gain, p.lastOut);
        coef[i] = p.coefA;
        dmp[i] = p.damp;
        tapAfter[i] = p.knobs[static_cast<int>(Param::peaks)];
    }
    for (int j = 0; j < kStages; ++j) {
        for (int i = 0; i < K; ++i) {
            acc[i] = phaserStage(ph[i]->st1[j], ph[i]->st2[j], coef[i], dmp[i], acc[i]);
            tapped[i] = j == tapAfter[i] ? acc[i] : tapped[i];
        }
    }
    for (int i = 0; i < K; ++i) {
        Phaser& p = *ph[i];
        const int32 out = tapAfter[i] < kStages ? store(tapped[i]) : 0;
        p.lastOut = out;
        x[i] = p.knobs[static_cast<int>(Param::bypass)]
                   ? in[i]
                   : store(16 * int64{p.fb.wetMix} * out + mul(p.fb.dryMix, in[i]));
    }
}

#ifdef ZARN_ISA_X86

// Up to sixteen phasers in lane order: the steps before and after the stages run per
// phaser as processSample has them, the stages on two vectors of eight 64-bit lanes.
// Lanes past the last phaser hold zeros and are dropped.
struct PhaserLanes {
    static constexpr int kWidth = 16;
    // One row per stage and one column per phaser, so a vector load picks up the same word of
    // eight phasers. The 64-byte alignment is required by the aligned loads and stores.
    struct Words {
        alignas(64) int64 st1[Phaser::kStages][kWidth];
        alignas(64) int64 st2[Phaser::kStages][kWidth];
        alignas(64) int64 acc[kWidth];
        alignas(64) int64 tapped[kWidth];
        alignas(64) int64 coef[kWidth];
        alignas(64) int64 damp[kWidth];
        alignas(64) int64 tap[kWidth];
        int32 in[kWidth];
    };

    static void enter(Phaser* const* ph, int m, const int32* x, const int32* cfMod,
                      const int32* spreadMod, Words& w) {
        for (int i = 0; i < kWidth; ++i) {
            // Words arrives uninitialised and the vectors always compute all sixteen lanes, so
            // unused ones get defined zeros. Their in entry stays unset, as leave reads only the
            // first m.
            if (i >= m) {
                for (int j = 0; j < Phaser::kStages; ++j) w.st1[j][i] = w.st2[j][i] = 0;
                w.acc[i] = w.coef[i] = w.damp[i] = w.tap[i] = 0;
                continue;
            }
            Phaser& p = *ph[i];
            if (controlDue(p.count)) p.controlTick(cfMod[i], spreadMod[i]);
            const int64 h = mul(x[i], p.words[static_cast<int>(Phaser::Param::inputLevel)]);
            w.in[i] = dsp24::store(h);
            w.acc[i] = (h >> 3) + mul(p.fb.gain, p.lastOut);
            w.coef[i] = p.coefA;
            w.damp[i] = p.damp;
            w.tap[i] = p.knobs[static_cast<int>(Phaser::Param::peaks)];
            for (int j = 0; j < Phaser::kStages; ++j) {
                w.st1[j][i] = p.st1[j];
                w.st2[j][i] = p.st2[j];
            }
        }
    }

    // Must get the same phasers and count as enter, since only here do the stage states and the
    // feedback sample return to the objects.
    static void leave(Phaser* const* ph, int m, const Words& w, int32* x) {
        for (int i = 0; i < m; ++i) {
            Phaser& p = *ph[i];
            for (int j = 0; j < Phaser::kStages; ++j) {
                p.st1[j] = static_cast<int32>(w.st1[j][i]);
                p.st2[j] = static_cast<int32>(w.st2[j][i]);
            }
            const int32 out = w.tap[i] < Phaser::kStages ? dsp24::store(w.tapped[i]) : 0;
            p.lastOut = out;
            x[i] = p.knobs[static_cast<int>(Phaser::Param::bypass)]
                       ? w.in[i]
                       : dsp24::store(16 * int64{p.fb.wetMix} * out + mul(p.fb.dryMix, w.in[i]));
        }
    }

    static void stagesAvx512(Words& w);
};

// The functions up to ZARN_TARGET_END use AVX-512 instructions and are reached only when
// processEach is given Lanes::avx512.
ZARN_TARGET_BEGIN("avx512f")
// GCC 12's AVX-512 intrinsics fill their unmasked results from a self-initialised
// placeholder, which its uninitialised-use warning takes for a fault.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// storeOne in every lane: the clamp to the accumulator range, then the shift.
inline __m512i storeLanes(__m512i acc) {
    const __m512i lo = _mm512_set1_epi64(kAccMin);
    const __m512i hi = _mm512_set1_epi64(kAccMax);
    return _mm512_srai_epi64(_mm512_min_epi64(_mm512_max_epi64(acc, lo), hi), 24);
}

inline __m512i loadLanes(__m512i word) {
    return _mm512_slli_epi64(word, 24);
}

// The lanes' words are sign-extended, so the low halves' products are exact.
inline __m512i mulLanes(__m512i a, __m512i b) {
    // This is the bare product without the doubling of mul, so callers shift it left by 1 to match
    // mul, or by 2 for the factor 4 on the damping.
    return _mm512_mul_epi32(a, b);
}

inline __m512i at(const int64* p) {
    return _mm512_load_si512(p);
}

} // namespace

// phaserStage in the lanes, the two vectors side by side.
void PhaserLanes::stagesAvx512(Words& w) {
    // Has to follow phaserStage step by step, with the same clamps and the same old and new band
    // values; a change to either one belongs in both, or a phaser would sound different depending
    // on its group.
    constexpr int kVectors = kWidth / 8;
    __m512i acc[kVectors], tapped[kVectors], coef[kVectors], damp[kVectors], tap[kVectors];
    for (int g = 0; g < kVectors; ++g) {
        acc[g] = at(w.acc + 8 * g);
        tapped[g] = _mm512_setzero_si512();
        coef[g] = at(w.coef + 8 * g);
        damp[g] = at(w.damp + 8 * g);
        tap[g] = at(w.tap + 8 * g);
    }
    for (int j = 0; j < Phaser::kStages; ++j) {
        for (int g = 0; g < kVectors; ++g) {
            const __m512i band = at(w.st2[j] + 8 * g);
            const __m512i low = _mm512_add_epi64(loadLanes(at(w.st1[j] + 8 * g)),
                                                 _mm512_slli_epi64(mulLanes(coef[g], band), 1));
            const __m512i high = storeLanes(_mm512_sub_epi64(
                _mm512_sub_epi64(acc[g], _mm512_slli_epi64(mulLanes(damp[g], band), 2)), low));
            const __m512i s2 = storeLanes(
                _mm512_add_epi64(loadLanes(band), _mm512_slli_epi64(mulLanes(coef[g], high), 1)));
            _mm512_store_si512(w.st1[j] + 8 * g, storeLanes(low));
            _mm512_store_si512(w.st2[j] + 8 * g, s2);
            acc[g] = _mm512_sub_epi64(_mm512_add_epi64(low, loadLanes(high)),
                                      _mm512_slli_epi64(mulLanes(damp[g], s2), 2));
            // Each lane can have its own tap, so a mask keeps the accumulator just where the tap
            // equals this stage and leaves other lanes' earlier results alone.
            const __mmask8 here = _mm512_cmpeq_epi64_mask(tap[g], _mm512_set1_epi64(j));
            tapped[g] = _mm512_mask_blend_epi64(here, tapped[g], acc[g]);
        }
    }
    for (int g = 0; g < kVectors; ++g) _mm512_store_si512(w.tapped + 8 * g, tapped[g]);
}

#pragma GCC diagnostic pop
ZARN_TARGET_END

#endif

void Phaser::processEach(Lanes lanes, Phaser* const* ph, int n, int32* x, const int32* cfMod,
                         const int32* spreadMod) {
    int i = 0;
#ifdef ZARN_ISA_X86
    // Fewer than eight phasers fill too few lanes to pay for the trip through them.
    if (lanes == Lanes::avx512) {
        // With 21 phasers the first pass takes 16 and the remaining 5 go to the scalar groups;
        // with 12, one pass takes them all and leaves four lanes empty.
        for (; n - i >= 8; i += PhaserLanes::kWidth) {
            const int m = std::min(PhaserLanes::kWidth, n - i);
            PhaserLanes::Words w;
            PhaserLanes::enter(ph + i, m, x + i, cfMod + i, spreadMod + i, w);
            PhaserLanes::stagesAvx512(w);
            PhaserLanes::leave(ph + i, m, w, x + i);
        }
        // A partly filled pass still advances i by the full width, 16 for 12 phasers, so it is
        // brought back to n before the loops below use it.
        i = std::min(i, n);
    }
#endif
    (void)lanes;
    for (; i + kSideBySide <= n; i += kSideBySide)
        processGroup<kSideBySide>(ph + i, x + i, cfMod + i, spreadMod + i);
    for (; i + 2 <= n; i += 2) processGroup<2>(ph + i, x + i, cfMod + i, spreadMod + i);
    if (i < n) processGroup<1>(ph + i, x + i, cfMod + i, spreadMod + i);
}

// Callers that choose the lanes themselves need this check first, as processEach runs the
// requested kind without testing the machine.
bool Phaser::lanesAvailable(Lanes lanes) {
    switch (lanes) {
    case Lanes::portable:
        return true;
#ifdef ZARN_ISA_X86
    case Lanes::avx512:
        return isa::machineHas(isa::Set::avx512);
#endif
    default:
        return false;
    }
}

namespace {
// Chosen once at static initialisation, so the per-sample call does not query the processor.
const Phaser::Lanes kPhaserLanes =
    isa::usable(isa::Set::avx512) ? Phaser::Lanes::avx512 : Phaser::Lanes::portable;
} // namespace

void Phaser::processEach(Phaser* const* ph, int n, int32* x, const int32* cfMod,
                         const int32* spreadMod) {
    processEach(kPhaserLanes, ph, n, x, cfMod, spreadMod);
}

// Words, overrides and fb are kept. Clearing behind matters, since a leftover owed placement would
// bring coefficients from the old phase back at the next wake.
void Phaser::reset() {
    lfoPhase = 0;
    coefA = 0;
    damp = 0;
    for (int j = 0; j < kStages; ++j) st1[j] = st2[j] = 0;
    lastOut = 0;
    behind = {};
    count = 0;
}

// ---------------------------------------------------------------------------
// Overdrive
// ---------------------------------------------------------------------------

Overdrive::Overdrive() {
    setDefaults(*this);
    reset();
}

constexpr WordRow<Overdrive> Overdrive::wordRows[] = {
    {&Overdrive::modWord, knob::linear},
    {&Overdrive::driveWord, knob::quarter},
};

// The words are read only in controlTick, so a change is heard from the next tick on.
void Overdrive::setParam(Param p, int value) {
    if (storeKnob(params, knobs, p, value) >= 0) prow::refresh(wordRows, *this, knobs, p);
}

int32 Overdrive::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void Overdrive::setWord(Param p, int32 w) {
    prow::setWord(wordRows, *this, p, w);
}

void Overdrive::controlTick(int mod) {
    const int64 g = 4 * (load(driveWord) + mul(modWord, mod));
    // The limit 2^43 corresponds to a drive of 0x80000. Modulation can push g below zero, and the
    // branch then treats it as no drive instead of inverting the signal.
    if (g <= int64{1} << 43) {
        // Drive up to 1/16: a soft cubic term and no clipping.
        const int64 b = std::max<int64>(g, 0) >> 24;
        driveNow = static_cast<int32>(b);
        clipLevel = kMax;
        // At b = 0x80000 the cubic part is 2048 and the sum 6144, the same as (3 * e) >> 8 gives
        // for that drive, so cubicGain has no step between the branches.
        cubicGain = static_cast<int32>(((b * ((2 * b * b) >> 24)) * 2 >> 24) + 4096);
        return;
    }
    // Clip at (1/8) / drive, at 1/128 resolution.
    const int64 e = std::min(g, load(kMax)) >> 24;
    clipLevel = static_cast<int32>(std::min<int64>(65536 * ((int64{1} << 27) / e), kMax));
    driveNow = static_cast<int32>(e);
    cubicGain = static_cast<int32>((3 * e) >> 8);
}

int Overdrive::processSample(int x, int mod) {
    if (controlDue(count)) controlTick(mod);

    const int32 top = std::max(clipLevel, 0x200000);
    if (magnitude(x) > clipLevel) return x > 0 ? store(mul(top, kMax)) : -top;

    // A cubicGain of 4096 is unity, because the later shift by 12 turns x * 2^12 into x at
    // accumulator scale. With no drive the cube vanishes and only that linear term remains.
    const int32 y = store(mul(x, driveNow));
    const int64 square = store(mul(y, y));
    const int64 cube = y * square;
    const int32 shaped = storeShl(int64{x} * cubicGain - cube, 12);
    return store(mul(shaped, top));
}

// These are the values controlTick sets for a drive of zero, so the effect starts linear until the
// first tick.
void Overdrive::reset() {
    clipLevel = kMax;
    cubicGain = 4096;
    count = 0;
    driveNow = 0;
}

// ---------------------------------------------------------------------------
// RingMod
// ---------------------------------------------------------------------------

RingMod::RingMod() {
    setDefaults(*this);
}

constexpr WordRow<RingMod> RingMod::wordRows[] = {
    {&RingMod::depthModWord, [](int k) { return k * 65536; }},
    {&RingMod::depthWord, [](int k) { return k * 16384 - 0x100000; }},
};

// The depth law is centred: knob 64 gives 64 * 16384 - 0x100000 = 0, and knob 0 gives -0x100000.
void RingMod::setParam(Param p, int value) {
    if (storeKnob(params, knobs, p, value) >= 0) prow::refresh(wordRows, *this, knobs, p);
}

int32 RingMod::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void RingMod::setWord(Param p, int32 w) {
    prow::setWord(wordRows, *this, p, w);
}

// ---------------------------------------------------------------------------
// WaveWrap
// ---------------------------------------------------------------------------

WaveWrap::WaveWrap() {
    setDefaults(*this);
}

constexpr WordRow<WaveWrap> WaveWrap::wordRows[] = {
    {&WaveWrap::wrapModWord, knob::linear},
    {&WaveWrap::wrapWord, [](int k) { return k * 15480 + 0x20000; }},
};

// The wrap law never reaches zero: knob 0 gives 0x20000 and knob 127 gives 2097032, just under
// 0x200000.
void WaveWrap::setParam(Param p, int value) {
    if (storeKnob(params, knobs, p, value) >= 0) prow::refresh(wordRows, *this, knobs, p);
}

int32 WaveWrap::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void WaveWrap::setWord(Param p, int32 w) {
    prow::setWord(wordRows, *this, p, w);
}

// ---------------------------------------------------------------------------
// Mixers, crossfade and pan
// ---------------------------------------------------------------------------

Mixer3::Mixer3() {
    setDefaults(*this);
}

void Mixer3::setParam(Param p, int value) {
    const int i = storeKnob(params, knobs, p, value);
    if (i < 0) return;
    levels[i] = kLevel[knobs[i]];
}

// Looks the level up from the knob, so a level written by setWord is not reflected here.
int32 Mixer3::word(Param p) const {
    const int i = paramIndex(params, p);
    return i < 0 ? 0 : kLevel[knobs[i]];
}

void Mixer3::setWord(Param p, int32 w) {
    const int i = paramIndex(params, p);
    if (i >= 0) levels[i] = prow::written(w);
}

Mixer8::Mixer8() {
    setDefaults(*this);
}

void Mixer8::setParam(Param p, int value) {
    const int i = storeKnob(params, knobs, p, value);
    if (i < 0) return;
    // Only the first eight parameters have a level; later ones live in knobs alone, so word
    // returns them unchanged and setWord ignores them.
    if (i < 8) levels[i] = kLevel[knobs[i]];
}

int32 Mixer8::word(Param p) const {
    const int i = paramIndex(params, p);
    if (i < 0) return 0;
    return i < 8 ? kLevel[knobs[i]] : knobs[i];
}

void Mixer8::setWord(Param p, int32 w) {
    const int i = paramIndex(params, p);
    if (i >= 0 && i < 8) levels[i] = prow::written(w);
}

// Linear law whose two gains add up to 0x800000 between the ends: knob 64 gives 0x400000 each and
// knob 126 gives 0x20000 and 0x7E0000. At knob 0 the formula would give 0x800000, one more than
// the largest word, hence kMax. Knob 127 closes the first side fully.
std::pair<int32, int32> XFade::gains(int k) {
    if (k < 0) return {kMax, 0};
    if (k >= 127) return {0, kMax};
    return {k == 0 ? kMax : 0x800000 - k * 65536, k * 65536};
}

XFade::XFade() {
    setDefaults(*this);
}

constexpr WordRow<XFade> XFade::wordRows[] = {
    {&XFade::modWord, knob::linear},
    {&XFade::xfWord, knob::centred},
};

void XFade::setParam(Param p, int value) {
    if (storeKnob(params, knobs, p, value) >= 0) prow::refresh(wordRows, *this, knobs, p);
}

int32 XFade::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void XFade::setWord(Param p, int32 w) {
    prow::setWord(wordRows, *this, p, w);
}

Pan::Pan() {
    setDefaults(*this);
}

constexpr WordRow<Pan> Pan::wordRows[] = {
    {&Pan::panModWord, knob::linear},
    {&Pan::panWord, knob::centred},
};

void Pan::setParam(Param p, int value) {
    if (storeKnob(params, knobs, p, value) >= 0) prow::refresh(wordRows, *this, knobs, p);
}

// Computed from the knobs alone, so panWord and panModWord may differ from it after setWord.
int32 Pan::word(Param p) const {
    return prow::word(wordRows, knobs, p);
}

void Pan::setWord(Param p, int32 w) {
    prow::setWord(wordRows, *this, p, w);
}

} // namespace zarn
