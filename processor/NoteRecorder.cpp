/*
 * Pairs note-on and note-off events into timed notes, passing them from the audio thread to the
 * message thread through a fixed queue. The audio side only posts events; the pairing happens
 * under collectLock whenever the other side collects, reads, takes or clears. Session numbers
 * separate recordings: clear raises the requested number, and events count again only once
 * startIfCleared has adopted it.
 */
#include "processor/NoteRecorder.h"

#include <utility>

namespace
{
// A note still held when a recording ends is kept only when it has sounded longer than this.
constexpr double minimumHeldBeats = 0.05;

// Lies below the -0.5 threshold of isSounding, so an onset at beat 0 still counts as sounding.
constexpr double notSounding = -1.0;
constexpr int defaultVelocity = 100;

// Any onset above this counts as sounding.
bool isSounding (double onsetBeats) noexcept
{
    return onsetBeats > -0.5;
}
} // namespace

NoteRecorder::NoteRecorder (StruckAgain struckAgainRule)
    : struckAgain (struckAgainRule),
      events ((size_t) queueCapacity)
{
    onsetBeats.fill (notSounding);
    velocities.fill (defaultVelocity);
}

//==============================================================================
bool NoteRecorder::startIfCleared() noexcept
{
    // Only the latest number is compared, so several clears between two calls give a single true.
    const auto requested = requestedSession.load();

    if (requested == audioSession)
        return false;

    audioSession = requested;
    return true;
}

void NoteRecorder::noteOn (int noteNumber, int velocity, double beat) noexcept
{
    post (EventKind::noteOn, noteNumber, velocity, beat);
}

void NoteRecorder::noteOff (int noteNumber, double beat) noexcept
{
    post (EventKind::noteOff, noteNumber, 0, beat);
}

void NoteRecorder::closeHeldNotes (double beat) noexcept
{
    post (EventKind::closeHeld, 0, 0, beat);
}

void NoteRecorder::post (EventKind kind, int noteNumber, int velocity, double beat) noexcept
{
    // A full queue drops the event: the audio thread never waits for the message thread.
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 < 1)
        return;

    // The slot is filled while scope is alive; the reader sees the event only when scope ends.
    auto& event = events[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    event.beat = beat;
    event.session = audioSession;
    // The mask keeps the number within 0..127, since apply uses it as an array index.
    event.noteNumber = (std::int16_t) (noteNumber & 0x7f);
    event.velocity = (std::int16_t) (velocity & 0x7f);
    event.kind = kind;
}

//==============================================================================
void NoteRecorder::clear()
{
    const std::lock_guard<std::mutex> lock (collectLock);

    // Whatever the queue holds now belongs to the recording being cleared.
    collectLocked();
    notes.clear();
    onsetBeats.fill (notSounding);
    velocities.fill (defaultVelocity);
    // Events still stamped with the old number, posted before the audio thread calls
    // startIfCleared, are skipped by apply.
    requestedSession.fetch_add (1);
}

void NoteRecorder::collect()
{
    const std::lock_guard<std::mutex> lock (collectLock);
    collectLocked();
}

std::vector<TimedNote> NoteRecorder::getNotes()
{
    const std::lock_guard<std::mutex> lock (collectLock);
    collectLocked();
    return notes;
}

bool NoteRecorder::hasNotes()
{
    // Only finished notes count; a key still held does not make this true.
    const std::lock_guard<std::mutex> lock (collectLock);
    collectLocked();
    return ! notes.empty();
}

std::vector<TimedNote> NoteRecorder::takeNotes (double closeHeldAt)
{
    const std::lock_guard<std::mutex> lock (collectLock);
    // Queued note-offs are applied first, so that released notes get their own end and not
    // closeHeldAt.
    collectLocked();
    closeHeldLocked (closeHeldAt);
    return std::exchange (notes, {});
}

void NoteRecorder::collectLocked()
{
    const auto scope = fifo.read (fifo.getNumReady());
    scope.forEach ([this] (int index) { apply (events[(size_t) index]); });
}

void NoteRecorder::apply (const Event& event)
{
    // Posted before the audio thread started the current recording.
    if (event.session != requestedSession.load())
        return;

    const auto noteNumber = (size_t) event.noteNumber;
    auto& onset = onsetBeats[noteNumber];

    switch (event.kind)
    {
        // With closesEarlierNote, a note struck at beat 1 and again at beat 2 is stored as 1 to 2,
        // and the new onset is 2. Otherwise the earlier strike is overwritten and leaves no note.
        case EventKind::noteOn:
            if (struckAgain == StruckAgain::closesEarlierNote && isSounding (onset) && event.beat > onset)
                append (onset, event.beat, event.noteNumber, velocities[noteNumber]);

            onset = event.beat;
            velocities[noteNumber] = event.velocity;
            break;

        case EventKind::noteOff:
            // A note released at or before its own onset is dropped.
            if (isSounding (onset) && event.beat > onset)
                append (onset, event.beat, event.noteNumber, velocities[noteNumber]);

            onset = notSounding;
            break;

        case EventKind::closeHeld:
            closeHeldLocked (event.beat);
            break;
    }
}

// Closing at beat 4 keeps a note held since 3.5 but drops one held since 3.97, which sounded for
// only 0.03 beats. Every onset is then reset, so a late note-off adds nothing.
void NoteRecorder::closeHeldLocked (double beat)
{
    for (size_t note = 0; note < onsetBeats.size(); ++note)
    {
        if (isSounding (onsetBeats[note]) && beat - onsetBeats[note] > minimumHeldBeats)
            append (onsetBeats[note], beat, (int) note, velocities[note]);
    }

    onsetBeats.fill (notSounding);
    velocities.fill (defaultVelocity);
}

void NoteRecorder::append (double start, double end, int noteNumber, int velocity)
{
    // Once maxNotes is reached the earlier notes stay and later ones are dropped.
    if (notes.size() < maxNotes)
        notes.push_back ({ start, end, noteNumber, velocity });
}
