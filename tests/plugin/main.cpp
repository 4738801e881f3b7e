#include "tests/message_thread_main.h"

// The processor's timers and the parameter state post to the message thread.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return runTestsBesideMessageThread();
}
