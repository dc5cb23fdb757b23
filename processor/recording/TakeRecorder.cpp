/*
 * Places the notes it hears in host beats, measured from the ppq of the current block. beginBlock
 * has to run before the block's notes: it decides whether they count and sets the position and
 * scale that both note callbacks use.
 */
#include "processor/recording/TakeRecorder.h"

void TakeRecorder::setRecording (bool on)
{
    if (on)
        recorder.start();

    recording.store (on);
}

void TakeRecorder::clear()
{
    recorder.clear();
}

juce::String TakeRecorder::takeLimitNotice()
{
    if (! recorder.takeLimitReached())
        return {};

    return "Your take is full - it keeps the notes played up to that point, and the rest weren't recorded.";
}

//==============================================================================
void TakeRecorder::beginBlock (const BlockContext& context) noexcept
{
    // Lowered first, so every early return below leaves this block's notes out.
    recordingBlock = false;

    if (recorder.startIfCleared())
    {
        lastPpq = -1.0;
        blockEndBeats = -1.0;
        startPpq.store (-1.0);
        started = false;
    }

    if (! recording.load() || ! context.hasPosition)
        return;

    if (! started)
    {
        startPpq.store (context.ppq);
        started = true;
    }

    const auto jumpedBack = lastPpq >= 0.0 && context.jumpedBackFrom (lastPpq);

    if (jumpedBack || context.stopped)
    {
        // One pass of the host's loop is done: close what still sounds at the previous block's end.
        recorder.closeHeldNotes (blockEndBeats);
        lastPpq = -1.0;
        blockEndBeats = -1.0;
        recording.store (false);
        return;
    }

    if (context.isPlaying)
    {
        lastPpq = context.ppq;
        // Kept for the next block, which may have jumped: after a block from 3.75 to 4.0, held
        // notes close at 4.0. Closing them at the new ppq of 0 would put the end before their
        // onsets and drop them.
        blockEndBeats = context.ppq + context.blockBeats();
    }
    else
    {
        lastPpq = -1.0;
        blockEndBeats = -1.0;
    }

    recordingBlock = true;
    blockPpq = context.ppq;
    beatsPerSample = context.beatsPerSample;
}

// With a block at beat 8 and 0.0001 beats per sample, sample 480 is recorded at 8.048. A velocity
// of 0 opens no note.
void TakeRecorder::playedNoteOn (int noteNumber, int velocity, int samplePosition) noexcept
{
    if (recordingBlock && velocity > 0)
        recorder.noteOn (noteNumber, velocity, blockPpq + samplePosition * beatsPerSample);
}

void TakeRecorder::playedNoteOff (int noteNumber, int samplePosition) noexcept
{
    if (recordingBlock)
        recorder.noteOff (noteNumber, blockPpq + samplePosition * beatsPerSample);
}
