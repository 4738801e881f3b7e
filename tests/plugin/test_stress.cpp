#include "plugin_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace zarn {
namespace {

using Probe = ProcessorProbe;
using Processor = ZarnVocoderProcessor;

// Preset selections, state restores and saves race audio blocks. Nothing here moves a
// knob outside a selection, so every preset the audio side takes over must arrive with
// that preset's own knob values: a snapshot that mixed two selections would show.
TEST(Stress, SelectionStateAndAudioBlocksRun) {
    const auto p = test::makeLv2Processor();
    const int programs = p->getNumPrograms();
    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < programs; i += 5) {
        p->setCurrentProgram(i);
        states.push_back(test::save(*p));
    }
    test::runBlock(*p);

    std::atomic<bool> stop{false};
    std::atomic<int> takeOvers{0}, mismatches{0};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 32);
        juce::MidiBuffer midi;
        std::uint64_t applied = Probe::appliedToken(*p);
        int block = 0;
        while (!stop.load()) {
            buffer.clear();
            midi.clear();
            if (block % 16 == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 3);
            if (block % 16 == 8) midi.addEvent(juce::MidiMessage::noteOff(1, 60), 5);
            p->processBlock(buffer, midi);
            ++block;
            if (Probe::appliedToken(*p) == applied) continue;
            applied = Probe::appliedToken(*p);
            takeOvers.fetch_add(1);
            const Preset& running = *p->presets[std::size_t(Probe::appliedPreset(*p))];
            if (Probe::lastControls(*p).knobs != presetControls(running).knobs)
                mismatches.fetch_add(1);
        }
    });
    std::thread selector([&] {
        std::mt19937 rng(1);
        for (int i = 0; i < 1000; ++i) {
            p->setCurrentProgram(int(rng() % unsigned(programs)));
            std::this_thread::yield();
        }
    });
    std::thread host([&] {
        for (int i = 0; i < 300; ++i) {
            const auto& state = states[std::size_t(i) % states.size()];
            p->setStateInformation(state.getData(), int(state.getSize()));
            juce::MemoryBlock saved;
            p->getStateInformation(saved);
            EXPECT_GT(saved.getSize(), 9u);
        }
    });
    selector.join();
    host.join();
    stop = true;
    audio.join();
    test::runBlock(*p); // the last selection is taken over by the next block
    EXPECT_EQ(Probe::appliedToken(*p), Probe::token(*p));

    EXPECT_GT(takeOvers.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(Probe::seq(*p) % 2, 0);
}

} // namespace
} // namespace zarn
