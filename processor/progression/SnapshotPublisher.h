#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Hands immutable snapshots from the threads that build them to the audio thread without either side
// waiting for the other. The builders (the message thread, or a host's thread for its state calls)
// publish a new snapshot with one atomic store; the audio thread reads the current one through an
// AudioRead, which never locks or allocates. A replaced snapshot is retired, and freed by a later
// publish or freeRetired once the audio thread has moved past it, so the audio thread never frees one.
//
// The audio thread counts its reads: the count is odd while it holds a snapshot. A snapshot retired
// while the count was even is no longer reachable by the audio thread; one retired while the count
// was odd is freed once the count has moved on.
//
// So there is one reader, and it reads one snapshot at a time: a second AudioRead opened while another
// is open would move the count on, and a publish could then free the snapshot the first still reads.
// Debug builds assert it.
template <typename Snapshot>
class SnapshotPublisher
{
public:
    SnapshotPublisher() = default;

    ~SnapshotPublisher()
    {
        // Owners are destroyed after the audio thread has stopped calling them.
        current.store (nullptr);
    }

    // Any thread but the audio thread. Replaces the current snapshot.
    void publish (std::shared_ptr<const Snapshot> next)
    {
        const std::lock_guard<std::mutex> lock (builderLock);
        auto previous = std::exchange (latest, std::move (next));
        current.store (latest.get());

        if (previous != nullptr)
            retired.push_back ({ std::move (previous), audioReads.load() });

        freeRetiredLocked();
    }

    // Any thread but the audio thread: the current snapshot, shared with the publisher, so that it
    // stays valid however long the caller keeps it.
    std::shared_ptr<const Snapshot> getLatest() const
    {
        const std::lock_guard<std::mutex> lock (builderLock);
        return latest;
    }

    // Any thread but the audio thread: frees what the audio thread can no longer reach.
    void freeRetired()
    {
        const std::lock_guard<std::mutex> lock (builderLock);
        freeRetiredLocked();
    }

    // Any thread but the audio thread: how many replaced snapshots still wait to be freed.
    size_t getNumRetired() const
    {
        const std::lock_guard<std::mutex> lock (builderLock);
        return retired.size();
    }

    // The audio thread's view of the current snapshot, valid while this object lives. One at a time,
    // from one thread.
    class AudioRead
    {
    public:
        explicit AudioRead (const SnapshotPublisher& publisherToRead) noexcept
            : publisher (publisherToRead)
        {
#if JUCE_DEBUG
            jassert (! publisher.readerActive.exchange (true));
#endif

            publisher.audioReads.fetch_add (1);
            snapshot = publisher.current.load();
        }

        ~AudioRead()
        {
            publisher.audioReads.fetch_add (1);

#if JUCE_DEBUG
            publisher.readerActive.store (false);
#endif
        }

        // Null before the first publish.
        const Snapshot* get() const noexcept { return snapshot; }
        const Snapshot* operator->() const noexcept { return snapshot; }
        explicit operator bool() const noexcept { return snapshot != nullptr; }

        AudioRead (const AudioRead&) = delete;
        AudioRead& operator= (const AudioRead&) = delete;

    private:
        const SnapshotPublisher& publisher;
        const Snapshot* snapshot = nullptr;
    };

private:
    struct Retired
    {
        std::shared_ptr<const Snapshot> snapshot;
        std::uint64_t readsWhenRetired = 0;
    };

    void freeRetiredLocked()
    {
        const auto readsNow = audioReads.load();
        std::vector<Retired> kept;

        for (auto& entry : retired)
        {
            const bool unreachable = entry.readsWhenRetired % 2 == 0 || readsNow != entry.readsWhenRetired;

            if (! unreachable)
                kept.push_back (std::move (entry));
        }

        retired.swap (kept);
    }

    mutable std::mutex builderLock;
    std::shared_ptr<const Snapshot> latest;
    std::vector<Retired> retired;

    std::atomic<const Snapshot*> current { nullptr };
    mutable std::atomic<std::uint64_t> audioReads { 0 };

#if JUCE_DEBUG
    mutable std::atomic<bool> readerActive { false };
#endif
};
