// Shared by the plug-in tests: access to the processor's audio side, and small helpers.
#pragma once

#include "plugin/processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zarn {

struct ProcessorProbe {
    static std::uint64_t token(const ZarnVocoderProcessor& p) { return p.presetToken.load(); }
    static int seq(const ZarnVocoderProcessor& p) { return p.presetSeq.load(); }
    static std::uint64_t appliedToken(const ZarnVocoderProcessor& p) { return p.appliedToken; }
    static int appliedPreset(const ZarnVocoderProcessor& p) { return p.appliedPreset; }
    static std::uint32_t engineSeed(const ZarnVocoderProcessor& p) { return p.engine.seed; }
    // Restarts the Engine from a given seed, so that two instances sound alike.
    static void reseed(ZarnVocoderProcessor& p, std::uint32_t seed) {
        p.engine.seed = seed;
        p.engine.reset();
    }
    static const Controls& lastControls(const ZarnVocoderProcessor& p) { return p.lastControls; }
    static const GainRamp& inputRamp(const ZarnVocoderProcessor& p) { return p.inputRamp; }
    static const GainRamp& outputRamp(const ZarnVocoderProcessor& p) { return p.outputRamp; }
    static const Engine::Hardware& hardware(const ZarnVocoderProcessor& p) { return p.engine.hw; }
};

namespace test {

// A parameter's plain value.
inline float value(ZarnVocoderProcessor& p, const char* id) {
    return p.apvts.getRawParameterValue(id)->load();
}

// Sets a parameter from its plain value, as a host would.
inline void set(ZarnVocoderProcessor& p, const char* id, float plain) {
    auto* param = p.apvts.getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

inline juce::MemoryBlock save(ZarnVocoderProcessor& p) {
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// Runs one block of silence without MIDI.
inline void runBlock(ZarnVocoderProcessor& p, int samples = 64) {
    juce::AudioBuffer<float> buffer(2, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
}

// A processor created the way the LV2 client creates it, prepared for 48 kHz.
inline std::unique_ptr<ZarnVocoderProcessor> makeLv2Processor(bool prepare = true) {
    const auto old = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType =
        juce::AudioProcessor::wrapperType_LV2;
    auto p = std::make_unique<ZarnVocoderProcessor>();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = old;
    if (prepare) p->prepareToPlay(48000.0, 64);
    return p;
}

} // namespace test
} // namespace zarn
