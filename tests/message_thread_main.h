// A test program whose JUCE objects need a message thread: one runs its dispatch loop
// for the whole program while the tests drive the code from the main thread, as a
// host's own threads do.
#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <thread>

inline int runTestsBesideMessageThread() {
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
