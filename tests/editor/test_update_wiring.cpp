#include "editor_test.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace zarn::test {
namespace {

using Panel = ZarnVocoderEditor::Panel;

// A feed on the loopback address: every request gets the same JSON body.
class FeedServer {
  public:
    explicit FeedServer(std::string body) : body(std::move(body)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener, 8) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback address");
        port = ntohs(address.sin_port);
        thread = std::thread([this] { serve(); });
    }

    ~FeedServer() {
        stopping = true;
        thread.join();
        ::close(listener);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/feed.json"; }
    int connections() const { return accepted; }

  private:
    void serve() {
        while (!stopping) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) continue;
            ++accepted;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const auto n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, size_t(n));
            }
            const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                         "Content-Length: " +
                                         std::to_string(body.size()) +
                                         "\r\nConnection: close\r\n\r\n" + body;
            ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }

    std::string body;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    std::thread thread;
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
    void SetUp() override {
        settingsFile().getParentDirectory().getParentDirectory().deleteRecursively();
        ::unsetenv("QUORVANE_NO_UPDATE_CHECK");
        ::unsetenv("QUORVANE_UPDATE_URL");
    }
    void TearDown() override { ::setenv("QUORVANE_NO_UPDATE_CHECK", "1", 1); }
};

// Polls a condition on the message thread for up to five seconds.
bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        bool met = false;
        onMessageThread([&] { met = condition(); });
        if (met) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(UpdateWiring, ToggleHidesAndShowsTheNoticeAndFetchesWhenSwitchedOn) {
    FeedServer feed(R"({"zarn-vocoder": "1.3.0"})");
    ::setenv("QUORVANE_UPDATE_URL", feed.url().c_str(), 1);
    quorvane::State stored;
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
    onMessageThread([&] {
        Panel& p = e.panel();
        EXPECT_TRUE(p.aboutOverlay.updateToggle.getToggleState());
        EXPECT_TRUE(loadSettings().enabled);
        EXPECT_EQ(p.updateNoticeBox.version, "1.2.0"); // the stored feed, at once
    });
    EXPECT_TRUE(eventually([&] { return e.panel().updateNoticeBox.version == "1.3.0"; }));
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
        EXPECT_FALSE(p.updateNoticeBox.isVisible());
    });
}

} // namespace
} // namespace zarn::test
