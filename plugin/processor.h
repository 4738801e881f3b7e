// The audio processor that the host loads: buses, the 15 host parameters, the factory
// preset bank and programs, lock-free preset selection, saved state, and the values
// that the editor shows.
#pragma once

#include "engine/engine.h"
#include "patch/preset.h"
#include "plugin/gain_ramp.h"
#include "plugin/teardown_lock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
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

    // A value that the host wrote to the parameter's control port, in plain units, given
    // on the audio thread without locks or allocation. It plays from the next block on;
    // the message thread's timer then sets the parameter, as a host's parameter change
    // does, unless the editor, a preset or a restore has moved the parameter meanwhile.
    // Values that are not finite are ignored.
    void setFromHostPort(int index, float plain);
    // The parameter's plain value right after construction: what a host's control port
    // starts from.
    float constructedValue(int index) const { return constructedValues[std::size_t(index)]; }

  private:
    // Held from the start of destruction until the last member is gone: the host may
    // destroy the processor off the message thread, where a timer callback (this one or
    // the parameter state's) may be running. Never waited for without bound.
    std::optional<TeardownLock> destructionLock;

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
    Snapshot readSnapshot();
    void takeOver(const Snapshot& snapshot);
    Controls readControls();
    Engine::Hardware readHardware();
    float readPlain(int index);
    int readInt(int index);
    bool readSwitch(int index);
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
    float inputGain(const Preset& preset);
    float outputGain(const Preset& preset);
    void applyHostPorts();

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

    // A host port's value not yet set on its parameter (NaN when none), with the
    // parameter's value when the port changed: it holds only while the parameter keeps that.
    struct HostPortValue {
        std::atomic<float> value{std::numeric_limits<float>::quiet_NaN()};
        std::atomic<float> base{0.0f};
    };
    std::array<HostPortValue, kParamCount> hostPorts{};
    std::array<juce::RangedAudioParameter*, kParamCount> parameters{};
    std::array<float, kParamCount> constructedValues{};

    // The last finite value read from each parameter: a value that is not a number or
    // infinite (which a host may send) leaves the control where it was.
    std::array<float, kParamCount> finiteValues{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZarnVocoderProcessor)
};

} // namespace zarn
