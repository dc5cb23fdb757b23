#include "platform/HttpGet.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "processor/update/UpdateCheck.h"
#include "tests/LoopbackHttpServer.h"
#include "tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace
{
// Port 1 on loopback: nothing listens there and an unprivileged test cannot open it by accident,
// so a check that goes there is refused at once.
const juce::URL closedLocalFeed { "http://127.0.0.1:1/version.json" };

// Every processor that any test of this executable constructs starts an update check. They all go
// to the closed local port, so no test waits on the network or depends on it.
class OfflineUpdateFeed final : public testing::Environment
{
public:
    void SetUp() override { setUpdateFeedUrl (closedLocalFeed); }
};

[[maybe_unused]] testing::Environment* const offlineUpdateFeed = testing::AddGlobalTestEnvironment (new OfflineUpdateFeed());

// Short, so that the slow-server case does not hold the test for the full eight seconds.
constexpr int testTimeoutMs = 1000;

// Waits are limits for a failing test, not measurements.
constexpr int generousWaitMs = 20000;

bool allChecksEnded()
{
    auto* threads = UpdateCheckThreads::getInstance();
    return threads == nullptr || threads->getNumRunning() == 0;
}

// Points new checks at a feed for the length of one test.
struct ScopedFeed
{
    explicit ScopedFeed (const juce::URL& url) { setUpdateFeedUrl (url); }
    ~ScopedFeed() { setUpdateFeedUrl (closedLocalFeed); }
};
} // namespace

//==============================================================================
TEST (VersionComparison, ComparesPartByPartAsNumbers)
{
    struct Case
    {
        const char* candidate;
        const char* current;
        bool newer;
    };

    const Case cases[] = {
        { "1.3.0", "1.3.0", false },
        { "1.3.1", "1.3.0", true },
        { "1.4", "1.3.0", true },
        { "2", "1.3.0", true },
        { "1.3", "1.3.0", false }, // a missing part counts as 0
        { "1.3.0.1", "1.3.0", true },
        { "1.10.0", "1.9.9", true }, // numbers, not text
        { "1.9.9", "1.10.0", false },
        { "v2.0", "1.3.0", false },       // a leading letter reads as 0
        { "1.3.0-beta", "1.3.0", false }, // "0-beta" reads as 0
        { "1.2.9", "1.3.0", false },
        { "", "1.3.0", false },
        { "1..4", "1.3.0", false }, // the empty part is 0, below 3
        { " 2", "1.3.0", true },    // leading white space is skipped, as atoi does
        { "+2", "1.3.0", true },
        { "-2", "1.3.0", false },
        { "99999999999999999999999", "1.3.0", true }, // saturates, never overflows
        { "1.3.0", "", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.candidate, c.current), c.newer) << c.candidate << " against " << c.current;
}

TEST (UpdateFeedDocument, ReadsOnlyAStringOrNumberVersionFromAnObject)
{
    struct Case
    {
        const char* body;
        bool ok;
        bool newer;
        const char* version;
    };

    const Case cases[] = {
        { R"({"latestPluginVersion":"1.4"})", true, true, "1.4" },
        { R"({"latestPluginVersion":"1.3.0","notes":"x"})", true, false, "1.3.0" },
        { R"({"latestPluginVersion":2})", true, true, "2" },
        { R"({"latestPluginVersion":""})", false, false, "" },
        { R"({"otherKey":"9.9"})", false, false, "" },
        { R"({})", false, false, "" },
        { R"([{"latestPluginVersion":"9.9"}])", false, false, "" },
        { R"({"latestPluginVersion":{"major":9}})", false, false, "" },
        { R"({"latestPluginVersion":["9"]})", false, false, "" },
        { "<html><body>Not here</body></html>", false, false, "" },
        { "null", false, false, "" },
        { "", false, false, "" },
    };

    for (const auto& c : cases)
    {
        const auto result = readUpdateFeed (c.body, "1.3.0");
        EXPECT_EQ (result.ok, c.ok) << c.body;
        EXPECT_EQ (result.newer, c.newer) << c.body;
        EXPECT_EQ (result.latestVersion, juce::String (c.version)) << c.body;
    }
}

TEST (UpdateFeedDocument, RefusesDeepNestingInsteadOfRecursingIntoIt)
{
    const auto deep = "{\"latestPluginVersion\":\"9\",\"x\":" + juce::String::repeatedString ("[", 5000)
                      + juce::String::repeatedString ("]", 5000) + "}";

    EXPECT_FALSE (readUpdateFeed (deep, "1.3.0").ok);
}

TEST (UpdateFeedAddress, IsTheConfiguredHostOverHttpsAtVersionJson)
{
    // The environment of this executable points checks at a closed port; the built-in address
    // comes back once the override is set to it again.
    const auto builtIn = juce::URL (juce::String ("https://") + MISTREL_UPDATE_FEED_HOST + "/version.json");
    setUpdateFeedUrl (builtIn);
    EXPECT_EQ (getUpdateFeedUrl().toString (true), builtIn.toString (true));
    EXPECT_TRUE (getUpdateFeedUrl().toString (true).startsWith ("https://"));
    EXPECT_TRUE (getUpdateFeedUrl().toString (true).endsWith ("/version.json"));
    setUpdateFeedUrl (closedLocalFeed);

    EXPECT_EQ (getOwnPluginVersion(), "1.3.0");
}

//==============================================================================
// The fetch is the same code the HTTPS feed goes through, pointed at a server on loopback.
TEST (UpdateFeedFetch, AnswersOfALocalServer)
{
    struct Case
    {
        const char* name;
        int status;
        juce::String body;
        bool ok;
        bool newer;
        const char* version;
    };

    const Case cases[] = {
        { "newer version", 200, R"({"latestPluginVersion":"1.4.2"})", true, true, "1.4.2" },
        { "same version", 200, R"({"latestPluginVersion":"1.3.0"})", true, false, "1.3.0" },
        { "404 with a JSON body", 404, R"({"latestPluginVersion":"9.0"})", false, false, "" },
        { "HTML instead of JSON", 200, "<!DOCTYPE html><html><body>Moved</body></html>", false, false, "" },
        { "a JSON array", 200, R"(["1.4", "1.5"])", false, false, "" },
        { "an empty body", 200, "", false, false, "" },
        { "a body over the size cap", 200, R"({"latestPluginVersion":"9.0","padding":")" + juce::String::repeatedString ("x", maxUpdateFeedBytes) + "\"}", false, false, "" },
    };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server ({ c.status, c.body, false });
        ASSERT_TRUE (server.isListening());

        const auto result = fetchLatestPluginVersionFrom (server.getUrl(), "1.3.0", testTimeoutMs);
        EXPECT_EQ (server.getNumRequests(), 1) << c.name;
        EXPECT_EQ (server.getLastRequestLine(), "GET /version.json HTTP/1.1") << c.name;
        EXPECT_EQ (result.ok, c.ok) << c.name;
        EXPECT_EQ (result.newer, c.newer) << c.name;
        EXPECT_EQ (result.latestVersion, juce::String (c.version)) << c.name;
    }
}

TEST (UpdateFeedFetch, ASlowServerRunsIntoTheTimeoutAndGivesNothing)
{
    LoopbackHttpServer server ({ 200, R"({"latestPluginVersion":"9.0"})", true });
    ASSERT_TRUE (server.isListening());

    const auto result = fetchLatestPluginVersionFrom (server.getUrl(), "1.3.0", testTimeoutMs);
    EXPECT_EQ (server.getNumRequests(), 1);
    EXPECT_FALSE (result.ok);
    EXPECT_TRUE (result.latestVersion.isEmpty());
}

TEST (UpdateFeedFetch, ARefusedConnectionGivesNothing)
{
    const auto result = fetchLatestPluginVersionFrom (closedLocalFeed, "1.3.0", testTimeoutMs);
    EXPECT_FALSE (result.ok);
    EXPECT_FALSE (result.newer);
}

TEST (UpdateFeedFetch, ACancelledRequestEndsWithoutAnAnswer)
{
    LoopbackHttpServer server ({ 200, R"({"latestPluginVersion":"9.0"})", true });
    UpdateRequest request;
    UpdateCheckResult result;
    result.ok = true;

    // A long timeout: only the cancel can end this request early.
    std::thread fetcher ([&] { result = fetchLatestPluginVersionFrom (server.getUrl(), "1.3.0", 60000, &request); });

    ASSERT_TRUE (server.waitForRequest (generousWaitMs));
    request.cancel();
    fetcher.join();

    EXPECT_TRUE (request.isCancelled());
    EXPECT_FALSE (result.ok);

    // Once cancelled, a request does not even connect.
    const auto before = server.getNumRequests();
    EXPECT_FALSE (fetchLatestPluginVersionFrom (server.getUrl(), "1.3.0", testTimeoutMs, &request).ok);
    EXPECT_EQ (server.getNumRequests(), before);
}

//==============================================================================
// The client under the update check says why a request ended.
TEST (HttpGet, TellsHowARequestEnded)
{
    struct Case
    {
        const char* name;
        std::optional<LoopbackHttpServer::Reply> server; // none: nothing listens
        size_t maxBodyBytes;
        HttpGetOutcome outcome;
        int status;
    };

    const juce::String body { R"({"latestPluginVersion":"1.4"})" };

    const Case cases[] = {
        { "an answer", LoopbackHttpServer::Reply { 200, body, false }, 1024, HttpGetOutcome::completed, 200 },
        { "not found", LoopbackHttpServer::Reply { 404, body, false }, 1024, HttpGetOutcome::completed, 404 },
        { "an answer over the size cap", LoopbackHttpServer::Reply { 200, body, false }, 8, HttpGetOutcome::failed, 200 },
        { "a refused connection", std::nullopt, 1024, HttpGetOutcome::failed, 0 },
        { "a server that says nothing", LoopbackHttpServer::silentReply(), 1024, HttpGetOutcome::timedOut, 0 },
    };

    for (const auto& c : cases)
    {
        std::optional<LoopbackHttpServer> server;

        if (c.server.has_value())
            server.emplace (*c.server);

        HttpGetOptions options;
        options.connectTimeoutMs = testTimeoutMs;
        options.stallTimeoutMs = testTimeoutMs;
        options.maxBodyBytes = c.maxBodyBytes;

        const auto response = httpGet ((server ? server->getUrl() : closedLocalFeed).toString (true), options);
        EXPECT_EQ (response.outcome, c.outcome) << c.name;
        EXPECT_EQ (response.status, c.status) << c.name;
        EXPECT_EQ (response.body.toString(), c.outcome == HttpGetOutcome::completed ? body : juce::String()) << c.name;
    }
}

// A server that takes the connection and then says nothing, or reads the request and holds its
// answer back: only the cancel ends the request (its own limits are minutes away), at once, and the
// connection is closed.
TEST (HttpGet, ACancelEndsARequestTheServerLeavesHanging)
{
    struct Case
    {
        const char* name;
        LoopbackHttpServer::Reply reply;
    };

    const Case cases[] = {
        { "a server that says nothing", LoopbackHttpServer::silentReply() },
        { "an answer held back", { 200, R"({"latestPluginVersion":"9.0"})", true } },
    };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server (c.reply);
        HttpGetCanceller canceller;
        HttpGetOptions options;
        options.connectTimeoutMs = 600000;
        options.stallTimeoutMs = 600000;
        options.totalTimeoutMs = 600000;

        HttpGetResponse response;
        std::thread requester ([&] { response = httpGet (server.getUrl().toString (true), options, &canceller); });

        EXPECT_TRUE (server.waitForConnection (generousWaitMs)) << c.name;
        canceller.cancel();
        requester.join();

        EXPECT_EQ (response.outcome, HttpGetOutcome::cancelled) << c.name;
        EXPECT_TRUE (response.body.isEmpty()) << c.name;

        if (c.reply.silent)
        {
            EXPECT_TRUE (server.waitForClientToHangUp (generousWaitMs)) << c.name;
        }
    }
}

//==============================================================================
// When the module's last JUCE user goes, the threads object is deleted: by the time its destructor
// returns, every check has ended, also one whose server took the connection and then said nothing.
TEST (UpdateCheckThreads, DestroyingThemEndsEveryCheckAgainstAServerThatSaysNothing)
{
    LoopbackHttpServer server (LoopbackHttpServer::silentReply());
    auto threads = std::make_unique<UpdateCheckThreads>();
    std::atomic<bool> taskReturned { false };
    std::atomic<bool> answered { true };

    const auto request = threads->launch ([url = server.getUrl(), &taskReturned, &answered] (UpdateRequest& r) {
        answered = fetchLatestPluginVersionFrom (url, "1.3.0", 600000, &r).ok;
        taskReturned = true;
    });

    ASSERT_NE (request, nullptr);
    ASSERT_TRUE (server.waitForConnection (generousWaitMs));
    EXPECT_EQ (threads->getNumRunning(), 1);

    threads.reset();
    EXPECT_TRUE (request->isCancelled());
    EXPECT_TRUE (taskReturned.load());
    EXPECT_FALSE (answered.load());
}

//==============================================================================
TEST (UpdateCheckThreads, StopAllCancelsAndJoinsARequestThatIsStillWaiting)
{
    LoopbackHttpServer server ({ 200, R"({"latestPluginVersion":"9.0"})", true });
    auto* threads = UpdateCheckThreads::getInstance();
    ASSERT_NE (threads, nullptr);

    std::atomic<bool> taskReturned { false };
    threads->launch ([url = server.getUrl(), &taskReturned] (UpdateRequest& request) {
        fetchLatestPluginVersionFrom (url, "1.3.0", 60000, &request);
        taskReturned = true;
    });

    ASSERT_TRUE (server.waitForRequest (generousWaitMs));
    EXPECT_EQ (threads->getNumRunning(), 1);

    EXPECT_TRUE (threads->stopAll (updateThreadJoinTimeoutMs));
    EXPECT_EQ (threads->getNumRunning(), 0);
    EXPECT_TRUE (taskReturned.load());
}

//==============================================================================
class ProcessorUpdateCheck : public testing::Test
{
protected:
    void SetUp() override
    {
        // Results of checks that earlier tests started must not land in this one.
        ASSERT_TRUE (runMessagesUntil (allChecksEnded));
        runPendingMessages();
    }
};

TEST_F (ProcessorUpdateCheck, ANewerVersionIsKeptAndShown)
{
    LoopbackHttpServer server ({ 200, R"({"latestPluginVersion":"1.4"})", false });
    const ScopedFeed feed (server.getUrl());

    TonvaleMistrelMidiFxProcessor processor;
    EXPECT_FALSE (processor.getUpdateChecker().isUpdateAvailable()); // the constructor never waits for the answer

    ASSERT_TRUE (runMessagesUntil ([&] { return processor.getUpdateChecker().isUpdateAvailable(); }));
    EXPECT_EQ (processor.getUpdateChecker().getLatestVersion(), "1.4");
    EXPECT_EQ (server.getNumRequests(), 1);
}

TEST_F (ProcessorUpdateCheck, NoAnswerOrNoNewerAnswerLeavesEverythingAsItWas)
{
    struct Case
    {
        const char* name;
        int status;
        const char* body;
    };

    const Case cases[] = {
        { "same version", 200, R"({"latestPluginVersion":"1.3.0"})" },
        { "older version", 200, R"({"latestPluginVersion":"1.2"})" },
        { "not found", 404, R"({"latestPluginVersion":"9.0"})" },
        { "not JSON", 200, "<html></html>" },
    };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server ({ c.status, c.body, false });
        const ScopedFeed feed (server.getUrl());

        TonvaleMistrelMidiFxProcessor processor;
        ASSERT_TRUE (server.waitForRequest (generousWaitMs)) << c.name;
        ASSERT_TRUE (runMessagesUntil (allChecksEnded)) << c.name;
        runPendingMessages();

        EXPECT_FALSE (processor.getUpdateChecker().isUpdateAvailable()) << c.name;
        EXPECT_TRUE (processor.getUpdateChecker().getLatestVersion().isEmpty()) << c.name;
    }
}

TEST_F (ProcessorUpdateCheck, AProcessorDestroyedDuringItsCheckIgnoresTheLateAnswer)
{
    LoopbackHttpServer server ({ 200, R"({"latestPluginVersion":"9.9"})", true });
    const ScopedFeed feed (server.getUrl());

    {
        TonvaleMistrelMidiFxProcessor processor;
        ASSERT_TRUE (server.waitForRequest (generousWaitMs));
    }

    // The answer arrives after the processor is gone; its callback runs on the message thread and
    // must neither crash nor touch the freed processor (the sanitizer build checks the latter).
    server.release();
    ASSERT_TRUE (runMessagesUntil (allChecksEnded));
    runPendingMessages();
}

// Destroying an instance never waits for its check: a check still waiting on the feed host is
// abandoned when the instance goes, not left to run into its own time limits.
TEST_F (ProcessorUpdateCheck, DestroyingAProcessorAbandonsItsCheck)
{
    LoopbackHttpServer server (LoopbackHttpServer::silentReply());
    const ScopedFeed feed (server.getUrl());

    auto processor = std::make_unique<TonvaleMistrelMidiFxProcessor>();
    ASSERT_TRUE (server.waitForConnection (generousWaitMs));
    const auto request = processor->getUpdateChecker().getRequest();
    ASSERT_NE (request, nullptr);
    EXPECT_FALSE (request->isCancelled());

    processor.reset();
    EXPECT_TRUE (request->isCancelled());
    EXPECT_TRUE (server.waitForClientToHangUp (generousWaitMs));
    ASSERT_TRUE (runMessagesUntil (allChecksEnded));
    runPendingMessages();
}

TEST_F (ProcessorUpdateCheck, AResultIsAppliedOnlyWhileTheOwnerIsAlive)
{
    TonvaleMistrelMidiFxProcessor processor;

    UpdateCheckResult newer;
    newer.ok = true;
    newer.newer = true;
    newer.latestVersion = "2.0";

    std::atomic<bool> retired { true };
    retireUpdateCheckOwner (retired);
    auto& checker = processor.getUpdateChecker();
    UpdateChecker::deliverResult (&checker, retired, newer);
    EXPECT_FALSE (processor.getUpdateChecker().isUpdateAvailable());
    EXPECT_TRUE (processor.getUpdateChecker().getLatestVersion().isEmpty());

    auto notNewer = newer;
    notNewer.newer = false;
    UpdateChecker::deliverResult (&checker, checker.getAliveFlag(), notNewer);
    EXPECT_FALSE (processor.getUpdateChecker().isUpdateAvailable());

    UpdateChecker::deliverResult (&checker, checker.getAliveFlag(), newer);
    EXPECT_TRUE (processor.getUpdateChecker().isUpdateAvailable());
    EXPECT_EQ (processor.getUpdateChecker().getLatestVersion(), "2.0");
}
