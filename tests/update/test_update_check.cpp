/*
 * Runs the update check as a whole: its settings file, its version rules, its fetch thread and the
 * callbacks it delivers on the JUCE message thread. The main function moves HOME to a temporary
 * folder and starts a dedicated message thread, then runs the tests on its own thread, from where
 * they post work across and wait for it. Most fetches go to a loopback server holding canned
 * responses, chosen through an environment variable. Since the fetch runs on a thread of its own,
 * tests recognise its start and end by counting the threads of the process. What a check did is
 * then read from the collected reports and the settings file.
 */
#include "update/update_check.h"

#include "tests/update/feed_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using feedtest::FeedServer;
using feedtest::Response;
using feedtest::response;
using quorvane::UpdateCheck;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The waits in milliseconds that the tests expect in nextCheck: an hour after a failed fetch, a
// day after a successful one.
constexpr juce::int64 oneHourMs = 3'600'000;
constexpr juce::int64 oneDayMs = 86'400'000;

//==============================================================================
// The JUCE message thread: runs the dispatch loop for the whole test program, so that the
// tests can wait for the asynchronous updates it delivers.
class MessageThread {
  public:
    // Waits until the JUCE initialiser has run on the new thread, so that a test can't post a
    // message before there is a message manager.
    MessageThread() : thread([this] { run(); }) { ready.wait(); }

    ~MessageThread() {
        call([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        stopped.signal(); // this thread no longer touches the message queue
        thread.join();
    }

    // Runs f on the message thread and returns once it ran. Messages posted earlier, such as
    // a pending asynchronous update, are delivered first.
    static void call(const std::function<void()>& f) {
        // Both captures by reference hold because this waits until f has run. It must not be used
        // on the message thread itself: the wait would block the very loop that has to run f.
        juce::WaitableEvent done;
        juce::MessageManager::callAsync([&] {
            f();
            done.signal();
        });
        done.wait();
    }

  private:
    void run() {
        // Makes this thread the JUCE message thread, so it has to be created here, on the thread
        // that runs the loop.
        const juce::ScopedJuceInitialiser_GUI init;
        ready.signal();
        juce::MessageManager::getInstance()->runDispatchLoop();
        // The loop can end while the thread that asked for it is still inside call. Waiting here
        // keeps init, and JUCE with it, alive until the destructor signals that this is over.
        stopped.wait();
    }

    // Declared before the thread, which uses both events as soon as it starts.
    juce::WaitableEvent ready, stopped;
    std::thread thread;
};

// A feed that would pass, padded with blanks to the given size.
std::string paddedFeed(size_t size) {
    std::string body = R"({"zarn-vocoder": "1.2"})";
    // Blanks after the closing brace are still valid JSON. The size must be at least 23, the
    // length of the feed itself, or resize would cut the feed short.
    body.resize(size, ' ');
    return body;
}

std::string nested(int depth) {
    // A depth of 2 gives {"zarn-vocoder": "1.2", "deep": [[]]}. The version in it would pass, so a
    // refusal can only come from the nesting.
    return R"({"zarn-vocoder": "1.2", "deep": )" + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + "}";
}

const FeedServer& feedServer() {
    // One server for all tests, started by the first call and kept until the program ends. That
    // call adds a thread, so tests must make it before they take a thread count to compare with.
    static const FeedServer server({
        {"/ok", response("200 OK", R"({"zarn-vocoder": "1.2", "Zarn-Vocoder": "9", )"
                                   R"("other": 2, "beta": "1.2.3-beta"})")},
        {"/same", response("200 OK", R"({"zarn-vocoder": "1.1.2"})")},
        {"/exact", response("200 OK", paddedFeed(65536))},
        {"/exact-unannounced", response("200 OK", paddedFeed(65536), false)},
        {"/not-found", response("404 Not Found", R"({"zarn-vocoder": "1.2"})")},
        // Announces one byte too many, sends a short feed that would pass and waits.
        {"/announced-too-long",
         {"HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n" + paddedFeed(30), true}},
        {"/unannounced-too-long", response("200 OK", paddedFeed(65537), false)},
        {"/not-json", response("200 OK", "zarn-vocoder 1.2")},
        {"/array", response("200 OK", R"([{"zarn-vocoder": "1.2"}])")},
        {"/nothing-passes", response("200 OK", R"({"Zarn-Vocoder": "1.2", "zarn": 2, )"
                                               R"("x": "1.2-beta", "y": null})")},
        {"/deep", response("200 OK", nested(30000))},
    });
    return server;
}

//==============================================================================
fs::path home() {
    // Read on each call, and valid only after main has set HOME to the temporary folder. SetUp
    // deletes the .config folder below it, so these tests must not run with the user's own HOME.
    return std::getenv("HOME");
}
fs::path settingsPath() {
    return home() / ".config" / "Quorvane" / "Update Check.json";
}

void writeSettings(const std::string& text) {
    // The folder has to be made again because SetUp removes it.
    fs::create_directories(settingsPath().parent_path());
    // Writes UTF-8 without a byte order mark. The explicit line end replaces JUCE's default of CR
    // LF.
    juce::File(settingsPath().string()).replaceWithText(text, false, false, "\n");
}

std::string readSettings() {
    return juce::File(settingsPath().string()).loadFileAsString().toStdString();
}

quorvane::State loadState() {
    // The settings functions are called with this lock held throughout these tests. The lock is
    // released on return, and the caller gets its own State.
    const juce::ScopedLock sl(quorvane::stateLock());
    return quorvane::load();
}

juce::var feed(const char* json) {
    return juce::JSON::parse(json);
}

std::string oneLine(const juce::var& v) {
    // A void value prints as null, which is what the tables expect where nothing is stored.
    return juce::JSON::toString(v, true).toStdString();
}

juce::int64 now() {
    return juce::Time::currentTimeMillis();
}

size_t threadCount() {
    // Linux lists one entry per thread of the process in this folder. The empty braces are the end
    // iterator.
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/task"), {}));
}

// The fetch thread (and any resolver thread of its own) has ended once the process is back
// to the threads it had before the check started.
bool waitForThreads(size_t count, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    // Looks every 5 ms and gives up with false after the limit. A count below the one asked for
    // passes as well.
    while (threadCount() > count)
        if (Clock::now() > end)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// An update check driven like the editor does: created, started and destroyed on the
// message thread, its callbacks collected there.
class Started {
  public:
    explicit Started(const char* version = "1.1.2") {
        // Waits for the construction and start to finish, so the version pointer stays valid while
        // they run.
        MessageThread::call([&] {
            check = std::make_unique<UpdateCheck>("zarn-vocoder", version);
            // The callback keeps a pointer to this object, which therefore must stay where it is
            // while the check lives.
            check->start([this](const juce::String& v) { reported.push_back(v.toStdString()); });
        });
    }

    // Destroys the check before the members go, so no callback can reach a vector that is already
    // gone. A test may call destroy itself first, as resetting an empty pointer does nothing.
    ~Started() { destroy(); }

    void destroy() {
        MessageThread::call([&] { check.reset(); });
    }

    std::vector<std::string> reports() {
        std::vector<std::string> copy;
        // Going through the message thread avoids a race on the vector. It also lets updates that
        // were posted earlier arrive before the copy is made.
        MessageThread::call([&] { copy = reported; });
        return copy;
    }

    void report(const juce::var& latest) {
        // Needs a live check: after destroy the pointer is null.
        MessageThread::call([&] { check->report(latest); });
    }

  private:
    std::unique_ptr<UpdateCheck> check;
    std::vector<std::string> reported; // touched on the message thread only
};

class UpdateCheckTest : public ::testing::Test {
  protected:
    // The tests set these variables and don't restore them, so each one starts by clearing both,
    // along with the settings left by the one before.
    void SetUp() override {
        fs::remove_all(home() / ".config");
        ::unsetenv("QUORVANE_NO_UPDATE_CHECK");
        ::unsetenv("QUORVANE_UPDATE_URL");
    }
};

//==============================================================================
TEST(ParseVersion, AcceptsOnlyOneToFourShortDigitComponents) {
    using V = std::vector<int>;
    // A version has one to four components, each of one to six digits and nothing else. So 999999
    // passes but 1234567 does not, and a leading zero is dropped, as in 01.2. Signs, blanks,
    // letters and empty components refuse the whole text instead of being skipped.
    const std::vector<std::pair<std::string, std::optional<V>>> cases = {
        {"1.1.2", V{1, 1, 2}},
        {"01.2", V{1, 2}},
        {"1.2.3.4", V{1, 2, 3, 4}},
        {"999999.0", V{999999, 0}},
        {"7", V{7}},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.", std::nullopt},
        {".1", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1234567", std::nullopt},
        {"1.9999999999", std::nullopt},
        {"v1.2", std::nullopt},
        {"1.2-beta", std::nullopt},
        {" 1.2", std::nullopt},
        {"1.2 ", std::nullopt},
        {"+1.2", std::nullopt},
        {"-1.2", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(quorvane::parseVersion(text), expected) << '"' << text << '"';
}

TEST(CompareVersions, PadsWithZerosAndComparesNumerically) {
    const auto order = [](const char* a, const char* b) {
        // Dereferences both results unchecked, so only texts that parse may be passed in. Only the
        // sign of the result is compared.
        return quorvane::compareVersions(*quorvane::parseVersion(a), *quorvane::parseVersion(b));
    };
    EXPECT_EQ(order("1.2", "1.2.0.0"), 0);
    EXPECT_EQ(order("1.2.0.0", "1.2"), 0);
    // Compared as numbers, 10 is above 9, although as text 1.10 would sort before 1.9.
    EXPECT_GT(order("1.10", "1.9"), 0);
    EXPECT_GT(order("2", "1.9.9"), 0);
    EXPECT_LT(order("1.1.2", "1.1.3"), 0);
    EXPECT_LT(order("1.1.2", "1.1.2.1"), 0);
    EXPECT_GT(order("01.2", "1.1.9"), 0);
}

//==============================================================================
TEST_F(UpdateCheckTest, SettingsRoundTripWithTheirExactText) {
    quorvane::State state;
    state.enabled = false;
    // Too large for 32 bits, so it also shows that the time survives as a 64-bit value.
    state.nextCheck = 1'234'567'890'123;
    state.latest = feed(R"({"zarn-vocoder": "1.2", "other-product": "3.0.1"})");
    {
        const juce::ScopedLock sl(quorvane::stateLock());
        quorvane::save(state);
    }
    // The text is compared byte for byte, with its CR LF line ends, the order of its keys and no
    // line end after the last brace.
    EXPECT_EQ(readSettings(), "{\r\n"
                              "  \"enabled\": false,\r\n"
                              "  \"nextCheck\": 1234567890123,\r\n"
                              "  \"latest\": {\r\n"
                              "    \"zarn-vocoder\": \"1.2\",\r\n"
                              "    \"other-product\": \"3.0.1\"\r\n"
                              "  }\r\n"
                              "}");
    const auto read = loadState();
    EXPECT_FALSE(read.enabled);
    EXPECT_EQ(read.nextCheck, 1'234'567'890'123);
    EXPECT_EQ(juce::JSON::toString(read.latest), juce::JSON::toString(state.latest));

    {
        const juce::ScopedLock sl(quorvane::stateLock());
        // A default State is enabled, due at once and has no feed. Its void value is written as
        // null and must come back as void.
        quorvane::save({});
    }
    EXPECT_EQ(readSettings(), "{\r\n  \"enabled\": true,\r\n  \"nextCheck\": 0,\r\n"
                              "  \"latest\": null\r\n}");
    EXPECT_TRUE(loadState().latest.isVoid());
}

// Each field falls back to its default by itself when its type is wrong: the text "false" or the
// number 0 leaves enabled at true, and 1.5, 1e300 or "99" gives a nextCheck of 0 while a valid
// enabled beside it is kept. Text that is refused as a whole loses all fields, which shows as
// enabled being true although the file says false. The value of latest is kept as it is, even when
// it is an array.
TEST_F(UpdateCheckTest, OddSettingsFilesReadSafely) {
    struct Case {
        const char* text;
        bool enabled;
        juce::int64 nextCheck;
        const char* latest; // the stored value as one-line JSON
    };
    // This string and the next must outlive the table, which keeps only pointers to their
    // characters.
    const std::string deep =
        "{\"enabled\": false, \"latest\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    const std::string minusQuote = "{\"enabled\": false, \"latest\": [-\" , " +
                                   std::string(20, '[') + std::string(20, ']') + "]}";
    const std::vector<Case> cases = {
        {R"({"enabled": "false", "nextCheck": 5})", true, 5, "null"},
        {R"({"enabled": false})", false, 0, "null"},
        {R"({"enabled": 0, "nextCheck": 7, "latest": [1, "a"]})", true, 7, "[1, \"a\"]"},
        {R"({"enabled": null, "nextCheck": null, "latest": null})", true, 0, "null"},
        {R"({"enabled": false, "nextCheck": 1e300})", false, 0, "null"},
        {R"({"enabled": false, "nextCheck": -1e300})", false, 0, "null"},
        {R"({"enabled": false, "nextCheck": 1.5})", false, 0, "null"},
        {R"({"enabled": false, "nextCheck": "99"})", false, 0, "null"},
        {R"({"enabled": false, "nextCheck": 123456789012345678901234567})", true, 0, "null"},
        {R"({"enabled": false, "nextCheck": 4102444800000})", false, 4102444800000, "null"},
        {R"({"enabled": false,)", true, 0, "null"},
        {R"([{"enabled": false}])", true, 0, "null"},
        {"", true, 0, "null"},
        {deep.c_str(), true, 0, "null"},
        // A minus that does not lead to a digit: the parser would overflow its digit sum,
        // or miss the quote and count none of the brackets behind it.
        {R"({"enabled": false, "nextCheck": -x123456789012345678})", true, 0, "null"},
        {minusQuote.c_str(), true, 0, "null"},
        {R"({"enabled": false, "nextCheck": - 12, "latest": [1e-5, -0.5]})", false, -12,
         "[1.0e-5, -0.5]"},
    };
    for (const auto& c : cases) {
        writeSettings(c.text);
        const auto state = loadState();
        EXPECT_EQ(state.enabled, c.enabled) << c.text;
        EXPECT_EQ(state.nextCheck, c.nextCheck) << c.text;
        EXPECT_EQ(oneLine(state.latest), c.latest) << c.text;
    }
}

TEST_F(UpdateCheckTest, AFolderInPlaceOfTheFileReadsAsDefaultsAndIsLeftAlone) {
    // Makes the settings path itself a folder, and one with content. Neither reading nor saving
    // can then treat it as a file, and the check at the end shows that saving didn't remove it.
    fs::create_directories(settingsPath() / "kept");
    const juce::ScopedLock sl(quorvane::stateLock());
    const auto state = quorvane::load();
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.nextCheck, 0);
    EXPECT_TRUE(state.latest.isVoid());
    quorvane::save({false, 1, {}});
    EXPECT_TRUE(fs::is_directory(settingsPath() / "kept"));
}

//==============================================================================
TEST_F(UpdateCheckTest, TheEnvironmentSwitchStopsEverything) {
    // Enabled, due and holding a version above the running 1.1.2: without the switch this would
    // both fetch and report.
    const std::string stored =
        R"({"enabled": true, "nextCheck": 0, "latest": {"zarn-vocoder": "2.0"}})";
    writeSettings(stored);
    ::setenv("QUORVANE_UPDATE_URL", feedServer().url("/ok").c_str(), 1);
    ::setenv("QUORVANE_NO_UPDATE_CHECK", "0", 1); // any non-empty value
    // Taken after feedServer has started its own thread and before the check could start one.
    const auto threads = threadCount();
    Started check;
    EXPECT_EQ(threadCount(), threads);
    EXPECT_TRUE(check.reports().empty());
    // The stored text is on one line, unlike what save writes, so even saving the same values
    // again would show here.
    EXPECT_EQ(readSettings(), stored);
}

TEST_F(UpdateCheckTest, ADisabledCheckNeitherFetchesNorReports) {
    // Differs from a check that is due only in the enabled flag. The stored 2.0 is newer than the
    // running version, yet must not be reported either.
    const std::string stored =
        R"({"enabled": false, "nextCheck": 0, "latest": {"zarn-vocoder": "2.0"}})";
    writeSettings(stored);
    ::setenv("QUORVANE_UPDATE_URL", feedServer().url("/ok").c_str(), 1);
    const auto threads = threadCount();
    Started check;
    EXPECT_EQ(threadCount(), threads);
    EXPECT_TRUE(check.reports().empty());
    EXPECT_EQ(readSettings(), stored);
}

TEST_F(UpdateCheckTest, AFutureCheckReportsTheStoredVersionWithoutFetching) {
    // An hour ahead, so no fetch is due while the test runs. The stored 1.2 is above the running
    // 1.1.2 and is reported from the file alone.
    const std::string stored = "{\"nextCheck\": " + std::to_string(now() + oneHourMs) +
                               R"(, "latest": {"zarn-vocoder": "1.2"}})";
    writeSettings(stored);
    ::setenv("QUORVANE_UPDATE_URL", feedServer().url("/ok").c_str(), 1);
    const auto threads = threadCount();
    Started check;
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(check.reports(), std::vector<std::string>{"1.2"});
    EXPECT_EQ(readSettings(), stored);
}

TEST_F(UpdateCheckTest, ReportCallsBackOncePerNewerVersion) {
    // Puts the next fetch an hour away and stores no version, so the calls below are the only
    // source of reports.
    writeSettings("{\"nextCheck\": " + std::to_string(now() + oneHourMs) + "}");
    Started check;
    check.report(feed(R"({"zarn-vocoder": "1.2"})"));
    // The same version a second time adds nothing. After it come the running version, an older
    // one, one that doesn't parse, a feed without this product and a feed that isn't an object.
    // None of them may report, nor keep the later 1.3 from being reported.
    check.report(feed(R"({"zarn-vocoder": "1.2"})"));
    check.report(feed(R"({"zarn-vocoder": "1.1.2"})"));
    check.report(feed(R"({"zarn-vocoder": "1.0"})"));
    check.report(feed(R"({"zarn-vocoder": "1.3-rc"})"));
    check.report(feed(R"({"other": "9"})"));
    check.report(feed(R"(["1.3"])"));
    check.report(feed(R"({"zarn-vocoder": "1.3"})"));
    EXPECT_EQ(check.reports(), (std::vector<std::string>{"1.2", "1.3"}));
}

TEST_F(UpdateCheckTest, ABadRunningVersionNeverReports) {
    writeSettings("{\"nextCheck\": " + std::to_string(now() + oneHourMs) +
                  R"(, "latest": {"zarn-vocoder": "1.2"}})");
    // The running version doesn't parse, so there is nothing to compare with, and neither the
    // stored 1.2 nor the 9 below counts as newer.
    Started check("1.1.2-dev");
    check.report(feed(R"({"zarn-vocoder": "9"})"));
    EXPECT_TRUE(check.reports().empty());
}

TEST(ProductPage, IsTheSiteRootPlusTheProductKey) {
    // The check is not started, so it can be built and destroyed here, away from the message
    // thread.
    const UpdateCheck check("zarn-vocoder", "1.1.2");
    EXPECT_EQ(check.productPage().toString(false).toStdString(),
              "https://" ZARN_MAKER_HOST "/zarn-vocoder.html");
}

//==============================================================================
struct Fetched {
    std::vector<std::string> reports;
    quorvane::State state;
    // Taken around the fetch. The exact moment at which the check read the clock is unknown, so
    // tests expect nextCheck between startedAt plus the wait and endedAt plus the wait.
    juce::int64 startedAt, endedAt;
};

// Starts a check on the given feed URL and waits until its fetch thread has ended and the
// message thread has delivered what it posted.
Fetched fetch(const std::string& url) {
    ::setenv("QUORVANE_UPDATE_URL", url.c_str(), 1);
    // Has to come before the check starts, or the fetch thread would be part of the count and the
    // wait would end at once.
    const auto threads = threadCount();
    Fetched result;
    result.startedAt = now();
    Started check;
    EXPECT_TRUE(waitForThreads(threads, std::chrono::seconds(20))) << url;
    result.endedAt = now();
    // Read before the check is destroyed, since a destroyed check can no longer call back. Reading
    // also delivers what the fetch thread posted last.
    result.reports = check.reports();
    check.destroy();
    result.state = loadState();
    return result;
}

TEST_F(UpdateCheckTest, ASuccessfulFetchStoresTheFilteredFeedForADay) {
    const auto fetched = fetch(feedServer().url("/ok"));
    EXPECT_EQ(fetched.reports, std::vector<std::string>{"1.2"});
    EXPECT_GE(fetched.state.nextCheck, fetched.startedAt + oneDayMs);
    EXPECT_LE(fetched.state.nextCheck, fetched.endedAt + oneDayMs);
    // The other entries of the feed are dropped: a name with capitals, a number in place of a text
    // and a version that doesn't parse.
    EXPECT_EQ(oneLine(fetched.state.latest), R"({"zarn-vocoder": "1.2"})");
    EXPECT_TRUE(fetched.state.enabled);
}

TEST_F(UpdateCheckTest, AFeedOfTheRunningVersionIsStoredButNotReported) {
    // No nextCheck means 0, so a fetch is due, and a missing enabled counts as true. The new feed
    // replaces the stored one instead of being merged: the entry for other is gone afterwards.
    writeSettings(R"({"latest": {"zarn-vocoder": "1.0", "other": "2.0"}})");
    const auto fetched = fetch(feedServer().url("/same"));
    EXPECT_TRUE(fetched.reports.empty());
    EXPECT_GE(fetched.state.nextCheck, fetched.startedAt + oneDayMs);
    EXPECT_EQ(oneLine(fetched.state.latest), R"({"zarn-vocoder": "1.1.2"})");
}

TEST_F(UpdateCheckTest, ABodyOfExactlyTheLimitIsAccepted) {
    // The limit is 65536 bytes, tried once with the length announced and once with the end marked
    // only by closing the connection.
    for (const char* path : {"/exact", "/exact-unannounced"}) {
        // The first fetch puts the next one a day ahead, so without this the second path would not
        // be fetched at all.
        fs::remove_all(home() / ".config");
        const auto fetched = fetch(feedServer().url(path));
        EXPECT_EQ(fetched.reports, std::vector<std::string>{"1.2"}) << path;
        EXPECT_GE(fetched.state.nextCheck, fetched.startedAt + oneDayMs) << path;
    }
}

TEST_F(UpdateCheckTest, AFailedFetchWaitsAnHourAndReportsNothing) {
    const std::string stored = R"({"zarn-vocoder": "1.0"})";
    for (const char* path : {"/not-found", "/announced-too-long", "/unannounced-too-long",
                             "/not-json", "/array", "/nothing-passes", "/deep"}) {
        // Written afresh for each path, because the failure before has moved nextCheck an hour
        // ahead. The stored 1.0 is below the running version, so it causes no report of its own,
        // and it must survive the failed fetch.
        writeSettings(std::string(R"({"enabled": true, "nextCheck": 0, "latest": )") + stored +
                      "}");
        const auto fetched = fetch(feedServer().url(path));
        EXPECT_TRUE(fetched.reports.empty()) << path;
        EXPECT_GE(fetched.state.nextCheck, fetched.startedAt + oneHourMs) << path;
        EXPECT_LE(fetched.state.nextCheck, fetched.endedAt + oneHourMs) << path;
        EXPECT_EQ(oneLine(fetched.state.latest), stored) << path;
    }
}

TEST_F(UpdateCheckTest, OnlyHttpAndHttpsFeedUrlsAreOpened) {
    const auto feedFile = home() / "feed.json";
    // The file holds a feed that would pass, so opening it would show up as a report and a stored
    // version.
    juce::File(feedFile.string()).replaceWithText(R"({"zarn-vocoder": "1.2"})");
    const auto server = feedServer().url("/ok").substr(std::string("http").size());
    for (const auto& url : {"file://" + feedFile.string(), feedFile.string(), "ftp" + server,
                            "telnet" + server, "gopher" + server}) {
        fs::remove_all(home() / ".config");
        const auto connections = feedServer().connections();
        const auto fetched = fetch(url);
        EXPECT_EQ(feedServer().connections(), connections) << url;
        EXPECT_TRUE(fetched.reports.empty()) << url;
        // A refused scheme counts as a failed fetch and waits an hour, just like a bad answer.
        EXPECT_GE(fetched.state.nextCheck, fetched.startedAt + oneHourMs) << url;
        EXPECT_LE(fetched.state.nextCheck, fetched.endedAt + oneHourMs) << url;
        EXPECT_TRUE(fetched.state.latest.isVoid()) << url;
    }
}

TEST_F(UpdateCheckTest, DestroyingDuringAConnectThatNeverAnswersReturnsPromptly) {
    // The kernel completes the handshake, but nobody ever accepts or answers.
    int port = 0;
    const int silent = FeedServer::listenOnLoopback(port, 1);
    ::setenv("QUORVANE_UPDATE_URL", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), 1);
    const auto threads = threadCount();
    Started check;
    // Gives the fetch time to connect and start waiting for an answer. The check below proves that
    // its thread is still there.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_GT(threadCount(), threads); // still fetching

    const auto before = Clock::now();
    check.destroy();
    // Cancelling the stream ends the wait well before the web stream's own 5 s limit.
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(3));
    // Equal without any waiting: destroying the check returns only after the fetch thread has
    // ended.
    EXPECT_EQ(threadCount(), threads);
    MessageThread::call([] {}); // an update still pending would be delivered by now
    EXPECT_TRUE(check.reports().empty());
    EXPECT_GT(loadState().nextCheck, now()); // the hour set at the start
    ::close(silent);
}

} // namespace

int main(int argc, char** argv) {
    // A private HOME holds the settings file (JUCE 7 takes its folder from HOME, not from
    // XDG_CONFIG_HOME), and the loopback server must not be reached through a proxy.
    char folder[] = "/tmp/quorvane-update-test-XXXXXX";
    // Replaces the X characters in place, which is why folder is a writable array and not a
    // pointer to a literal.
    if (::mkdtemp(folder) == nullptr) return 1;
    ::setenv("HOME", folder, 1);
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);

    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        // The block ends the message thread, and JUCE with it, before the folder is removed. The
        // tests run on the main thread, which is what lets MessageThread::call block in them.
        const MessageThread messageThread;
        result = RUN_ALL_TESTS();
    }
    fs::remove_all(folder);
    // Carries the outcome of the tests out of the block, so a failure still reaches the exit code
    // after the cleanup.
    return result;
}
