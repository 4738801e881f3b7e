/*
 * Pins down what a host sees of the processor: its parameters, its answers to simple queries, its
 * buses and accepted layouts, and audio from a held note. Parameter ids, order and ranges are
 * compared with a table because saved sessions and the LV2 ports address them by id or by index.
 * The bus tests compare a plain instance with one made by the LV2 helper, which has no sidechain.
 * The last test runs the whole path from prepareToPlay through processBlock to the counters.
 */
#include "plugin_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarn {
namespace {

using Processor = ZarnVocoderProcessor;

// One expected parameter, with min, max and def as plain values. Both ends count as steps, so 0 to
// 127 gives 128 and 1 to 32 gives 32.
struct ParamRow {
    const char* id;
    const char* name;
    float min, max, def;
    const char* label;
    int steps; // distinct values; 0 for the continuous trims
};

TEST(Processor, ListsTheFifteenParametersInOrder) {
    const ParamRow rows[] = {
        {"knob1", "Knob 1", 0, 127, 64, "", 128},
        {"knob2", "Knob 2", 0, 127, 64, "", 128},
        {"knob3", "Knob 3", 0, 127, 64, "", 128},
        {"knob4", "Knob 4", 0, 127, 64, "", 128},
        {"knob5", "Knob 5", 0, 127, 64, "", 128},
        {"knob6", "Knob 6", 0, 127, 64, "", 128},
        {"knob7", "Knob 7", 0, 127, 64, "", 128},
        {"morph", "Morph", 0, 127, 0, "", 128},
        {"input", "Input", -24, 24, 0, "dB", 0},
        {"voices", "Voices", 1, 32, 4, "", 32},
        {"output", "Output", -24, 24, 0, "dB", 0},
        {"hardware", "Hardware", 0, 1, 1, "", 2},
        {"adcNoise", "ADC noise", 0, 1, 1, "", 2},
        {"dryDroop", "DAC droop", 0, 1, 1, "", 2},
        {"masterVolume", "Velm volume", 0, 127, 127, "", 128},
    };
    Processor p;
    const auto& params = p.getParameters();
    // The loop reads rows by the parameter's index, so a different count has to stop the test
    // here.
    ASSERT_EQ(params.size(), int(std::size(rows)));
    for (int i = 0; i < params.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.id);
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->getParameterID(), row.id);
        EXPECT_EQ(param->getVersionHint(), 1);
        EXPECT_EQ(std::string_view(Processor::parameterId(i)), row.id);
        EXPECT_EQ(param->getName(100), row.name);
        EXPECT_EQ(param->getLabel(), row.label);
        const auto& range = param->getNormalisableRange();
        EXPECT_EQ(range.start, row.min);
        EXPECT_EQ(range.end, row.max);
        // The default is held normalised to 0..1 and has to go back through the range: for the
        // voices, (4 - 1) / 31 returns as 4.
        EXPECT_EQ(range.convertFrom0to1(param->getDefaultValue()), row.def);
        if (row.steps == 0) {
            EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(param), nullptr);
            EXPECT_FLOAT_EQ(range.interval, 0.1f);
            EXPECT_EQ(range.skew, 1.0f);
        } else {
            EXPECT_EQ(param->getNumSteps(), row.steps);
        }
    }
    // A choice and a bool both report two steps, so the table alone cannot tell their types apart.
    // The fixed indices follow the order of the rows.
    EXPECT_NE(dynamic_cast<juce::AudioParameterChoice*>(params[11]), nullptr);
    EXPECT_EQ(dynamic_cast<juce::AudioParameterChoice*>(params[11])->choices,
              juce::StringArray({"Off", "Velm"}));
    EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(params[12]), nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(params[13]), nullptr);
    EXPECT_NE(dynamic_cast<juce::AudioParameterInt*>(params[14]), nullptr);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(params[k]->getName(100), "Knob " + juce::String(k + 1));
}

TEST(Processor, AnswersTheSmallRequests) {
    Processor p;
    EXPECT_EQ(p.getName(), "Zarn Vocoder");
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_TRUE(p.hasEditor());
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
}

TEST(Processor, HasASidechainBusOnlyOutsideLv2) {
    // Renders each bus as one string of name, state and default layout, so that a single
    // comparison covers count, order and properties.
    const auto names = [](juce::AudioProcessor& p, bool input) {
        std::vector<std::string> out;
        for (int i = 0; i < p.getBusCount(input); ++i) {
            const auto* bus = p.getBus(input, i);
            out.push_back(bus->getName().toStdString() + (bus->isEnabled() ? " on" : " off") +
                          (bus->getDefaultLayout() == juce::AudioChannelSet::stereo() ? " stereo"
                                                                                      : " other"));
        }
        return out;
    };
    // The sidechain bus exists but is off by default; it is up to the host to enable it.
    Processor standalone;
    EXPECT_EQ(names(standalone, true),
              (std::vector<std::string>{"Input on stereo", "Sidechain off stereo"}));
    EXPECT_EQ(names(standalone, false), std::vector<std::string>{"Output on stereo"});

    const auto lv2 = test::makeLv2Processor(false);
    EXPECT_EQ(names(*lv2, true), std::vector<std::string>{"Input on stereo"});
    EXPECT_EQ(names(*lv2, false), std::vector<std::string>{"Output on stereo"});
    EXPECT_EQ(lv2->getTotalNumInputChannels(), 2);
    EXPECT_EQ(lv2->getTotalNumOutputChannels(), 2);
}

TEST(Processor, AcceptsStereoOutputAndSmallInputs) {
    using Set = juce::AudioChannelSet;
    // The inputs are the main bus and then the sidechain. An unused bus is given as disabled and
    // not left out, because JUCE refuses a layout whose bus count differs from the processor's
    // before it asks the processor itself.
    struct Case {
        std::vector<Set> inputs;
        Set output;
        bool supported;
    };
    const Case cases[] = {
        {{Set::stereo(), Set::disabled()}, Set::stereo(), true},
        {{Set::disabled(), Set::disabled()}, Set::stereo(), true},
        {{Set::mono(), Set::stereo()}, Set::stereo(), true},
        {{Set::stereo(), Set::disabled()}, Set::mono(), false},
        {{Set::create5point0(), Set::disabled()}, Set::stereo(), false},
        {{Set::stereo(), Set::discreteChannels(3)}, Set::stereo(), false},
    };
    Processor p;
    for (const auto& c : cases) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray(c.inputs.data(), int(c.inputs.size()));
        layout.outputBuses.add(c.output);
        EXPECT_EQ(p.checkBusesLayoutSupported(layout), c.supported)
            << c.inputs[0].getDescription() << " / " << c.output.getDescription();
    }
}

TEST(Processor, RendersAHeldNoteThroughTheEngine) {
    const auto p = test::makeLv2Processor(false);
    p->prepareToPlay(48000.0, 256);
    EXPECT_TRUE(p->rateSupported.load());
    // A fixed seed gives the same noise on each run. The samples lie within -0.25 and 0.25.
    juce::Random noise(7);
    float peak = 0.0f;
    bool finite = true;
    for (int block = 0; block < 40; ++block) {
        juce::AudioBuffer<float> buffer(2, 256);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample(ch, i, 0.5f * (noise.nextFloat() - 0.5f));
        juce::MidiBuffer midi;
        // There is no note-off, so the note is held for the remaining blocks: 40 blocks of 256
        // samples are 10240 samples, about 0.21 s at 48 kHz.
        if (block == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 57, 0.9f), 10);
        p->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch) {
            peak = std::max(peak, buffer.getMagnitude(ch, 0, 256));
            // Tracked apart from the peak, because std::max with a NaN as its second argument
            // keeps the old peak and would hide it.
            for (int i = 0; i < 256; ++i) finite = finite && std::isfinite(buffer.getSample(ch, i));
        }
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 1e-3f);
    EXPECT_LT(peak, 4.0f);
    EXPECT_EQ(p->blocksProcessed.load(), 40u);
    EXPECT_EQ(p->midiEvents.load(), 1u);
}

} // namespace
} // namespace zarn
