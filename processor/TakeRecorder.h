#pragma once

#include "processor/BlockContext.h"
#include "processor/NoteRecorder.h"

#include <JuceHeader.h>

#include <atomic>

// RECORD MELODY: the notes the plug-in sends (snapped notes, pass-through notes and the preview) in
// host beats, for one pass of the host's loop. It ends by itself when the host loops or stops, or
// when the user switches it off; the take stays until the next recording or a clear.
class TakeRecorder
{
public:
    //==============================================================================
    // Message thread.

    // On: the old take is emptied and a new one starts at the audio thread's next block. Off: the
    // recording stops; notes still held are not written.
    void setRecording (bool on);
    bool isRecording() const noexcept { return recording.load(); }

    // Empties the take.
    void clear();

    std::vector<TimedNote> getNotes() { return recorder.getNotes(); }
    bool hasNotes() { return recorder.hasNotes(); }

    // The host position of the first block recorded, -1 before; the take file counts from the bar
    // line at or before it, or before the first note when that came earlier.
    double getStartPpq() const noexcept { return startPpq.load(); }

    // Pairs what the audio thread recorded, and gives the recorder's queue back once the take is over
    // (the processor's timer).
    void collect();

    // Once per take that was too long to keep every note: the sentence the status line shows. Empty
    // otherwise.
    juce::String takeLimitNotice();

    //==============================================================================
    // Audio thread.

    // Block start: a take cleared since the last block starts afresh here.
    void startIfRequested() noexcept;

    // After the preview: records the block's outgoing note events, or ends the take at a loop or stop.
    void record (const BlockContext& context, const juce::MidiBuffer& output) noexcept;

private:
    NoteRecorder recorder { NoteRecorder::StruckAgain::closesEarlierNote };

    std::atomic<bool> recording { false };
    std::atomic<double> startPpq { -1.0 };

    // Audio thread.
    bool started = false;
    double lastPpq = -1.0;
    double blockEndBeats = -1.0;
};
