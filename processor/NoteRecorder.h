#pragma once

#include "theory/TimedNote.h"

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Turns the note-ons and note-offs that the audio thread sees into timed notes for the message thread.
// The audio thread only posts what happened into a queue of fixed size, without locking or allocating;
// the message thread collects the queue and pairs the events into notes, so it can also close the
// notes still held whenever it needs the result. Learning and take recording each use one.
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

    // True once after each clear: the recording starts afresh here, and what the audio thread posted
    // before belongs to the recording that was cleared.
    bool startIfCleared() noexcept;

    void noteOn (int noteNumber, int velocity, double beat) noexcept;
    void noteOff (int noteNumber, double beat) noexcept;

    // Ends every note still held at the beat; one held for 0.05 beats or less is left out.
    void closeHeldNotes (double beat) noexcept;

    //==============================================================================
    // Message thread.

    // Empties the notes and has the audio thread start afresh at its next block.
    void clear();

    // Pairs what the audio thread has posted into notes; the processor's timer calls it so that the
    // queue never fills, and every query below calls it first.
    void collect();

    std::vector<TimedNote> getNotes();
    bool hasNotes();

    // Closes the notes still held at the beat, then hands out every note and keeps none.
    std::vector<TimedNote> takeNotes (double closeHeldAt);

    // Recorded notes beyond this many are dropped, so a recorder left running for hours stays bounded.
    static constexpr size_t maxNotes = 65536;

    // Events the queue holds between two collections.
    static constexpr int queueCapacity = 8192;

private:
    enum class EventKind : std::uint8_t
    {
        noteOn,
        noteOff,
        closeHeld,
    };

    struct Event
    {
        double beat = 0.0;
        std::uint32_t session = 0;
        std::int16_t noteNumber = 0;
        std::int16_t velocity = 0;
        EventKind kind = EventKind::noteOn;
    };

    void post (EventKind kind, int noteNumber, int velocity, double beat) noexcept;
    void collectLocked();
    void apply (const Event& event);
    void closeHeldLocked (double beat);
    void append (double start, double end, int noteNumber, int velocity);

    const StruckAgain struckAgain;

    // The queue from the audio thread (its only writer) to the message thread (its only reader).
    juce::AbstractFifo fifo { queueCapacity };
    std::vector<Event> events;

    // Each clear starts a new session; the audio thread stamps its events with the session it has
    // started, and events of an earlier one are dropped.
    std::atomic<std::uint32_t> requestedSession { 0 };
    std::uint32_t audioSession = 0; // audio thread

    // Message side.
    std::mutex collectLock;
    std::array<double, 128> onsetBeats {};
    std::array<int, 128> velocities {};
    std::vector<TimedNote> notes;

    JUCE_DECLARE_NON_COPYABLE (NoteRecorder)
};
