#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <thread>

// The processor's timers and the parameter state post to the message thread, so one runs
// its dispatch loop for the whole program while the tests drive the processor from the
// main thread, as a host's own threads do.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    juce::WaitableEvent ready, stopped;
    std::thread messageThread([&] {
        const juce::ScopedJuceInitialiser_GUI init;
        ready.signal();
        juce::MessageManager::getInstance()->runDispatchLoop();
        stopped.wait();
    });
    ready.wait();
    const int result = RUN_ALL_TESTS();
    juce::WaitableEvent done;
    juce::MessageManager::callAsync([&] {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        done.signal();
    });
    done.wait();
    stopped.signal();
    messageThread.join();
    return result;
}
