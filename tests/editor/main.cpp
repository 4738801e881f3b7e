#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

// The editor lives on the message thread: the tests hand their bodies to it (see
// editor_test.h) while its dispatch loop delivers timers and asynchronous updates.
int main(int argc, char** argv) {
    // A private HOME holds the update settings file, and the loopback feed must not be
    // reached through a proxy.
    char folder[] = "/tmp/zarn-editor-test-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    ::setenv("HOME", folder, 1);
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);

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
    juce::File(folder).deleteRecursively();
    return result;
}
