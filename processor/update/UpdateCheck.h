#pragma once

#include <JuceHeader.h>

#include "platform/HttpGet.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Asking the update feed which plug-in version is the latest. One request per plug-in instance, on a
// background thread; every failure is silent and leaves the result empty.

// What one request to the feed found.
struct UpdateCheckResult
{
    bool ok = false;            // the feed answered with a usable, non-empty version
    bool newer = false;         // that version is newer than our own
    juce::String latestVersion; // the feed's version text; empty when ok is false
};

// The version this build compares the feed's answer with ("1.3.0").
juce::String getOwnPluginVersion();

// How long a request may wait for the server to connect or to send anything.
constexpr int updateFeedTimeoutMs = 8000;

// A version document is a few dozen bytes; a larger answer is not one and is not read further.
constexpr int maxUpdateFeedBytes = 16 * 1024;

// How long the module's shutdown waits at most for cancelled requests to end.
constexpr int updateThreadJoinTimeoutMs = 2500;

// https://<the configured host>/version.json, unless setUpdateFeedUrl has pointed checks elsewhere.
juce::URL getUpdateFeedUrl();

// Points every check started from now on at another address. Unit tests use it so that no test
// waits on the network.
void setUpdateFeedUrl (const juce::URL& feedUrl);

// Whether candidate is the higher dotted version. Parts compare as numbers (read like atoi, so
// "v2" and "0-beta" read as 0); a missing part counts as 0.
bool isNewerVersion (const juce::String& candidate, const juce::String& current);

// Reads a feed document: a JSON object whose "latestPluginVersion" names the latest version.
UpdateCheckResult readUpdateFeed (const juce::String& body, const juce::String& currentVersion);

// The owner of a check (a plug-in instance) clears its shared liveness flag through this before it
// destroys anything; a result delivered through deliverToLiveOwner is applied only while the flag
// still holds true. Both hold one lock, so a result is never applied to an owner whose destruction
// has begun, whichever thread destroys it.
void retireUpdateCheckOwner (std::atomic<bool>& aliveFlag);
void deliverToLiveOwner (const std::atomic<bool>& aliveFlag, const std::function<void()>& apply);

// One request in flight that another thread may abandon at once (cancel, isCancelled).
using UpdateRequest = HttpGetCanceller;

// Asks the feed (getUpdateFeedUrl) for the latest version. Blocks while it talks to the server;
// never called on the message or audio thread.
UpdateCheckResult fetchLatestPluginVersion (const juce::String& currentVersion, UpdateRequest* request = nullptr);

// The same request against any address: a GET with the given connection timeout, a status in
// 200..299 and a body of at most maxUpdateFeedBytes, read before an overall deadline.
UpdateCheckResult fetchLatestPluginVersionFrom (const juce::URL& feedUrl,
                                                const juce::String& currentVersion,
                                                int timeoutMs,
                                                UpdateRequest* request = nullptr);

// Runs the update checks of every plug-in instance in this module on threads of their own. A host
// may unload the module soon after it has released the last instance, so the threads are not left
// to end by themselves: this object is deleted with JUCE's other DeletedAtShutdown objects, when the
// module's last JUCE user goes away, and it aborts every request still running and joins its thread.
class UpdateCheckThreads final : public juce::DeletedAtShutdown
{
public:
    using Task = std::function<void (UpdateRequest&)>;

    UpdateCheckThreads();
    ~UpdateCheckThreads() override;

    // Runs the task on a new thread; the task should give up once its request is cancelled. The
    // request is returned too, so that the check's owner can abandon it (null when no thread starts).
    std::shared_ptr<UpdateRequest> launch (Task task);

    // Cancels every running request and waits up to timeoutMs in all for the threads to end, which
    // a cancelled request lets them do at once. Returns true when none is left running.
    bool stopAll (int timeoutMs);

    int getNumRunning();

    JUCE_DECLARE_SINGLETON (UpdateCheckThreads, false)

private:
    class Worker;

    void removeFinishedWorkers();

    juce::CriticalSection workersLock;
    std::vector<std::unique_ptr<Worker>> workers;

    JUCE_DECLARE_NON_COPYABLE (UpdateCheckThreads)
};
