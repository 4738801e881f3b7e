#pragma once

// The maker's shared version check: a small settings file, a feed fetched at most once a
// day (once an hour after a failure) on a thread of its own, and a callback on the message
// thread when the feed lists a newer version.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// One to four points-separated components of one to six decimal digits, nothing else.
std::optional<std::vector<int>> parseVersion(const std::string& text);

// Negative, zero or positive as a is older than, equal to or newer than b; a missing
// component counts as 0, so 1.2 equals 1.2.0.0.
int compareVersions(const std::vector<int>& a, const std::vector<int>& b);

// The settings file shared by every instance in every process.
struct State {
    bool enabled = true;
    juce::int64 nextCheck = 0; // ms since 1970; no fetch starts before it
    juce::var latest;          // the last filtered feed object, void when none
};

// Every load, its changes and the save that follows happen under this one lock.
juce::CriticalSection& stateLock();
State load();
void save(const State& state);

class UpdateCheck : public juce::AsyncUpdater {
  public:
    using Callback = std::function<void(const juce::String&)>;

    UpdateCheck(const juce::String& productKey, const juce::String& currentVersion);
    ~UpdateCheck() override;

    // Call once, on the message thread, right after construction.
    void start(Callback onNewVersion);
    void report(const juce::var& latest);
    juce::URL productPage() const;

    void handleAsyncUpdate() override;

  private:
    class Fetcher;

    juce::String productKey;
    juce::String currentVersion;
    Callback onNewVersion;
    juce::String lastReported;
    std::unique_ptr<Fetcher> fetcher;
    juce::CriticalSection lock; // guards latest
    juce::var latest;

    JUCE_DECLARE_NON_COPYABLE(UpdateCheck)
};

} // namespace quorvane
