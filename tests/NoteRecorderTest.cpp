// The recorder of learning and takes: what the audio thread posts becomes timed notes on the message
// thread, by the same rules for both, except what a note struck again does.
#include "processor/recording/NoteRecorder.h"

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
        recorder.start();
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
    recorder.start();
    recorder.startIfCleared();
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
    recorder.start();
    recorder.startIfCleared();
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

// The audio thread never waits for the message thread. A recording that outgrows what it can keep
// leaves out the notes from then on, says so once, and still ends every note it began where it ended:
// each row holds one note from the start, plays one more note than fits and then releases the first.
TEST (NoteRecorder, ARecordingTooLongToKeepLeavesOutTheRestAndSaysSo)
{
    const struct
    {
        const char* name;
        int collectEvery; // notes between collections, 0 for none
    } cases[] = {
        { "nobody collects: the queue fills", 0 },
        { "collected as it goes: the notes kept reach their limit", 1000 },
    };

    for (const auto& c : cases)
    {
        NoteRecorder recorder (NoteRecorder::StruckAgain::closesEarlierNote);
        recorder.start();
        recorder.startIfCleared();
        recorder.noteOn (60, 90, 0.0);

        const int pairs = (int) NoteRecorder::maxNotes;

        for (int i = 0; i < pairs; ++i)
        {
            recorder.noteOn (61, 100, i + 1.0);
            recorder.noteOff (61, i + 1.5);

            if (c.collectEvery > 0 && i % c.collectEvery == 0)
                recorder.collect (true);
        }

        recorder.noteOff (60, pairs + 1.0);

        const auto notes = recorder.getNotes();
        ASSERT_EQ (notes.size(), NoteRecorder::maxNotes) << c.name;
        EXPECT_EQ (notes[notes.size() - 2], note (pairs - 1.0, pairs - 0.5, 61)) << c.name << ": the notes kept are the first ones";

        if (c.collectEvery == 0)
        {
            EXPECT_EQ (notes.back(), note (0.0, pairs + 1.0, 60, 90)) << c.name << ": a note held through the limit ends where it was released";
        }

        EXPECT_TRUE (recorder.takeLimitReached()) << c.name;
        EXPECT_FALSE (recorder.takeLimitReached()) << c.name << ": said once";

        // The next recording starts with all its room.
        recorder.start();
        recorder.startIfCleared();
        recorder.noteOn (62, 100, 0.0);
        recorder.noteOff (62, 1.0);
        EXPECT_EQ (recorder.getNotes(), (std::vector<TimedNote> { note (0.0, 1.0, 62) })) << c.name;
        EXPECT_FALSE (recorder.takeLimitReached()) << c.name;
    }
}

// The queue is reserved while a recording runs and given back once it is over and the audio thread has
// moved on to another block.
TEST (NoteRecorder, GivesItsQueueBackOnceTheRecordingIsOver)
{
    NoteRecorder recorder (NoteRecorder::StruckAgain::closesEarlierNote);
    recorder.start();
    recorder.startIfCleared();
    recorder.noteOn (60, 100, 0.0);
    recorder.collect (true);
    recorder.collect (false);
    recorder.collect (false);
    recorder.noteOff (60, 1.0); // the block that saw the recording on is still running

    EXPECT_EQ (recorder.getNotes(), (std::vector<TimedNote> { note (0.0, 1.0, 60) }));

    recorder.startIfCleared(); // the next block
    recorder.collect (false);
    recorder.noteOn (62, 100, 2.0); // nowhere to go: nothing is recording
    recorder.noteOff (62, 3.0);
    EXPECT_EQ (recorder.getNotes(), (std::vector<TimedNote> { note (0.0, 1.0, 60) }));

    recorder.start();
    recorder.startIfCleared();
    recorder.noteOn (64, 100, 0.0);
    recorder.noteOff (64, 1.0);
    EXPECT_EQ (recorder.getNotes(), (std::vector<TimedNote> { note (0.0, 1.0, 64) }));
}
