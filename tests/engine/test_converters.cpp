#include "engine/converters.h"

#include "dsp/dsp24.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace zarn {
namespace {

TEST(AdcModel, QuantiserCodesAndClips) {
    struct Case {
        double v;
        std::int32_t code;
        int clips;
    };
    const Case cases[] = {
        {32767.0 / 32768.0, 32767, 0},
        {32767.5 / 32768.0, 32767, 1},
        {1.0, 32767, 1},
        {5.0, 32767, 1},
        {-1.0, -32768, 0},
        {-1.0001, -32768, 1},
        {0.5 / 32768.0, 0, 0},
        {1.5 / 32768.0, 2, 0},
        {0.0, 0, 0},
        {std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        std::int64_t clips = 0;
        EXPECT_EQ(AdcModel::quantise(c.v, clips), c.code * 256) << c.v;
        EXPECT_EQ(clips, c.clips) << c.v;
    }
}

std::vector<std::int32_t> adcRun(AdcModel& adc, const std::vector<double>& in) {
    std::vector<std::int32_t> words(adc.maxIslandSamples(int(in.size())));
    words.resize(adc.process(in.data(), int(in.size()), words.data()));
    return words;
}

TEST(AdcModel, OverloadCountsClips) {
    AdcModel adc;
    ASSERT_TRUE(adc.prepare(48000, 4800));
    std::vector<double> loud(4800);
    for (int i = 0; i < 4800; ++i) loud[i] = 2.0 * std::sin(2 * M_PI * 1000 * i / 48000.0);
    const auto words = adcRun(adc, loud);
    EXPECT_GT(adc.clips, 1000);
    for (auto w : words) EXPECT_TRUE(w >= -32768 * 256 && w <= 32767 * 256);
    // A NaN input is silence, not a clip.
    AdcModel quiet;
    ASSERT_TRUE(quiet.prepare(48000, 64));
    const auto silent = adcRun(quiet, std::vector<double>(64, std::nan("")));
    for (auto w : silent) EXPECT_EQ(w, 0);
    EXPECT_EQ(quiet.clips, 0);
}

// Finite inputs far beyond full scale must not overflow the DC blocker into NaN: that
// would stick in its state and reach the quantiser's integer conversion. The blocker
// still rings down from such a burst for a few seconds, as a 5 Hz high-pass does.
TEST(AdcModel, RecoversFromAbsurdlyLargeInput) {
    for (double rate : {96000.0, 48000.0}) {
        AdcModel adc;
        ASSERT_TRUE(adc.prepare(rate, 64));
        std::vector<double> burst(64);
        for (int i = 0; i < 64; ++i) burst[i] = i % 2 ? 1e308 : -1e308;
        for (auto w : adcRun(adc, burst)) EXPECT_TRUE(w >= -32768 * 256 && w <= 32767 * 256);
        EXPECT_GT(adc.clips, 0);

        const int blocks = int(4 * rate / 64);
        std::vector<double> tone(64);
        std::int32_t peak = 0;
        for (int block = 0; block < blocks; ++block) {
            for (int i = 0; i < 64; ++i)
                tone[i] = 0.5 * std::sin(2 * M_PI * 1000 * (i + 64 * block) / rate);
            for (auto w : adcRun(adc, tone))
                if (block >= blocks - 100) peak = std::max(peak, std::abs(w));
        }
        EXPECT_NEAR(peak, 0.5 * 0x800000, 0.01 * 0x800000) << rate;
    }
}

// Seconds of the largest float a host buffer holds leave the DC blocker no longer than a
// sample of 24 dB over full scale would: within 0.6 s the words are those of a converter
// that heard only the tone.
TEST(AdcModel, HugeInputLeavesNoLastingOffset) {
    for (double rate : {96000.0, 48000.0, 44100.0}) {
        SCOPED_TRACE(rate);
        AdcModel hit, clean;
        ASSERT_TRUE(hit.prepare(rate, 64));
        ASSERT_TRUE(clean.prepare(rate, 64));
        std::vector<double> block(64);
        const auto toneBlock = [&](int b) {
            for (int i = 0; i < 64; ++i)
                block[i] = 0.5 * std::sin(2 * M_PI * 440 * (i + 64 * b) / rate);
        };
        const int twoSeconds = int(2 * rate / 64);
        for (int b = 0; b < twoSeconds; ++b) {
            for (int i = 0; i < 64; ++i)
                block[i] = (i / 7) % 2 ? std::numeric_limits<float>::max()
                                       : -double(std::numeric_limits<float>::max());
            adcRun(hit, block);
            toneBlock(b);
            adcRun(clean, block);
        }
        int worst = 0;
        for (int b = twoSeconds; b < twoSeconds + int(1.2 * rate / 64); ++b) {
            toneBlock(b);
            const auto a = adcRun(hit, block);
            const auto c = adcRun(clean, block);
            ASSERT_EQ(a.size(), c.size());
            if (b >= twoSeconds + int(0.6 * rate / 64))
                for (std::size_t i = 0; i < a.size(); ++i)
                    worst = std::max(worst, std::abs(a[i] - c[i]));
        }
        EXPECT_LE(worst, 256); // one 16-bit code
    }
}

TEST(AdcModel, NoiseFloorStatisticsAndSequence) {
    AdcModel adc;
    ASSERT_TRUE(adc.prepare(96000, 48000));
    const std::vector<double> silence(48000, 0.0);

    adc.noise = false;
    for (auto w : adcRun(adc, silence)) ASSERT_EQ(w, 0);

    // The noise before quantisation is 0.57 of a code; rounding adds 1/12 code^2.
    adc.noise = true;
    adc.reset(7, 0);
    const auto noisy = adcRun(adc, silence);
    double sum = 0, sum2 = 0;
    for (std::size_t i = 0; i < noisy.size(); i += 2) {
        EXPECT_EQ(noisy[i], noisy[i + 1]); // each 48 kHz sample lands twice
        const double code = noisy[i] / 256.0;
        sum += code;
        sum2 += code * code;
    }
    const double n = noisy.size() / 2.0;
    const double sd = std::sqrt(sum2 / n - (sum / n) * (sum / n));
    EXPECT_NEAR(sd, std::sqrt(0.5735 * 0.5735 + 1.0 / 12), 0.03);
    EXPECT_NEAR(AdcModel::noiseSigma() * 32768, 0.5688, 0.001);

    adc.reset(7, 0);
    EXPECT_EQ(adcRun(adc, silence), noisy); // reproducible from the seed
    adc.reset(7, 1);
    EXPECT_NE(adcRun(adc, silence), noisy); // the other channel differs

    // Noise switched on halfway continues the sequence it would have had.
    adc.reset(7, 0);
    adc.noise = false;
    const std::vector<double> half(24000, 0.0);
    adcRun(adc, half);
    adc.noise = true;
    const auto second = adcRun(adc, half);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), noisy.begin() + noisy.size() / 2));
}

TEST(DacModel, CodesAtTheExtremes) {
    EXPECT_EQ(DacModel::dacCode(0x7FFFFF, 130730), 130729);
    EXPECT_EQ(DacModel::dacCode(-0x800000, 130730), -130730);
    EXPECT_EQ(DacModel::dacCode(0, 130730), 0);
    EXPECT_EQ(DacModel::dacCode(0x7FFFFF, 0), 0);
    // Unextended 24-bit patterns read as negative words.
    EXPECT_EQ(DacModel::dacCode(0x800000, 130730), -130730);
    EXPECT_EQ(DacModel::masterVolumeWord(127), 130730);
    EXPECT_EQ(DacModel::masterVolumeWord(500), 130730);
    EXPECT_EQ(DacModel::masterVolumeWord(-1), 0);
}

TEST(DacModel, WithoutDroopIsASixSampleDelayThenDcBlock) {
    DacModel dac;
    dac.prepare();
    dac.droop = false;
    dac.setMasterVolume(127);
    OnePoleHighpass blocker;
    blocker.design(5, 96000);
    std::vector<std::int32_t> words(200);
    for (int i = 0; i < 200; ++i) words[i] = (i * 7919 % 2000 - 1000) * 4000;
    std::vector<double> out(200);
    dac.process(words.data(), 200, out.data(), nullptr);
    for (int i = 0; i < 200; ++i) {
        const double delayed = i >= 6 ? DacModel::dacCode(words[i - 6], 130730) / 131072.0 : 0.0;
        EXPECT_DOUBLE_EQ(out[i], blocker.process(delayed)) << i;
    }
}

TEST(DacModel, DroopFilterIsCentredAndUnity) {
    double sum = 0;
    for (double t : DacModel::droopFir) sum += t;
    EXPECT_NEAR(sum, 1.0, 1e-9);
    DacModel dac;
    dac.prepare();
    std::vector<std::int32_t> words(20, 0), volumes(20, 130730);
    words[0] = 0x400000;
    std::vector<double> out(20);
    dac.process(words.data(), 20, out.data(), volumes.data());
    int peak = 0;
    for (int i = 0; i < 20; ++i)
        if (std::abs(out[i]) > std::abs(out[peak])) peak = i;
    EXPECT_EQ(peak, 6);
}

TEST(MasterVolumeRamp, ReachesFullVolumeAtSample4547) {
    MasterVolumeRamp ramp;
    ramp.setVolume(127);
    ramp.reset();
    int first = -1;
    for (int i = 0; i < 6000 && first < 0; ++i)
        if (ramp.processSample() == 130730) first = i;
    EXPECT_EQ(first, 4547);
    EXPECT_EQ(ramp.step, 195);
    // Downwards too, and it stays put once there.
    ramp.setVolume(0);
    for (int i = 0; i < 10000; ++i) ramp.processSample();
    EXPECT_EQ(ramp.current, 0);
}

// Both models skip the filters of a stretch exactly at rest; over bursts and
// silences of every length around the filters' spans, they give the words and
// samples of models that never skip. The DAC starts at rest from reset.
TEST(ConverterModels, SkippingWhatRestsChangesNoBit) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> burst(1, 40), silence(1, 400);
    std::uniform_int_distribution<std::int32_t> word(-0x800000, 0x7FFFFF);
    std::vector<double> host(400, 0.0);
    std::vector<std::int32_t> words(400, 0);
    while (words.size() < 40000) {
        for (int k = burst(rng); k > 0; --k) {
            host.push_back(dsp24::toDouble(word(rng)));
            words.push_back(word(rng));
        }
        const int quiet = silence(rng);
        host.insert(host.end(), std::size_t(quiet), 0.0);
        words.insert(words.end(), std::size_t(quiet), 0);
    }
    for (double rate : {44100.0, 96000.0}) {
        for (bool noise : {false, true}) {
            std::vector<std::int32_t> adcWords[2];
            for (bool skip : {false, true}) {
                AdcModel adc;
                ASSERT_TRUE(adc.prepare(rate, 256));
                adc.noise = noise;
                adc.setSkipAtRest(skip);
                for (std::size_t at = 0; at < host.size(); at += 256) {
                    const auto end = host.begin() + std::ptrdiff_t(std::min(host.size(), at + 256));
                    const auto part = adcRun(adc, std::vector<double>(host.begin() + at, end));
                    adcWords[skip].insert(adcWords[skip].end(), part.begin(), part.end());
                }
            }
            EXPECT_EQ(adcWords[0], adcWords[1]) << rate << " noise " << noise;
        }
    }
    for (bool droop : {false, true}) {
        std::vector<double> out[2];
        for (bool skip : {false, true}) {
            DacModel dac;
            dac.prepare();
            dac.droop = droop;
            dac.skipAtRest = skip;
            out[skip].resize(words.size());
            std::vector<std::int32_t> volume(words.size(), DacModel::masterVolumeWord(100));
            // In pieces, as the Engine hands them over, so that some hold only zeros.
            for (std::size_t at = 0, piece = 1; at < words.size();
                 at += piece, piece = piece % 64 + 7) {
                const int n = int(std::min(piece, words.size() - at));
                dac.process(words.data() + at, n, out[skip].data() + at, volume.data() + at);
            }
        }
        EXPECT_EQ(std::memcmp(out[0].data(), out[1].data(), out[0].size() * sizeof(double)), 0)
            << "droop " << droop;
    }
}

} // namespace
} // namespace zarn
