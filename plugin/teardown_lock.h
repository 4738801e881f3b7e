// The message manager's lock for a destructor that may run off the message thread, where
// a timer callback of the object (or of a member) could otherwise still be running. The
// message thread may itself be waiting on the host thread that destroys the object; so
// the lock is given up after a bounded wait, when no callback can be running anyway: the
// message thread is stuck elsewhere.
#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zarn {

class TeardownLock {
  public:
    static constexpr std::chrono::milliseconds kLongestWait{2000};

    TeardownLock() {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm == nullptr || mm->currentThreadHasLockedMessageManager()) return;
        std::mutex m;
        std::condition_variable cv;
        bool settled = false;
        std::thread watchdog([&] {
            std::unique_lock l(m);
            if (!cv.wait_for(l, kLongestWait, [&] { return settled; })) lock.abort();
        });
        held = lock.tryEnter();
        {
            const std::lock_guard l(m);
            settled = true;
        }
        cv.notify_one();
        watchdog.join();
    }

    ~TeardownLock() {
        if (held) lock.exit();
    }

    TeardownLock(const TeardownLock&) = delete;
    TeardownLock& operator=(const TeardownLock&) = delete;

    bool isHeld() const { return held; }

  private:
    juce::MessageManager::Lock lock;
    bool held = false;
};

} // namespace zarn
