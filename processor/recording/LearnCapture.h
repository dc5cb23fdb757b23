#pragma once

#include "processor/realtime/BlockContext.h"
#include "processor/recording/NoteRecorder.h"

#include <JuceHeader.h>

#include <atomic>
#include <optional>

// LEARN: the notes played while it is on, as played, on a clock of its own that counts beats from
// the first note-on. It ends when the user switches it off, or by itself when the host loops or stops
// after playing; the message thread then collects the notes for chord detection.
class LearnCapture
{
public:
    //==============================================================================
    // Message thread.

    // On: a fresh capture starts at the audio thread's next block. Off: the capture ends.
    void setLearning (bool on);
    bool isCapturing() const noexcept { return capturing.load(); }

    // Once per ended capture: its notes, the ones still held closed at the clock. Nothing while a
    // capture runs or after the notes were handed out.
    std::optional<std::vector<TimedNote>> takeFinishedNotes();

    // The notes finished so far, without ending anything.
    std::vector<TimedNote> getCapturedNotes() { return recorder.getNotes(); }

    // Whether an ended capture waits to be collected.
    bool hasFinished() const noexcept { return finished.load(); }

    // The capture clock in beats: 0 at the first note-on, advanced by every block while capturing.
    double getClockBeats() const noexcept { return clockBeats.load(); }

    // Pairs what the audio thread recorded, and gives the recorder's queue back once the capture is
    // over (the processor's timer).
    void collect() { recorder.collect (capturing.load()); }

    // Once per capture that was too long to keep every note: the sentence the status line shows.
    // Empty otherwise.
    juce::String takeLimitNotice();

    //==============================================================================
    // Audio thread.

    // Block start: a capture switched on since the last block starts its clock here.
    void startIfRequested() noexcept;

    void noteOn (int noteNumber, int velocity, double beatOffset) noexcept;
    void noteOff (int noteNumber, double beatOffset) noexcept;

    // After the block's events: the clock moves on, and a loop or stop after playing ends the capture.
    void advanceClock (const BlockContext& context) noexcept;

private:
    NoteRecorder recorder { NoteRecorder::StruckAgain::restartsNote };

    std::atomic<bool> capturing { false };
    std::atomic<bool> finished { false };
    std::atomic<double> clockBeats { 0.0 };

    // Audio thread.
    double lastPpq = -1.0;
    bool heardNote = false;
};
