#include "engine/converters.h"

#include "dsp/dsp24.h"
#include "dsp/tables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn {

void OnePoleHighpass::design(double cutoffHz, double sampleRate) {
    const double t = std::tan(M_PI * cutoffHz / sampleRate);
    b0 = 1.0 / (1.0 + t);
    a1 = (1.0 - t) / (1.0 + t);
    reset();
}

double AdcModel::noiseScale() {
    return noiseSigma() * std::sqrt(3.0) * 0x1p-32;
}

bool AdcModel::prepare(double rate, int maxBlockSize) {
    *this = AdcModel{};
    std::int32_t r = 0;
    if (!roundHostRate(rate, r)) return false;

    const bool x2 = r < 88200;
    const std::int32_t in = x2 ? 2 * r : r;
    std::int32_t L2 = 1, M2 = 1;
    if (!reducedRatio(in, 48000, L2, M2)) return false;

    hostRate = r;
    doubled = x2;
    inRate = in;
    islandTerm = L2;
    hostTerm = M2;
    constexpr double kDb = PolyphaseResampler::kStopBandDb;
    const double beta = PolyphaseResampler::kaiserBeta(kDb);
    if (doubled) {
        x2Pass = hostPassBand(r);
        x2Stop = 0.5 * r;
        const double nx = PolyphaseResampler::kaiserLength(kDb, (x2Stop - x2Pass) / (2.0 * r));
        upDelay = static_cast<std::int32_t>(std::ceil((nx - 1) / 4));
        up2.prepareHalf(2, 1, 4 * upDelay, (x2Pass + x2Stop) / 2 / (2.0 * r), beta);
        pass48 = std::min(x2Pass, 21600.0);
    } else {
        pass48 = 21600;
    }
    stop48 = std::min(inRate - 0.5 * r, 26400.0);

    // The 48 kHz stage's centre lies half an island sample short of downDelay host
    // samples; repeating each 48 kHz sample twice adds that half sample back.
    const double U = double(L2) * inRate;
    const int f = doubled ? 2 * L2 : L2;
    const int B = static_cast<int>((std::int64_t(L2) * inRate + 48000) / 96000);
    const double nd = PolyphaseResampler::kaiserLength(kDb, (stop48 - pass48) / U);
    downDelay = static_cast<std::int32_t>(std::ceil((nd - 1 + B) / (2.0 * f)));
    downLength = 2 * f * downDelay - B;
    down48.prepareHalf(L2, M2, downLength, (pass48 + stop48) / 2 / U, beta);

    dcBlocker.design(5, r);
    noiseGain = noiseScale();
    maxBlock = std::max(maxBlockSize, 1);
    blocked.assign(maxBlock, 0.0);
    const int doubledSize = doubled ? 2 * maxBlock + 2 : maxBlock;
    doubledSignal.assign(doubledSize, 0.0);
    at48k.assign(std::size_t(std::int64_t(L2) * doubledSize / M2 + 2), 0.0);
    prepared = true;
    reset(0, 0);
    return true;
}

void AdcModel::reset(std::uint32_t seed, int channel) {
    dcBlocker.reset();
    up2.reset();
    down48.reset();
    noiseState = std::uint64_t{seed} * 256 + std::uint64_t(channel & 0xFF);
    clips = 0;
}

int AdcModel::maxIslandSamples(int hostSamples) const {
    const std::int64_t n = doubled ? 2 * std::int64_t(hostSamples) + 2 : hostSamples;
    return static_cast<int>(2 * (islandTerm * n / hostTerm) + 4);
}

// Four SplitMix64 draws summed: near-Gaussian with the converter's noise floor.
double AdcModel::nextNoise() {
    std::uint64_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        noiseState += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = noiseState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        sum += z >> 32;
    }
    return noiseGain * (double(sum) - 0x1p33);
}

int AdcModel::process(const double* in, int count, std::int32_t* outWords) {
    if (!prepared) return 0;
    const int m = std::clamp(count, 0, maxBlock);
    // Non-finite input would leave the DC blocker's state NaN for good: it becomes 0.
    // Finite input is held to 24 dB above full scale, far beyond anything the converter
    // passes unclipped: a huge sample would otherwise leave the 5 Hz blocker holding a
    // value that takes seconds to decay below the converter's range.
    constexpr double kInputLimit = 16.0;
    // A resting blocker gives +0 for zeros and stays as it is; the filters after it skip
    // their own resting stretches, but the noise is drawn regardless.
    if (skipAtRest && dcBlocker.atRest() &&
        std::all_of(in, in + m, [](double x) { return x == 0.0; }))
        std::fill(blocked.begin(), blocked.begin() + m, 0.0);
    else
        for (int i = 0; i < m; ++i) {
            const double x =
                std::isfinite(in[i]) ? std::clamp(in[i], -kInputLimit, kInputLimit) : 0.0;
            blocked[i] = dcBlocker.process(x);
        }

    double* signal = blocked.data();
    int k = m;
    if (doubled) {
        k = up2.process(blocked.data(), m, doubledSignal.data());
        signal = doubledSignal.data();
    }
    for (int i = 0; i < k; ++i) {
        if (signal[i] < -1.0 || signal[i] > 1.0) {
            ++clips;
            signal[i] = std::clamp(signal[i], -1.0, 1.0);
        }
    }

    const int k48 = down48.process(signal, k, at48k.data());
    for (int i = 0; i < k48; ++i) {
        // Drawn whether or not noise is on, so that switching it continues the sequence.
        const double n = nextNoise();
        const std::int32_t word = quantise(noise ? at48k[i] + n : at48k[i], clips);
        // Each 48 kHz sample reaches the island twice.
        outWords[2 * i] = outWords[2 * i + 1] = word;
    }
    return 2 * k48;
}

std::int32_t AdcModel::quantise(double v, std::int64_t& clips) {
    constexpr double kTopCode = 32767.0 / 32768.0;
    if (std::isnan(v)) return 0; // has no code; the integer conversion would be undefined
    if (v > kTopCode || v < -1.0) ++clips;
    const double q = v < -1.0 ? -32768.0 : v > kTopCode ? 32767.0 : 32768.0 * v;
    return static_cast<std::int32_t>(std::nearbyint(q)) * 256;
}

void DacModel::prepare() {
    dcBlocker.design(5, 96000);
    reset();
}

void DacModel::reset() {
    std::fill(std::begin(ring), std::end(ring), 0.0);
    ringPos = 0;
    zeros = kTaps;
    dcBlocker.reset();
}

std::int32_t DacModel::masterVolumeWord(int volume) {
    return synth_tables::kMasterVolume[std::clamp(volume, 0, 127)];
}

std::int32_t DacModel::dacCode(int word, int volume) {
    const std::int64_t p = std::int64_t{dsp24::sext24(word)} * dsp24::sext24(volume);
    const std::int64_t code = (2 * p) >> 24;
    return static_cast<std::int32_t>(((code & 0x3FFFF) ^ 0x20000) - 0x20000);
}

void DacModel::process(const std::int32_t* words, int count, double* out,
                       const std::int32_t* volumeWords) {
    // Zero words give zero codes whatever the volume: a resting ring stays all zeros.
    const auto isZero = [](std::int32_t w) { return dsp24::sext24(w) == 0; };
    if (skipAtRest && zeros == kTaps && dcBlocker.atRest() &&
        std::all_of(words, words + count, isZero)) {
        std::fill(out, out + count, 0.0);
        ringPos = static_cast<std::int32_t>((ringPos + std::int64_t{count}) % kTaps);
        return;
    }
    // Counted from the words, not the codes: a quiet word may still make a zero code.
    int trailing = 0;
    while (trailing < count && isZero(words[count - 1 - trailing])) ++trailing;
    zeros = std::min(trailing == count ? zeros + count : trailing, kTaps);
    for (int j = 0; j < count; ++j) {
        const double v =
            dacCode(words[j], volumeWords ? volumeWords[j] : volumeWord) * (1.0 / 131072.0);
        ringPos = ringPos + 1 == kTaps ? 0 : ringPos + 1;
        ring[ringPos] = ring[ringPos + kTaps] = v;
        // ring[ringPos + 1 .. ringPos + 13] holds the 13 newest samples, oldest first;
        // the filter is symmetric, so the tap order does not matter.
        const double* x = ring + ringPos + 1;
        double y = x[6];
        if (droop) {
            y = 0.0;
            for (int k = 0; k < kTaps; ++k) y += droopFir[k] * x[k];
        }
        out[j] = dcBlocker.process(y);
    }
}

} // namespace zarn
