#include "plugin_test.h"

#include <gtest/gtest.h>

#include "engine/resampler.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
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

// A host may make and drop instances on any of its threads, at the same rate or not.
// The converter tables they share are designed, used and freed while other instances
// come and go: each instance still sounds exactly as one made alone, and once the last
// one is gone no table is left behind.
TEST(Stress, InstancesMadeAndDroppedOnManyThreads) {
    constexpr int kThreads = 4, kRounds = 3, kBlocks = 24, kBlock = 64;
    constexpr std::array<double, 2> kRates = {44100, 48000};
    const int tablesBefore = ResamplerDesign::held();

    const auto render = [&](Processor& p) {
        Probe::reseed(p, 1);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < kBlocks; ++b) {
            for (int i = 0; i < kBlock; ++i) {
                const float x = float(0.3 * std::sin(0.05 * (b * kBlock + i)));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            midi.clear();
            if (b == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
            p.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
        }
        return out;
    };
    // The client's wrapper type is a global the processor reads as it is made: it is set
    // once for every thread.
    const auto wrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    juce::PluginHostType::jucePlugInClientCurrentWrapperType =
        juce::AudioProcessor::wrapperType_LV2;
    const auto make = [&](double rate) {
        auto p = std::make_unique<Processor>();
        p->prepareToPlay(rate, kBlock);
        return p;
    };
    // Made and dropped alone, so that the threads start with no tables at all.
    std::array<std::vector<float>, kRates.size()> alone;
    for (std::size_t k = 0; k < kRates.size(); ++k) {
        alone[k] = render(*make(kRates[k]));
        // A silent rendering would make the comparison below say nothing.
        ASSERT_GT(*std::max_element(alone[k].begin(), alone[k].end()), 0.01f) << kRates[k];
    }
    ASSERT_EQ(ResamplerDesign::held(), tablesBefore);

    // Each round every thread makes an instance and leaves it for its neighbour, which
    // drops it while the others make the next round's: two rounds' slots take turns.
    std::array<std::array<std::unique_ptr<Processor>, kThreads>, 2> slots;
    std::barrier handOver(kThreads);
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::size_t k = std::size_t(t + round) % kRates.size();
                auto p = make(kRates[k]);
                const auto out = render(*p);
                if (out.size() != alone[k].size() ||
                    std::memcmp(out.data(), alone[k].data(), out.size() * sizeof(float)) != 0)
                    differing.fetch_add(1);
                auto& mine = slots[std::size_t(round % 2)];
                mine[std::size_t(t)] = std::move(p);
                handOver.arrive_and_wait();
                mine[std::size_t(t + 1) % kThreads].reset();
            }
        });
    for (auto& thread : threads) thread.join();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;

    EXPECT_EQ(differing.load(), 0);
    EXPECT_EQ(ResamplerDesign::held(), tablesBefore);
}

} // namespace
} // namespace zarn

namespace zarn {
namespace {

// A host destroys an instance on a thread of its own while the message thread is busy:
// for a while (the teardown waits for it, so that no timer callback runs during the
// destruction), or waiting on that very host thread (the teardown must not deadlock).
TEST(Teardown, DestroyingOffTheMessageThreadNeverDeadlocks) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* what;
        bool waitsOnHost;
    };
    for (const Case c : {Case{"busy for 300 ms", false}, Case{"waiting on the host", true}}) {
        SCOPED_TRACE(c.what);
        auto p = test::makeLv2Processor();
        test::runBlock(*p);
        std::promise<void> destroyed, busy;
        auto destroyedFuture = destroyed.get_future().share();
        juce::MessageManager::callAsync([&, destroyedFuture] {
            busy.set_value();
            if (c.waitsOnHost)
                destroyedFuture.wait_for(std::chrono::seconds(30));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        busy.get_future().wait();
        const auto start = Clock::now();
        std::thread host([&] {
            p.reset();
            destroyed.set_value();
        });
        const bool done =
            destroyedFuture.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        const auto took = Clock::now() - start;
        ASSERT_TRUE(done) << "the teardown deadlocked";
        host.join();
        if (c.waitsOnHost) {
            EXPECT_LT(took, TeardownLock::kLongestWait + std::chrono::seconds(2));
        } else {
            EXPECT_GE(took, std::chrono::milliseconds(200)); // it waited for the lock
        }
        // The message thread is free again.
        std::promise<void> ran;
        juce::MessageManager::callAsync([&] { ran.set_value(); });
        EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
}

} // namespace
} // namespace zarn
