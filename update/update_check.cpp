#include "update/update_check.h"

#include <cmath>

#ifndef ZARN_MAKER_HOST
#error "ZARN_MAKER_HOST names the maker's web host; the build sets it"
#endif

namespace quorvane {
namespace {

constexpr juce::int64 oneHourMs = 3'600'000;
constexpr juce::int64 oneDayMs = 86'400'000;
constexpr int maxFeedBytes = 65'536;
constexpr int maxKeyLength = 64;

// JUCE's JSON parser recurses once per nesting level and gathers a number's leading
// digits in a signed 64-bit value, so outside text is bounded in both before parsing.
// The feed needs a depth of 1 and the settings file 2. After a minus sign the parser
// takes any next character as the first digit (a quote too, which would hide what
// follows from the count here), so a minus must lead to a digit.
constexpr int maxJsonDepth = 16;
constexpr int maxNumberDigits = 18;

bool isDigit(juce::juce_wchar c) {
    return c >= '0' && c <= '9';
}

// Tracks strings the way the parser does (both quote characters, a backslash escaping
// the next character), so that brackets inside them are not counted.
bool withinParseLimits(const juce::String& text) {
    int depth = 0;
    int digits = 0;
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const auto c = p.getAndAdvance();
        if (quote != 0) {
            if (c == '\\' && !p.isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '-' && !isDigit(*p.findEndOfWhitespace())) return false;
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '{' || c == '[') {
            if (++depth > maxJsonDepth) return false;
        } else if (c == '}' || c == ']')
            --depth;
        digits = isDigit(c) ? digits + 1 : 0;
        if (digits > maxNumberDigits) return false;
    }
    return true;
}

juce::var parseUntrusted(const juce::String& text) {
    return withinParseLimits(text) ? juce::JSON::parse(text) : juce::var();
}

// Only integers within range: a double outside the 64-bit range would make the
// conversion undefined.
juce::int64 readMillis(const juce::var& value) {
    if (value.isInt() || value.isInt64()) return static_cast<juce::int64>(value);
    if (value.isDouble()) {
        const double d = value;
        if (std::isfinite(d) && d == std::floor(d) && d >= -0x1p63 && d < 0x1p63)
            return static_cast<juce::int64>(d);
    }
    return 0;
}

juce::File settingsFile() {
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quorvane")
        .getChildFile("Update Check.json");
}

bool isProductKey(const juce::String& name) {
    return name.length() <= maxKeyLength &&
           name.containsOnly("abcdefghijklmnopqrstuvwxyz0123456789-");
}

// The members of a feed object that map a product key to a version text, in the feed's
// order; void when the text is no object or nothing passes.
juce::var filterFeed(const juce::String& text) {
    const auto parsed = parseUntrusted(text);
    auto* feed = parsed.getDynamicObject();
    if (feed == nullptr) return {};

    auto* kept = new juce::DynamicObject();
    const juce::var result(kept);
    for (const auto& member : feed->getProperties())
        if (isProductKey(member.name.toString()) && member.value.isString() &&
            parseVersion(member.value.toString().toStdString()))
            kept->setProperty(member.name, member.value);
    return kept->getProperties().isEmpty() ? juce::var() : result;
}

// The feed URL from the environment is honoured only for http and https: the web stream
// would open any scheme its backend knows, local files included.
std::optional<juce::URL> feedUrl() {
    const auto custom = juce::SystemStats::getEnvironmentVariable("QUORVANE_UPDATE_URL", {});
    if (custom.isEmpty()) return juce::URL("https://" ZARN_MAKER_HOST "/updates.json");
    if (custom.startsWithIgnoreCase("http://") || custom.startsWithIgnoreCase("https://"))
        return juce::URL(custom);
    return std::nullopt;
}

// The web stream loads libcurl at run time and uses it without checking that it loaded, so
// a machine without a usable libcurl would crash the host; there the fetch fails instead.
// Same library names, in the same order, and the same functions as the stream's loader.
bool libcurlUsable() {
    juce::DynamicLibrary curl;
    for (const char* name : {"libcurl.so", "libcurl.so.4", "libcurl.so.3"}) {
        if (!curl.open(name)) continue;
        for (const char* function :
             {"curl_easy_init", "curl_easy_setopt", "curl_easy_cleanup", "curl_easy_getinfo",
              "curl_multi_add_handle", "curl_multi_cleanup", "curl_multi_fdset",
              "curl_multi_info_read", "curl_multi_init", "curl_multi_perform",
              "curl_multi_remove_handle", "curl_multi_timeout", "curl_slist_append",
              "curl_slist_free_all", "curl_version_info"})
            if (curl.getFunction(function) == nullptr) return false;
        return true;
    }
    return false;
}

} // namespace

std::optional<std::vector<int>> parseVersion(const std::string& text) {
    std::vector<int> parts;
    int value = 0;
    int digits = 0;
    const auto takeComponent = [&] {
        if (digits < 1 || parts.size() >= 4) return false;
        parts.push_back(value);
        value = 0;
        digits = 0;
        return true;
    };
    for (const char c : text) {
        if (isDigit(c)) {
            if (++digits > 6) return std::nullopt; // also keeps value far from overflow
            value = value * 10 + (c - '0');
        } else if (c != '.' || !takeComponent())
            return std::nullopt;
    }
    if (!takeComponent()) return std::nullopt;
    return parts;
}

int compareVersions(const std::vector<int>& a, const std::vector<int>& b) {
    const auto at = [](const std::vector<int>& v, size_t i) { return i < v.size() ? v[i] : 0; };
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (at(a, i) != at(b, i)) return at(a, i) < at(b, i) ? -1 : 1;
    return 0;
}

juce::CriticalSection& stateLock() {
    static juce::CriticalSection lock;
    return lock;
}

State load() {
    State state;
    const auto file = settingsFile();
    const auto parsed = parseUntrusted(file.existsAsFile() ? file.loadFileAsString() : "");
    if (const auto* object = parsed.getDynamicObject()) {
        const auto& enabled = object->getProperty("enabled");
        state.enabled = enabled.isBool() ? static_cast<bool>(enabled) : true;
        state.nextCheck = readMillis(object->getProperty("nextCheck"));
        state.latest = object->getProperty("latest");
    }
    return state;
}

void save(const State& state) {
    auto* object = new juce::DynamicObject();
    const juce::var root(object);
    object->setProperty("enabled", state.enabled);
    object->setProperty("nextCheck", state.nextCheck);
    object->setProperty("latest", state.latest);

    const auto file = settingsFile();
    if (file.getParentDirectory().createDirectory().failed()) return;
    file.replaceWithText(juce::JSON::toString(root)); // a failed write is not reported
}

//==============================================================================
class UpdateCheck::Fetcher : public juce::Thread {
  public:
    explicit Fetcher(UpdateCheck& owner) : juce::Thread("Quorvane update check"), owner(owner) {}

    ~Fetcher() override {
        signalThreadShouldExit();
        {
            const juce::ScopedLock sl(lock);
            if (activeStream != nullptr) activeStream->cancel();
        }
        stopThread(6000); // kills a thread still running after that, so the host never hangs
    }

    void run() override {
        const auto feed = filterFeed(fetchText());
        if (feed.isVoid() || threadShouldExit()) return; // nextCheck stays an hour ahead

        {
            const juce::ScopedLock sl(stateLock());
            auto state = load();
            state.nextCheck = juce::Time::currentTimeMillis() + oneDayMs;
            state.latest = feed;
            save(state);
        }
        const juce::ScopedLock sl(owner.lock);
        owner.latest = feed;
        owner.triggerAsyncUpdate();
    }

  private:
    juce::String fetchText() {
        const auto url = feedUrl();
        if (!url || !libcurlUsable()) return {};

        juce::WebInputStream stream(*url, false);
        stream.withConnectionTimeout(5000).withNumRedirectsToFollow(3);
        {
            const juce::ScopedLock sl(lock);
            if (threadShouldExit()) return {};
            activeStream = &stream;
        }

        // One byte beyond the cap tells an oversized body that was not announced.
        juce::MemoryBlock body;
        if (stream.connect(nullptr) && !stream.isError() && stream.getStatusCode() == 200 &&
            stream.getTotalLength() <= maxFeedBytes)
            stream.readIntoMemoryBlock(body, maxFeedBytes + 1);

        {
            const juce::ScopedLock sl(lock);
            activeStream = nullptr;
        }
        if (body.getSize() > static_cast<size_t>(maxFeedBytes)) return {};
        return juce::String::fromUTF8(static_cast<const char*>(body.getData()),
                                      static_cast<int>(body.getSize()));
    }

    UpdateCheck& owner;
    juce::CriticalSection lock; // guards activeStream
    juce::WebInputStream* activeStream = nullptr;
};

//==============================================================================
UpdateCheck::UpdateCheck(const juce::String& productKey, const juce::String& currentVersion)
    : productKey(productKey), currentVersion(currentVersion) {}

// The fetch thread uses lock and latest: it must be gone before the members are.
UpdateCheck::~UpdateCheck() {
    fetcher.reset();
    cancelPendingUpdate();
}

void UpdateCheck::start(Callback callback) {
    if (juce::SystemStats::getEnvironmentVariable("QUORVANE_NO_UPDATE_CHECK", {}).isNotEmpty())
        return;

    juce::var stored;
    {
        const juce::ScopedLock sl(stateLock());
        const auto state = load();
        if (!state.enabled) return;
        stored = state.latest;

        // Moved an hour ahead before any traffic, so a failing feed is asked once an hour.
        if (juce::Time::currentTimeMillis() >= state.nextCheck) {
            auto next = state;
            next.nextCheck = juce::Time::currentTimeMillis() + oneHourMs;
            save(next);
            fetcher = std::make_unique<Fetcher>(*this);
            fetcher->startThread(juce::Thread::Priority::normal);
        }
    }
    onNewVersion = std::move(callback);
    report(stored);
}

void UpdateCheck::report(const juce::var& feed) {
    const auto text =
        feed.isObject() ? feed.getProperty(juce::Identifier(productKey), {}).toString() : "";
    if (text == lastReported) return;

    const auto offered = parseVersion(text.toStdString());
    const auto running = parseVersion(currentVersion.toStdString());
    if (!offered || !running || compareVersions(*offered, *running) <= 0) return;

    lastReported = text;
    if (onNewVersion) onNewVersion(text);
}

juce::URL UpdateCheck::productPage() const {
    return juce::URL("https://" ZARN_MAKER_HOST "/" + productKey + ".html");
}

void UpdateCheck::handleAsyncUpdate() {
    juce::var copy;
    {
        const juce::ScopedLock sl(lock);
        copy = latest;
    }
    report(copy);
}

} // namespace quorvane
