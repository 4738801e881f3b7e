// Models of the vintage converters on the hardware road: a 16-bit input sampled
// at 48 kHz with an optional noise floor, and an 18-bit output scaled by the
// master volume with an optional droop filter. Double precision except the
// integer DAC code.
#pragma once

#include "engine/resampler.h"

#include <cstdint>
#include <vector>

namespace zarn {

// 5 Hz DC blocker (bilinear one-pole high-pass).
class OnePoleHighpass {
  public:
    void design(double cutoffHz, double sampleRate);
    void reset() { x1 = y1 = 0; }
    // A zero input then gives exactly zero and leaves the state as it is.
    bool atRest() const { return x1 == 0.0 && y1 == 0.0; }
    double process(double x) {
        const double y = (x - x1) * b0 + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

  private:
    double b0 = 1, a1 = 0, x1 = 0, y1 = 0;
};

class AdcModel {
  public:
    bool prepare(double hostRate, int maxBlock);
    void reset(std::uint32_t seed, int channel);
    // Host samples to island words; returns the number of words written.
    int process(const double* in, int count, std::int32_t* outWords);
    int maxIslandSamples(int hostSamples) const;
    // The DC blocker and the resamplers skip what rests; the noise is drawn regardless.
    void setSkipAtRest(bool on) { skipAtRest = up2.skipAtRest = down48.skipAtRest = on; }

    static double noiseSigma() { return 1.7359238044824284e-05; }
    static double noiseScale();
    // The 16-bit quantiser of a 48 kHz sample as a word; counts a clip in `clips`.
    static std::int32_t quantise(double v, std::int64_t& clips);

    // Read by the Engine (latency, settings, clip meter).
    std::int32_t hostRate = 0;
    bool doubled = false;
    std::int32_t inRate = 0;
    double x2Pass = 0, x2Stop = 0;
    std::int32_t upDelay = 0;
    std::int32_t islandTerm = 1; // L2
    std::int32_t hostTerm = 1;   // M2
    double pass48 = 0, stop48 = 0;
    std::int32_t downLength = 0;
    std::int32_t downDelay = 0;
    bool prepared = false;
    bool noise = false;
    std::int64_t clips = 0;

  private:
    double nextNoise();

    std::int32_t maxBlock = 1;
    bool skipAtRest = true;
    OnePoleHighpass dcBlocker;
    PolyphaseResampler up2;
    PolyphaseResampler down48;
    std::vector<double> blocked, doubledSignal, at48k;
    double noiseGain = 0;
    std::uint64_t noiseState = 0;
};

class DacModel {
  public:
    static constexpr int kTaps = 13;
    static constexpr double droopFir[kTaps] = {
        -0.000225487375, 0.000746671467, -0.001929044377, 0.004910224282,  -0.014146055339,
        0.072944010045,  0.875399362594, 0.072944010045,  -0.014146055339, 0.004910224282,
        -0.001929044377, 0.000746671467, -0.000225487375};

    void prepare();
    void reset();
    static std::int32_t masterVolumeWord(int volume);
    void setMasterVolume(int volume) { volumeWord = masterVolumeWord(volume); }
    // The 18-bit converter code of a word scaled by a volume word.
    static std::int32_t dacCode(int word, int volumeWord);
    // `volumeWords` may be null: then the stored volume word applies to every sample.
    void process(const std::int32_t* words, int count, double* out,
                 const std::int32_t* volumeWords);

    std::int32_t volumeWord = 0;
    bool droop = true;
    // While the ring holds only zeros and the DC blocker rests, zero words give +0 (the
    // filter sums start from +0), so a run of them skips the filters; off, they always run.
    bool skipAtRest = true;

  private:
    double ring[2 * kTaps] = {};
    std::int32_t ringPos = 0;
    std::int32_t zeros = kTaps; // how many of the newest words were zero, up to kTaps
    OnePoleHighpass dcBlocker;
};

// Glides the master volume at 4096 Hz on the 96 kHz clock, 1/32 of the distance a step.
class MasterVolumeRamp {
  public:
    void setVolume(int volume) { target = DacModel::masterVolumeWord(volume); }
    void reset() { current = 0, step = 0, nextStep = 0, clock = 0; }
    // Advances one island sample and returns its volume word.
    std::int32_t processSample() {
        if (clock >= nextStep) {
            if (current != target) {
                current -= static_cast<std::int32_t>((std::int64_t{current} - target) >> 5);
                const std::int64_t distance = std::int64_t{current} - target;
                if (distance >= -254 && distance <= 254) current = target;
            }
            ++step;
            nextStep = (step * 375 + 15) >> 4;
        }
        ++clock;
        return current;
    }

    std::int32_t current = 0;
    std::int32_t target = 0;
    std::int64_t step = 0;
    std::int64_t nextStep = 0;
    std::int64_t clock = 0;
};

} // namespace zarn
