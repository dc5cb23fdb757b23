#include "tests/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>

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
        host.processor.getSnapper().setShift (c.shift);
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
    EXPECT_EQ (host.snap (63), 60); // 96 and 24 are beyond 24 semitones: shares the choice, struck again
}

TEST_F (ProcessBlock, WithoutSpreadVoicingTheSharedNoteIsStruckAgainAndReleasedByTheLastKey)
{
    host.processor.getSnapper().setSpreadVoicing (false);

    EXPECT_EQ (host.snap (60), 60);

    // The second key strikes the sounding note again: its note-on keeps a note-off of its own.
    const auto struckAgain = host.run ({ { on (61), 7 } });
    EXPECT_EQ (describe (struckAgain, host.lastSamplePositions), "-60@7 +60@7 ");
    EXPECT_EQ (host.processor.getSnapper().countKeysSounding (1, 60), 2);
    EXPECT_TRUE (host.run ({ { off (60), 0 } }).empty());

    const auto sent = host.run ({ { off (61), 10 } });
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].isNoteOff());
    EXPECT_EQ (sent[0].getNoteNumber(), 60);
    EXPECT_EQ (host.lastSamplePositions[0], 10);
    EXPECT_FALSE (host.processor.getSoundingNotes().isSounding (60));
}

TEST_F (ProcessBlock, SnapModesChooseTheirPitchSet)
{
    struct Case
    {
        SnapMode mode;
        std::vector<int> chord;
        int root;
        std::vector<int> scale;
        int input;
        int expected;
    };

    const Case cases[] = {
        { SnapMode::key, { 0, 4, 7 }, 0, { 2, 4, 6, 7, 9, 11, 1 }, 60, 59 }, // KEY: D major scale, tie goes down
        { SnapMode::key, { 0, 4, 7 }, 0, {}, 62, 60 },                       // KEY without a scale: chord tones
        { SnapMode::root, { 0, 4, 7 }, 0, {}, 66, 60 },                      // ROOT: only Cs
        { SnapMode::root, { 2, 9 }, -1, {}, 22, 21 },                        // ROOT without a root: chord tones from 21
        { SnapMode::chords, { 0, 4, 7 }, 0, {}, 66, 67 },                    // CHORDS: the nearer chord tone
    };

    for (const auto& c : cases)
    {
        host.processor.getSnapper().setSnapMode (c.mode);
        host.useSingleChord (c.chord, c.root, c.scale, c.scale.empty() ? -1 : c.scale[0]);
        EXPECT_EQ (host.snap (c.input), c.expected) << "mode " << toStoredValue (c.mode) << " input " << c.input;
        host.run ({ { off (c.input), 0 } });
    }
}

TEST_F (ProcessBlock, NotesPassUnchangedWhenBypassedOrWithoutAChord)
{
    host.processor.getSnapper().setBypassed (true);
    EXPECT_EQ (host.snap (61), 61);
    host.run ({ { off (61), 0 } });

    host.processor.getSnapper().setBypassed (false);
    host.useSingleChord ({}, -1);
    EXPECT_EQ (host.snap (61), 61);
    host.run ({ { off (61), 0 } });

    host.useChords ({});
    EXPECT_TRUE (host.processor.getModel().getChordTimelineCopy().segments.empty());
    EXPECT_EQ (host.snap (61), 61);
    EXPECT_EQ (host.processor.getSnapper().countKeysSounding (1, 61), 1);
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
    EXPECT_EQ (host.processor.getSnapper().getCurrentSegmentIndex(), 0);

    host.playHead.set (7.99, 120.0, true); // wraps to the first chord
    host.run();
    EXPECT_EQ (host.processor.getSnapper().getCurrentSegmentIndex(), 0);
    host.playHead.set (5.0, 120.0, true);
    host.run();
    EXPECT_EQ (host.processor.getSnapper().getCurrentSegmentIndex(), 1);
}

// Each row is one block: the chord that the piano roll highlights follows the host's position, and
// keeps its last value while the host gives none.
TEST_F (ProcessBlock, TheHighlightedChordFollowsTheHostsPosition)
{
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 2, 5, 9 }, 2 } }); // [0, 4) and [4, 8)

    struct Row
    {
        const char* what;
        std::function<void (ProcessorHarness&)> host;
        int expected;
    };

    const Row rows[] = {
        { "inside the second chord", [] (ProcessorHarness& h) { h.playHead.set (5.0, 120.0, true); }, 1 },
        { "no position", [] (ProcessorHarness& h) { h.playHead.ppq = {}; }, 1 },
        { "a position that is not a number", [] (ProcessorHarness& h) { h.playHead.ppq = std::numeric_limits<double>::quiet_NaN(); }, 1 },
        { "no position information", [] (ProcessorHarness& h) { h.playHead.hasInfo = false; }, 1 },
        { "no playhead", [] (ProcessorHarness& h) { h.processor.setPlayHead (nullptr); }, 1 },
        { "the look-ahead wraps to the first chord", [] (ProcessorHarness& h) {
             h.processor.setPlayHead (&h.playHead);
             h.playHead.set (7.99, 120.0, true);
         },
          0 },
        { "inside the first chord, stopped", [] (ProcessorHarness& h) { h.playHead.set (1.0, 120.0, false); }, 0 },
    };

    for (const auto& row : rows)
    {
        row.host (host);
        host.run();
        EXPECT_EQ (host.processor.getSnapper().getCurrentSegmentIndex(), row.expected) << row.what;
    }

    host.processor.setPlayHead (&host.playHead);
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

// Each row plays a few blocks. A step may first act as the host does between blocks, then plays its
// events and must get exactly the messages back that describe writes; afterwards the sounding notes
// and the held keys must be exactly the listed note numbers.
TEST_F (ProcessBlock, EveryNoteSentIsEndedOnceOnItsOwnChannel)
{
    using Action = std::function<void (ProcessorHarness&)>;

    struct Step
    {
        Action before;
        Events in;
        std::string expected;
        std::vector<int> lit;
        std::vector<int> held;
        int samples = 512;
    };

    struct Row
    {
        const char* what;
        std::vector<Step> steps;
    };

    const Action none = [] (ProcessorHarness&) {};
    const Action stop = [] (ProcessorHarness& h) { h.playHead.playing = false; };
    const Action play = [] (ProcessorHarness& h) { h.playHead.playing = true; };
    const Action prepare = [] (ProcessorHarness& h) { h.processor.prepareToPlay (48000.0, 512); };
    const Action reset = [] (ProcessorHarness& h) { h.processor.reset(); };
    const Action releaseResources = [] (ProcessorHarness& h) { h.processor.releaseResources(); };
    const Action spreadOff = [] (ProcessorHarness& h) { h.processor.getSnapper().setSpreadVoicing (false); };
    const Action startPreview = [] (ProcessorHarness& h) { h.processor.startPreview(); };
    const Action stopPreview = [] (ProcessorHarness& h) { h.processor.getPreview().stop(); };
    const Action audition60 = [] (ProcessorHarness& h) { h.processor.getAudition().queue (60); };
    const Action audition72 = [] (ProcessorHarness& h) { h.processor.getAudition().queue (72); };
    const Action learn = [] (ProcessorHarness& h) { h.processor.getLearnCapture().setLearning (true); };
    const auto at = [] (double ppq, const Action& action = {}) {
        return Action ([ppq, action] (ProcessorHarness& h) {
            h.playHead.set (ppq, 120.0, true);

            if (action != nullptr)
                action (h);
        });
    };

    // An audition lasts 33,600 samples at 48 kHz: one long block lets it end.
    constexpr int pastTheAudition = 40000;

    // A host that stops, re-prepares or resets while a key is held: the note ends on its own
    // channel at sample 0 of the block that follows, and the key's release sends nothing.
    const auto endedByTheHost = [&] (const Action& action) {
        return std::vector<Step> {
            { none, { { on (61, 9), 5 } }, "+60/ch9@5 ", { 60 }, { 61 } },
            { action, {}, "-60/ch9 ", {}, {} },
            { play, { { off (61, 9), 5 } }, "", {}, {} },
        };
    };

    // The same for a note played while learning: it sounds as played, and is ended like any other.
    const auto learnedThenEndedByTheHost = [&] (const Action& action) {
        return std::vector<Step> {
            { learn, { { on (61, 9), 5 } }, "+61/ch9@5 ", { 61 }, { 61 } },
            { action, {}, "-61/ch9 ", {}, {} },
            { play, { { off (61, 9), 5 } }, "", {}, {} },
        };
    };

    // A host that resets or releases while the host plays, the preview sounds its chord and a note is
    // auditioned: at the next block every one of them ends, and the preview, still on, strikes the
    // chord sounding there again. The audition sends nothing more at its own end.
    const auto previewAndAuditionEndedByTheHost = [&] (const Action& action) {
        return std::vector<Step> {
            { at (0.3, startPreview), {}, "+60 +64 +67 ", { 60, 64, 67 }, {} },
            { audition72, {}, "+72 ", { 60, 64, 67 }, {} },
            { action, {}, "-72 -60 -64 -67 +60 +64 +67 ", { 60, 64, 67 }, {} },
            { none, {}, "", { 60, 64, 67 }, {}, pastTheAudition },
            { stopPreview, {}, "-60 -64 -67 ", {}, {} },
        };
    };

    const Row rows[] = {
        { "a stop ends a note on the channel it was sent on", endedByTheHost (stop) },
        { "a re-prepare ends a note at the next block", endedByTheHost (prepare) },
        { "a reset ends a note at the next block", endedByTheHost (reset) },
        { "releasing resources ends a note at the next block", endedByTheHost (releaseResources) },
        { "a reset ends the preview's and the audition's notes at the next block", previewAndAuditionEndedByTheHost (reset) },
        { "releasing resources ends the preview's and the audition's notes at the next block",
          previewAndAuditionEndedByTheHost (releaseResources) },
        { "a stop ends every sounding note at sample 0, ahead of the block's own events",
          { { none, { { on (60), 0 }, { on (66), 0 } }, "+60 +67 ", { 60, 67 }, { 60, 66 } },
            { stop, { { juce::MidiMessage::controllerEvent (1, 64, 0), 7 } }, "-60 -67 ?@7 ", {}, {} },
            { none, { { off (60), 0 }, { off (66), 0 } }, "", {}, {} },
            { none, {}, "", {}, {} } } }, // only a change from playing to stopped counts
        { "a key held across a stop cannot cut the note a later key sounds",
          { { none, { { on (60), 5 } }, "+60@5 ", { 60 }, { 60 } },
            { stop, {}, "-60 ", {}, {} },
            { play, { { on (61), 5 } }, "+60@5 ", { 60 }, { 61 } },
            { none, { { off (60), 5 } }, "", { 60 }, { 61 } },
            { none, { { off (61), 5 } }, "-60@5 ", {}, {} } } },
        { "after a re-prepare every note is free, and a key struck again sounds anew",
          { { none, { { on (62), 5 } }, "+60@5 ", { 60 }, { 62 } },
            { prepare, { { on (61), 5 } }, "-60 +60@5 ", { 60 }, { 61 } },
            { none, { { on (62), 5 } }, "+64@5 ", { 60, 64 }, { 61, 62 } },
            { none, { { off (62), 5 } }, "-64@5 ", { 60 }, { 61 } },
            { none, { { off (61), 5 } }, "-60@5 ", {}, {} } } },
        { "one note number held on two channels is two notes",
          { { spreadOff, { { on (60), 5 } }, "+60@5 ", { 60 }, { 60 } },
            { none, { { on (60, 2), 5 } }, "+60/ch2@5 ", { 60 }, { 60 } },
            { none, { { off (60, 2), 5 } }, "-60/ch2@5 ", { 60 }, { 60 } },
            { none, { { off (60), 5 } }, "-60@5 ", {}, {} } } },
        { "keys on two channels snapped to one number each end their own note",
          { { spreadOff, { { on (61), 5 } }, "+60@5 ", { 60 }, { 61 } },
            { none, { { on (62, 2), 5 } }, "+60/ch2@5 ", { 60 }, { 61, 62 } },
            { none, { { off (61), 5 } }, "-60@5 ", { 60 }, { 62 } },
            { stop, {}, "-60/ch2 ", {}, {} } } },
        { "spread voicing counts a note sounding on any channel as taken",
          { { none, { { on (60, 3), 5 } }, "+60/ch3@5 ", { 60 }, { 60 } },
            { none, { { on (61, 4), 5 } }, "+64/ch4@5 ", { 60, 64 }, { 60, 61 } },
            { stop, {}, "-60/ch3 -64/ch4 ", {}, {} } } },
        { "a repeated note-on sends nothing and marks its key held",
          { { none, { { on (62), 5 } }, "+60@5 ", { 60 }, { 62 } },
            { none, { { on (62), 5 } }, "", { 60 }, { 62 } },
            { none, { { off (62), 5 } }, "-60@5 ", {}, {} } } },
        { "a stop ends a note played while learning", learnedThenEndedByTheHost (stop) },
        { "a re-prepare ends a note played while learning", learnedThenEndedByTheHost (prepare) },
        { "a reset ends a note played while learning", learnedThenEndedByTheHost (reset) },
        { "releasing resources ends a note played while learning", learnedThenEndedByTheHost (releaseResources) },
        { "a note played while learning is released like any other",
          { { learn, { { on (61), 5 } }, "+61@5 ", { 61 }, { 61 } },
            { none, { { on (61), 5 } }, "", { 61 }, { 61 } },
            { none, { { off (61), 5 } }, "-61@5 ", {}, {} } } },

        // The keys, the preview and the audition share the output: a note sounds while any of them
        // holds it, a note-on over a sounding note strikes it again, and only the last to let go ends it.
        { "an audition over a held key strikes its note again and leaves it to the key",
          { { none, { { on (61), 5 } }, "+60@5 ", { 60 }, { 61 } },
            { audition60, {}, "-60 +60 ", { 60 }, { 61 } },
            { none, {}, "", { 60 }, { 61 }, pastTheAudition },
            { none, { { off (61), 5 } }, "-60@5 ", {}, {} } } },
        { "a key over an auditioned note strikes it again and outlasts it",
          { { audition60, {}, "+60 ", {}, {} },
            { none, { { on (61), 5 } }, "-60@5 +60@5 ", { 60 }, { 61 } },
            { none, {}, "", { 60 }, { 61 }, pastTheAudition },
            { none, { { off (61), 5 } }, "-60@5 ", {}, {} } } },
        { "an audition outlasting a key sounds on to its own end",
          { { none, { { on (61), 5 } }, "+60@5 ", { 60 }, { 61 } },
            { audition60, { { off (61), 5 } }, "-60@5 +60@5 ", {}, {} },
            { none, {}, "-60@33088 ", {}, {}, pastTheAudition } } },
        { "a stop leaves the audition sounding",
          { { none, { { on (61), 5 } }, "+60@5 ", { 60 }, { 61 } },
            { audition60, {}, "-60 +60 ", { 60 }, { 61 } },
            { stop, {}, "", {}, {} },
            { play, {}, "-60@32576 ", {}, {}, pastTheAudition } } },
        { "a re-prepare ends a note the key and the audition share once",
          { { none, { { on (61), 5 } }, "+60@5 ", { 60 }, { 61 } },
            { audition60, {}, "-60 +60 ", { 60 }, { 61 } },
            { prepare, {}, "-60 ", {}, {} },
            { none, { { off (61), 5 } }, "", {}, {}, pastTheAudition } } },
        { "a note-off of no key cannot end a note the preview sounds",
          { { startPreview, {}, "+60 ", { 60 }, {} },
            { none, { { off (60), 5 } }, "", { 60 }, {} },
            { stopPreview, {}, "-60 ", {}, {} },
            { none, { { off (60), 5 } }, "-60@5 ", {}, {} } } },
        { "a key released in the block where the preview sounds its note again",
          { { at (3.9), { { on (61), 5 } }, "+60@5 ", { 60 }, { 61 } },
            { at (3.95, startPreview), {}, "", { 60 }, { 61 } },
            { at (3.99), {}, "", { 60 }, { 61 } },
            { at (0.0), { { off (61), 100 } }, "-60@100 +60@100 ", { 60 }, {} },
            { stopPreview, {}, "-60 ", {}, {} } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ProcessorHarness h;
        h.playHead.set (0.0, 120.0, true);
        h.useSingleChord ({ 0, 4, 7 }, 0, { 0, 2, 4, 5, 7, 9, 11 }, 0);

        for (size_t i = 0; i < row.steps.size(); ++i)
        {
            const auto& step = row.steps[i];
            step.before (h);
            const auto sent = h.run (step.in, step.samples);
            EXPECT_EQ (describe (sent, h.lastSamplePositions), step.expected) << "step " << i;

            // What the processor ends by itself is a plain 3-byte note-off with velocity 0.
            for (size_t k = 0; k < sent.size(); ++k)
            {
                if (sent[k].isNoteOff() && h.lastSamplePositions[k] == 0)
                {
                    EXPECT_EQ (sent[k].getRawDataSize(), 3) << "step " << i;
                    EXPECT_EQ (sent[k].getRawData()[0] & 0xf0, 0x80) << "step " << i;
                    EXPECT_EQ (sent[k].getVelocity(), 0) << "step " << i;
                }
            }

            const auto listed = [] (const std::vector<int>& notes, int note) { return std::find (notes.begin(), notes.end(), note) != notes.end(); };

            for (int note = 0; note < 128; ++note)
            {
                EXPECT_EQ (h.processor.getSoundingNotes().isSounding ((size_t) note), listed (step.lit, note)) << "step " << i << ", lit " << note;
                EXPECT_EQ (h.processor.getSnapper().isKeyHeld ((size_t) note), listed (step.held, note)) << "step " << i << ", held " << note;
            }

            EXPECT_EQ (h.processor.getSnapper().isAnyKeyHeld(), ! step.held.empty()) << "step " << i;
        }
    }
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
            host.processor.getSnapper().setSpreadVoicing (false);
            const auto sent = host.run ({ { on (note, channel), 0 }, { off (note, channel), 1 } });
            ASSERT_EQ (sent.size(), 2u);
            EXPECT_EQ (sent[0].getNoteNumber(), note == 0 ? 24 : 115);
            EXPECT_EQ (sent[1].getNoteNumber(), sent[0].getNoteNumber());
            EXPECT_EQ (sent[0].getChannel(), channel);
        }
    }

    for (int channel = 1; channel <= 16; ++channel)
        for (int n = 0; n < 128; ++n)
            EXPECT_EQ (host.processor.getSnapper().countKeysSounding (channel, n), 0) << n;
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
        EXPECT_EQ (host.processor.getSnapper().countKeysSounding (1, (size_t) n), 0) << n;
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
namespace
{
// Long random runs over one processor: keys pressed, struck again and released on all 16 channels,
// LEARN switched on and off, the transport started, stopped and moved, the host re-preparing and
// resetting, and the snapping changed (modes, shift, spread voicing, bypass, progressions).
//
// With the keys alone, a model of the held keys predicts every block's answer exactly: each key's
// note-on on its own channel (after a note-off when another key already sounds that note), the note
// as played while learning, a note-off only when no other held key sounds that note, nothing for a key
// whose note the host already ended, and at sample 0 the end of every sounding note after a stop, a
// re-prepare or a reset. After every block the lit and held note numbers must match the model too.
//
// With the preview and the audition playing beside the keys, the answers are no longer predicted
// message by message. Every note-on must still find its note silent and every note-off sounding, on
// its channel and number, and after every block each note a held key or an auditioned note holds
// (the audition modelled to the sample) must still sound: no source may end a note another holds.
class NoteLifecycleRun
{
public:
    enum class Sources
    {
        keys,
        keysPreviewAndAudition,
    };

    NoteLifecycleRun (unsigned randomSeed, Sources sourcesToPlay)
        : random (randomSeed),
          seed (randomSeed),
          sources (sourcesToPlay)
    {
        host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 }, { { 7, 11, 2 }, 7 } }, { 0, 2, 4, 5, 7, 9, 11 }, 0);
    }

    void run (int blocks)
    {
        for (int i = 0; i < blocks && ! ::testing::Test::HasFailure(); ++i)
        {
            const bool endsEverything = actAsTheHost();
            playBlock (randomEvents(), endsEverything);
        }

        // Every key up, the preview off and the audition over, then the transport plays and stops:
        // nothing may be left sounding.
        host.processor.getPreview().stop();

        while (! held.empty() && ! ::testing::Test::HasFailure())
            playBlock ({ { false, held.front().channel, held.front().note } }, false);

        playing = infoKnown = positionKnown = true;

        while (! auditioned.empty() && ! ::testing::Test::HasFailure())
            playBlock ({}, false);

        playBlock ({}, false);
        playing = false;
        playBlock ({}, true);

        for (int channel = 1; channel <= 16; ++channel)
            for (int note = 0; note < 128; ++note)
                EXPECT_FALSE (sounding (channel, note)) << "ch" << channel << " " << note << " left sounding, seed " << seed;

        EXPECT_GT (noteOns, 100) << "seed " << seed;
    }

private:
    struct Key
    {
        int channel;
        int note;
        int output; // the note number it sounds, -1 once the host has ended it
    };

    struct KeyEvent
    {
        bool press;
        int channel;
        int note;
    };

    struct AuditionedNote
    {
        int note;
        juce::int64 samplesLeft;
    };

    bool withPreviewAndAudition() const { return sources == Sources::keysPreviewAndAudition; }

    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }
    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }

    bool& sounding (int channel, int note) { return soundingNotes[(size_t) (channel - 1)][(size_t) note]; }

    Key* findHeld (int channel, int note)
    {
        for (auto& key : held)
            if (key.channel == channel && key.note == note)
                return &key;

        return nullptr;
    }

    bool anotherKeySounds (const Key& key) const
    {
        for (const auto& other : held)
            if (&other != &key && other.channel == key.channel && other.output == key.output)
                return true;

        return false;
    }

    std::vector<KeyEvent> randomEvents()
    {
        std::vector<KeyEvent> events;

        // Beside the preview keys come seldom, or every played note-on would keep it switched off.
        if (withPreviewAndAudition() && ! chance (0.2))
            return events;

        const auto add = [&events] (KeyEvent e) {
            // One event per key and block, so that the model can follow each key in order.
            for (const auto& other : events)
                if (other.channel == e.channel && other.note == e.note)
                    return;

            events.push_back (e);
        };

        for (int i = pick (0, 2); i > 0; --i)
        {
            if (! held.empty() && chance (0.45))
            {
                const auto& key = held[(size_t) pick (0, (int) held.size() - 1)];
                add ({ chance (0.1), key.channel, key.note }); // sometimes struck again
            }
            else if (held.size() < 12)
            {
                const int note = chance (0.1) ? pick (0, 127) : pick (52, 70);
                // The preview and the audition play on channel 1.
                const int channel = withPreviewAndAudition() && chance (0.6) ? 1 : pick (1, 16);
                add ({ true, channel, note });
            }
        }

        return events;
    }

    // What the host, and the user, do between blocks. Returns whether the processor must end every
    // note the keys sound at the start of the coming block.
    bool actAsTheHost()
    {
        bool endsEverything = false;

        if (chance (0.05))
            playing = ! playing;

        positionKnown = ! chance (0.02);
        infoKnown = ! chance (0.01);

        if (chance (0.02))
            ppq = std::uniform_real_distribution<double> (-4.0, 40.0) (random);

        if (chance (0.01))
        {
            host.processor.prepareToPlay (chance (0.5) ? 48000.0 : 44100.0, pick (16, 1024));
            auditioned.clear();
            endsEverything = true;
        }

        if (chance (0.01))
        {
            host.processor.reset();
            auditioned.clear();
            endsEverything = true;
        }

        if (chance (0.005))
        {
            host.processor.releaseResources();
            auditioned.clear();
            endsEverything = true;
        }

        if (chance (0.03))
            host.processor.getSnapper().setSnapMode (allSnapModes[(size_t) pick (0, numSnapModes - 1)]);

        if (chance (0.03))
            host.processor.getSnapper().setSpreadVoicing (! host.processor.getSnapper().isSpreadVoicing());

        if (chance (0.02))
            host.processor.getSnapper().setShift (pick (-3, 3));

        if (chance (0.01))
            host.processor.getSnapper().setBypassed (chance (0.3));

        if (chance (0.01) && ! host.processor.getModel().getCatalogue().empty())
            host.processor.getModel().selectPattern (pick (0, (int) host.processor.getModel().getCatalogue().size() - 1), pick (0, 11), pick (1, 8));

        if (chance (0.02))
            host.processor.getLearnCapture().setLearning (! host.processor.getLearnCapture().isCapturing());

        if (withPreviewAndAudition())
        {
            if (chance (0.05))
                host.processor.startPreview();

            if (chance (0.01))
                host.processor.getPreview().stop();

            if (chance (0.01))
                host.processor.getPreview().setSuppressed (! host.processor.getPreview().isSuppressed());

            // At most one a block, so that the audition's queue never fills.
            if (chance (0.08))
                queuedAudition = pick (52, 76);
        }

        if (queuedAudition >= 0)
            host.processor.getAudition().queue (queuedAudition);

        const bool hostPlaying = infoKnown && playing;

        if (wasPlaying && ! hostPlaying)
            endsEverything = true;

        wasPlaying = hostPlaying;
        return endsEverything;
    }

    // The audition as the processor plays it: a queued note starts, or restarts, at the block's start
    // and sounds for seven tenths of a second to the sample; at most 16 at once.
    void auditionBlock (int samples)
    {
        const auto length = (juce::int64) std::floor (host.processor.getPreparedSampleRate() * 7.0 / 10.0);

        if (const int note = std::exchange (queuedAudition, -1); note >= 0)
        {
            auto same = std::find_if (auditioned.begin(), auditioned.end(), [note] (const AuditionedNote& a) { return a.note == note; });

            if (same != auditioned.end())
                same->samplesLeft = length;
            else if (auditioned.size() < 16)
                auditioned.push_back ({ note, length });
        }

        for (auto& a : auditioned)
            a.samplesLeft -= samples;

        auditioned.erase (std::remove_if (auditioned.begin(), auditioned.end(), [] (const AuditionedNote& a) { return a.samplesLeft < 0; }), auditioned.end());
    }

    void playBlock (const std::vector<KeyEvent>& keyEvents, bool endsEverything)
    {
        const int samples = pick (8, 600);

        // Keys go in at distinct positions after sample 0, so that each answer can be told apart.
        std::vector<std::pair<juce::MidiMessage, int>> in;
        std::vector<int> positions;

        for (const auto& e : keyEvents)
        {
            const int position = (int) positions.size() + 1 + pick (0, 2);
            positions.push_back (positions.empty() ? position : juce::jmax (position, positions.back() + 1));
            in.push_back ({ e.press ? juce::MidiMessage::noteOn (e.channel, e.note, (juce::uint8) pick (1, 127))
                                    : juce::MidiMessage::noteOff (e.channel, e.note, (juce::uint8) 0),
                            positions.back() });
        }

        host.playHead.set (ppq, 120.0, playing);
        host.playHead.hasInfo = infoKnown;

        if (! positionKnown)
            host.playHead.ppq = {};

        learning = host.processor.getLearnCapture().isCapturing();
        const auto sent = host.run (in, samples);
        lastSent = sent;

        if (endsEverything)
            for (auto& key : held)
                key.output = -1;

        if (withPreviewAndAudition())
        {
            expectEveryNoteOnEndedOnce (sent);
            followPresses (keyEvents, positions, sent);
            auditionBlock (samples);
            expectNoHeldNoteEnded();
        }
        else
        {
            expectExactAnswers (keyEvents, positions, sent, endsEverything);
        }

        for (int note = 0; note < 128; ++note)
        {
            // Held while a key of the number sounds its note; the host ending the note lets it go.
            const bool heldAndSounding = std::any_of (held.begin(), held.end(), [note] (const Key& key) { return key.note == note && key.output >= 0; });
            EXPECT_EQ (host.processor.getSnapper().isKeyHeld ((size_t) note), heldAndSounding) << "held " << note << ", seed " << seed;
        }

        const bool anyHeld = std::any_of (held.begin(), held.end(), [] (const Key& key) { return key.output >= 0; });
        EXPECT_EQ (host.processor.getSnapper().isAnyKeyHeld(), anyHeld) << "any key held, seed " << seed;

        if (playing && infoKnown && positionKnown)
            ppq += samples * 120.0 / 60.0 / host.processor.getPreparedSampleRate();
    }

    void expectExactAnswers (const std::vector<KeyEvent>& keyEvents, const std::vector<int>& positions, const std::vector<juce::MidiMessage>& sent, bool endsEverything)
    {
        size_t next = 0;

        // Sample 0: the notes the host's stop, re-prepare or reset ended.
        for (; next < sent.size() && host.lastSamplePositions[next] == 0; ++next)
        {
            const auto& m = sent[next];
            EXPECT_TRUE (endsEverything && m.isNoteOff()) << describeSent() << ", seed " << seed;
            EXPECT_TRUE (std::exchange (sounding (m.getChannel(), m.getNoteNumber()), false)) << "ended twice: " << describeSent() << ", seed " << seed;
        }

        if (endsEverything)
        {
            for (int channel = 1; channel <= 16; ++channel)
                for (int note = 0; note < 128; ++note)
                    EXPECT_FALSE (sounding (channel, note)) << "not ended: ch" << channel << " " << note << ", seed " << seed;
        }

        for (size_t i = 0; i < keyEvents.size(); ++i)
        {
            std::vector<juce::MidiMessage> answer;

            for (; next < sent.size() && host.lastSamplePositions[next] == positions[i]; ++next)
                answer.push_back (sent[next]);

            expectAnswer (keyEvents[i], answer);
        }

        EXPECT_EQ (next, sent.size()) << "unexpected messages: " << describeSent() << ", seed " << seed;

        for (int note = 0; note < 128; ++note)
        {
            bool anyChannel = false;

            for (int channel = 1; channel <= 16; ++channel)
                anyChannel = anyChannel || sounding (channel, note);

            EXPECT_EQ (host.processor.getSoundingNotes().isSounding ((size_t) note), anyChannel) << "light of " << note << ", seed " << seed;
        }
    }

    void expectAnswer (const KeyEvent& e, const std::vector<juce::MidiMessage>& answer)
    {
        auto* key = findHeld (e.channel, e.note);
        const auto what = juce::String (e.press ? "press" : "release") + " ch" + juce::String (e.channel) + " " + juce::String (e.note) + ", seed " + juce::String (seed);

        if (e.press && key != nullptr && key->output >= 0)
        {
            EXPECT_TRUE (answer.empty()) << "a key struck again sends nothing: " << what;
            return;
        }

        if (e.press)
        {
            ASSERT_FALSE (answer.empty()) << what;
            const auto& noteOn = answer.back();
            ASSERT_TRUE (noteOn.isNoteOn()) << what;
            ASSERT_EQ (noteOn.getChannel(), e.channel) << what;
            const int output = noteOn.getNoteNumber();

            if (learning)
            {
                EXPECT_EQ (output, e.note) << "a note played while learning sounds as played: " << what;
            }

            // Over a note another key sounds, the note is struck again: it ends just before.
            if (sounding (e.channel, output))
            {
                ASSERT_EQ (answer.size(), 2u) << what;
                EXPECT_TRUE (answer[0].isNoteOff()) << what;
                EXPECT_EQ (answer[0].getChannel(), e.channel) << what;
                EXPECT_EQ (answer[0].getNoteNumber(), output) << what;
            }
            else
            {
                EXPECT_EQ (answer.size(), 1u) << what;
            }

            pressed (e, key, output);
            return;
        }

        ASSERT_NE (key, nullptr) << what;

        if (key->output < 0 || anotherKeySounds (*key))
        {
            EXPECT_TRUE (answer.empty()) << "nothing to end: " << what;
        }
        else
        {
            ASSERT_EQ (answer.size(), 1u) << what;
            EXPECT_TRUE (answer[0].isNoteOff()) << what;
            EXPECT_EQ (answer[0].getChannel(), e.channel) << what;
            EXPECT_EQ (answer[0].getNoteNumber(), key->output) << what;
            EXPECT_TRUE (std::exchange (sounding (e.channel, key->output), false)) << what;
        }

        held.erase (held.begin() + (key - held.data()));
    }

    void pressed (const KeyEvent& e, Key* key, int output)
    {
        if (key == nullptr)
        {
            held.push_back ({ e.channel, e.note, -1 });
            key = &held.back();
        }

        key->output = output;
        sounding (e.channel, output) = true;
        ++noteOns;
    }

    // Beside the preview and the audition: per channel and note, note-ons and note-offs alternate.
    void expectEveryNoteOnEndedOnce (const std::vector<juce::MidiMessage>& sent)
    {
        for (const auto& m : sent)
        {
            if (m.isNoteOn())
            {
                EXPECT_FALSE (std::exchange (sounding (m.getChannel(), m.getNoteNumber()), true)) << "a second note-on: " << describeSent() << ", seed " << seed;
                ++noteOns;
            }
            else if (m.isNoteOff())
            {
                EXPECT_TRUE (std::exchange (sounding (m.getChannel(), m.getNoteNumber()), false)) << "a note-off of a silent note: " << describeSent() << ", seed " << seed;
            }
        }
    }

    // A press answers first at its own position: the note it sounds is the first note-on there on its
    // channel (the other sources' messages for that note come after it). Releases change the model
    // only; what they must send is checked by what still sounds after the block.
    void followPresses (const std::vector<KeyEvent>& keyEvents, const std::vector<int>& positions, const std::vector<juce::MidiMessage>& sent)
    {
        for (size_t i = 0; i < keyEvents.size(); ++i)
        {
            const auto& e = keyEvents[i];
            auto* key = findHeld (e.channel, e.note);

            if (! e.press)
            {
                if (key != nullptr)
                    held.erase (held.begin() + (key - held.data()));

                continue;
            }

            int output = -1;

            for (size_t k = 0; k < sent.size() && output < 0; ++k)
                if (host.lastSamplePositions[k] == positions[i] && sent[k].isNoteOn() && sent[k].getChannel() == e.channel)
                    output = sent[k].getNoteNumber();

            if (key != nullptr && key->output >= 0)
            {
                EXPECT_LT (output, 0) << "a key struck again sends nothing: ch" << e.channel << " " << e.note << ", seed " << seed;
                continue;
            }

            ASSERT_GE (output, 0) << "no note-on for ch" << e.channel << " " << e.note << ": " << describeSent() << ", seed " << seed;

            if (learning)
            {
                EXPECT_EQ (output, e.note) << "a note played while learning sounds as played, seed " << seed;
            }

            if (key == nullptr)
            {
                held.push_back ({ e.channel, e.note, -1 });
                key = &held.back();
            }

            key->output = output;
        }
    }

    void expectNoHeldNoteEnded()
    {
        for (const auto& key : held)
        {
            if (key.output < 0)
                continue;

            EXPECT_TRUE (sounding (key.channel, key.output)) << "the note of a held key was ended: ch" << key.channel << " " << key.output << ", " << describeSent() << ", seed " << seed;
            EXPECT_TRUE (host.processor.getSoundingNotes().isSounding (key.output)) << "light of " << key.output << ", seed " << seed;
        }

        for (const auto& a : auditioned)
            EXPECT_TRUE (sounding (1, a.note)) << "an auditioned note was ended: " << a.note << ", " << describeSent() << ", seed " << seed;

        for (int note = 0; note < 128; ++note)
        {
            bool anyChannel = false;

            for (int channel = 1; channel <= 16; ++channel)
                anyChannel = anyChannel || sounding (channel, note);

            EXPECT_TRUE (anyChannel || ! host.processor.getSoundingNotes().isSounding ((size_t) note)) << "light of silent " << note << ", seed " << seed;
        }
    }

    std::string describeSent() const { return describe (lastSent, host.lastSamplePositions); }

    std::mt19937 random;
    unsigned seed = 0;
    Sources sources;
    ProcessorHarness host;
    std::vector<Key> held;
    std::vector<AuditionedNote> auditioned;
    int queuedAudition = -1;
    std::array<std::array<bool, 128>, 16> soundingNotes {};
    std::vector<juce::MidiMessage> lastSent;
    double ppq = 0.0;
    bool playing = true;
    bool wasPlaying = false;
    bool positionKnown = true;
    bool infoKnown = true;
    bool learning = false;
    int noteOns = 0;
};
} // namespace

TEST (NoteLifecycleProperty, EveryNoteOnIsEndedOnceOnItsOwnChannelWhateverTheHostDoes)
{
    const struct
    {
        const char* what;
        NoteLifecycleRun::Sources sources;
        int blocks;
    } runs[] = {
        { "the keys alone, every answer predicted", NoteLifecycleRun::Sources::keys, 2500 },
        { "the preview and the audition beside the keys", NoteLifecycleRun::Sources::keysPreviewAndAudition, 5000 },
    };

    for (const auto& r : runs)
    {
        SCOPED_TRACE (r.what);

        for (unsigned seed = 1; seed <= 4 && ! ::testing::Test::HasFailure(); ++seed)
        {
            NoteLifecycleRun run (seed, r.sources);
            run.run (r.blocks);
        }
    }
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
        EXPECT_EQ (host.processor.getSnapper().countKeysSounding (1, 60), 0) << c.name;
        EXPECT_EQ (host.processor.getSnapper().countKeysSounding (1, sent[1].getNoteNumber()), 1) << c.name;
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

    // The piano plays at the rate the processor assumes until the host names one.
    float loudest = audio.getMagnitude (0, audio.getNumSamples());

    for (int block = 0; block < 64; ++block)
    {
        midi.clear();
        processor.processBlock (audio, midi);
        loudest = juce::jmax (loudest, audio.getMagnitude (0, audio.getNumSamples()));
    }

    EXPECT_GT (loudest, 0.05f) << "a key played before the first prepare sounds on the piano";

    processor.prepareToPlay (48000.0, 0);
    EXPECT_EQ (processor.getPreparedBlockSize(), 1);

    for (double rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_TRUE (std::isfinite (processor.getPreparedSampleRate()) && processor.getPreparedSampleRate() > 0.0) << rate;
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
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (5), "Default");
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

// The audio thread snaps keys and plays the preview while another thread edits the progression as fast
// as it can, so that chord maps are published and retired under every block: every note sent is still
// ended on its channel and number, no note-off ends a silent note, and the sanitizer build sees any
// map read after it was freed.
TEST (ProcessBlockConcurrency, NotesStayBalancedWhileTheProgressionChangesUnderEveryBlock)
{
    ProcessorHarness host;
    auto& model = host.processor.getModel();
    std::atomic<bool> done { false };
    std::atomic<int> edits { 0 };

    std::thread messageThread ([&] {
        std::mt19937 random (11);
        const int patterns = (int) model.getCatalogue().size();

        while (! done.load())
        {
            switch (random() % 5)
            {
                case 0:
                    model.selectPattern ((int) (random() % (unsigned) patterns), (int) (random() % 12), 1 << (random() % 4));
                    break;
                case 1:
                    model.rotateProgression (1);
                    break;
                case 2:
                    model.setCustomChordNotes ((int) (random() % 8), { (int) (random() % 12), (int) (random() % 12) });
                    break;
                case 3:
                    model.setUseCustomProgression (random() % 2 == 0);
                    break;
                default:
                    host.processor.startPreview();
                    break;
            }

            edits.fetch_add (1);
        }
    });

    std::mt19937 random (5);
    // Channel and note -> sounding. Two keys that share an output note send two note-ons and one
    // note-off, which ends it.
    std::map<std::pair<int, int>, bool> sounding;
    std::vector<std::pair<int, int>> heldKeys;
    double ppq = 0.0;

    const auto count = [&sounding] (const std::vector<juce::MidiMessage>& sent) {
        for (const auto& m : sent)
        {
            const std::pair<int, int> key { m.getChannel(), m.getNoteNumber() };

            if (m.isNoteOn())
            {
                sounding[key] = true;
            }
            else if (m.isNoteOff())
            {
                EXPECT_TRUE (std::exchange (sounding[key], false)) << "a note-off of a silent note: " << key.first << " " << key.second;
            }
        }
    };

    for (int block = 0; block < 20000 || edits.load() < 1000; ++block)
    {
        Events events;

        if (! heldKeys.empty() && random() % 3 == 0)
        {
            events.push_back ({ off (heldKeys.back().second, heldKeys.back().first), 0 });
            heldKeys.pop_back();
        }
        else if (heldKeys.size() < 8 && random() % 3 == 0)
        {
            // A key already down is not struck again: its second release would pass unmapped.
            const std::pair<int, int> key { 1 + (int) (random() % 16), 36 + (int) (random() % 48) };

            if (std::find (heldKeys.begin(), heldKeys.end(), key) == heldKeys.end())
            {
                heldKeys.push_back (key);
                events.push_back ({ on (key.second, key.first), 0 });
            }
        }

        host.playHead.set (ppq, 120.0, true);
        ppq += 0.0213;
        count (host.run (events));
    }

    done.store (true);
    messageThread.join();

    Events releases;

    for (const auto& [channel, note] : heldKeys)
        releases.push_back ({ off (note, channel), 0 });

    host.processor.getPreview().stop();
    count (host.run (releases));

    for (const auto& [key, isSounding] : sounding)
        EXPECT_FALSE (isSounding) << "channel " << key.first << ", note " << key.second;
}
