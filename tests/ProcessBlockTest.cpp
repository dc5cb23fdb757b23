#include "tests/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using Events = std::vector<std::pair<juce::MidiMessage, int>>;

juce::MidiMessage on (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64); }

class ProcessBlock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.playHead.set (0.0, 120.0, true);
        host.useSingleChord ({ 0, 4, 7 }, 0, { 0, 2, 4, 5, 7, 9, 11 }, 0);
    }

    ProcessorHarness host;
};
} // namespace

TEST_F (ProcessBlock, SnapsToTheNearestChordNoteMovedByTheShift)
{
    struct Case
    {
        int shift;
        int input;
        int expected;
    };

    const Case cases[] = {
        { 0, 62, 60 }, // tie between 60 and 64 goes down
        { 1, 62, 64 },
        { 100, 62, 115 }, // clamped to the highest candidate
        { -100, 62, 24 }, // clamped to the lowest root note
        { 0, 0, 24 },
        { 0, 127, 115 },
        { std::numeric_limits<int>::max(), 62, 115 },
        { std::numeric_limits<int>::min(), 62, 24 },
    };

    for (const auto& c : cases)
    {
        host.processor.snapShift.store (c.shift);
        EXPECT_EQ (host.snap (c.input), c.expected) << "shift " << c.shift << " input " << c.input;
        host.run ({ { off (c.input), 0 } });
    }
}

TEST_F (ProcessBlock, SpreadVoicingMovesAHeldNoteToTheNearestFreeChordNote)
{
    EXPECT_EQ (host.snap (60), 60);
    EXPECT_EQ (host.snap (61), 64); // 60 is taken; 64 is 3 away, 55 and 67 are 6 away
    EXPECT_EQ (host.snap (59), 55); // 60 and 64 are taken
}

TEST_F (ProcessBlock, SpreadVoicingSharesTheNoteWhenNothingIsFreeWithinTwoOctaves)
{
    host.useSingleChord ({ 0 }, 0); // candidates 24, 36, ... 108

    EXPECT_EQ (host.snap (60), 60);
    EXPECT_EQ (host.snap (61), 72);
    EXPECT_EQ (host.snap (59), 48);
    EXPECT_EQ (host.snap (62), 84); // 60, 72 and 48 taken; 84 is 22 away
    EXPECT_EQ (host.snap (58), 36); // 22 away below
    EXPECT_EQ (host.snap (63), 60); // 96 and 24 are beyond 24 semitones: shares the choice
}

TEST_F (ProcessBlock, WithoutSpreadVoicingTheSharedNoteIsReleasedByTheLastKey)
{
    host.processor.spreadVoicing.store (false);

    EXPECT_EQ (host.snap (60), 60);
    EXPECT_EQ (host.snap (61), 60);
    EXPECT_TRUE (host.run ({ { off (60), 0 } }).empty());

    const auto sent = host.run ({ { off (61), 10 } });
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].isNoteOff());
    EXPECT_EQ (sent[0].getNoteNumber(), 60);
    EXPECT_EQ (host.lastSamplePositions[0], 10);
    EXPECT_FALSE (host.processor.outputNoteSounding[60].load());
}

TEST_F (ProcessBlock, SnapModesChooseTheirPitchSet)
{
    struct Case
    {
        int mode;
        std::vector<int> chord;
        int root;
        std::vector<int> scale;
        int input;
        int expected;
    };

    const Case cases[] = {
        { 1, { 0, 4, 7 }, 0, { 2, 4, 6, 7, 9, 11, 1 }, 60, 59 }, // KEY: D major scale, tie goes down
        { 1, { 0, 4, 7 }, 0, {}, 62, 60 },                       // KEY without a scale: chord tones
        { 2, { 0, 4, 7 }, 0, {}, 66, 60 },                       // ROOT: only Cs
        { 2, { 2, 9 }, -1, {}, 22, 21 },                         // ROOT without a root: chord tones from 21
        { 7, { 0, 4, 7 }, 0, {}, 66, 67 },                       // unknown mode behaves like CHORDS
    };

    for (const auto& c : cases)
    {
        host.processor.snapMode.store (c.mode);
        host.useSingleChord (c.chord, c.root, c.scale, c.scale.empty() ? -1 : c.scale[0]);
        EXPECT_EQ (host.snap (c.input), c.expected) << "mode " << c.mode << " input " << c.input;
        host.run ({ { off (c.input), 0 } });
    }
}

TEST_F (ProcessBlock, NotesPassUnchangedWhenBypassedOrWithoutAChord)
{
    host.processor.bypassed.store (true);
    EXPECT_EQ (host.snap (61), 61);
    host.run ({ { off (61), 0 } });

    host.processor.bypassed.store (false);
    host.useSingleChord ({}, -1);
    EXPECT_EQ (host.snap (61), 61);
    host.run ({ { off (61), 0 } });

    host.useChords ({});
    EXPECT_TRUE (host.processor.getChordTimelineCopy().segments.empty());
    EXPECT_EQ (host.snap (61), 61);
    EXPECT_EQ (host.processor.outputNoteRefCount[61], 1);
}

TEST_F (ProcessBlock, SnapsAtTheEventsOwnPositionInTheBlock)
{
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 2, 5, 9 }, 2 } });

    // At 120 bpm and 48 kHz a beat is 24,000 samples.
    host.playHead.set (3.9, 120.0, true);
    const auto sent = host.run ({ { on (63), 0 }, { on (66), 2160 } }, 4096);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].getNoteNumber(), 64); // 3.9 still C major
    EXPECT_EQ (sent[1].getNoteNumber(), 65); // 3.99 + 0.02 look-ahead reaches D minor
    EXPECT_EQ (host.processor.currentSegmentIndex.load(), 0);

    host.playHead.set (7.99, 120.0, true); // wraps to the first chord
    host.run();
    EXPECT_EQ (host.processor.currentSegmentIndex.load(), 0);
    host.playHead.set (5.0, 120.0, true);
    host.run();
    EXPECT_EQ (host.processor.currentSegmentIndex.load(), 1);
}

TEST_F (ProcessBlock, KeepsChannelAndVelocityOfTheNoteItMoves)
{
    const auto sent = host.run ({ { juce::MidiMessage::noteOn (9, 62, (juce::uint8) 37), 5 } });
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getChannel(), 9);
    EXPECT_EQ (sent[0].getVelocity(), 37);
    EXPECT_EQ (sent[0].getNoteNumber(), 60);
    EXPECT_EQ (host.lastSamplePositions[0], 5);

    const auto released = host.run ({ { juce::MidiMessage::noteOff (9, 62, (juce::uint8) 12), 3 } });
    ASSERT_EQ (released.size(), 1u);
    EXPECT_EQ (released[0].getChannel(), 9);
    EXPECT_EQ (released[0].getNoteNumber(), 60);
    EXPECT_EQ (released[0].getVelocity(), 12);
}

TEST_F (ProcessBlock, RepeatedKeyIsSwallowedAndItsSecondNoteOffPassesThrough)
{
    EXPECT_EQ (host.snap (62), 60);
    EXPECT_TRUE (host.run ({ { on (62), 0 } }).empty());

    auto sent = host.run ({ { off (62), 0 } });
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getNoteNumber(), 60);

    sent = host.run ({ { off (62), 0 } });
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getNoteNumber(), 62);
}

TEST_F (ProcessBlock, NoteOnWithVelocityZeroIsANoteOff)
{
    EXPECT_EQ (host.snap (62), 60);
    const auto sent = host.run ({ { juce::MidiMessage (0x90, 62, 0), 0 } });
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getNoteNumber(), 60);
    EXPECT_TRUE (sent[0].isNoteOff());
}

TEST_F (ProcessBlock, TransportStopReleasesEverySoundingNoteOnChannelOne)
{
    host.snap (60);
    host.snap (66);

    host.playHead.set (1.0, 120.0, false);
    auto sent = host.run ({ { juce::MidiMessage::controllerEvent (1, 64, 0), 7 } });
    ASSERT_EQ (sent.size(), 3u);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (sent[(size_t) i].isNoteOff());
        EXPECT_EQ (sent[(size_t) i].getChannel(), 1);
        EXPECT_EQ (sent[(size_t) i].getRawDataSize(), 3);
        EXPECT_EQ (sent[(size_t) i].getVelocity(), 0);
        EXPECT_EQ (host.lastSamplePositions[(size_t) i], 0);
    }

    EXPECT_EQ (sent[0].getNoteNumber(), 60);
    EXPECT_EQ (sent[1].getNoteNumber(), 67);
    EXPECT_TRUE (sent[2].isController());
    EXPECT_FALSE (host.processor.inputNoteHeld[60]);

    // The keys released later find no mapping and keep their own numbers.
    sent = host.run ({ { off (60), 0 }, { off (66), 0 } });
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].getNoteNumber(), 60);
    EXPECT_EQ (sent[1].getNoteNumber(), 66);

    // Only a change from playing to stopped counts.
    EXPECT_TRUE (host.run().empty());
}

TEST_F (ProcessBlock, ResetForgetsTheMapsWithoutSendingAnything)
{
    host.snap (62);
    host.processor.reset();
    EXPECT_TRUE (host.run().empty());

    const auto sent = host.run ({ { off (62), 0 } });
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getNoteNumber(), 62);
}

TEST_F (ProcessBlock, OtherEventsPassThroughUnchanged)
{
    host.snap (62);

    const juce::uint8 sysexData[] = { 0x7e, 0x7f, 0x09, 0x01 };
    const Events events = {
        { juce::MidiMessage::aftertouchChange (1, 62, 90), 0 }, // keeps the played note number
        { juce::MidiMessage::controllerEvent (3, 1, 64), 1 },
        { juce::MidiMessage::pitchWheel (2, 9000), 2 },
        { juce::MidiMessage::channelPressureChange (4, 50), 3 },
        { juce::MidiMessage::programChange (5, 12), 4 },
        { juce::MidiMessage::createSysExMessage (sysexData, (int) sizeof (sysexData)), 5 },
    };

    const auto sent = host.run (events);
    ASSERT_EQ (sent.size(), events.size());

    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ (sent[i].getRawDataSize(), events[i].first.getRawDataSize()) << i;
        EXPECT_EQ (std::memcmp (sent[i].getRawData(), events[i].first.getRawData(), (size_t) sent[i].getRawDataSize()), 0) << i;
        EXPECT_EQ (host.lastSamplePositions[i], events[i].second) << i;
    }
}

TEST_F (ProcessBlock, ExtremeNotesOnEveryChannelStayConsistent)
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int note : { 0, 127 })
        {
            host.processor.spreadVoicing.store (false);
            const auto sent = host.run ({ { on (note, channel), 0 }, { off (note, channel), 1 } });
            ASSERT_EQ (sent.size(), 2u);
            EXPECT_EQ (sent[0].getNoteNumber(), note == 0 ? 24 : 115);
            EXPECT_EQ (sent[1].getNoteNumber(), sent[0].getNoteNumber());
            EXPECT_EQ (sent[0].getChannel(), channel);
        }
    }

    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (host.processor.outputNoteRefCount[(size_t) n], 0) << n;
}

TEST_F (ProcessBlock, UnmatchedNoteOffsPassThrough)
{
    for (int note : { 0, 60, 127 })
    {
        const auto sent = host.run ({ { off (note), 0 } });
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0].getNoteNumber(), note);
    }
}

TEST_F (ProcessBlock, TenThousandEventsInOneBlock)
{
    Events events;

    for (int i = 0; i < 10000; ++i)
        events.push_back ({ i % 2 == 0 ? on (40 + (i / 2) % 40) : off (40 + (i / 2) % 40), i / 20 });

    const auto sent = host.run (events);
    EXPECT_EQ (sent.size(), events.size());

    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (host.processor.outputNoteRefCount[(size_t) n], 0) << n;
}

TEST_F (ProcessBlock, PianoOffLeavesExactSilence)
{
    juce::AudioBuffer<float> audio (2, 256);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            audio.setSample (ch, i, 0.5f);

    juce::MidiBuffer midi;
    midi.addEvent (on (60), 0);
    host.processor.processBlock (audio, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (audio.getSample (ch, i), 0.0f);
}

//==============================================================================
// Whatever a host throws at it, the processor answers with a valid block and consistent maps.
TEST (ProcessBlockBadInput, HostsThatMisbehave)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        bool hasPlayHead;
        bool hasInfo;
        juce::Optional<double> ppq;
        juce::Optional<double> bpm;
        int samples;
    };

    const Case cases[] = {
        { "zero-sample block", true, true, 0.0, 120.0, 0 },
        { "no playhead", false, true, 0.0, 120.0, 512 },
        { "playhead without information", true, false, 0.0, 120.0, 512 },
        { "no position", true, true, {}, 120.0, 512 },
        { "tempo 0", true, true, 1.0, 0.0, 512 },
        { "negative tempo", true, true, 1.0, -90.0, 512 },
        { "infinite tempo", true, true, 1.0, inf, 512 },
        { "NaN tempo", true, true, 1.0, nan, 512 },
        { "NaN position", true, true, nan, 120.0, 512 },
        { "infinite position", true, true, -inf, 120.0, 512 },
        { "huge position", true, true, 1.0e300, 1.0e300, 512 },
        { "one-sample block", true, true, 3.0, 120.0, 1 },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness host;
        host.useSingleChord ({ 0, 4, 7 }, 0);
        host.playHead.hasInfo = c.hasInfo;
        host.playHead.ppq = c.ppq;
        host.playHead.bpm = c.bpm;
        host.playHead.playing = true;

        if (! c.hasPlayHead)
            host.processor.setPlayHead (nullptr);

        const auto sent = host.run ({ { on (62), 0 }, { on (66), c.samples }, { off (62), c.samples } }, c.samples);
        ASSERT_EQ (sent.size(), 3u) << c.name;
        EXPECT_EQ (sent[0].getNoteNumber(), 60) << c.name;
        EXPECT_EQ (sent[2].getNoteNumber(), 60) << c.name;
        EXPECT_EQ (host.processor.outputNoteRefCount[60], 0) << c.name;
        EXPECT_EQ (host.processor.outputNoteRefCount[(size_t) sent[1].getNoteNumber()], 1) << c.name;
    }
}

TEST (ProcessBlockBadInput, BlocksBeforePrepareAndOddPrepareValues)
{
    TonvaleMistrelMidiFxProcessor processor;
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (on (60), 0);
    processor.processBlock (audio, midi);
    EXPECT_EQ (midi.getNumEvents(), 1);

    processor.prepareToPlay (48000.0, 0);
    EXPECT_EQ (processor.blockSize, 1);

    for (double rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_TRUE (std::isfinite (processor.sampleRate) && processor.sampleRate > 0.0) << rate;
    }
}

TEST (Processor, HostFacingIdentity)
{
    TonvaleMistrelMidiFxProcessor processor;
    EXPECT_EQ (processor.getName(), "Tonvale Mistrel");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 2.0);
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (5), "");
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}
