/*
 * Plays auditioned notes through a processor whose transport is halted and checks the sample at
 * which each note-on and note-off leaves it. A test queues notes, runs blocks through the fixture
 * and then reads the collected messages. A queued note starts with the next block and ends 0.7
 * seconds later, wherever that falls within a block. Restarts, full queues, busy voices and
 * re-preparation are covered too.
 */
#include "tests/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct TimedMessage
{
    juce::int64 sample; // from the start of the run
    bool isNoteOn;
    int note;
    int velocity;
};

// Runs blocks with the transport halted and keeps every note message with its absolute time.
class AuditionedNotes : public ::testing::Test
{
protected:
    // Runs whole blocks until at least this many samples have passed, so the total is rounded up:
    // 33600 samples in blocks of 512 take 66 blocks, or 33792.
    void runSamples (juce::int64 samples, int blockLength)
    {
        for (juce::int64 done = 0; done < samples; done += blockLength)
            runBlock (blockLength);
    }

    void runBlock (int blockLength)
    {
        const auto sent = host.run ({}, blockLength);

        // Positions are relative to the block, so the clock may move on only after the messages
        // are stamped.
        for (size_t i = 0; i < sent.size(); ++i)
            if (sent[i].isNoteOnOrOff())
                messages.push_back ({ clock + host.lastSamplePositions[i], sent[i].isNoteOn(), sent[i].getNoteNumber(), sent[i].getVelocity() });

        clock += blockLength;
    }

    int countOf (bool noteOn) const
    {
        int count = 0;

        for (const auto& m : messages)
            count += m.isNoteOn == noteOn ? 1 : 0;

        return count;
    }

    ProcessorHarness host;
    std::vector<TimedMessage> messages;
    juce::int64 clock = 0;
};
} // namespace

TEST_F (AuditionedNotes, LastsSevenTenthsOfASecondToTheSample)
{
    // In the first row the end, sample 33600, is offset 320 of the block starting at 33280. In the
    // fourth it is the first sample of the second block.
    const struct
    {
        double rate;
        int block;
        juce::int64 length;
    } cases[] = {
        { 48000.0, 512, 33600 },
        { 44100.0, 64, 30870 }, // 44100 * 0.7 in floating point lies just below 30870
        { 96000.0, 1000, 67200 },
        { 44100.0, 30870, 30870 },
        { 22050.0, 7, 15435 },
        { 88200.0, 1, 61740 },
    };

    for (const auto& c : cases)
    {
        host.processor.prepareToPlay (c.rate, c.block);
        messages.clear();
        clock = 0;

        host.processor.getAudition().queue (64);
        // The three extra blocks would reveal a late or repeated note-off.
        runSamples (c.length + 3 * (juce::int64) c.block, c.block);

        ASSERT_EQ (messages.size(), 2u) << c.rate << " Hz, block " << c.block;
        EXPECT_TRUE (messages[0].isNoteOn);
        EXPECT_EQ (messages[0].sample, 0);
        EXPECT_EQ (messages[0].velocity, 96);
        EXPECT_FALSE (messages[1].isNoteOn);
        EXPECT_EQ (messages[1].sample, c.length) << c.rate << " Hz, block " << c.block;
    }
}

TEST_F (AuditionedNotes, ASecondClickRestartsTheNote)
{
    host.processor.getAudition().queue (60);
    runSamples (10 * 512, 512);
    host.processor.getAudition().queue (60);
    // Only 5120 of the first note's 33600 samples have run, so it still sounds. Its note-off and
    // the new note-on share this sample, the note-off first.
    const juce::int64 secondClick = clock;
    runSamples (2 * 33600, 512);

    ASSERT_EQ (messages.size(), 4u);
    EXPECT_TRUE (messages[0].isNoteOn);
    EXPECT_FALSE (messages[1].isNoteOn);
    EXPECT_EQ (messages[1].sample, secondClick);
    EXPECT_TRUE (messages[2].isNoteOn);
    EXPECT_EQ (messages[2].sample, secondClick);
    EXPECT_FALSE (messages[3].isNoteOn);
    EXPECT_EQ (messages[3].sample, secondClick + 33600);

    for (const auto& m : messages)
        EXPECT_EQ (m.note, 60);

    EXPECT_FALSE (host.processor.getSoundingNotes().isSounding (60)) << "audition notes are not shown as played notes";
}

TEST_F (AuditionedNotes, SixteenNotesSoundAtOnceAndTheSeventeenthIsIgnored)
{
    // The queue takes only 15 notes between two blocks, so the seventeen are sent as ten and
    // seven; otherwise the queue would drop notes before the voices ran out.
    for (int note = 40; note < 50; ++note)
        host.processor.getAudition().queue (note);

    runBlock (512);

    for (int note = 50; note < 57; ++note)
        host.processor.getAudition().queue (note);

    runBlock (512);

    EXPECT_EQ (countOf (true), 16);
    EXPECT_EQ (host.processor.getAudition().getNumSounding(), 16);

    for (const auto& m : messages)
        EXPECT_NE (m.note, 56) << "the 17th note";

    // A sounding note is still restarted while every voice is in use.
    host.processor.getAudition().queue (40);
    runBlock (512);
    EXPECT_EQ (countOf (true), 17);

    // Seventeen note-offs: one from restarting 40, sixteen from the voices ending. The restarted
    // 40 began at 1024 and ends at 34624, within the 35328 samples run by then.
    runSamples (33600, 512);
    EXPECT_EQ (countOf (false), 17);
    EXPECT_EQ (host.processor.getAudition().getNumSounding(), 0);

    host.processor.getAudition().queue (56);
    runBlock (512);
    EXPECT_EQ (countOf (true), 18) << "free voices take notes again";
}

TEST_F (AuditionedNotes, AFullQueueDropsFurtherNotes)
{
    // Sixteen notes, 60 to 75, arrive before a block empties the queue; the first 15 are kept and
    // 75 is lost.
    for (int note = 60; note < 76; ++note)
        host.processor.getAudition().queue (note);

    runBlock (512);

    ASSERT_EQ (countOf (true), 15);
    EXPECT_EQ (messages.back().note, 74);
}

TEST_F (AuditionedNotes, IgnoresNotesOutsideTheMidiRange)
{
    for (const int note : { -1, 128, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        host.processor.getAudition().queue (note);

    host.processor.getAudition().queue (0);
    host.processor.getAudition().queue (127);
    runBlock (512);

    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].note, 0);
    EXPECT_EQ (messages[1].note, 127);
}

// A re-prepare empties the queue and ends the sounding voices at the start of the next block, so a
// note never hangs in the instrument after the plug-in.
TEST_F (AuditionedNotes, PrepareToPlayEndsTheVoicesAtTheNextBlockAndEmptiesTheQueue)
{
    host.processor.getAudition().queue (60);
    runBlock (512);
    host.processor.getAudition().queue (62);
    host.processor.prepareToPlay (48000.0, 512);
    // The count drops at once although the note-off for 60 is still owed; it follows at the start
    // of the next block. The queued 62 is never heard.
    EXPECT_EQ (host.processor.getAudition().getNumSounding(), 0);
    runSamples (2 * 33600, 512);

    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isNoteOn);
    EXPECT_FALSE (messages[1].isNoteOn);
    EXPECT_EQ (messages[1].note, 60);
    EXPECT_EQ (messages[1].sample, 512);
    EXPECT_EQ (host.processor.getAudition().getNumSounding(), 0);
}

TEST_F (AuditionedNotes, ARateThatIsNotAPositiveNumberKeepsThePreviousOne)
{
    for (const double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        // Each round first sets 48000 Hz again, the rate to fall back on, hence 33600 samples.
        // Running 34000 lets the note finish before the next round.
        host.processor.prepareToPlay (48000.0, 512);
        host.processor.prepareToPlay (rate, 512);
        messages.clear();
        clock = 0;

        host.processor.getAudition().queue (70);
        runSamples (34000, 512);

        ASSERT_EQ (messages.size(), 2u) << rate;
        EXPECT_EQ (messages[1].sample, 33600) << rate;
    }
}
