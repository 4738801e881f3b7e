#include "tests/message_thread_main.h"

#include <cstdlib>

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
    const int result = runTestsBesideMessageThread();
    juce::File(folder).deleteRecursively();
    return result;
}
