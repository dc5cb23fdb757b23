#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "theory/ChordDetection.h"

#include <utility>

namespace
{
// A note still held when a recorder ends is kept only when it has sounded longer than this.
constexpr double minimumHeldBeats = 0.05;

// The host counts as having jumped back (a loop) when a block starts this far before the last one.
constexpr double loopJumpToleranceBeats = 0.001;

// Room made for the notes of a capture or a take on the message thread, so that the audio thread
// normally appends without allocating.
constexpr size_t recorderReserveNotes = 4096;

// A recorder left running for hours must not grow without bound; notes beyond this are dropped.
constexpr size_t maxRecorderNotes = 65536;

const juce::String learnSourceName { "your playing" };

bool isSounding (double onsetBeats) noexcept
{
    return onsetBeats > -0.5;
}

void appendNote (std::vector<TimedNote>& notes, double start, double end, int note, int velocity)
{
    if (notes.size() < maxRecorderNotes)
        notes.push_back ({ start, end, note, velocity });
}

std::vector<TimedNote> makeRecorderStorage()
{
    std::vector<TimedNote> notes;
    notes.reserve (recorderReserveNotes);
    return notes;
}
} // namespace

//==============================================================================
void TonvaleMistrelMidiFxProcessor::setLearning (bool on)
{
    if (on)
    {
        // Fresh storage now; the audio thread clears the rest of the capture at its next block.
        auto storage = makeRecorderStorage();

        {
            const juce::ScopedLock lock (captureLock);
            capturedNotes.swap (storage);
        }

        captureFinished.store (false);
        captureResetRequested.store (true);
        capturing.store (true);
        return;
    }

    if (capturing.exchange (false))
        captureFinished.store (true);
}

ChordImportResult TonvaleMistrelMidiFxProcessor::takeLearnResult()
{
    if (! captureFinished.exchange (false))
        return {};

    analyseCapturedNotes();
    return learnResult;
}

void TonvaleMistrelMidiFxProcessor::analyseCapturedNotes()
{
    auto notes = makeRecorderStorage();

    {
        const juce::ScopedLock lock (captureLock);
        notes.swap (capturedNotes);

        const auto clock = captureClockBeats.load();

        for (int note = 0; note < 128; ++note)
        {
            auto& onset = captureOnsetBeats[(size_t) note];

            if (isSounding (onset) && clock - onset > minimumHeldBeats)
                appendNote (notes, onset, clock, note, captureVelocities[(size_t) note]);

            onset = -1.0;
        }
    }

    learnResult = applyDetectedChords (detectChords (std::move (notes)), learnSourceName);
}

void TonvaleMistrelMidiFxProcessor::setRecordingTake (bool on)
{
    if (on)
        clearRecordedTake();

    recordingTake.store (on);
}

void TonvaleMistrelMidiFxProcessor::clearRecordedTake()
{
    auto storage = makeRecorderStorage();

    {
        const juce::ScopedLock lock (takeLock);
        takeNotes.swap (storage);
    }

    takeResetRequested.store (true);
}

std::vector<TimedNote> TonvaleMistrelMidiFxProcessor::getRecordedTake() const
{
    const juce::ScopedLock lock (takeLock);
    return takeNotes;
}

bool TonvaleMistrelMidiFxProcessor::hasRecordedTake() const
{
    const juce::ScopedLock lock (takeLock);
    return ! takeNotes.empty();
}

//==============================================================================
void TonvaleMistrelMidiFxProcessor::resetCaptureIfRequested()
{
    if (! captureResetRequested.exchange (false))
        return;

    const juce::ScopedLock lock (captureLock);
    capturedNotes.clear();
    captureOnsetBeats.fill (-1.0);
    captureVelocities.fill (100);
    captureClockBeats.store (0.0);
    captureLastPpq = -1.0;
    captureHeardNote = false;
}

void TonvaleMistrelMidiFxProcessor::captureNoteOn (int note, int velocity, double beatOffset)
{
    // The first note played is beat 0: the clock is set so that this note-on falls on it.
    if (! std::exchange (captureHeardNote, true))
        captureClockBeats.store (-beatOffset);

    const auto t = captureClockBeats.load() + beatOffset;

    const juce::ScopedLock lock (captureLock);
    captureOnsetBeats[(size_t) note] = t;
    captureVelocities[(size_t) note] = velocity;
}

void TonvaleMistrelMidiFxProcessor::captureNoteOff (int note, double beatOffset)
{
    const auto t = captureClockBeats.load() + beatOffset;

    const juce::ScopedLock lock (captureLock);
    auto& onset = captureOnsetBeats[(size_t) note];

    // A note released at or before its own onset is dropped.
    if (isSounding (onset) && t > onset)
        appendNote (capturedNotes, onset, t, note, captureVelocities[(size_t) note]);

    onset = -1.0;
}

void TonvaleMistrelMidiFxProcessor::resetTakeIfRequested()
{
    if (! takeResetRequested.exchange (false))
        return;

    takeOnsetBeats.fill (-1.0);
    takeVelocities.fill (100);
    takeLastPpq = -1.0;
    takeBlockEndBeats = -1.0;
    takeStartPpq.store (-1.0);
    takeStarted = false;

    // A note that the previous recording closed after the message thread emptied the take
    // belongs to that recording, not to the new one.
    const juce::ScopedLock lock (takeLock);
    takeNotes.clear();
}

void TonvaleMistrelMidiFxProcessor::advanceCaptureClock (const BlockContext& context)
{
    if (! capturing.load())
        return;

    const auto clock = captureClockBeats.load() + context.numSamples * context.beatsPerSample;
    captureClockBeats.store (clock);

    // Without a host position the capture runs on its own clock and only the user ends it.
    if (! context.hasPosition)
        return;

    const auto jumpedBack = context.isPlaying && context.ppq < captureLastPpq - loopJumpToleranceBeats;

    if (captureLastPpq >= 0.0 && (jumpedBack || context.stopped))
    {
        {
            const juce::ScopedLock lock (captureLock);

            for (int note = 0; note < 128; ++note)
            {
                auto& onset = captureOnsetBeats[(size_t) note];

                if (isSounding (onset) && clock - onset > minimumHeldBeats)
                    appendNote (capturedNotes, onset, clock, note, captureVelocities[(size_t) note]);

                onset = -1.0;
            }
        }

        captureLastPpq = -1.0;
        capturing.store (false);
        captureFinished.store (true);
        return;
    }

    captureLastPpq = context.isPlaying ? context.ppq : -1.0;
}

void TonvaleMistrelMidiFxProcessor::recordTake (const BlockContext& context)
{
    if (! recordingTake.load() || ! context.hasPosition)
        return;

    if (! takeStarted)
    {
        takeStartPpq.store (context.ppq);
        takeStarted = true;
    }

    const auto jumpedBack = context.isPlaying && takeLastPpq >= 0.0 && context.ppq < takeLastPpq - loopJumpToleranceBeats;

    if (jumpedBack || context.stopped)
    {
        // One pass of the host's loop is done: close what still sounds at the previous block's end.
        {
            const juce::ScopedLock lock (takeLock);

            for (int note = 0; note < 128; ++note)
            {
                const auto onset = takeOnsetBeats[(size_t) note];

                if (isSounding (onset) && takeBlockEndBeats - onset > minimumHeldBeats)
                    appendNote (takeNotes, onset, takeBlockEndBeats, note, takeVelocities[(size_t) note]);
            }
        }

        takeOnsetBeats.fill (-1.0);
        takeVelocities.fill (100);
        takeLastPpq = -1.0;
        takeBlockEndBeats = -1.0;
        recordingTake.store (false);
        return;
    }

    if (context.isPlaying)
    {
        takeLastPpq = context.ppq;
        takeBlockEndBeats = context.ppq + context.numSamples * context.beatsPerSample;
    }
    else
    {
        takeLastPpq = -1.0;
        takeBlockEndBeats = -1.0;
    }

    // Everything this block sends so far: snapped notes, pass-through events and preview notes.
    // Audition notes are added after this point and so never become part of a take.
    for (const auto metadata : blockOutput)
    {
        if (metadata.numBytes < 3)
            continue;

        const auto status = metadata.data[0] & 0xf0;
        const auto note = metadata.data[1] & 0x7f;
        const auto velocity = metadata.data[2] & 0x7f;
        const auto isNoteOn = status == 0x90 && velocity > 0;
        const auto isNoteOff = status == 0x80 || (status == 0x90 && velocity == 0);

        if (! isNoteOn && ! isNoteOff)
            continue;

        const auto t = context.ppq + metadata.samplePosition * context.beatsPerSample;
        auto& onset = takeOnsetBeats[(size_t) note];

        // A note struck again closes the earlier one; a release closes it; a note released at or
        // before its own onset is dropped.
        if (isSounding (onset) && t > onset)
        {
            const juce::ScopedLock lock (takeLock);
            appendNote (takeNotes, onset, t, note, takeVelocities[(size_t) note]);
        }

        if (isNoteOn)
        {
            onset = t;
            takeVelocities[(size_t) note] = velocity;
        }
        else
        {
            onset = -1.0;
        }
    }
}
