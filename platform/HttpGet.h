#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <mutex>

// One HTTP or HTTPS GET, through the system's libcurl on Linux (loaded when the first request runs),
// that another thread can abandon at once, whatever the server does or does not send.

enum class HttpGetOutcome
{
    completed,   // the whole reply arrived
    failed,      // no connection, a network or protocol error, or a reply larger than allowed
    timedOut,    // one of the time limits ran out
    cancelled,   // abandoned through its HttpGetCanceller
    unavailable, // no HTTP client on this machine
};

struct HttpGetOptions
{
    int connectTimeoutMs = 8000;
    int stallTimeoutMs = 8000; // a reply that brings under 100 bytes a second for this long is given up
    int totalTimeoutMs = 16000;
    int maxRedirects = 5;
    size_t maxBodyBytes = 16 * 1024;
};

struct HttpGetResponse
{
    HttpGetOutcome outcome = HttpGetOutcome::failed;
    int status = 0;         // the last reply's HTTP status, after redirects
    juce::MemoryBlock body; // whole only when the outcome is completed
};

class HttpGetTransfer;

// Abandons one request from another thread. Once cancelled it stays cancelled, and a request
// started with it afterwards returns at once without connecting.
class HttpGetCanceller
{
public:
    HttpGetCanceller() = default;

    // Any thread; the request wakes and returns straight away.
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

private:
    friend class HttpGetTransfer;

    std::mutex lock;
    HttpGetTransfer* transfer = nullptr; // the request running now, woken by cancel
    std::atomic<bool> cancelled { false };

    JUCE_DECLARE_NON_COPYABLE (HttpGetCanceller)
};

// Blocks while it talks to the server: never on the message or audio thread.
HttpGetResponse httpGet (const juce::String& url, const HttpGetOptions& options, HttpGetCanceller* canceller = nullptr);
