/*
 * Drives the vocoder editor's panel against a local feed server and checks how its update notice,
 * download link, stored setting and network use work together. A test saves settings or leaves
 * them absent, builds an Editor, then works its panel inside onMessageThread. Two environment
 * variables steer the check: one points it at the local feed, the other turns it off. SetUp clears
 * both and deletes the settings, so a test sets what it needs before the panel starts its check.
 */
#include "editor_test.h"
#include "tests/update/feed_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace zarn::test {
namespace {

using Panel = ZarnVocoderEditor::Panel;

// A feed on the loopback address: every request for it gets the same JSON body.
class Feed {
  public:
    explicit Feed(const std::string& body)
        : server({{"/feed.json", feedtest::response("200 OK", body)},
                  {"/not-found", feedtest::response("404 Not Found", "")}}) {}
    std::string url() const { return server.url("/feed.json"); }
    int connections() const { return server.connections(); }

  private:
    feedtest::FeedServer server;
};

juce::File settingsFile() {
    return juce::File(std::getenv("HOME")).getChildFile(".config/Quorvane/Update Check.json");
}

quorvane::State loadSettings() {
    const juce::ScopedLock lock(quorvane::stateLock());
    return quorvane::load();
}

void saveSettings(const quorvane::State& state) {
    const juce::ScopedLock lock(quorvane::stateLock());
    quorvane::save(state);
}

class UpdateWiring : public ::testing::Test {
  protected:
    // Deletes the whole .config directory under HOME, two levels above the settings file, so HOME
    // has to point at a throwaway directory before these tests run.
    void SetUp() override {
        settingsFile().getParentDirectory().getParentDirectory().deleteRecursively();
        ::unsetenv("QUORVANE_NO_UPDATE_CHECK");
        ::unsetenv("QUORVANE_UPDATE_URL");
    }
    // Leaves the check switched off for whatever runs next in the same process.
    void TearDown() override { ::setenv("QUORVANE_NO_UPDATE_CHECK", "1", 1); }
};

// Polls a condition on the message thread for up to five seconds.
bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        bool met = false;
        // The result is read right after the call, so this counts on onMessageThread finishing the
        // lambda before it returns. The wait is on the calling thread, which leaves the message
        // thread free to deliver clicks and replies between polls.
        onMessageThread([&] { met = condition(); });
        if (met) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(UpdateWiring, ToggleHidesAndShowsTheNoticeAndFetchesWhenSwitchedOn) {
    Feed feed(R"({"zarn-vocoder": "1.3.0"})");
    ::setenv("QUORVANE_UPDATE_URL", feed.url().c_str(), 1);
    quorvane::State stored;
    // The next check is an hour away, so the panel has to show the stored 1.2.0 without a fetch;
    // the count of 0 connections below proves it.
    stored.nextCheck = juce::Time::currentTimeMillis() + 3'600'000;
    stored.latest = juce::JSON::parse(R"({"zarn-vocoder": "1.2.0"})");
    saveSettings(stored);

    Editor e(1.0f, juce::AudioProcessor::wrapperType_LV2);
    onMessageThread([&] {
        Panel& p = e.panel();
        p.timerCallback();
        EXPECT_EQ(p.updateCheck, nullptr); // the panel is not on screen

        p.startUpdateCheck(); // what the first tick on screen does
        EXPECT_TRUE(p.updateNoticeBox.isVisible());
        EXPECT_EQ(p.updateNoticeBox.version, "1.2.0");
        EXPECT_TRUE(p.aboutOverlay.downloadLink.isVisible());
        EXPECT_EQ(p.aboutOverlay.downloadLink.getButtonText(), "Download version 1.2.0");
        EXPECT_EQ(p.aboutOverlay.downloadLink.getRight(), 716);
        EXPECT_EQ(p.aboutOverlay.downloadLink.getURL().toString(false),
                  juce::String("https://") + ZARN_MAKER_HOST + "/zarn-vocoder.html");

        p.aboutOverlay.onUpdateToggle(false);
        EXPECT_FALSE(p.updateNoticeBox.isVisible());
        EXPECT_FALSE(p.aboutOverlay.downloadLink.isVisible());
        EXPECT_FALSE(loadSettings().enabled);

        p.aboutButton.onClick();
        EXPECT_TRUE(p.aboutOverlay.isVisible());
        EXPECT_FALSE(p.aboutOverlay.updateToggle.getToggleState());
        EXPECT_EQ(feed.connections(), 0);
        p.aboutOverlay.updateToggle.triggerClick(); // delivered as a message
    });
    // A second block, because the click from triggerClick is handled only once the first one has
    // returned to the message loop.
    onMessageThread([&] {
        Panel& p = e.panel();
        EXPECT_TRUE(p.aboutOverlay.updateToggle.getToggleState());
        EXPECT_TRUE(loadSettings().enabled);
        EXPECT_EQ(p.updateNoticeBox.version, "1.2.0"); // the stored feed, at once
    });
    EXPECT_TRUE(eventually([&] { return e.panel().updateNoticeBox.version == "1.3.0"; }));
    // Switching on fetches at once, although the stored time was still an hour ahead, and does so
    // a single time.
    EXPECT_EQ(feed.connections(), 1);
    EXPECT_EQ(loadSettings().latest["zarn-vocoder"].toString(), "1.3.0");
    onMessageThread([&] {
        EXPECT_EQ(e.panel().aboutOverlay.downloadLink.getButtonText(), "Download version 1.3.0");
        EXPECT_EQ(e.panel().hoverText(&e.panel().updateNoticeBox),
                  juce::String("Download version 1.3.0 from ") + ZARN_MAKER_HOST);
    });
}

TEST_F(UpdateWiring, OutsideAPluginClientTheCheckStaysIdle) {
    Editor e;
    onMessageThread([&] {
        Panel& p = e.panel();
        p.startUpdateCheck();
        EXPECT_NE(p.updateCheck, nullptr);
        EXPECT_FALSE(p.updateNoticeBox.isVisible());
    });
    // SetUp removed the file, so its absence shows that an idle check writes no settings either.
    EXPECT_FALSE(settingsFile().exists());
}

TEST_F(UpdateWiring, WithChecksSwitchedOffTheToggleStillShowsAndSavesTheSetting) {
    ::setenv("QUORVANE_NO_UPDATE_CHECK", "1", 1);
    quorvane::State stored;
    stored.enabled = false;
    stored.latest = juce::JSON::parse(R"({"zarn-vocoder": "1.2.0"})");
    saveSettings(stored);
    Editor e(1.0f, juce::AudioProcessor::wrapperType_LV2);
    onMessageThread([&] {
        Panel& p = e.panel();
        p.startUpdateCheck();
        p.aboutButton.onClick();
        EXPECT_FALSE(p.aboutOverlay.updateToggle.getToggleState());
        p.aboutOverlay.onUpdateToggle(true);
        EXPECT_TRUE(loadSettings().enabled);
        EXPECT_EQ(loadSettings().nextCheck, 0);
        // The variable holds back the notice even with 1.2.0 on record and the setting now on; it
        // does not hold back saving the setting.
        EXPECT_FALSE(p.updateNoticeBox.isVisible());
    });
}

} // namespace
} // namespace zarn::test
