/*
 * Performs a blocking HTTP GET, with limits on size, time and redirects, that another thread can
 * cut short. On Linux and BSD it drives libcurl; elsewhere it reads a JUCE web stream chunk by
 * chunk. In both builds httpGet checks the canceller first, then makes a transfer on the stack,
 * which registers itself with the canceller and unregisters when destroyed. Cancelling sets a flag
 * and wakes the registered transfer, whose run then returns. Failures with no outcome assigned
 * here, such as a refused connection or an oversized body, come back with the response's default
 * outcome.
 */
#include "platform/HttpGet.h"

#if JUCE_LINUX || JUCE_BSD
#include "platform/LibCurl.h"

#include <cmath>

// One request on libcurl's multi interface. Between steps it sleeps in curl_multi_poll, which
// curl_multi_wakeup ends from any thread: a cancelled request returns at once, never after a
// fixed sleep or a socket time-out.
class HttpGetTransfer
{
public:
    HttpGetTransfer (const LibCurl& curlToUse, HttpGetCanceller* cancellerToUse)
        : curl (curlToUse),
          canceller (cancellerToUse)
    {
        multi = curl.multiInit();
        easy = curl.easyInit();
        // True only when both handles exist and are joined; run gives up without it, and the
        // destructor uses it to decide whether there is anything to detach.
        added = multi != nullptr && easy != nullptr && curl.multiAddHandle (multi, easy) == CURLM_OK;

        if (canceller != nullptr)
        {
            const std::lock_guard<std::mutex> guard (canceller->lock);
            canceller->transfer = this;
        }
    }

    ~HttpGetTransfer()
    {
        // Unregistered first, so that a cancel never wakes handles that are going.
        if (canceller != nullptr)
        {
            const std::lock_guard<std::mutex> guard (canceller->lock);
            canceller->transfer = nullptr;
        }

        // The easy handle leaves the multi handle before either is cleaned up, the order libcurl
        // asks for.
        if (added)
            curl.multiRemoveHandle (multi, easy);

        if (easy != nullptr)
            curl.easyCleanup (easy);

        if (multi != nullptr)
            curl.multiCleanup (multi);
    }

    // Called by HttpGetCanceller::cancel under its lock, from any thread.
    void wake() { curl.multiWakeup (multi); }

    HttpGetResponse run (const juce::String& url, const HttpGetOptions& options)
    {
        HttpGetResponse response;
        maxBodyBytes = options.maxBodyBytes;

        if (! added || ! configure (url, options))
            return response;

        for (;;)
        {
            // Checked before each step, so a cancel that came before this transfer registered is
            // still noticed. One that lands between this check and the poll is not lost either:
            // curl_multi_wakeup makes the next poll return at once.
            if (isCancelled())
            {
                response.outcome = HttpGetOutcome::cancelled;
                return response;
            }

            int running = 0;

            if (curl.multiPerform (multi, &running) != CURLM_OK)
                return response;

            if (running == 0)
                break;

            // Until the connection has news, curl's own next deadline, or a cancel.
            if (curl.multiPoll (multi, nullptr, 0, maxPollMs, nullptr) != CURLM_OK)
                return response;
        }

        // Starts as a failure, so that a transfer that leaves no completion message is not taken
        // for a success.
        CURLcode result = CURLE_FAILED_INIT;
        int queued = 0;

        while (const auto* message = curl.multiInfoRead (multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                result = message->data.result;

        long status = 0;

        // Read whatever the result, so a transfer that fails after the headers arrived still
        // reports its status.
        if (curl.easyGetinfo (easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
            response.status = (int) status;

        // Any finished reply counts as completed, a 404 included; callers have to look at the
        // status. The body is handed over only here, so a partial one is never returned.
        if (result == CURLE_OK)
        {
            response.outcome = HttpGetOutcome::completed;
            response.body = std::move (body);
        }
        else if (result == CURLE_OPERATION_TIMEDOUT)
        {
            response.outcome = HttpGetOutcome::timedOut;
        }

        return response;
    }

private:
    // curl_multi_poll returns earlier whenever curl has a deadline of its own.
    static constexpr int maxPollMs = 1000;

    bool isCancelled() const { return canceller != nullptr && canceller->isCancelled(); }

    bool setLong (CURLoption option, long value) { return curl.easySetopt (easy, option, value) == CURLE_OK; }

    bool configure (const juce::String& url, const HttpGetOptions& options)
    {
        // libcurl takes whole seconds here and treats 0 as no stall limit. Rounding up from at
        // least 1 ms keeps the limit on: 1500 gives 2, and 0 gives 1.
        const auto stallSeconds = (long) std::ceil (juce::jmax (1, options.stallTimeoutMs) / 1000.0);

        // The chain stops at the first option refused, and run then returns without sending
        // anything. NOSIGNAL keeps libcurl from using process-wide signals for time-outs, which
        // would disturb the host's other threads. A negative redirect count is raised to 0 because
        // libcurl reads -1 as unlimited. The transfer is aborted when it stays below 100 bytes per
        // second for stallSeconds.
        const bool configured = curl.easySetopt (easy, CURLOPT_URL, url.toRawUTF8()) == CURLE_OK
                                && setLong (CURLOPT_HTTPGET, 1)
                                && setLong (CURLOPT_NOSIGNAL, 1)
                                && setLong (CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1 : 0)
                                && setLong (CURLOPT_MAXREDIRS, juce::jmax (0, options.maxRedirects))
                                && setLong (CURLOPT_CONNECTTIMEOUT_MS, juce::jmax (1, options.connectTimeoutMs))
                                && setLong (CURLOPT_TIMEOUT_MS, juce::jmax (0, options.totalTimeoutMs))
                                && setLong (CURLOPT_LOW_SPEED_LIMIT, 100)
                                && setLong (CURLOPT_LOW_SPEED_TIME, stallSeconds)
                                && curl.easySetopt (easy, CURLOPT_WRITEFUNCTION, &HttpGetTransfer::receive) == CURLE_OK
                                && curl.easySetopt (easy, CURLOPT_WRITEDATA, this) == CURLE_OK;

        // Web addresses only, after a redirect too; and a name lookup that is still running when the
        // request is abandoned finishes on its own thread instead of being waited for. A libcurl
        // too old for these settings keeps its defaults.
        curl.easySetopt (easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easySetopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        setLong (CURLOPT_QUICK_EXIT, 1);

        return configured;
    }

    // A reply larger than allowed ends the transfer with a write error.
    static size_t receive (char* data, size_t size, size_t count, void* userData)
    {
        auto& transfer = *static_cast<HttpGetTransfer*> (userData);
        const auto numBytes = size * count;

        // A block is kept whole or not at all. With a limit of 1000 and 900 bytes held, a block of
        // 200 is refused, while one of 100 just fits.
        if (transfer.body.getSize() + numBytes > transfer.maxBodyBytes)
            return 0;

        transfer.body.append (data, numBytes);
        return numBytes;
    }

    const LibCurl& curl;
    HttpGetCanceller* const canceller;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool added = false;
    size_t maxBodyBytes = 0;
    juce::MemoryBlock body;

    JUCE_DECLARE_NON_COPYABLE (HttpGetTransfer)
};

HttpGetResponse httpGet (const juce::String& url, const HttpGetOptions& options, HttpGetCanceller* canceller)
{
    HttpGetResponse response;

    if (canceller != nullptr && canceller->isCancelled())
    {
        response.outcome = HttpGetOutcome::cancelled;
        return response;
    }

    const auto* curl = LibCurl::get();

    if (curl == nullptr)
    {
        response.outcome = HttpGetOutcome::unavailable;
        return response;
    }

    HttpGetTransfer transfer (*curl, canceller);
    return transfer.run (url, options);
}

#else

// Elsewhere JUCE's own stream, whose cancel closes the platform's request handle at once.
class HttpGetTransfer
{
public:
    HttpGetTransfer (const juce::String& url, HttpGetCanceller* cancellerToUse)
        : stream (juce::URL (url), false),
          canceller (cancellerToUse)
    {
        if (canceller != nullptr)
        {
            // Registering and checking under the lock that cancel() takes leaves no gap: an
            // earlier cancel is seen here, and a later one finds the transfer and wakes it.
            const std::lock_guard<std::mutex> guard (canceller->lock);
            canceller->transfer = this;

            if (canceller->isCancelled())
                stream.cancel();
        }
    }

    ~HttpGetTransfer()
    {
        if (canceller != nullptr)
        {
            const std::lock_guard<std::mutex> guard (canceller->lock);
            canceller->transfer = nullptr;
        }
    }

    void wake() { stream.cancel(); }

    HttpGetResponse run (const HttpGetOptions& options)
    {
        HttpGetResponse response;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, options.totalTimeoutMs);
        // These have to be set before connect, which opens the request with them.
        stream.withConnectionTimeout (options.connectTimeoutMs).withNumRedirectsToFollow (options.maxRedirects);

        if (stream.connect (nullptr) && ! stream.isError())
        {
            response.status = stream.getStatusCode();
            char chunk[1024];

            for (;;)
            {
                const auto numRead = stream.read (chunk, (int) sizeof (chunk));

                if (numRead <= 0)
                {
                    // A read of 0 or less can mean the end or a failure; only an exhausted stream
                    // without an error counts as complete.
                    if (stream.isExhausted() && ! stream.isError())
                        response.outcome = HttpGetOutcome::completed;

                    break;
                }

                // Checked before appending, so the body never exceeds the limit. With a limit of
                // 2000, a first full chunk of 1024 is kept and a second, which would make 2048,
                // ends the loop.
                if (response.body.getSize() + (size_t) numRead > options.maxBodyBytes)
                    break;

                response.body.append (chunk, (size_t) numRead);

                if (juce::Time::getMillisecondCounterHiRes() > deadline)
                {
                    response.outcome = HttpGetOutcome::timedOut;
                    break;
                }
            }
        }

        // A cancelled stream looks like a failed read, so the flag decides last. It overrides even
        // a completed download, whose body is then dropped below.
        if (canceller != nullptr && canceller->isCancelled())
            response.outcome = HttpGetOutcome::cancelled;

        if (response.outcome != HttpGetOutcome::completed)
            response.body.reset();

        return response;
    }

private:
    juce::WebInputStream stream;
    HttpGetCanceller* const canceller;

    JUCE_DECLARE_NON_COPYABLE (HttpGetTransfer)
};

HttpGetResponse httpGet (const juce::String& url, const HttpGetOptions& options, HttpGetCanceller* canceller)
{
    if (canceller != nullptr && canceller->isCancelled())
    {
        HttpGetResponse response;
        response.outcome = HttpGetOutcome::cancelled;
        return response;
    }

    HttpGetTransfer transfer (url, canceller);
    return transfer.run (options);
}

#endif

void HttpGetCanceller::cancel()
{
    // Held through the wake, so the transfer's destructor, which needs the same lock to
    // unregister, cannot finish while it is being woken. The flag is set first, so that the woken
    // thread finds it.
    const std::lock_guard<std::mutex> guard (lock);
    cancelled.store (true);

    if (transfer != nullptr)
        transfer->wake();
}
