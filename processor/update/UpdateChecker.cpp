#include "processor/update/UpdateChecker.h"

UpdateChecker::~UpdateChecker()
{
    retire();
}

void UpdateChecker::start()
{
    auto* threads = UpdateCheckThreads::getInstance();

    if (threads == nullptr)
        return;

    // The task never touches this object: the pointer only travels on to the result callback, which
    // tests the shared flag before it uses it.
    request = threads->launch ([checker = this, alive = aliveFlag, feedUrl = getUpdateFeedUrl()] (UpdateRequest& running) {
        const auto result = fetchLatestPluginVersionFrom (feedUrl, getOwnPluginVersion(), updateFeedTimeoutMs, &running);

        // Cancelled: the instance or the module is going and no result is wanted any more.
        if (running.isCancelled())
            return;

        juce::MessageManager::callAsync ([checker, alive, result] {
            deliverResult (checker, *alive, result);
        });
    });
}

void UpdateChecker::retire()
{
    retireUpdateCheckOwner (*aliveFlag);

    if (request != nullptr)
        request->cancel();
}

juce::String UpdateChecker::getLatestVersion() const
{
    const juce::ScopedLock lock (versionLock);
    return latestVersion;
}

void UpdateChecker::deliverResult (UpdateChecker* checker, const std::atomic<bool>& alive, const UpdateCheckResult& result)
{
    if (checker == nullptr || ! result.ok || ! result.newer)
        return;

    deliverToLiveOwner (alive, [checker, &result] {
        {
            const juce::ScopedLock lock (checker->versionLock);
            checker->latestVersion = result.latestVersion;
        }

        checker->updateAvailable = true;
    });
}
