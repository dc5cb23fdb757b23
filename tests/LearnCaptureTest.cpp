/*
 * Drives the processor's learn capture block by block and checks what it records and what it turns
 * the playing into. A test switches learning on, sends notes and silence through a simulated host,
 * then ends the capture by switching learning off or by what the host's transport does. The
 * captured notes can be read while the capture runs; takeLearnResult afterwards turns them into
 * custom chords in the model. A host block is 1/64 beat long, so beat positions come out as exact
 * binary fractions and can be compared with EXPECT_EQ.
 */
#include "tests/CustomChordNotes.h"
#include "tests/HostTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Readable in the middle of a capture as well as after it, so a test can check raw beats before
// takeLearnResult has emptied the list.
std::vector<TimedNote> capturedNotesOf (TonvaleMistrelMidiFxProcessor& processor)
{
    return processor.getLearnCapture().getCapturedNotes();
}

// Keeps the order of the messages but drops channel, velocity and position. With JUCE's defaults a
// note-on of velocity 0 counts as a release here, not as a strike.
std::vector<int> noteNumbersOf (const std::vector<juce::MidiMessage>& messages, bool noteOns)
{
    std::vector<int> numbers;

    for (const auto& m : messages)
        if (noteOns ? m.isNoteOn() : m.isNoteOff())
            numbers.push_back (m.getNoteNumber());

    return numbers;
}

// Member order matters: host and processor both refer to harness, so harness has to be declared
// first and is destroyed last. The D minor chord doubles as a marker, since a model still holding
// 2, 5, 9 shows that no learn result was applied.
struct LearnFixture
{
    LearnFixture()
    {
        // D minor: snapping would move every note of a C major triad.
        harness.useSingleChord ({ 2, 5, 9 }, 2);
        host.playing = false; // the transport stands, with a position
    }

    ProcessorHarness harness { HostTransport::sampleRate, HostTransport::blockSamples };
    HostTransport host { harness };
    TonvaleMistrelMidiFxProcessor& processor = harness.processor;
};
} // namespace

TEST (LearnCapture, NotesPassAsPlayedAndBecomeTheCustomChordOnAFreshClock)
{
    LearnFixture f;
    auto& p = f.processor;

    // A first capture with nothing played: the clock runs, the result names the playing and
    // nothing in the progression changes.
    p.getLearnCapture().setLearning (true);
    // Silent blocks still advance the capture clock, so this is a capture with a length but
    // without notes, not one that never ran.
    f.host.blocks (10);
    p.getLearnCapture().setLearning (false);
    const auto empty = p.takeLearnResult();
    EXPECT_FALSE (empty.ok);
    EXPECT_EQ (empty.message, "There are no notes in your playing.");
    // A failed result must leave the progression alone, so the fixture's chord is still there.
    EXPECT_EQ (p.getModel().getCustomChordNotes (0), (std::vector<int> { 2, 5, 9 }));

    // The next capture's clock starts again at 0 in its first block.
    p.getLearnCapture().setLearning (true);
    const auto struck = f.host.block (HostTransport::noteOn ({ 60, 64, 67 }));
    // The output holds the played numbers themselves; a snapped triad would have come out on notes
    // of the D minor chord.
    EXPECT_EQ (noteNumbersOf (struck, true), (std::vector<int> { 60, 64, 67 }));

    // With the strike block this makes 256 blocks of 1/64 beat. The release then comes at the
    // first sample of block 257, which is beat 4.0 exactly.
    f.host.blocks (255); // four beats in all
    const auto released = f.host.block (HostTransport::noteOff ({ 60, 64, 67 }));
    EXPECT_EQ (noteNumbersOf (released, false), (std::vector<int> { 60, 64, 67 }));

    const auto notes = capturedNotesOf (p);
    ASSERT_EQ (notes.size(), 3u);

    for (const auto& note : notes)
    {
        EXPECT_EQ (note.startBeat, 0.0);
        EXPECT_EQ (note.endBeat, 4.0);
        EXPECT_EQ (note.velocity, 100);
    }

    p.getLearnCapture().setLearning (false);
    EXPECT_FALSE (p.getLearnCapture().isCapturing());

    const auto result = p.takeLearnResult();
    EXPECT_TRUE (result.ok);
    EXPECT_EQ (result.message, "Imported 1 chord over 1 bar from your playing");
    EXPECT_EQ (result.chordCount, 1);
    EXPECT_EQ (result.loopBars, 1);
    EXPECT_TRUE (p.getModel().isCustomMode());
    EXPECT_EQ (p.getModel().getCustomChordCount(), 1);
    // Chord notes are stored as pitch classes counted from C, so 60, 64, 67 become 0, 4, 7.
    EXPECT_EQ (p.getModel().getCustomChordNotes (0), (std::vector<int> { 0, 4, 7 }));
    EXPECT_TRUE (capturedNotesOf (p).empty());

    // The result is handed out once; the next tick finds nothing new.
    const auto again = p.takeLearnResult();
    EXPECT_FALSE (again.ok);
    EXPECT_TRUE (again.message.isEmpty());
    EXPECT_EQ (again.chordCount, 0);
    // A blank result carries a loop length of 4 bars, so loopBars alone doesn't show that
    // something was learnt; ok does.
    EXPECT_EQ (again.loopBars, 4);
    EXPECT_FALSE (again.truncated);
}

// The same playing learns the same chords however long after LEARN it starts: its first note-on is
// beat 0 of the capture. Each row lets the transport stand for a while after LEARN, then plays C, F,
// G and C major for a bar each.
TEST (LearnCapture, CountsItsBeatsFromTheFirstNotePlayed)
{
    // The waits differ in where the first strike falls within a block. At 24000 samples a beat and
    // 375 a block, 1.3 beats is sample 31200, or 83.2 blocks, so the strike lands inside a block;
    // 21 beats is 1344 whole blocks and lands on a block's first sample.
    const struct
    {
        const char* what;
        double waitBeats;
    } cases[] = {
        { "played at once", 0.0 },
        { "1.3 beats later", 1.3 },
        { "2.7 beats later", 2.7 },
        { "five and a quarter bars later", 21.0 },
    };

    constexpr double samplesPerBeat = HostTransport::sampleRate * 60.0 / HostTransport::bpm;
    const std::vector<std::vector<int>> chords { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 }, { 60, 64, 67 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LearnFixture f;
        f.processor.getLearnCapture().setLearning (true);

        // Every note-on and note-off at its sample from the moment LEARN was pressed.
        std::vector<std::pair<juce::int64, juce::MidiMessage>> timed;

        for (size_t i = 0; i < chords.size(); ++i)
        {
            const auto start = (juce::int64) std::llround ((c.waitBeats + 4.0 * (double) i) * samplesPerBeat);
            // The end is derived from the rounded start, so a chord's release falls on the same
            // sample as the next chord's strike, with no gap or overlap.
            const auto end = start + (juce::int64) std::llround (4.0 * samplesPerBeat);

            for (int note : chords[i])
            {
                timed.push_back ({ start, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
                timed.push_back ({ end, juce::MidiMessage::noteOff (1, note, (juce::uint8) 0) });
            }
        }

        // The sort has to be stable. G major and the last C major share note 67, whose release and
        // new strike fall on one sample; the release was added first and must stay first, or it
        // would end the new note at its onset.
        std::stable_sort (timed.begin(), timed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        const auto last = timed.back().first;

        // The bound includes the last sample because the final release can be the first sample of
        // a block: with no wait it is at 16 beats, sample 384000, exactly 1024 blocks in.
        for (juce::int64 blockStart = 0; blockStart <= last; blockStart += HostTransport::blockSamples)
        {
            HostTransport::Events events;

            // Each block takes the events from its half-open sample range, so none is sent twice,
            // and positions are made relative to the block's start.
            for (const auto& [sample, message] : timed)
                if (sample >= blockStart && sample < blockStart + HostTransport::blockSamples)
                    events.push_back ({ message, (int) (sample - blockStart) });

            f.host.block (events);
        }

        f.processor.getLearnCapture().setLearning (false);
        const auto result = f.processor.takeLearnResult();
        EXPECT_EQ (result.message, "Imported 4 chords over 4 bars from your playing");
        // Each chord lists its pitch classes in ascending order, not in the order of the keys: F
        // major played as 65, 69, 72 reads 0, 5, 9.
        EXPECT_EQ (customChordNotesOf (f.processor), (std::vector<std::vector<int>> { { 0, 4, 7 }, { 0, 5, 9 }, { 2, 7, 11 }, { 0, 4, 7 } }));
    }
}

// No release is ever sent here, so a note's length comes from the capture clock at the moment
// learning is switched off. The first two rows bracket the shortest length that counts: at 24000
// samples a beat, 960 samples give 0.04 beats and are ignored, while 1440 give 0.06 and are
// learnt.
TEST (LearnCapture, AKeyStillHeldWhenLearnEndsCountsWhenItSoundedLongEnough)
{
    struct Case
    {
        const char* name;
        int strikeBlockSamples; // the key goes down at the block's first sample
        int furtherBlocks;
        const char* message;
    };

    const Case cases[] = {
        { "0.04 beats", 960, 0, "There are no notes in your playing." },
        { "0.06 beats", 1440, 0, "Imported 1 chord over 1 bar from your playing" },
        // Ends at the capture clock, 9 beats: three bars reached, so a 4-bar loop.
        { "9 beats", HostTransport::blockSamples, 575, "Imported 1 chord over 4 bars from your playing" },
    };

    for (const auto& c : cases)
    {
        LearnFixture f;
        f.processor.getLearnCapture().setLearning (true);
        // The strike block has its own length in each row and goes straight to the harness, past
        // the host, so the play head is set by hand first.
        f.harness.playHead.set (0.0, HostTransport::bpm, false);
        f.harness.run (HostTransport::noteOn ({ 60 }), c.strikeBlockSamples);
        f.host.blocks (c.furtherBlocks);
        f.processor.getLearnCapture().setLearning (false);

        EXPECT_EQ (f.processor.takeLearnResult().message, c.message) << c.name;
    }
}

// Learning is never switched off here; the capture has to notice the end itself. It can do so only
// while processing a block, which is why each row changes the transport and then runs one more.
TEST (LearnCapture, EndsByItselfWhenThePlayingHostLoopsOrStops)
{
    struct Case
    {
        const char* name;
        std::function<void (HostTransport&)> end;
    };

    const Case cases[] = {
        { "loop back to the start", [] (HostTransport& host) { host.ppq = 0.0; host.block(); } },
        { "loop back by 0.002 beats", [] (HostTransport& host) { host.ppq -= HostTransport::blockBeats + 0.002; host.block(); } },
        { "transport stop", [] (HostTransport& host) { host.playing = false; host.block(); } },
    };

    for (const auto& c : cases)
    {
        LearnFixture f;
        f.host.playing = true;
        f.host.ppq = 8.0;
        f.processor.getLearnCapture().setLearning (true);
        // A running transport has to be seen before a loop or stop can count, so the keys go down
        // while the host plays from beat 8.
        f.host.block (HostTransport::noteOn ({ 60, 64, 67 }));
        f.host.blocks (199);

        c.end (f.host);
        EXPECT_FALSE (f.processor.getLearnCapture().isCapturing()) << c.name;
        EXPECT_TRUE (f.processor.getLearnCapture().hasFinished()) << c.name;

        // Keys held through the end are part of the capture.
        const auto result = f.processor.takeLearnResult();
        EXPECT_TRUE (result.ok) << c.name;
        EXPECT_EQ (f.processor.getModel().getCustomChordNotes (0), (std::vector<int> { 0, 4, 7 })) << c.name;
    }
}

// The counterpart of the test above: situations that resemble an end but must not finish the
// capture.
TEST (LearnCapture, KeepsRunningUntilAPlayingHostLoopsOrStops)
{
    struct Case
    {
        const char* name;
        std::function<void (HostTransport&)> drive;
    };

    const Case cases[] = {
        { "transport standing with a position", [] (HostTransport& host) { host.playing = false; host.blocks (300); } },
        { "a jitter of 0.0005 beats back while playing", [] (HostTransport& host) {
             host.blocks (10);
             host.ppq -= HostTransport::blockBeats + 0.0005;
             host.blocks (10);
         } },
        { "playing, then stopped, without a position", [] (HostTransport& host) {
             for (const bool playing : { true, true, false, false })
             {
                 host.harness.playHead.set (0.0, HostTransport::bpm, playing);
                 // Cleared after set, which has just written a position. The transport goes from
                 // playing to stopped in these blocks, but without a position that must not end
                 // the capture.
                 host.harness.playHead.ppq = {};
                 host.harness.run();
             }
         } },
        { "no position information at all", [] (HostTransport& host) {
             host.harness.playHead.hasInfo = false;
             host.harness.run();
             host.harness.run();
         } },
    };

    for (const auto& c : cases)
    {
        LearnFixture f;
        f.host.playing = true;
        f.host.ppq = 4.0;
        f.processor.getLearnCapture().setLearning (true);
        c.drive (f.host);

        EXPECT_TRUE (f.processor.getLearnCapture().isCapturing()) << c.name;
        EXPECT_FALSE (f.processor.getLearnCapture().hasFinished()) << c.name;
    }
}

// No key is struck, so this reads the bare clock. Ten blocks at 90 beats per minute cover three
// quarters of the beats they cover at the fallback tempo of 120.
TEST (LearnCapture, TheClockAdvancesAtTheHostTempoOrAt120BeatsPerMinute)
{
    struct Case
    {
        const char* name;
        bool hasInfo;
        juce::Optional<double> bpm;
        double expectedBpm;
    };

    const Case cases[] = {
        { "host at 90", true, 90.0, 90.0 },
        { "host without a tempo", true, {}, 120.0 },
        { "no position information", false, {}, 120.0 },
    };

    for (const auto& c : cases)
    {
        LearnFixture f;
        f.processor.getLearnCapture().setLearning (true);
        f.harness.playHead.hasInfo = c.hasInfo;
        f.harness.playHead.bpm = c.bpm;

        for (int i = 0; i < 10; ++i)
            f.harness.run();

        // Samples divided by the sample rate give seconds, and tempo over 60 gives beats per
        // second. The comparison allows 1e-9 because the tempo need not divide into exact
        // fractions.
        const auto expected = 10 * HostTransport::blockSamples * c.expectedBpm / 60.0 / HostTransport::sampleRate;
        EXPECT_NEAR (f.processor.getLearnCapture().getClockBeats(), expected, 1e-9) << c.name;
    }
}

TEST (LearnCapture, KeepsVelocitiesAndDropsNotesReleasedAtTheirOnset)
{
    LearnFixture f;
    auto& p = f.processor;
    p.getLearnCapture().setLearning (true);

    // On and off at the same sample: no length, dropped. A release without a strike: nothing.
    HostTransport::Events sameInstant { { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 80), 100 },
                                        { juce::MidiMessage::noteOff (1, 62, (juce::uint8) 0), 100 } };
    f.host.block (sameInstant);
    // Note 70 was never struck, so its release must not create an entry.
    f.host.block (HostTransport::noteOff ({ 70 }));
    EXPECT_TRUE (capturedNotesOf (p).empty());

    f.host.block (HostTransport::noteOn ({ 48 }, 0, 37));
    f.host.block (HostTransport::noteOff ({ 48 }));

    const auto notes = capturedNotesOf (p);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 48);
    EXPECT_EQ (notes[0].velocity, 37);
    // Strike and release are both at sample 0 of neighbouring blocks, so the note is exactly one
    // block long.
    EXPECT_EQ (notes[0].endBeat - notes[0].startBeat, HostTransport::blockBeats);
}

// Switching off acts only on a running capture. Otherwise hasFinished would turn true and an empty
// result would be reported for a capture that never began.
TEST (LearnCapture, SwitchingOffWhenNotLearningLeavesNothingToCollect)
{
    LearnFixture f;
    f.processor.getLearnCapture().setLearning (false);
    EXPECT_FALSE (f.processor.getLearnCapture().hasFinished());
    EXPECT_FALSE (f.processor.takeLearnResult().ok);
    EXPECT_EQ (f.processor.getModel().getCustomChordNotes (0), (std::vector<int> { 2, 5, 9 }));
}
