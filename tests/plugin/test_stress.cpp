#include "plugin_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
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
