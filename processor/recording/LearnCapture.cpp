/*
 * Stamps each note at the capture clock plus its offset in the block, so advanceClock has to run
 * after the block's notes. Either thread can end a capture; the capturing and finished flags pass
 * that end to takeFinishedNotes, which hands the notes out once.
 */
#include "processor/recording/LearnCapture.h"

#include <utility>

void LearnCapture::setLearning (bool on)
{
    if (on)
    {
        recorder.start();
        finished.store (false);
        capturing.store (true);
        return;
    }

    // When the audio thread has already ended the capture, the exchange returns false and finished
    // is not raised again.
    if (capturing.exchange (false))
        finished.store (true);
}

std::optional<std::vector<TimedNote>> LearnCapture::takeFinishedNotes()
{
    if (! finished.exchange (false))
        return std::nullopt;

    return recorder.takeNotes (clockBeats.load());
}

juce::String LearnCapture::takeLimitNotice()
{
    if (! recorder.takeLimitReached())
        return {};

    return "LEARN is full - it learns from the notes played up to that point, and the rest weren't heard.";
}

//==============================================================================
void LearnCapture::startIfRequested() noexcept
{
    if (! recorder.startIfCleared())
        return;

    clockBeats.store (0.0);
    lastPpq = -1.0;
    heardNote = false;
}

void LearnCapture::noteOn (int noteNumber, int velocity, double beatOffset) noexcept
{
    // The first note played is beat 0: the clock is set so that this note-on falls on it.
    if (! std::exchange (heardNote, true))
        clockBeats.store (-beatOffset);

    recorder.noteOn (noteNumber, velocity, clockBeats.load() + beatOffset);
}

void LearnCapture::noteOff (int noteNumber, double beatOffset) noexcept
{
    recorder.noteOff (noteNumber, clockBeats.load() + beatOffset);
}

void LearnCapture::advanceClock (const BlockContext& context) noexcept
{
    if (! capturing.load())
        return;

    const auto clock = clockBeats.load() + context.blockBeats();
    clockBeats.store (clock);

    // Without a host position the capture runs on its own clock and only the user ends it.
    if (! context.hasPosition)
        return;

    const auto jumpedBack = context.jumpedBackFrom (lastPpq);

    // A negative lastPpq means no playing block to compare with, so a host that is merely standing
    // still doesn't end the capture.
    if (lastPpq >= 0.0 && (jumpedBack || context.stopped))
    {
        // Posted before finished goes up, so a thread that sees the flag also finds the closing
        // event in the queue.
        recorder.closeHeldNotes (clock);
        lastPpq = -1.0;
        capturing.store (false);
        finished.store (true);
        return;
    }

    lastPpq = context.isPlaying ? context.ppq : -1.0;
}
