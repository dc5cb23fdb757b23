#include "processor/TonvaleMistrelMidiFxProcessor.h"

void TonvaleMistrelMidiFxProcessor::startUpdateCheck()
{
    auto* threads = UpdateCheckThreads::getInstance();

    if (threads == nullptr)
        return;

    // The task never touches the processor: the pointer only travels on to the result callback,
    // which tests the shared flag before it uses it.
    updateRequest = threads->launch ([processor = this, alive = aliveFlag, feedUrl = getUpdateFeedUrl()] (UpdateRequest& request) {
        const auto result = fetchLatestPluginVersionFrom (feedUrl, getOwnPluginVersion(), updateFeedTimeoutMs, &request);

        // Cancelled: the module is shutting down and no result is wanted any more.
        if (request.isCancelled())
            return;

        juce::MessageManager::callAsync ([processor, alive, result] {
            deliverUpdateCheckResult (processor, *alive, result);
        });
    });
}

juce::String TonvaleMistrelMidiFxProcessor::getLatestVersion() const
{
    const juce::ScopedLock lock (updateLock);
    return latestVersion;
}

void TonvaleMistrelMidiFxProcessor::deliverUpdateCheckResult (TonvaleMistrelMidiFxProcessor* processor,
                                                              const std::atomic<bool>& alive,
                                                              const UpdateCheckResult& result)
{
    if (processor == nullptr || ! result.ok || ! result.newer)
        return;

    deliverToLiveOwner (alive, [processor, &result] {
        {
            const juce::ScopedLock lock (processor->updateLock);
            processor->latestVersion = result.latestVersion;
        }

        processor->updateAvailable = true;
    });
}
