#pragma once

#include "processor/update/UpdateCheck.h"

#include <JuceHeader.h>

#include <atomic>
#include <memory>

// One plug-in instance's question to the update feed: asked once on a thread of its own, answered on
// the message thread, forgotten when the instance goes. The editor shows the notice while a newer
// version is known.
//
// Threads: message thread only (the constructor and destructor run where the host creates and
// destroys the instance). The request runs on a thread of UpdateCheckThreads and never touches this
// object: its result is applied only while the shared liveness flag still holds true.
class UpdateChecker
{
public:
    UpdateChecker() = default;
    ~UpdateChecker();

    // Launches the one request of this instance.
    void start();

    // Before the owner destroys anything: a result arriving later is dropped, and a request still
    // talking to the feed host is abandoned rather than waited for.
    void retire();

    // A newer version was reported; set once, never cleared.
    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    juce::String getLatestVersion() const;

    // Applies a result on the message thread while the owner is alive, and when it names a newer version.
    static void deliverResult (UpdateChecker* checker, const std::atomic<bool>& alive, const UpdateCheckResult& result);

    const std::atomic<bool>& getAliveFlag() const noexcept { return *aliveFlag; }

    // The running request (null before start, or when no thread could start).
    std::shared_ptr<UpdateRequest> getRequest() const { return request; }

private:
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);
    std::shared_ptr<UpdateRequest> request;
    bool updateAvailable = false;
    juce::CriticalSection versionLock;
    juce::String latestVersion;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
