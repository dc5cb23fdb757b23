#include "processor/UpdateCheck.h"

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

// Pieces of a reply are read this big.
constexpr int feedReadChunkBytes = 1024;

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

// Reads the reply up to the size cap before the deadline. False when the reply is larger, comes
// too slowly, is cut off or is not valid UTF-8 text.
bool readFeedBody (juce::WebInputStream& stream, double deadlineMs, juce::String& body)
{
    juce::MemoryBlock bytes;
    char chunk[feedReadChunkBytes];

    for (;;)
    {
        const auto numRead = stream.read (chunk, (int) sizeof (chunk));

        if (numRead < 0 || stream.isError())
            return false;

        if (numRead == 0)
        {
            if (! stream.isExhausted())
                return false;

            break;
        }

        if (bytes.getSize() + (size_t) numRead > (size_t) maxUpdateFeedBytes)
            return false;

        bytes.append (chunk, (size_t) numRead);

        if (juce::Time::getMillisecondCounterHiRes() > deadlineMs)
            return false;
    }

    const auto* data = static_cast<const char*> (bytes.getData());

    if (bytes.getSize() > 0 && ! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return false;

    body = juce::String::fromUTF8 (data, (int) bytes.getSize());
    return true;
}
} // namespace

// Registers a request's stream for the time it is in use, so that UpdateRequest::cancel from
// another thread can abort it, and never touches a stream that is already gone.
class UpdateRequestStreamScope
{
public:
    UpdateRequestStreamScope (UpdateRequest* requestToUse, juce::WebInputStream& stream)
        : request (requestToUse)
    {
        if (request == nullptr)
            return;

        const juce::ScopedLock lock (request->streamLock);
        request->stream = &stream;

        // Cancelled before the stream existed: it must not connect at all.
        if (request->isCancelled())
            stream.cancel();
    }

    ~UpdateRequestStreamScope()
    {
        if (request == nullptr)
            return;

        const juce::ScopedLock lock (request->streamLock);
        request->stream = nullptr;
    }

private:
    UpdateRequest* request;

    JUCE_DECLARE_NON_COPYABLE (UpdateRequestStreamScope)
};

void UpdateRequest::cancel()
{
    cancelled.store (true);

    const juce::ScopedLock lock (streamLock);

    if (stream != nullptr)
        stream->cancel();
}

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
    if (request != nullptr && request->isCancelled())
        return {};

    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    // A plain GET with the parameters in the address, no extra headers, up to 5 redirects;
    // certificates are verified by the platform's HTTP stack as always.
    juce::WebInputStream stream (feedUrl, false);
    stream.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (5);

    const UpdateRequestStreamScope registration (request, stream);

    if (! stream.connect (nullptr) || stream.isError())
        return {};

    const auto status = stream.getStatusCode();

    if (status < 200 || status > 299)
        return {};

    // A server that connects but then trickles its reply must not keep the thread for long.
    juce::String body;

    if (! readFeedBody (stream, startMs + 2.0 * juce::jmax (timeoutMs, 0), body))
        return {};

    if (request != nullptr && request->isCancelled())
        return {};

    return readUpdateFeed (body, currentVersion);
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
                task (request);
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
        request.cancel();
        signalThreadShouldExit();
    }

private:
    Task task;
    UpdateRequest request;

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

void UpdateCheckThreads::launch (Task task)
{
    const juce::ScopedLock lock (workersLock);
    removeFinishedWorkers();

    auto worker = std::make_unique<Worker> (std::move (task));

    if (worker->startThread (juce::Thread::Priority::background))
        workers.push_back (std::move (worker));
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
