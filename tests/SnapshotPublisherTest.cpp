// Snapshots reach the audio thread without a lock, and a replaced one is freed only once the audio
// thread can no longer be reading it.
#include "processor/progression/SnapshotPublisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Numbers
{
    explicit Numbers (int value)
        : values (64, value)
    {}
    std::vector<int> values;
};

std::shared_ptr<const Numbers> numbers (int value)
{
    return std::make_shared<const Numbers> (value);
}
} // namespace

TEST (SnapshotPublisher, AReplacedSnapshotLivesWhileTheAudioThreadReadsIt)
{
    SnapshotPublisher<Numbers> publisher;

    {
        const SnapshotPublisher<Numbers>::AudioRead nothingYet (publisher);
        EXPECT_EQ (nothingYet.get(), nullptr);
    }

    auto first = numbers (1);
    const std::weak_ptr<const Numbers> firstAlive = first;
    publisher.publish (std::move (first));

    {
        const SnapshotPublisher<Numbers>::AudioRead reading (publisher);
        ASSERT_NE (reading.get(), nullptr);
        EXPECT_EQ (reading->values.front(), 1);

        publisher.publish (numbers (2));
        publisher.freeRetired();
        EXPECT_FALSE (firstAlive.expired()) << "still read by the audio thread";
        EXPECT_EQ (publisher.getNumRetired(), 1u);
        EXPECT_EQ (reading->values.back(), 1) << "the reading keeps the snapshot it started with";
    }

    publisher.freeRetired();
    EXPECT_TRUE (firstAlive.expired());
    EXPECT_EQ (publisher.getNumRetired(), 0u);

    const SnapshotPublisher<Numbers>::AudioRead next (publisher);
    EXPECT_EQ (next->values.front(), 2);
}

TEST (SnapshotPublisher, ASnapshotReplacedBetweenReadsIsFreedAtOnce)
{
    SnapshotPublisher<Numbers> publisher;
    auto first = numbers (1);
    const std::weak_ptr<const Numbers> firstAlive = first;
    publisher.publish (std::move (first));

    {
        const SnapshotPublisher<Numbers>::AudioRead reading (publisher);
    }

    publisher.publish (numbers (2));
    EXPECT_TRUE (firstAlive.expired());
    EXPECT_EQ (publisher.getLatest()->values.front(), 2);
}

TEST (SnapshotPublisher, ABuilderKeepsTheSnapshotItWasGiven)
{
    SnapshotPublisher<Numbers> publisher;
    publisher.publish (numbers (1));
    const auto kept = publisher.getLatest();

    publisher.publish (numbers (2));
    publisher.publish (numbers (3));

    EXPECT_EQ (kept->values.front(), 1);
    EXPECT_EQ (publisher.getLatest()->values.front(), 3);
}

// An audio thread reads as fast as it can while the main thread publishes and frees; every read sees
// one whole snapshot. The sanitizer build finds any read of a freed one.
TEST (SnapshotPublisher, ReadsAndPublishesRaceWithoutTornOrFreedSnapshots)
{
    SnapshotPublisher<Numbers> publisher;
    publisher.publish (numbers (0));
    std::atomic<bool> done { false };
    std::atomic<int> tornReads { 0 };
    std::atomic<int> reads { 0 };

    std::thread audio ([&] {
        while (! done.load())
        {
            const SnapshotPublisher<Numbers>::AudioRead reading (publisher);
            const auto& values = reading->values;

            for (const int value : values)
                if (value != values.front())
                    tornReads.fetch_add (1);

            reads.fetch_add (1);
        }
    });

    int published = 0;

    while (published < 20000 || reads.load() < 20000)
        publisher.publish (numbers (++published));

    done.store (true);
    audio.join();
    publisher.freeRetired();

    EXPECT_EQ (tornReads.load(), 0);
    EXPECT_EQ (publisher.getNumRetired(), 0u);
    EXPECT_EQ (publisher.getLatest()->values.front(), published);
}

#if JUCE_DEBUG
// One reader at a time: a read opened while another is open would let a publish free the snapshot the
// first still reads. Debug builds assert it (release builds leave the check out).
TEST (SnapshotPublisher, DebugBuildsAssertThatReadsDoNotOverlap)
{
    const struct
    {
        const char* name;
        bool overlapping;
    } cases[] = {
        { "one read after the other", false },
        { "a second read inside the first", true },
    };

    for (const auto& c : cases)
    {
        SnapshotPublisher<Numbers> publisher;
        publisher.publish (numbers (1));

        // JUCE reports a failed assertion on the standard error stream.
        ::testing::internal::CaptureStderr();

        {
            const SnapshotPublisher<Numbers>::AudioRead first (publisher);

            if (c.overlapping)
            {
                const SnapshotPublisher<Numbers>::AudioRead second (publisher);
            }
        }

        {
            const SnapshotPublisher<Numbers>::AudioRead afterwards (publisher);
        }

        const auto reported = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ (reported.find ("JUCE Assertion failure in SnapshotPublisher.h") != std::string::npos, c.overlapping) << c.name << ": " << reported;
    }
}
#endif
