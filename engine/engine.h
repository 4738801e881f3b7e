// The one road between the host's float blocks and the 96 kHz Chain: blocks are cut
// into chunks, converted to island words by the ideal resamplers or the converter
// models, run through the Chain sample by sample and brought back to exactly as many
// host samples. MIDI goes to the Chain's poly allocator; the latency of each road is
// reported in whole host samples.
#pragma once

#include "engine/chain.h"
#include "engine/converters.h"
#include "engine/resampler.h"

#include <cstdint>
#include <vector>

namespace zarn {

class Engine {
  public:
    struct Hardware {
        bool hardware = false;
        bool adcNoise = true;
        bool dryDroop = true;
        std::int32_t masterVolume = 127;
    };

    // Longest chunk whatever block size a host announces. Every chunk yields exactly
    // its length of host samples and the converters run as one stream, so the output
    // does not depend on the cut; the cap only keeps the work buffers small.
    static constexpr int kMaxChunk = 8192;
    // The DAC model's droop filter delays by its centre tap; the hardware road's
    // output converters count it in their delay.
    static constexpr int kDacExtraSamples = DacModel::kTaps / 2;
    static constexpr std::uint32_t kInitialSeed = 0x5EED1234;

    // Designs the converters and sizes the buffers; false leaves the Engine silent.
    bool prepare(double sampleRate, int maxBlock);
    // Either input may be null (silence); both outputs may point at one buffer, which
    // then receives the left channel.
    void process(const float* inMain, const float* inSide, float* outLeft, float* outRight, int n);
    void handleMidi(const std::uint8_t* data, int size);
    void setHardware(const Hardware& h);
    void reset();
    void resetConverters();
    int latencySamples(bool hardware) const;
    static std::int32_t convertInput(double x);
    // The converters and the Chain skip the work of stages exactly at rest, to the same
    // words; off, everything runs, as the reference to compare skipping with. Kept
    // across prepare.
    void setSkipAtRest(bool on);

    RateConverter inputConverters[2];
    AdcModel adcModels[2];
    DacModel dacModels[2];
    RateConverter outputConverters[2];
    Hardware hw;
    bool prepared = false;
    std::int32_t maxChunk = 0;
    Chain chain;

  private:
    void processChunk(const float* inMain, const float* inSide, float* outLeft, float* outRight,
                      int m);
    // The converters' share of setSkipAtRest, again after each prepare.
    void applySkipAtRest();

    bool skipAtRest = true;

    std::vector<double> hostIn[2];
    std::vector<double> islandIn[2];
    std::vector<std::int32_t> inputWords[2];
    std::vector<std::int32_t> outputWords[2];
    std::vector<double> islandOut[2];
    std::vector<double> hostOut[2];
    std::vector<std::int32_t> volumeWords;

  public:
    MasterVolumeRamp volumeRamp;
    // Input samples that clipped; the processor reads and clears it after each block.
    std::int64_t inputClips = 0;
    std::uint32_t seed = kInitialSeed;
};

} // namespace zarn
