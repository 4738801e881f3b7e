// The audio processor that the host loads: buses, the 15 host parameters, the factory
// preset bank and programs, lock-free preset selection, saved state, and the values
// that the editor shows.
#pragma once

#include "engine/engine.h"
#include "patch/preset.h"
#include "plugin/gain_ramp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zarn {

struct ProcessorProbe; // test access to the audio-side members

class ZarnVocoderProcessor : public juce::AudioProcessor, public juce::Timer {
  public:
    // The host parameters in their index order.
    enum ParamIndex {
        pKnob1,
        pKnob7 = pKnob1 + 6,
        pMorph,
        pInput,
        pVoices,
        pOutput,
        pHardware,
        pAdcNoise,
        pDryDroop,
        pMasterVolume,
        kParamCount
    };

    static constexpr std::array<const char*, 7> knobIds{"knob1", "knob2", "knob3", "knob4",
                                                        "knob5", "knob6", "knob7"};

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The parameter id at an index of ParamIndex.
    static const char* parameterId(int index);

    ZarnVocoderProcessor();
    ~ZarnVocoderProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void timerCallback() override;

  private:
    // Held from the start of destruction until the last member is gone: the host may
    // destroy the processor off the message thread, where a timer callback (this one or
    // the parameter state's) may be running.
    std::optional<juce::MessageManagerLock> destructionLock;

  public:
    juce::AudioProcessorValueTreeState apvts;

    // Values for the editor.
    std::atomic<bool> inputClipped{false};
    std::atomic<int> morphPlayed{0};
    std::atomic<float> editorScale{1.0f};
    std::atomic<double> preparedSampleRate{0.0};
    std::atomic<int> preparedBlockSize{0};
    std::atomic<std::uint64_t> blocksProcessed{0};
    std::atomic<std::uint64_t> midiEvents{0};
    std::array<std::atomic<bool>, 2> busEnabled{};
    std::array<std::atomic<int>, 2> busChannels{};
    std::array<std::atomic<float>, 2> busPeak{};
    std::atomic<int> outputChannels{0};
    std::atomic<int> voiceSource{-1};
    std::atomic<int> pendingLatency{0};
    std::atomic<bool> hardwareActive{false};
    std::atomic<bool> rateSupported{false};
    std::atomic<float> outputPeak{0.0f};

  private:
    friend struct ProcessorProbe;

    // What the audio side reads at the start of a block.
    struct Snapshot {
        bool consistent = false;
        std::uint64_t token = 0;
        Controls controls;
    };

    static BusesProperties makeBuses();

    void selectPresetLocked(int index, bool pushParameters);
    bool validProgram(int index) const;
    Snapshot readSnapshot() const;
    void takeOver(const Snapshot& snapshot);
    Controls readControls() const;
    Engine::Hardware readHardware() const;
    int readInt(int index) const;
    bool readSwitch(int index) const;
    void applyPatch(const Preset& preset, const Controls& controls);
    void setHardwareIfChanged();
    // The channels of the first two input buses in the block's buffer.
    struct InputLayout {
        int buses = 0;
        int channels[2] = {0, 0};
        int first[2] = {0, 0};
        // The bus that carries the voice: the second when it has channels, else the
        // first, else none (-1).
        int source() const { return channels[1] > 0 ? 1 : channels[0] > 0 ? 0 : -1; }
    };
    InputLayout inputLayout() const;
    // The editor's meters and counters: the inputs as the host gave them, the output
    // as it leaves.
    void meterInputs(const juce::AudioBuffer<float>& buffer, const InputLayout& in, int midiEvents);
    void meterOutput(const juce::AudioBuffer<float>& buffer, int outputs);
    float inputGain(const Preset& preset) const;
    float outputGain(const Preset& preset) const;

    Engine engine;

  public:
    std::vector<std::unique_ptr<Preset>> presets;
    juce::String presetErrors;
    std::atomic<int> currentProgram{0};

  private:
    std::atomic<std::uint64_t> presetToken{0};
    std::atomic<std::uint64_t> presetNonce{0};
    std::atomic<int> presetSeq{0};
    std::mutex presetLock;

    // Audio side: touched only by processBlock, and by the constructor and prepareToPlay
    // while no block runs.
    int appliedPreset = -1;
    std::uint64_t appliedToken = 0;
    Controls lastControls;
    int morphParam = -1;
    int liveMorph = 0;
    GainRamp inputRamp;
    GainRamp outputRamp;

    std::array<std::atomic<float>*, kParamCount> paramValues{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZarnVocoderProcessor)
};

} // namespace zarn
