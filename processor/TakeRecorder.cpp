#include "processor/TakeRecorder.h"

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

void TakeRecorder::collect()
{
    recorder.collect();
    recorder.releaseQueueWhenFinished (recording.load());
}

juce::String TakeRecorder::takeLimitNotice()
{
    if (! recorder.takeLimitReached())
        return {};

    return "Your take is full - it keeps the notes played up to that point, and the rest weren't recorded.";
}

//==============================================================================
void TakeRecorder::startIfRequested() noexcept
{
    if (! recorder.startIfCleared())
        return;

    lastPpq = -1.0;
    blockEndBeats = -1.0;
    startPpq.store (-1.0);
    started = false;
}

void TakeRecorder::record (const BlockContext& context, const juce::MidiBuffer& output) noexcept
{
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
        blockEndBeats = context.ppq + context.blockBeats();
    }
    else
    {
        lastPpq = -1.0;
        blockEndBeats = -1.0;
    }

    // Everything this block sends so far: snapped notes, pass-through events and preview notes.
    // Audition notes are added after this point and so never become part of a take.
    for (const auto metadata : output)
    {
        if (metadata.numBytes < 3)
            continue;

        const auto status = metadata.data[0] & 0xf0;
        const auto note = metadata.data[1] & 0x7f;
        const auto velocity = metadata.data[2] & 0x7f;
        const auto t = context.ppq + context.beatOffsetOf (metadata.samplePosition);

        if (status == 0x90 && velocity > 0)
            recorder.noteOn (note, velocity, t);
        else if (status == 0x80 || status == 0x90)
            recorder.noteOff (note, t);
    }
}
