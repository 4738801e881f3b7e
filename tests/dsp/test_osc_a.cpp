/*
 * Checks an oscillator from its pitch words to its output spectrum. The pitch input and the knobs'
 * words give a frequency, half of which is added per sample to a 24-bit phase that wraps, and the
 * selected wave follows that phase. setParam() recomputes the words from the knobs, so a word
 * forced with setWord() has to come after the last setParam(), as in the spectrum tests. The
 * frequency member holds the value used by the latest processSample() call.
 */
#include "dsp/osc_a.h"

#include "dsp/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace zarn {
namespace {

using P = OscA::Param;

constexpr int64 kSemitone = int64{1} << 39; // one semitone of pitchExp's input

// 75 cycles in 2048 samples: 3515.625 Hz at 96 kHz, so harmonic k falls exactly
// on bin 75k and everything else in the spectrum is aliasing.
constexpr int kBins = 2048;
constexpr int kCycles = 75;
// 75 * 2^24 / 2048 is exactly 614400; a remainder would make the phase miss its starting point
// after kBins samples and smear the harmonics over other bins.
constexpr int32 kStep = (kCycles << 24) / kBins; // phase step per sample
// The phase moves by half the frequency word, hence the doubling to 1228800.
constexpr int32 kFreqWord = 2 * kStep;

OscA makeOsc(int wave, int startPhase = 0) {
    OscA osc;
    osc.setParam(P::wave, wave);
    osc.reset(startPhase);
    return osc;
}

// A semitone is 0x8000 and key 64 is zero: key 127 gives 63 * 0x8000 = 0x1F8000, and adding
// 0x608000 reaches 0x800000, one past the 24-bit maximum.
TEST(OscA, NoteSignal) {
    struct Case {
        int key, bend, word;
    };
    const Case cases[] = {
        {64, 0, 0},
        {65, 0, 0x8000},
        {0, 0, -0x200000},
        {127, 0, 0x1F8000},
        {64, 0x7FFFFF, 0x7FFFFF},
        {64, -0x1000, -0x1000},
        {127, 0x608000, -0x800000}, // the sum passes 0x7FFFFF and wraps
    };
    for (const auto& c : cases)
        EXPECT_EQ(OscA::noteSignal(c.key, c.bend), c.word) << c.key << " " << c.bend;
}

// 65536 stands for a ratio of 1, so 12 semitones up give 131072. The input is limited at 64
// semitones (2^45) either way, which is why the extreme int64 values match the entries at the
// limits.
TEST(OscA, PitchExp) {
    struct Case {
        int64 x;
        int32 factor;
    };
    const Case cases[] = {
        {0, 65536},
        {int64{1} << 45, 2641053},
        {(int64{1} << 45) + 12345, 2641053},
        {-(int64{1} << 45), 1625},
        {-(int64{1} << 45) - 1, 1625},
        {12 * kSemitone, 131072},
        {-12 * kSemitone, 32768},
        {INT64_MAX, 2641053},
        {INT64_MIN, 1625},
    };
    for (const auto& c : cases) EXPECT_EQ(OscA::pitchExp(c.x), c.factor) << c.x;
}

TEST(OscA, OneSemitoneIsOneTableStep) {
    for (int semitone : {-64, -13, -1, 1, 12, 63}) {
        for (int step : {0, 1, 127}) {
            // A semitone splits into 128 fine steps of 2^32. Whole semitones pick a coarse entry
            // from 188 - 64 = 124 to 188 + 63 = 251, and the split rounds down: -1 semitone plus
            // 127 steps uses entry 187 with fine step 127.
            const int64 expected = (2 * int64{synth_tables::kExpFine[step]} *
                                    synth_tables::kExpSemitone[188 + semitone]) >>
                                   24;
            EXPECT_EQ(OscA::pitchExp(semitone * kSemitone + step * (int64{1} << 32)), expected)
                << semitone << " " << step;
        }
    }
    // With kbt 64, one semitone of pitch word (0x8000) is one semitone of input.
    OscA osc;
    osc.setParams(69, 64, 64);
    osc.processSample(0x8000, 0, 0, 0, 0, 0);
    EXPECT_EQ(osc.frequency, dsp24::store(int64{OscA::pitchExp(kSemitone)} * 153790 * 256));
}

TEST(OscA, FrequencyWordAt440Hz) {
    OscA osc;
    osc.setParams(69, 64, 64);
    // Key 64 adds no pitch, which leaves the coarse word itself: 153790 / 2 per sample out of 2^24
    // is 440 Hz at 96 kHz.
    osc.processSample(OscA::noteSignal(64, 0), 0, 0, 0, 0, 0);
    EXPECT_EQ(osc.word(P::coarse), 153790);
    EXPECT_EQ(osc.frequency, 153790);
}

TEST(OscA, SineAdvancesByHalfTheFrequencyWord) {
    OscA osc;
    osc.setParams(69, 64, 64);
    osc.setParam(P::wave, 0);
    // The phase advances before the sine is read, so starting one step early puts the first sample
    // at 0x400000. The sum passes 0x7FFFFF at n = 56, where sext24() wraps it as the oscillator
    // does.
    const int start = 0x400000 - 76895;
    osc.reset(start);
    for (int n = 1; n <= 300; ++n)
        ASSERT_EQ(osc.processSample(0, 0, 0, 0, 0, 0),
                  osck::sineOut(dsp24::sext24(start + n * 76895)))
            << n;
}

TEST(OscA, TwelveSemitonesDoubleTheFrequency) {
    for (int coarse : {30, 60, 69, 90}) {
        OscA osc;
        osc.setParams(coarse, 64, 64);
        osc.processSample(0, 0, 0, 0, 0, 0);
        const int base = osc.frequency;
        osc.processSample(12 * 0x8000, 0, 0, 0, 0, 0);
        EXPECT_NEAR(osc.frequency, 2 * base, 1) << coarse;
        osc.processSample(0x8000, 0, 0, 0, 0, 0); // one semitone
        EXPECT_NEAR(osc.frequency, base * std::pow(2.0, 1 / 12.0), 2) << coarse;
    }
}

TEST(OscA, ParamsClampAndWordsFollowTheKnobs) {
    OscA osc;
    osc.setParam(P::wave, 9);
    EXPECT_EQ(osc.word(P::wave), 3);
    osc.setParam(P::wave, -2);
    EXPECT_EQ(osc.word(P::wave), 0);
    osc.setParam(P::mute, -1);
    EXPECT_EQ(osc.word(P::mute), 0);
    osc.setParam(P::mute, 5);
    EXPECT_EQ(osc.word(P::mute), 1);
    osc.setParam(P::kbt, 300);
    EXPECT_EQ(osc.word(P::kbt), 0x7FFFFF);
    osc.setParam(P::pw, 0);
    EXPECT_EQ(osc.word(P::pw), -0x100000);
    osc.setParam(P::pma1, 127);
    EXPECT_EQ(osc.word(P::pma1), carrier_tables::kModAmount[127]);
    EXPECT_EQ(osc.word(static_cast<P>(42)), 0);

    // A written word drives the sound until the next setParam recomputes it.
    OscA written = makeOsc(0);
    written.setWord(P::fine, 2 * 153790);
    written.processSample(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(written.frequency, 2 * 153790);
    // word() goes on reporting the value the knob gives, so a written word shows up only in the
    // sound.
    EXPECT_NE(written.word(P::fine), 2 * 153790);
    // Setting mute, a different parameter, is enough to drop the written word.
    written.setParam(P::mute, 0);
    written.processSample(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(written.frequency, written.word(P::coarse));
}

TEST(OscA, MuteSilencesButKeepsRunning) {
    for (int wave = 0; wave < 4; ++wave) {
        OscA muted = makeOsc(wave, 0x1234);
        OscA open = makeOsc(wave, 0x1234);
        muted.setParam(P::mute, 1);
        for (int i = 0; i < 500; ++i) {
            // The pitch input climbs by almost a semitone over the loop, so a frequency or phase
            // frozen by muting would show up as a mismatch.
            ASSERT_EQ(muted.processSample(i * 64, 0, 0, 0, 0, 0), 0);
            open.processSample(i * 64, 0, 0, 0, 0, 0);
            ASSERT_EQ(muted.frequency, open.frequency);
        }
        muted.setParam(P::mute, 0);
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(muted.processSample(0, 0, 0, 0, 0, 0), open.processSample(0, 0, 0, 0, 0, 0))
                << wave;
    }
}

TEST(OscA, SyncNeedsARisingCrossing) {
    // A sync input that stays positive restarts the sine once, at its zero crossing.
    OscA synced = makeOsc(0, 0x5000);
    // 0x400000 is where sync puts the sine. The restart sample returns the value at that phase, 0,
    // so the second synced sample pairs with the first fresh one.
    OscA fresh = makeOsc(0, 0x400000);
    EXPECT_EQ(synced.processSample(0, 0, 0, 0, 0x1000, 0), 0);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(synced.processSample(0, 0, 0, 0, 0x1000, 0),
                  fresh.processSample(0, 0, 0, 0, 0, 0));

    // The band-limited waves: -5 to 3 triggers, 3 to 5 does not. Two oscillators
    // from different phases agree once both restarted (the pulse picks its first
    // edge from the phase before the restart, so from the second sample on); the
    // one held at 5 would drift apart if it restarted again.
    for (int wave = 1; wave < 4; ++wave) {
        OscA held = makeOsc(wave, 0x300000);
        OscA released = makeOsc(wave, -0x250000);
        for (int i = 0; i < 20; ++i) {
            held.processSample(0, 0, 0, 0, -5, 0);
            released.processSample(0, 0, 0, 0, -5, 0);
        }
        held.processSample(0, 0, 0, 0, 3, 0);
        released.processSample(0, 0, 0, 0, 3, 0);
        held.processSample(0, 0, 0, 0, 5, 0);
        released.processSample(0, 0, 0, 0, 0, 0);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(held.processSample(0, 0, 0, 0, 5, 0),
                      released.processSample(0, 0, 0, 0, 0, 0))
                << wave << " " << i;
    }
}

TEST(OscA, SquareHasNoMeanLevel) {
    OscA osc = makeOsc(3);
    osc.setWord(P::coarse, kFreqWord);
    for (int i = 0; i < kBins; ++i) osc.processSample(0, 0, 0, 0, 0, 0);
    int64 sum = 0;
    int peak = 0;
    const int n = kBins; // whole cycles
    for (int i = 0; i < n; ++i) {
        const int v = osc.processSample(0, 0, 0, 0, 0, 0);
        sum += v;
        peak = std::max(peak, std::abs(v));
    }
    EXPECT_NEAR(peak, 0x200000, 0x10000);
    EXPECT_LT(std::abs(static_cast<double>(sum) / n), peak * 0.01);
}

// --- Band limiting -------------------------------------------------------------

struct Spectrum {
    double harmonic = 0;
    double alias = 0;
    double aliasDb() const { return 10 * std::log10(alias / harmonic); }
};

Spectrum measure(const std::vector<double>& x) {
    Spectrum s;
    // Bin 0, the mean, and the top bin are left out; harmonics 1 to 13 fall on bins 75 to 975.
    // Harmonic 14 would need bin 1050 and folds to 2048 - 1050 = 998, which is no multiple of 75
    // and so counts as alias.
    for (int bin = 1; bin < kBins / 2; ++bin) {
        std::complex<double> sum = 0;
        for (int n = 0; n < kBins; ++n) sum += x[n] * std::polar(1.0, -2 * M_PI * bin * n / kBins);
        (bin % kCycles == 0 ? s.harmonic : s.alias) += std::norm(sum);
    }
    return s;
}

std::vector<double> oscillatorCycles(int wave) {
    OscA osc = makeOsc(wave);
    osc.setWord(P::coarse, kFreqWord);
    for (int i = 0; i < kBins; ++i) osc.processSample(0, 0, 0, 0, 0, 0);
    std::vector<double> x(kBins);
    for (double& v : x) v = osc.processSample(0, 0, 0, 0, 0, 0);
    return x;
}

std::vector<double> naiveCycles(bool pulse) {
    std::vector<double> x(kBins);
    int phase = 0;
    for (double& v : x) {
        phase = dsp24::sext24(int64{phase} + kStep);
        // The saw keeps the raw phase scale while the pulse is 1 or -1; the level cancels in
        // aliasDb(), which divides two energies of the same signal.
        v = pulse ? (phase < 0 ? -1.0 : 1.0) : phase;
    }
    return x;
}

TEST(OscA, SawAndPulseAreBandLimited) {
    const double naiveSaw = measure(naiveCycles(false)).aliasDb();
    const double naivePulse = measure(naiveCycles(true)).aliasDb();
    const double saw = measure(oscillatorCycles(2)).aliasDb();
    const double pulse = measure(oscillatorCycles(3)).aliasDb();
    // Alias energy against harmonic energy, as found: naive saw -13.3 dB, kernel
    // saw -37.3 dB (24.0 dB better); naive pulse -15.3 dB, kernel pulse -40.0 dB
    // (24.7 dB better). The test asks for 18 dB.
    RecordProperty("saw_alias_db", std::to_string(saw));
    // Recorded in the test report, so the figures can be read even when the checks pass.
    RecordProperty("pulse_alias_db", std::to_string(pulse));
    EXPECT_LT(saw, naiveSaw - 18) << "saw " << saw << " dB, naive " << naiveSaw << " dB";
    EXPECT_LT(pulse, naivePulse - 18) << "pulse " << pulse << " dB, naive " << naivePulse << " dB";
}

} // namespace
} // namespace zarn
