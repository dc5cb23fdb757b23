// The recorder of learning and takes: what the audio thread posts becomes timed notes on the message
// thread, by the same rules for both, except what a note struck again does.
#include "processor/NoteRecorder.h"

#include <gtest/gtest.h>

namespace
{
TimedNote note (double start, double end, int number, int velocity = 100)
{
    return { start, end, number, velocity };
}
} // namespace

TEST (NoteRecorder, PairsNoteOnsWithTheirReleases)
{
    const struct
    {
        const char* name;
        NoteRecorder::StruckAgain rule;
        std::vector<TimedNote> expected;
    } cases[] = {
        { "a note struck again restarts", NoteRecorder::StruckAgain::restartsNote, { note (0.5, 1.0, 64, 90), note (1.5, 3.0, 60, 70) } },
        { "a note struck again closes the earlier one", NoteRecorder::StruckAgain::closesEarlierNote, { note (0.5, 1.0, 64, 90), note (0.0, 1.5, 60, 80), note (1.5, 3.0, 60, 70) } },
    };

    for (const auto& c : cases)
    {
        NoteRecorder recorder (c.rule);
        recorder.startIfCleared();
        recorder.noteOn (60, 80, 0.0);
        recorder.noteOn (64, 90, 0.5);
        recorder.noteOff (64, 1.0);
        recorder.noteOn (60, 70, 1.5);
        recorder.noteOff (60, 3.0);
        recorder.noteOff (67, 3.0); // never struck: nothing

        EXPECT_EQ (recorder.getNotes(), c.expected) << c.name;
    }
}

TEST (NoteRecorder, ClosesHeldNotesThatSoundedLongEnough)
{
    NoteRecorder recorder (NoteRecorder::StruckAgain::restartsNote);
    recorder.noteOn (60, 100, 0.0);
    recorder.noteOn (64, 100, 1.96);
    recorder.noteOn (67, 100, 2.0);
    recorder.noteOff (67, 2.0); // released at its own onset: dropped
    recorder.closeHeldNotes (2.0);
    recorder.noteOff (60, 3.0); // already closed

    EXPECT_EQ (recorder.getNotes(), (std::vector<TimedNote> { note (0.0, 2.0, 60) }));

    // Closing on the message thread: what is held then ends there, and the notes are handed out once.
    recorder.noteOn (62, 100, 4.0);
    EXPECT_EQ (recorder.takeNotes (5.0), (std::vector<TimedNote> { note (0.0, 2.0, 60), note (4.0, 5.0, 62) }));
    EXPECT_FALSE (recorder.hasNotes());
}

TEST (NoteRecorder, WhatWasPostedBeforeAClearBelongsToTheClearedRecording)
{
    NoteRecorder recorder (NoteRecorder::StruckAgain::closesEarlierNote);
    recorder.noteOn (60, 100, 0.0);
    recorder.clear();

    // The audio thread has not started the new recording yet: its release still ends the old note.
    recorder.noteOff (60, 1.0);
    EXPECT_FALSE (recorder.hasNotes());

    EXPECT_TRUE (recorder.startIfCleared());
    EXPECT_FALSE (recorder.startIfCleared()) << "once per clear";
    recorder.noteOn (62, 100, 2.0);
    recorder.noteOff (62, 3.0);
    EXPECT_EQ (recorder.getNotes(), (std::vector<TimedNote> { note (2.0, 3.0, 62) }));
}

TEST (NoteRecorder, AFullQueueDropsEventsInsteadOfWaiting)
{
    NoteRecorder recorder (NoteRecorder::StruckAgain::restartsNote);

    // One pair more than the queue holds, with nobody collecting in between.
    for (int i = 0; i < NoteRecorder::queueCapacity / 2 + 1; ++i)
    {
        recorder.noteOn (60, 100, i);
        recorder.noteOff (60, i + 0.5);
    }

    const auto notes = recorder.getNotes();
    ASSERT_EQ (notes.size(), (size_t) (NoteRecorder::queueCapacity - 1) / 2);
    EXPECT_EQ (notes.back().startBeat, (double) notes.size() - 1.0);

    // Collected, the queue has room again.
    recorder.noteOn (61, 100, 9000.0);
    recorder.noteOff (61, 9001.0);
    EXPECT_EQ (recorder.getNotes().back(), note (9000.0, 9001.0, 61));
}
