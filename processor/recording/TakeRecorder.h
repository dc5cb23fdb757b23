#pragma once

#include "processor/realtime/BlockContext.h"
#include "processor/realtime/SoundingNotes.h"
#include "processor/recording/NoteRecorder.h"

#include <JuceHeader.h>

#include <atomic>

// RECORD MELODY: the notes the plug-in sends (snapped notes, pass-through notes and the preview) in
// host beats, for one pass of the host's loop. It ends by itself when the host loops or stops, or
// when the user switches it off; the take stays until the next recording or a clear. It hears the
// output as the keys and the preview play it: an auditioned note is never part of a take, and a key
// released while the audition still sounds its note ends there.
class TakeRecorder final : public SoundingNotes::PlayedNotesListener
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
    void collect() { recorder.collect (recording.load()); }

    // Once per take that was too long to keep every note: the sentence the status line shows. Empty
    // otherwise.
    juce::String takeLimitNotice();

    //==============================================================================
    // Audio thread.

    // Block start, before anything is sent: a take cleared since the last block starts afresh, a loop
    // or stop ends the take, and otherwise the notes played in this block are recorded.
    void beginBlock (const BlockContext& context) noexcept;

    void playedNoteOn (int noteNumber, int velocity, int samplePosition) noexcept override;
    void playedNoteOff (int noteNumber, int samplePosition) noexcept override;

private:
    NoteRecorder recorder { NoteRecorder::StruckAgain::closesEarlierNote };

    std::atomic<bool> recording { false };
    std::atomic<double> startPpq { -1.0 };

    // Audio thread.
    bool started = false;
    double lastPpq = -1.0;
    double blockEndBeats = -1.0;

    // Whether this block's notes are recorded, and where the block starts in host beats.
    bool recordingBlock = false;
    double blockPpq = 0.0;
    double beatsPerSample = 0.0;
};
