#include "processor/recording/NoteRecorder.h"

#include <utility>

namespace
{
// A note still held when a recording ends is kept only when it has sounded longer than this.
constexpr double minimumHeldBeats = 0.05;

constexpr double notSounding = -1.0;
constexpr int defaultVelocity = 100;

// Places in the queue kept free beyond one for each open note: the end of the recording and the mark
// of a reached limit.
constexpr int placesKeptForTheEnd = 2;

static_assert (NoteRecorder::queueCapacity - 1 >= 2 * (int) NoteRecorder::maxNotes + placesKeptForTheEnd,
               "the queue holds every event of a recording that keeps maxNotes notes");

// Any onset above this counts as sounding.
bool isSounding (double onsetBeats) noexcept
{
    return onsetBeats > -0.5;
}
} // namespace

NoteRecorder::NoteRecorder (StruckAgain struckAgainRule)
    : struckAgain (struckAgainRule)
{
    onsetBeats.fill (notSounding);
    velocities.fill (defaultVelocity);
}

//==============================================================================
bool NoteRecorder::startIfCleared() noexcept
{
    blocksStarted.fetch_add (1);
    const auto requested = requestedSession.load();

    if (requested == audioSession)
        return false;

    audioSession = requested;
    openNotes.fill (false);
    openNoteCount = 0;
    full = false;
    return true;
}

void NoteRecorder::noteOn (int noteNumber, int velocity, double beat) noexcept
{
    auto& open = openNotes[(size_t) (noteNumber & 0x7f)];

    // This note-on, and a place for the end of the note if it opens one.
    const int places = open ? 1 : 2;

    if (! full && fifo.getFreeSpace() >= openNoteCount + placesKeptForTheEnd + places)
    {
        if (post (EventKind::noteOn, noteNumber, velocity, beat) && ! std::exchange (open, true))
            ++openNoteCount;

        return;
    }

    reachLimit (beat);

    // The note sounding under this key ends here, not at some later release of it.
    if (open)
        noteOff (noteNumber, beat);
}

void NoteRecorder::noteOff (int noteNumber, double beat) noexcept
{
    // A note that is not open has nothing to end: its note-off would change nothing.
    auto& open = openNotes[(size_t) (noteNumber & 0x7f)];

    if (open && post (EventKind::noteOff, noteNumber, 0, beat))
    {
        open = false;
        --openNoteCount;
    }
}

void NoteRecorder::closeHeldNotes (double beat) noexcept
{
    if (post (EventKind::closeHeld, 0, 0, beat))
    {
        openNotes.fill (false);
        openNoteCount = 0;
    }
}

void NoteRecorder::reachLimit (double beat) noexcept
{
    if (! std::exchange (full, true))
        post (EventKind::limitReached, 0, 0, beat);
}

bool NoteRecorder::post (EventKind kind, int noteNumber, int velocity, double beat) noexcept
{
    // The audio thread never waits for the message thread; the places kept free make sure that the
    // queue has room for every event posted after a refused note-on.
    auto* const queue = events.load();

    if (queue == nullptr)
        return false;

    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;

    auto& event = queue[scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2];
    event.beat = beat;
    event.session = audioSession;
    event.noteNumber = (std::uint8_t) (noteNumber & 0x7f);
    event.velocity = (std::uint8_t) (velocity & 0x7f);
    event.kind = kind;
    return true;
}

//==============================================================================
void NoteRecorder::start()
{
    const std::lock_guard<std::mutex> lock (collectLock);
    finishedAtBlock.reset();

    if (storage == nullptr)
    {
        storage = std::make_unique<Event[]> ((size_t) queueCapacity);
        events.store (storage.get());
    }

    clearLocked();
}

void NoteRecorder::clear()
{
    const std::lock_guard<std::mutex> lock (collectLock);
    clearLocked();
}

void NoteRecorder::clearLocked()
{
    // Whatever the queue holds now belongs to the recording being cleared.
    collectLocked();
    notes.clear();
    onsetBeats.fill (notSounding);
    velocities.fill (defaultVelocity);
    limitReached = false;
    limitReported = false;
    requestedSession.fetch_add (1);
}

void NoteRecorder::collect (bool ownerStillRecording)
{
    const std::lock_guard<std::mutex> lock (collectLock);
    collectLocked();

    if (ownerStillRecording || storage == nullptr)
    {
        finishedAtBlock.reset();
        return;
    }

    // The block counted when the recording was first seen over may have begun before it ended, and
    // may still post; once another block has started, that one is done.
    const auto blocks = blocksStarted.load();

    if (! finishedAtBlock.has_value())
    {
        finishedAtBlock = blocks;
        return;
    }

    if (blocks == *finishedAtBlock)
        return;

    collectLocked();
    events.store (nullptr);
    storage.reset();
    finishedAtBlock.reset();
}

std::vector<TimedNote> NoteRecorder::getNotes()
{
    const std::lock_guard<std::mutex> lock (collectLock);
    collectLocked();
    return notes;
}

bool NoteRecorder::hasNotes()
{
    const std::lock_guard<std::mutex> lock (collectLock);
    collectLocked();
    return ! notes.empty();
}

std::vector<TimedNote> NoteRecorder::takeNotes (double closeHeldAt)
{
    const std::lock_guard<std::mutex> lock (collectLock);
    collectLocked();
    closeHeldLocked (closeHeldAt);
    return std::exchange (notes, {});
}

bool NoteRecorder::takeLimitReached()
{
    const std::lock_guard<std::mutex> lock (collectLock);
    collectLocked();
    return limitReached && ! std::exchange (limitReported, true);
}

void NoteRecorder::collectLocked()
{
    auto* const queue = storage.get();

    if (queue == nullptr)
        return;

    const auto scope = fifo.read (fifo.getNumReady());
    scope.forEach ([this, queue] (int index) { apply (queue[index]); });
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

        case EventKind::limitReached:
            limitReached = true;
            break;
    }
}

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
    if (notes.size() < maxNotes)
        notes.push_back ({ start, end, noteNumber, velocity });
    else
        limitReached = true;
}
