#include "processor/update/UpdateCheck.h"

#include <algorithm>
#include <limits>

#ifndef MISTREL_UPDATE_FEED_HOST
#error "MISTREL_UPDATE_FEED_HOST names the host of the update feed; the build defines it"
#endif

namespace
{
// JSON nested deeper than this is no version document; refusing it keeps the recursive parser
// from running the worker thread's stack out.
constexpr int maxFeedNesting = 32;

struct FeedAddress
{
    juce::CriticalSection lock;
    // Kept as text: copying a juce::URL over another copies its (empty) post data with a null memcpy.
    juce::String url { juce::String ("https://") + MISTREL_UPDATE_FEED_HOST + "/version.json" };
};

FeedAddress& getFeedAddress()
{
    static FeedAddress address;
    return address;
}

juce::CriticalSection& getOwnerLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// Reads a version part the way the C library's atoi does (leading white space, an optional sign,
// then digits up to the first other character; 0 when there are none), but saturates instead of
// overflowing on absurdly long numbers.
juce::int64 readVersionPart (const juce::String& part)
{
    auto p = part.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 10 - 10;
    juce::int64 value = 0;

    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < limit)
            value = value * 10 + (juce::int64) (*p - '0');

    return negative ? -value : value;
}

// Deepest bracket nesting outside strings.
int measureJsonNesting (const juce::String& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if (c == '}' || c == ']')
        {
            --depth;
        }
    }

    return deepest;
}

} // namespace

//==============================================================================
juce::String getOwnPluginVersion()
{
    return MISTREL_VERSION_STRING;
}

juce::URL getUpdateFeedUrl()
{
    auto& address = getFeedAddress();
    const juce::ScopedLock lock (address.lock);
    return juce::URL (address.url);
}

void setUpdateFeedUrl (const juce::URL& feedUrl)
{
    auto& address = getFeedAddress();
    const juce::ScopedLock lock (address.lock);
    address.url = feedUrl.toString (true);
}

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto candidateParts = juce::StringArray::fromTokens (candidate, ".", "");
    const auto currentParts = juce::StringArray::fromTokens (current, ".", "");
    const auto numParts = juce::jmax (candidateParts.size(), currentParts.size());

    for (int i = 0; i < numParts; ++i)
    {
        // A part beyond the end of a text reads as an empty part, which is 0.
        const auto a = readVersionPart (candidateParts[i]);
        const auto b = readVersionPart (currentParts[i]);

        if (a != b)
            return a > b;
    }

    return false;
}

UpdateCheckResult readUpdateFeed (const juce::String& body, const juce::String& currentVersion)
{
    UpdateCheckResult result;

    if (measureJsonNesting (body) > maxFeedNesting)
        return result;

    const auto document = juce::JSON::parse (body);

    if (! document.isObject())
        return result;

    const auto value = document.getProperty ("latestPluginVersion", {});

    // Only a string or a number names a version; an object or a list turned into text would not.
    if (! (value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
        return result;

    const auto version = value.toString();

    if (version.isEmpty())
        return result;

    result.ok = true;
    result.latestVersion = version;
    result.newer = isNewerVersion (version, currentVersion);
    return result;
}

UpdateCheckResult fetchLatestPluginVersion (const juce::String& currentVersion, UpdateRequest* request)
{
    return fetchLatestPluginVersionFrom (getUpdateFeedUrl(), currentVersion, updateFeedTimeoutMs, request);
}

UpdateCheckResult fetchLatestPluginVersionFrom (const juce::URL& feedUrl,
                                                const juce::String& currentVersion,
                                                int timeoutMs,
                                                UpdateRequest* request)
{
    // A plain GET with the parameters in the address, no extra headers, up to 5 redirects;
    // certificates are verified by the platform's HTTP stack as always. A server that connects but
    // then trickles or withholds its reply keeps the thread for twice the timeout at most.
    HttpGetOptions options;
    options.connectTimeoutMs = timeoutMs;
    options.stallTimeoutMs = timeoutMs;
    options.totalTimeoutMs = 2 * juce::jmax (timeoutMs, 0);
    options.maxRedirects = 5;
    options.maxBodyBytes = (size_t) maxUpdateFeedBytes;

    const auto response = httpGet (feedUrl.toString (true), options, request);

    if (response.outcome != HttpGetOutcome::completed || response.status < 200 || response.status > 299)
        return {};

    const auto* bytes = static_cast<const char*> (response.body.getData());
    const auto numBytes = (int) response.body.getSize();

    if (numBytes > 0 && ! juce::CharPointer_UTF8::isValidString (bytes, numBytes))
        return {};

    return readUpdateFeed (juce::String::fromUTF8 (bytes, numBytes), currentVersion);
}

//==============================================================================
void retireUpdateCheckOwner (std::atomic<bool>& aliveFlag)
{
    const juce::ScopedLock lock (getOwnerLock());
    aliveFlag.exchange (false);
}

void deliverToLiveOwner (const std::atomic<bool>& aliveFlag, const std::function<void()>& apply)
{
    const juce::ScopedLock lock (getOwnerLock());

    if (aliveFlag.load())
        apply();
}

//==============================================================================
class UpdateCheckThreads::Worker final : public juce::Thread
{
public:
    explicit Worker (Task taskToRun)
        : juce::Thread ("Update check"),
          task (std::move (taskToRun))
    {
    }

    ~Worker() override
    {
        // Reached once the thread has ended, or after stopAll has waited for it in vain.
        stopThread (100);
    }

    void run() override
    {
        try
        {
            if (task)
                task (*request);
        }
        catch (...)
        {
            // A failed check stays silent, whatever the reason.
        }

        // The task's captures go with the thread that used them.
        task = nullptr;
    }

    void requestStop()
    {
        request->cancel();
        signalThreadShouldExit();
    }

    const std::shared_ptr<UpdateRequest>& getRequest() const { return request; }

private:
    Task task;
    const std::shared_ptr<UpdateRequest> request = std::make_shared<UpdateRequest>();

    JUCE_DECLARE_NON_COPYABLE (Worker)
};

JUCE_IMPLEMENT_SINGLETON (UpdateCheckThreads)

UpdateCheckThreads::UpdateCheckThreads() = default;

UpdateCheckThreads::~UpdateCheckThreads()
{
    // The module may be unloaded right after this: nothing of ours may keep running.
    stopAll (updateThreadJoinTimeoutMs);

    const juce::ScopedLock lock (workersLock);
    workers.clear();
    clearSingletonInstance();
}

std::shared_ptr<UpdateRequest> UpdateCheckThreads::launch (Task task)
{
    const juce::ScopedLock lock (workersLock);
    removeFinishedWorkers();

    auto worker = std::make_unique<Worker> (std::move (task));

    if (! worker->startThread (juce::Thread::Priority::background))
        return nullptr;

    auto request = worker->getRequest();
    workers.push_back (std::move (worker));
    return request;
}

bool UpdateCheckThreads::stopAll (int timeoutMs)
{
    std::vector<std::unique_ptr<Worker>> stopping;

    {
        const juce::ScopedLock lock (workersLock);
        stopping.swap (workers);
    }

    for (auto& worker : stopping)
        worker->requestStop();

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (timeoutMs, 0);
    std::vector<std::unique_ptr<Worker>> stillRunning;

    for (auto& worker : stopping)
    {
        const auto remaining = (int) juce::jmax (0.0, deadline - juce::Time::getMillisecondCounterHiRes());

        if (! worker->waitForThreadToExit (remaining))
            stillRunning.push_back (std::move (worker));
    }

    stopping.clear();

    const auto allEnded = stillRunning.empty();

    if (! allEnded)
    {
        const juce::ScopedLock lock (workersLock);

        for (auto& worker : stillRunning)
            workers.push_back (std::move (worker));
    }

    return allEnded;
}

int UpdateCheckThreads::getNumRunning()
{
    const juce::ScopedLock lock (workersLock);
    int running = 0;

    for (const auto& worker : workers)
        if (worker->isThreadRunning())
            ++running;

    return running;
}

void UpdateCheckThreads::removeFinishedWorkers()
{
    workers.erase (std::remove_if (workers.begin(), workers.end(), [] (const std::unique_ptr<Worker>& worker) { return ! worker->isThreadRunning(); }),
                   workers.end());
}
