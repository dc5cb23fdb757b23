#pragma once

#include "theory/TimedNote.h"

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Turns the note-ons and note-offs that the audio thread sees into timed notes for the message thread.
// The audio thread only posts what happened into a queue of fixed size, without locking or allocating;
// the message thread collects the queue and pairs the events into notes, so it can also close the
// notes still held whenever it needs the result. Learning and take recording each use one.
//
// The queue is reserved when a recording starts and holds a whole recording of up to maxNotes notes,
// so nothing is lost however long the message thread leaves it uncollected (an offline render, a busy
// message thread). Should a recording still outgrow it, the notes played from then on are left out,
// every note already begun keeps its end, and the message thread is told once.
class NoteRecorder
{
public:
    // What a note-on does to the same note while it is still sounding.
    enum class StruckAgain
    {
        restartsNote,      // the earlier note is forgotten; the new onset counts
        closesEarlierNote, // the earlier note ends where the new one starts
    };

    explicit NoteRecorder (StruckAgain struckAgainRule);

    //==============================================================================
    // Audio thread.

    // At the start of every block. True once after each start or clear: the recording starts afresh
    // here, and what the audio thread posted before belongs to the recording that was cleared.
    bool startIfCleared() noexcept;

    void noteOn (int noteNumber, int velocity, double beat) noexcept;
    void noteOff (int noteNumber, double beat) noexcept;

    // Ends every note still held at the beat; one held for 0.05 beats or less is left out.
    void closeHeldNotes (double beat) noexcept;

    //==============================================================================
    // Message thread.

    // Empties the notes, reserves the queue and has the audio thread start afresh at its next block.
    void start();

    // Empties the notes and has the audio thread start afresh at its next block.
    void clear();

    // Pairs what the audio thread has posted into notes, and gives the queue back once the recording
    // is over: the owner no longer records, and the audio thread has started a block since, so it
    // cannot still be posting. The processor's timer calls it so that the queue never fills; every
    // query below pairs the posted events first too.
    void collect (bool ownerStillRecording);

    std::vector<TimedNote> getNotes();
    bool hasNotes();

    // Closes the notes still held at the beat, then hands out every note and keeps none.
    std::vector<TimedNote> takeNotes (double closeHeldAt);

    // True once per recording that reached a limit and left notes out.
    bool takeLimitReached();

    // The notes a recording keeps. Dense playing of 20 notes a second fills it in 55 minutes.
    static constexpr size_t maxNotes = 65536;

    // Events the queue holds: a note-on and a note-off for each of those notes, the end of the
    // recording and the mark of a reached limit. At 16 bytes an event, about 2 MB while recording.
    static constexpr int queueCapacity = 2 * (int) maxNotes + 3;

private:
    enum class EventKind : std::uint8_t
    {
        noteOn,
        noteOff,
        closeHeld,
        limitReached,
    };

    struct Event
    {
        double beat = 0.0;
        std::uint32_t session = 0;
        std::uint8_t noteNumber = 0;
        std::uint8_t velocity = 0;
        EventKind kind = EventKind::noteOn;
    };

    bool post (EventKind kind, int noteNumber, int velocity, double beat) noexcept;
    void reachLimit (double beat) noexcept;
    void collectLocked();
    void clearLocked();
    void apply (const Event& event);
    void closeHeldLocked (double beat);
    void append (double start, double end, int noteNumber, int velocity);

    const StruckAgain struckAgain;

    // The queue from the audio thread (its only writer) to the message thread (its only reader). The
    // message thread owns the storage and publishes it before the recording that uses it starts.
    juce::AbstractFifo fifo { queueCapacity };
    std::unique_ptr<Event[]> storage;
    std::atomic<Event*> events { nullptr };

    // Each start or clear begins a new session; the audio thread stamps its events with the session it
    // has started, and events of an earlier one are dropped.
    std::atomic<std::uint32_t> requestedSession { 0 };
    std::atomic<std::uint64_t> blocksStarted { 0 };

    // Audio thread: the session it records, and which notes are open in it. Every open note keeps a
    // place in the queue for its end, and two more are kept for the end of the recording and the mark of
    // a reached limit, so a full queue never cuts a note short or leaves one running on.
    std::uint32_t audioSession = 0;
    std::array<bool, 128> openNotes {};
    int openNoteCount = 0;
    bool full = false;

    // Message side.
    std::mutex collectLock;
    std::array<double, 128> onsetBeats {};
    std::array<int, 128> velocities {};
    std::vector<TimedNote> notes;
    bool limitReached = false;
    bool limitReported = false;
    std::optional<std::uint64_t> finishedAtBlock;

    JUCE_DECLARE_NON_COPYABLE (NoteRecorder)
};
