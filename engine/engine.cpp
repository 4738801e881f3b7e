/*
 * Drives a tone chain from host audio and MIDI, carrying each block from host samples to integer
 * words on an internal "island" clock and back. A flag picks one of two roads: the modelled ADC
 * and DAC with a gliding master volume, or plain rate conversion in which one converter per
 * channel serves both directions. Preparation must succeed first, since it builds the filters and
 * sizes the buffers for both roads; until then audio calls give silence. Long blocks are cut into
 * chunks that fit those buffers, and filter state carries over from chunk to chunk.
 */
#include "engine/engine.h"

#include "dsp/dsp24.h"

#include <algorithm>
#include <cmath>

namespace zarn {
namespace {

// MIDI status nibbles and controllers the Engine acts on.
constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kController = 0xB0;
constexpr int kPitchBend = 0xE0;
constexpr int kSustainPedal = 64;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;

// The input range convertInput keeps before saturating: twice full scale.
constexpr double kInputLimit = 2.0;

// Island samples one host-to-island pass makes from `host` samples.
std::int64_t islandSamplesFor(const RateConverter& c, std::int64_t host) {
    // The 2 is headroom over the rounded-down quotient: with terms 2 and 1, 512 host samples
    // reserve 1026. The product is 64-bit because `host` is.
    return c.identity ? host : c.islandTerm * host / c.hostTerm + 2;
}

// Host samples one island-to-host pass makes from `island` samples.
std::int64_t hostSamplesFor(const RateConverter& c, std::int64_t island) {
    return c.identity ? island : c.hostTerm * island / c.islandTerm + 2;
}

template <class T> void zeroed(std::vector<T>& v, std::int64_t n) {
    v.assign(std::size_t(n), T{});
}

void narrow(const double* in, float* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]);
}

} // namespace

bool Engine::prepare(double sampleRate, int maxBlock) {
    // Cleared first, so an early return below leaves the Engine silent rather than running on
    // half-prepared converters.
    prepared = false;
    maxChunk = std::clamp(maxBlock, 1, kMaxChunk);
    for (int k = 0; k < 2; ++k) {
        if (!inputConverters[k].prepare(sampleRate, 0)) return false;
        if (!adcModels[k].prepare(sampleRate, maxChunk)) return false;
        if (!outputConverters[k].prepare(sampleRate, kDacExtraSamples)) return false;
    }
    for (auto& dac : dacModels) dac.prepare();
    applySkipAtRest(); // preparing starts each converter afresh

    const std::int64_t K = maxChunk;
    // Takes the larger need of the two roads, so that setHardware can switch between them without
    // resizing a buffer.
    const std::int64_t islandCap =
        std::max({K, std::int64_t{adcModels[0].maxIslandSamples(maxChunk)},
                  islandSamplesFor(inputConverters[0], K)});
    const std::int64_t hostCap = std::max({K, hostSamplesFor(inputConverters[0], islandCap),
                                           hostSamplesFor(outputConverters[0], islandCap)});
    for (int k = 0; k < 2; ++k) {
        zeroed(hostIn[k], K);
        zeroed(islandIn[k], islandCap);
        zeroed(inputWords[k], islandCap);
        zeroed(outputWords[k], islandCap);
        zeroed(islandOut[k], islandCap);
        zeroed(hostOut[k], hostCap);
    }
    zeroed(volumeWords, islandCap);

    prepared = true;
    // The ADC models came back from prepare with their noise off.
    setHardware(hw);
    // Needed even after setHardware, which sees no change of road here and so resets no converter.
    // AdcModel::prepare seeds both channels alike; this gives each its own noise.
    reset();
    return true;
}

// A null input is read as silence and a null output is dropped. With a maxChunk of 256, 600
// samples run as 256, 256 and 88.
void Engine::process(const float* inMain, const float* inSide, float* outLeft, float* outRight,
                     int n) {
    if (n <= 0) return;
    if (!prepared) {
        if (outRight) std::fill(outRight, outRight + n, 0.0f);
        if (outLeft) std::fill(outLeft, outLeft + n, 0.0f);
        return;
    }
    for (int done = 0; done < n;) {
        const int m = std::min(maxChunk, n - done);
        processChunk(inMain ? inMain + done : nullptr, inSide ? inSide + done : nullptr,
                     outLeft ? outLeft + done : nullptr, outRight ? outRight + done : nullptr, m);
        done += m;
    }
}

void Engine::processChunk(const float* inMain, const float* inSide, float* outLeft, float* outRight,
                          int m) {
    const float* in[2] = {inMain, inSide};
    int count = 0;
    // Both inputs are copied before any output is written, so an output may share its buffer with
    // an input. The count kept is the second channel's; it holds for both because the converters
    // are prepared alike, reset together and fed the same m.
    for (int k = 0; k < 2; ++k) {
        double* host = hostIn[k].data();
        if (in[k])
            std::copy(in[k], in[k] + m, host);
        else
            std::fill(host, host + m, 0.0);

        std::int32_t* words = inputWords[k].data();
        if (hw.hardware) {
            count = adcModels[k].process(host, m, words);
            inputClips += adcModels[k].clips;
            // Moved into the Engine's total and cleared, or the next chunk would add the same
            // clips again.
            adcModels[k].clips = 0;
        } else {
            count = inputConverters[k].toIsland(host, m, islandIn[k].data());
            const double* island = islandIn[k].data();
            for (int j = 0; j < count; ++j) {
                words[j] = convertInput(island[j]);
                inputClips += words[j] == dsp24::kMax || words[j] == dsp24::kMin;
            }
        }
    }

    std::int32_t* left = outputWords[0].data();
    std::int32_t* right = outputWords[1].data();
    const std::int32_t* mainWords = inputWords[0].data();
    const std::int32_t* sideWords = inputWords[1].data();
    for (int j = 0; j < count; ++j) {
        // One 64-bit value carries both channels, left in the low half and right in the high half.
        // Going through uint32_t keeps the sign: a half of 0xFFFFFFFF becomes -1.
        const std::uint64_t pair = chain.processSample(mainWords[j], sideWords[j]);
        left[j] = static_cast<std::int32_t>(static_cast<std::uint32_t>(pair));
        right[j] = static_cast<std::int32_t>(static_cast<std::uint32_t>(pair >> 32));
    }
    std::int32_t* volume = volumeWords.data();
    // Runs once per island sample, outside the channel loop, so both channels share one gain
    // curve. It also advances on the plain road, where the volume is not applied.
    for (int j = 0; j < count; ++j) volume[j] = volumeRamp.processSample();

    for (int k = 0; k < 2; ++k) {
        double* island = islandOut[k].data();
        double* host = hostOut[k].data();
        if (hw.hardware) {
            dacModels[k].process(outputWords[k].data(), count, island, volume);
            outputConverters[k].toHostBlock(island, count, host, m);
        } else {
            const std::int32_t* words = outputWords[k].data();
            for (int j = 0; j < count; ++j) island[j] = dsp24::toDouble(words[j]);
            inputConverters[k].toHostBlock(island, count, host, m);
        }
    }
    // Right first: when both pointers share a buffer, the left channel stays in it.
    if (outRight) narrow(hostOut[1].data(), outRight, m);
    if (outLeft) narrow(hostOut[0].data(), outLeft, m);
}

// The first byte must be a status byte; its low nibble is masked off, so all MIDI channels act
// alike.
void Engine::handleMidi(const std::uint8_t* data, int size) {
    if (!data || size <= 0) return;
    // A data byte the message lacks reads as 0.
    auto byte = [&](int i) { return i < size ? data[i] & 0x7F : 0; };
    VoiceAllocator& voices = chain.polyAllocator;
    switch (data[0] & 0xF0) {
    case kNoteOff:
        voices.noteOff(byte(1));
        break;
    case kNoteOn:
        // A note-on with velocity 0 is a release, and so is one cut short before its velocity, as
        // that reads as 0.
        if (byte(2) > 0)
            voices.noteOn(byte(1));
        else
            voices.noteOff(byte(1));
        break;
    case kController:
        if (size < 2) break;
        if (byte(1) == kSustainPedal)
            voices.sustain(byte(2) != 0);
        else if (byte(1) == kAllSoundOff || byte(1) == kAllNotesOff)
            voices.allNotesOff();
        break;
    case kPitchBend:
        // Joins two 7-bit halves, low one first, into 0 to 16383: bytes 0 and 64 give 8192, the
        // centre.
        voices.pitchBend(byte(1) + 128 * byte(2));
        break;
    default: // poly and channel aftertouch, program change, system messages
        break;
    }
}

void Engine::setHardware(const Hardware& h) {
    // Read before the assignment, after which the old road would be lost.
    const bool wasHardware = hw.hardware;
    hw = h;
    hw.masterVolume = std::clamp(hw.masterVolume, 0, 127);
    for (auto& adc : adcModels) adc.noise = hw.adcNoise;
    for (auto& dac : dacModels) {
        dac.droop = hw.dryDroop;
        dac.setMasterVolume(hw.masterVolume);
    }
    // Sets only the ramp's target, so a volume change glides from the current word instead of
    // jumping.
    volumeRamp.setVolume(hw.masterVolume);
    // The road being entered still holds filter state from when it last ran. Other settings leave
    // the converters running, so changing them does not interrupt the sound.
    if (hw.hardware != wasHardware) resetConverters();
}

void Engine::resetConverters() {
    for (int k = 0; k < 2; ++k) {
        inputConverters[k].reset();
        // The channel index enters the noise seed: seed 1 starts the two generators at 256 and
        // 257, so their noise differs.
        adcModels[k].reset(seed, k);
        dacModels[k].reset();
        outputConverters[k].reset();
    }
}

// Clears signal state only; the settings in `hw` and the inputClips total stay.
void Engine::reset() {
    resetConverters();
    // The target stays: the hardware road fades in from silence.
    volumeRamp.reset();
    chain.reset(seed);
}

void Engine::setSkipAtRest(bool on) {
    // The Engine keeps its own copy because AdcModel::prepare replaces the whole model with a
    // default one, whose flag is on.
    skipAtRest = on;
    chain.skipAtRest = on;
    applySkipAtRest();
}

void Engine::applySkipAtRest() {
    for (int k = 0; k < 2; ++k) {
        inputConverters[k].setSkipAtRest(skipAtRest);
        adcModels[k].setSkipAtRest(skipAtRest);
        dacModels[k].skipAtRest = skipAtRest;
        outputConverters[k].setSkipAtRest(skipAtRest);
    }
}

// Takes the road as an argument, so either can be queried without switching. Channel 0 speaks for
// both, and upDelay is 0 when the ADC model does not double the host rate.
int Engine::latencySamples(bool hardware) const {
    if (!prepared) return 0;
    if (hardware)
        return adcModels[0].upDelay + adcModels[0].downDelay + outputConverters[0].outDelay;
    return inputConverters[0].inDelay + inputConverters[0].outDelay;
}

std::int32_t Engine::convertInput(double x) {
    // Tested first because clamp hands NaN back unchanged; infinities do clamp, to plus or minus
    // 2.
    if (std::isnan(x)) return 0;
    return dsp24::toWord(std::clamp(x, -kInputLimit, kInputLimit));
}

} // namespace zarn
