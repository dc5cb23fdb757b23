/*
 * Checks the preview that plays a chord progression as strummed notes, first as a plain list of
 * events and then as the messages a processor sends block by block. The PreviewEvents tests turn a
 * ChordTimeline into text and compare it with the expected text. The PreviewPlayback tests start
 * the preview, set a playhead position, run one block and read what came out, so each block's
 * result depends on the blocks before it. The last two tests drop exact output and track which
 * notes sound, under random edits and under calls from a second thread.
 */
#include "processor/realtime/PreviewEvents.h"
#include "tests/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

namespace
{
// Pitch classes, 0 to 11, counted up from C. The tests pass it with key 0, so in KEY mode the
// strum begins on 60.
const std::vector<int> cMajorScale { 0, 2, 4, 5, 7, 9, 11 };

using ::describe; // the block's messages, beside the preview events' text below

// A preview event written as "+60@0" (note-on) or "-60@4".
std::string describe (const std::vector<PreviewEvent>& events)
{
    std::ostringstream text;

    // Each event leaves a space behind it, so the expected strings end in one and a list without
    // events gives an empty string.
    for (const auto& e : events)
        text << (e.isNoteOn ? "+" : "-") << e.noteNumber << "@" << e.beat << " ";

    return text.str();
}

// The loop length is a separate argument, not the end of the last segment, so that a timeline can
// have chords and still a length of 0.
ChordTimeline timelineOf (std::vector<ChordSegment> segments, double loopLength)
{
    ChordTimeline timeline;
    timeline.segments = std::move (segments);
    timeline.loopLengthBeats = loopLength;
    return timeline;
}
} // namespace

//==============================================================================
TEST (PreviewEvents, StrumsEachChordAndEndsItWithTheChord)
{
    // The values are start beat, end beat, pitch classes in playing order and root. The order sets
    // the pitch: the first class lies in the octave from 60 and each later one above the note
    // before it, so { 5, 9, 0 } gives 65, 69, 72.
    const ChordSegment cMajor { 0.0, 4.0, { 0, 4, 7 }, 0 };
    const ChordSegment fMajor { 4.0, 8.0, { 5, 9, 0 }, 5 };
    const ChordSegment gMajor { 8.0, 12.0, { 7, 11, 2 }, 7 };
    const ChordSegment aMinor { 12.0, 16.0, { 9, 0, 4 }, 9 };
    const auto fourChords = timelineOf ({ cMajor, fMajor, gMajor, aMinor }, 16.0);

    struct Case
    {
        const char* name;
        ChordTimeline timeline;
        SnapMode mode;
        // Listed upwards from the key note, not from C. With key 9, the classes 9, 11, 0 become
        // 69, 71, 72.
        std::vector<int> scale;
        // -1 stands for no key, as it does for a chord's missing root.
        int key;
        std::string expected;
    };

    // Strum notes start 0.125 beats apart and end together with their chord. A chord of 0.2 beats
    // therefore gets notes at 0 and 0.125 but not the third, due at 0.25. ROOT mode plays one note
    // an octave higher, 72 + 7 = 79. At equal beats the note-offs come first, or a new chord's
    // note could be cut by the end of the old one.
    const Case cases[] = {
        { "chord tones from 60, 0.125 apart", timelineOf ({ cMajor }, 4.0), SnapMode::chords, {}, -1, "+60@0 +64@0.125 +67@0.25 -60@4 -64@4 -67@4 " },
        { "a chord too short for its third note", timelineOf ({ { 0.0, 0.2, { 0, 4, 7 }, 0 } }, 0.2), SnapMode::chords, {}, -1, "+60@0 +64@0.125 -60@0.2 -64@0.2 " },
        { "the root alone in ROOT mode", timelineOf ({ { 0.0, 4.0, { 7, 11, 2 }, 7 } }, 4.0), SnapMode::root, {}, -1, "+79@0 -79@4 " },
        { "ROOT mode on a chord without root plays its tones", timelineOf ({ { 0.0, 4.0, { 0, 4, 7 }, -1 } }, 4.0), SnapMode::root, {}, -1, "+60@0 +64@0.125 +67@0.25 -60@4 -64@4 -67@4 " },
        { "KEY mode merges the chords into one strum of the scale", fourChords, SnapMode::key, { 9, 11, 0, 2, 4, 5, 7 }, 9, "+69@0 +71@0.125 +72@0.25 +74@0.375 +76@0.5 +77@0.625 +79@0.75 "
                                                                                                                            "-69@16 -71@16 -72@16 -74@16 -76@16 -77@16 -79@16 " },
        { "KEY mode without a scale plays the chords", timelineOf ({ cMajor }, 4.0), SnapMode::key, {}, -1, "+60@0 +64@0.125 +67@0.25 -60@4 -64@4 -67@4 " },
        { "a shared note ends before it starts again", timelineOf ({ cMajor, fMajor }, 8.0), SnapMode::chords, {}, -1, "+60@0 +64@0.125 +67@0.25 -60@4 -64@4 -67@4 +65@4 +69@4.125 +72@4.25 -65@8 -69@8 -72@8 " },
        { "a chord without notes is silent", timelineOf ({ { 0.0, 4.0, {}, -1 } }, 4.0), SnapMode::chords, {}, -1, "" },
        { "no segments", timelineOf ({}, 4.0), SnapMode::chords, {}, -1, "" },
        { "no loop length", timelineOf ({ cMajor }, 0.0), SnapMode::chords, {}, -1, "" },
    };

    for (const auto& c : cases)
    {
        const auto events = makePreviewEvents (c.timeline, c.mode, c.scale, c.key);
        EXPECT_EQ (describe (events), c.expected) << c.name;
        // The text fixes the order for these cases; this also ties it to comparePreviewEvents, so
        // changing the comparator alone makes the test fail.
        EXPECT_TRUE (std::is_sorted (events.begin(), events.end(), comparePreviewEvents)) << c.name;
    }
}

TEST (PreviewEvents, KeyModeWithOneChordKeepsItsLengthButStrumsTheScale)
{
    // Scale notes fall at 0, 0.125, 0.25 and 0.375. The fifth would start at 0.5, exactly where
    // the chord ends, so it is left out.
    const auto events = makePreviewEvents (timelineOf ({ { 0.0, 0.5, { 0, 4, 7 }, 0 } }, 0.5), SnapMode::key, cMajorScale, 0);
    EXPECT_EQ (describe (events), "+60@0 +62@0.125 +64@0.25 +65@0.375 -60@0.5 -62@0.5 -64@0.5 -65@0.5 ");
}

TEST (PreviewEvents, PositiveModuloWrapsIntoTheLoop)
{
    EXPECT_DOUBLE_EQ (positiveModulo (5.0, 4.0), 1.0);
    EXPECT_DOUBLE_EQ (positiveModulo (-1.0, 4.0), 3.0);
    // A loop length of zero or less has no positions to wrap into, so the answer is 0 instead of
    // the NaN that a division by zero would bring.
    EXPECT_DOUBLE_EQ (positiveModulo (3.0, 0.0), 0.0);
    EXPECT_DOUBLE_EQ (positiveModulo (3.0, -4.0), 0.0);
    // The result must stay below the length. Adding 4.0 to -1.0e-20 rounds to exactly 4.0 in a
    // double, which would lie outside the loop, so a plain "add the length if negative" is not
    // enough.
    EXPECT_LT (positiveModulo (-1.0e-20, 4.0), 4.0);
    // The remainder of infinity is NaN, which would fail every later comparison; 0 is expected
    // instead.
    EXPECT_DOUBLE_EQ (positiveModulo (std::numeric_limits<double>::infinity(), 4.0), 0.0);
}

//==============================================================================
namespace
{
// A processor playing C major [0, 4) and F major [4, 8) at 120 bpm, 48 kHz, 512-sample blocks
// (0.0213 beats per block).
class PreviewPlayback : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each starts with a fresh host and these
    // two chords, an 8-beat loop.
    void SetUp() override
    {
        host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } }, cMajorScale, 0);
    }

    // One block of the host, starting at ppq.
    std::string block (double ppq, bool playing = true, const std::vector<std::pair<juce::MidiMessage, int>>& events = {})
    {
        // The position has to be in place before run(), since the preview finds its due notes from
        // it.
        host.playHead.set (ppq, 120.0, playing);
        const auto sent = host.run (events);
        // Remembered so that playTo() can carry on from here.
        lastPpq = ppq;
        // This text has no beats, as the block is known. Other channels are marked, as in
        // "-48/ch2".
        return describe (sent, host.lastSamplePositions);
    }

    // The song plays on from the last block to ppq, block by block as a host plays it; what every
    // block sends is the answer.
    std::string playTo (double ppq)
    {
        std::string sent;

        // Stops half a block short of ppq, so that rounding cannot add a block almost on top of
        // the final one. The last step is thus between half a block and one and a half blocks
        // long.
        for (auto between = lastPpq + blockBeats; between < ppq - blockBeats / 2; between += blockBeats)
            sent += block (between);

        return sent + block (ppq);
    }

    // 120 bpm is 2 beats per second, so 512 samples at 48 kHz last 512 / 48000 * 2 = 0.0213 beats.
    static constexpr double blockBeats = 512.0 / 48000.0 * 2.0;
    double lastPpq = 0.0;

    ProcessorHarness host;
};
} // namespace

TEST_F (PreviewPlayback, PlaysTheDueNotesAtTheStartOfEachBlock)
{
    host.processor.startPreview();
    ASSERT_TRUE (host.processor.getPreview().isOn());

    // A note is due once the start of a block has reached its beat. The note at 0.125 is not sent
    // by the block at 0.1 and goes out with the one at 0.13, the first to start after it.
    EXPECT_EQ (block (0.0), "+60 ");
    EXPECT_EQ (block (0.1), "");
    EXPECT_EQ (block (0.13), "+64 ");
    EXPECT_EQ (block (0.3), "+67 ");
    EXPECT_EQ (block (4.01), "-60 -64 -67 +65 ");
    EXPECT_TRUE (host.processor.getSoundingNotes().isSounding (65));
    EXPECT_FALSE (host.processor.getSoundingNotes().isSounding (60));
}

TEST_F (PreviewPlayback, AtTheLoopWrapTheEndAndTheStartGoOutInOneBlock)
{
    host.processor.startPreview();
    block (4.0);
    // Steady blocks are needed here, because a jump of several beats counts as a seek and would
    // restart the chord. The block at 7.99 runs past beat 8, yet the note-offs due there wait for
    // the next block.
    EXPECT_EQ (playTo (7.99), "+69 +72 ");
    // 8.005 is 0.005 in the 8-beat map, so the events at the loop's end and those at its start are
    // both due, the end first.
    EXPECT_EQ (block (8.005), "-65 -69 -72 +60 ");
}

// A host loop that is not the map's own loop jumps back into the middle of the map: the chord found
// there starts again, and the chords between the two positions are not struck at once on the way.
TEST_F (PreviewPlayback, AHostJumpingBackStartsTheChordThereAgain)
{
    // Only notes already reached at the new position are struck: at 4.0 just 65, at 4.5 all three,
    // since the strum is over at 4.25. In the last case 15.99 lies at 7.99 in the map, so the jump
    // to 0 looks like the map's own wrap.
    const struct
    {
        const char* name;
        double before;
        double after;
        const char* expected;
    } cases[] = {
        { "a host loop inside the second chord", 5.99, 4.0, "-65 -69 -72 +65 " },
        { "a host loop into the middle of the second chord", 7.99, 4.5, "-65 -69 -72 +65 +69 +72 " },
        { "a host loop of two passes of the map", 15.99, 0.0, "-65 -69 -72 +60 " },
    };

    for (const auto& c : cases)
    {
        host.processor.startPreview();
        block (4.0);
        EXPECT_EQ (block (4.3), "+69 +72 ") << c.name;
        playTo (c.before);
        EXPECT_EQ (block (c.after), c.expected) << c.name;
        host.processor.getPreview().stop();
        // A stopped block lets the preview send its note-offs, so the next case begins in silence.
        block (c.after, false);
    }
}

// The playhead moved on while the song plays (a click further along the timeline): the chord found
// there starts, and the chords it skipped are not struck at once on the way.
TEST_F (PreviewPlayback, AHostSeekingForwardStartsTheChordThere)
{
    // Four chords of 4 beats make a 16-beat loop, leaving room to skip whole chords.
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 2, 5, 9 }, 2 }, { { 4, 7, 11 }, 4 }, { { 5, 9, 0 }, 5 } }, cMajorScale, 0);

    // All jumps start from beat 1.0. Going to 3.0 is a seek even within one chord, so its notes
    // end and are struck again; going to 1.9 is only 0.9 beats and must leave the sounding notes
    // alone.
    const struct
    {
        const char* name;
        double to;
        const char* expected;
    } cases[] = {
        { "over two chords to the last", 13.0, "-60 -64 -67 +65 +69 +72 " },
        { "to the next chord", 6.0, "-60 -64 -67 +62 +65 +69 " },
        { "within the chord it is in", 3.0, "-60 -64 -67 +60 +64 +67 " },
        { "less than a beat on, as a late block would", 1.9, "" },
    };

    for (const auto& c : cases)
    {
        host.processor.startPreview();
        block (0.0);
        EXPECT_EQ (playTo (1.0), "+64 +67 ") << c.name;
        EXPECT_EQ (block (c.to), c.expected) << c.name;
        host.processor.getPreview().stop();
        block (c.to, false);
    }
}

TEST_F (PreviewPlayback, StartingMidChordSoundsThatChordAtOnceWithoutNoteOffs)
{
    host.processor.startPreview();
    // The strum times 4, 4.125 and 4.25 have all passed at beat 5, so the three notes start
    // together. Nothing sounded before, so there is nothing to end.
    EXPECT_EQ (block (5.0), "+65 +69 +72 ");
    EXPECT_EQ (block (5.02), "");
}

TEST_F (PreviewPlayback, StartingJustBeforeAChordChangeWaitsForThatChord)
{
    // The chord lookup looks 0.02 beats ahead; the restart must not mistake that for a loop wrap.
    const struct
    {
        double start;
        double next;
        const char* expectedNext;
    } cases[] = {
        { 3.99, 4.01, "+65 " },
        { 7.99, 8.01, "+60 " },
        { 15.99, 16.01, "+60 " },
        { -0.005, 0.01, "+60 " },
    };

    // At 3.99 the lookup already sees 4.01 and finds the second chord, but its first note is not
    // due until beat 4, so the first block is silent. A start at -0.005 lies at 7.995 in the map
    // and waits for the first chord in the same way.
    for (const auto& c : cases)
    {
        host.processor.startPreview();
        EXPECT_EQ (block (c.start), "") << c.start;
        EXPECT_EQ (block (c.next), c.expectedNext) << c.start;
        host.processor.getPreview().stop();
        block (c.next, false);
    }
}

TEST_F (PreviewPlayback, PlaybackStartingOnAChordChangeSoundsItsFirstNote)
{
    host.processor.startPreview();
    // Stopped blocks at beat 4 must not use up the note due there, or the first playing block at
    // the same position would miss it.
    EXPECT_EQ (block (4.0, false), "");
    EXPECT_EQ (block (4.0, false), "");
    EXPECT_EQ (block (4.0), "+65 ");
}

TEST_F (PreviewPlayback, APlayedKeyStopsThePreviewBeforeItsOwnNote)
{
    host.processor.startPreview();
    block (0.0);
    block (0.3);

    // The key lands on 60, which the preview holds: its note-off must come first, or it would cut
    // the played note.
    EXPECT_EQ (block (0.32, true, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }),
               "-60 -64 -67 +60 ");
    // A played key switches the preview off for good rather than pausing it, so the block at 4.01
    // brings only the key's own note-off and no 65.
    EXPECT_FALSE (host.processor.getPreview().isOn());
    EXPECT_TRUE (host.processor.getSoundingNotes().isSounding (60));
    EXPECT_EQ (block (4.01, true, { { juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0), 0 } }), "-60 ");
    EXPECT_EQ (block (4.2), "");
}

TEST_F (PreviewPlayback, StartedWhileAKeyIsHeldItWaitsForTheRelease)
{
    // Key 50 goes out as 48, a tone of the first chord. Its note-off must name 48 too, even though
    // the second chord is current by the time of the release.
    block (0.3, true, { { juce::MidiMessage::noteOn (2, 50, (juce::uint8) 100), 0 } });
    host.processor.startPreview();
    EXPECT_EQ (block (0.35), "");
    EXPECT_EQ (block (4.1), "");
    EXPECT_EQ (block (4.11), "");
    // Once released, it goes on from the host's position: the notes that passed meanwhile stay silent.
    EXPECT_EQ (block (4.2, true, { { juce::MidiMessage::noteOff (2, 50, (juce::uint8) 0), 0 } }), "-48/ch2 +69 ");
    EXPECT_EQ (block (4.26), "+72 ");
    // No note-off for 65: it was due at beat 4 while the key was held, so it was not struck.
    EXPECT_EQ (block (8.01), "-69 -72 +60 ");
}

TEST_F (PreviewPlayback, EndsItsNotesWhenItCannotPlay)
{
    host.processor.startPreview();
    block (0.0);
    block (0.3);

    EXPECT_EQ (block (0.31, false), "-60 -64 -67 ") << "transport stop";
    EXPECT_EQ (block (0.0), "+60 ") << "restart";

    // Clears only the position; the transport still counts as playing. The sounding note ends, but
    // the preview keeps its place, so at 0.2 only 64 is struck and 60 does not return.
    host.playHead.ppq = {};
    EXPECT_EQ (describe (host.run(), host.lastSamplePositions), "-60 ") << "no position";
    EXPECT_EQ (block (0.2), "+64 ") << "with the position back it goes on from where it was";
    EXPECT_EQ (block (0.3), "+67 ");

    host.playHead.hasInfo = false;
    EXPECT_EQ (describe (host.run(), host.lastSamplePositions), "-64 -67 ") << "no playhead information stops it";
    // Unlike a missing position, missing information acts like a transport stop, so the next block
    // starts the chord afresh.
    EXPECT_EQ (block (4.01), "+65 ") << "restart in the second chord";
}

TEST_F (PreviewPlayback, StopAndSuppressionEndTheNotesAtTheNextBlock)
{
    host.processor.startPreview();
    block (0.0);
    block (0.3);

    // The return value is the state before the call: false here, true when the suppression is
    // lifted below.
    EXPECT_FALSE (host.processor.getPreview().setSuppressed (true));
    EXPECT_EQ (block (0.32), "-60 -64 -67 ");
    EXPECT_EQ (playTo (4.01), "");
    EXPECT_TRUE (host.processor.getPreview().setSuppressed (false));
    // Time runs on during suppression. The 65 due at beat 4 has passed unheard, so only 69, due at
    // 4.125, is struck.
    EXPECT_EQ (block (4.2), "+69 ");

    host.processor.getPreview().stop();
    EXPECT_FALSE (host.processor.getPreview().isOn());
    EXPECT_EQ (block (4.3), "-69 ");
    EXPECT_EQ (playTo (8.01), "");
}

TEST_F (PreviewPlayback, AnEditOrASnapModeChangeRestartsTheCurrentChord)
{
    host.processor.startPreview();
    block (0.0);
    block (0.3);

    // At 0.32 the new chord's whole strum, over at 0.25, has been reached, so its three notes
    // start together after the old ones end.
    host.useChords ({ { { 2, 5, 9 }, 2 }, { { 5, 9, 0 }, 5 } }, cMajorScale, 0);
    EXPECT_EQ (block (0.32), "-60 -64 -67 +62 +65 +69 ");

    host.processor.getSnapper().setSnapMode (SnapMode::root);
    EXPECT_EQ (block (0.34), "-62 -65 -69 +74 ");

    host.processor.getSnapper().setSnapMode (SnapMode::key);
    // At 0.36 the scale has reached its notes at 0, 0.125 and 0.25; 65 follows only at 0.375.
    EXPECT_EQ (block (0.36), "-74 +60 +62 +64 ");
}

TEST_F (PreviewPlayback, AnEditWhileSuppressedWaitsForTheEndOfTheDrag)
{
    host.processor.startPreview();
    block (0.0);
    host.processor.getPreview().setSuppressed (true);
    host.useChords ({ { { 2, 5, 9 }, 2 } }, cMajorScale, 0);
    EXPECT_EQ (block (0.1), "-60 ");
    EXPECT_EQ (block (0.2), "");
    host.processor.getPreview().setSuppressed (false);
    // Without the edit, notes passed during suppression would stay silent. The edit makes the
    // chord restart, so all three are struck here.
    EXPECT_EQ (block (0.3), "+62 +65 +69 ");
}

TEST_F (PreviewPlayback, StartingAgainWhileItPlaysLeavesNoNoteBehind)
{
    host.processor.startPreview();
    block (0.0);
    block (0.3);
    // The new timeline has no 60, 64 or 67, so their note-offs must come from what is sounding and
    // not from the new events.
    host.useChords ({ { { 2, 5, 9 }, 2 } }, cMajorScale, 0);
    host.processor.startPreview();
    EXPECT_EQ (block (0.32), "-60 -64 -67 +62 +65 +69 ");
}

TEST_F (PreviewPlayback, AnEmptyTimelineLeavesThePreviewOff)
{
    // A chord without notes gives no events, so there is nothing to start.
    host.useSingleChord ({}, -1);
    host.processor.startPreview();
    EXPECT_FALSE (host.processor.getPreview().isOn());
}

TEST (ProgressionPreviewLifecycle, TheConstructorStartsThePreviewAndPrepareToPlayStopsIt)
{
    TonvaleMistrelMidiFxProcessor processor;

    // Without a catalogue the constructor may have no progression to play, so the test is skipped
    // rather than failed.
    if (processor.getModel().getCatalogue().empty())
        GTEST_SKIP() << "no catalogue built in";

    EXPECT_TRUE (processor.getPreview().isOn());
    processor.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (processor.getPreview().isOn());
}

TEST_F (PreviewPlayback, TempoThatIsNotAPositiveNumberFallsBackTo120)
{
    host.processor.startPreview();

    for (const double bpm : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        host.playHead.set (0.0, bpm, true);
        const auto sent = host.run();
        ASSERT_EQ (describe (sent, host.lastSamplePositions), "+60 ") << bpm;
        // Ends the 60 in a stopped block, so that each tempo begins from silence and must produce
        // "+60 " again.
        host.playHead.set (0.0, bpm, false);
        host.run();
    }
}

//==============================================================================
namespace
{
// Drives long random runs and checks, per note, that the preview's note-ons and note-offs
// alternate: a note-off only for a sounding note, a note-on only for a silent one, and nothing left
// sounding once the preview is stopped.
class PreviewNoteBalance
{
public:
    // The seed is kept beside the generator because the failure messages print it, to repeat a
    // failing run. The standard does not fix the results of its distributions, so a seed may give
    // another run with another standard library.
    explicit PreviewNoteBalance (unsigned randomSeed)
        : random (randomSeed),
          seed (randomSeed)
    {
    }

    void run (int blocks)
    {
        host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } }, cMajorScale, 0);
        host.processor.startPreview();

        for (int i = 0; i < blocks && ! ::testing::Test::HasFatalFailure(); ++i)
        {
            actBetweenBlocks();
            runBlock();
        }

        // The key goes first, so that its note-off is sent in the same last block as the
        // preview's.
        if (heldKey >= 0)
            releaseKey();

        host.processor.getPreview().stop();
        runBlock();

        for (int note = 0; note < 128; ++note)
            EXPECT_FALSE (sounding[(size_t) note]) << "note " << note << " left sounding, seed " << seed;

        // Guards against a run in which the preview played nothing, which would pass the balance
        // checks without testing them.
        EXPECT_GT (noteOns, 0) << "seed " << seed;
    }

private:
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }
    // Both ends are included, so callers pass size - 1. The range must not be empty: lo above hi
    // is undefined.
    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); }

    // Each pitch class is in with a chance of 0.3, about 3.6 notes on average. A chord may come
    // out empty, which edit() relies on to try silent chords.
    std::vector<int> randomChord()
    {
        std::vector<int> pitchClasses;

        for (int pc = 0; pc < 12; ++pc)
            if (chance (0.3))
                pitchClasses.push_back (pc);

        return pitchClasses;
    }

    void edit()
    {
        switch (pick (0, 4))
        {
            case 0:
            {
                std::vector<std::pair<std::vector<int>, int>> chords;

                for (int i = pick (1, 4); i > 0; --i)
                {
                    auto chord = randomChord();
                    // The empty check must come first, as pick (0, -1) is not allowed. The root
                    // has to be read before the chord is moved into the list on the next line.
                    const int root = chord.empty() || chance (0.2) ? -1 : chord[(size_t) pick (0, (int) chord.size() - 1)];
                    chords.emplace_back (std::move (chord), root);
                }

                host.useChords (chords, chance (0.5) ? cMajorScale : std::vector<int>(), pick (-1, 11));
                break;
            }
            case 1:
                host.processor.getSnapper().setSnapMode (allSnapModes[(size_t) pick (0, numSnapModes - 1)]);
                break;
            case 2:
                // An empty catalogue would also make the range for pick() empty.
                if (! host.processor.getModel().getCatalogue().empty())
                    host.processor.getModel().selectPattern (pick (0, (int) host.processor.getModel().getCatalogue().size() - 1), pick (0, 11), pick (1, 8));
                break;
            case 3:
                host.processor.getModel().setLoopBars (pick (1, 8));
                break;
            default:
                host.processor.getModel().setUseCustomProgression (chance (0.5));
                break;
        }
    }

    void actBetweenBlocks()
    {
        // A key is released before the transport stops (see runBlock).
        const bool keyHeld = heldKey >= 0;

        if (! keyHeld && chance (0.02))
            playing = ! playing;

        // Reaches before beat 0 and far past the end of a short loop, to try negative positions
        // and several passes.
        if (chance (0.01))
            ppq = std::uniform_real_distribution<double> (-6.0, 40.0) (random);

        if (chance (0.01))
        {
            const double tempi[] = { 60.0, 120.0, 97.3, 300.0, 0.0, -90.0,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity() };
            bpm = tempi[pick (0, 7)];
        }

        if (chance (0.01))
            edit();

        if (chance (0.005))
            host.processor.startPreview();

        if (chance (0.002))
            host.processor.getPreview().stop();

        if (chance (0.005))
            host.processor.getPreview().setSuppressed (! host.processor.getPreview().isSuppressed());

        if (chance (0.002))
        {
            // Includes rates no device has, and the block size may be 0. The record of sounding
            // notes is not cleared here, so a note struck before the call still needs its
            // note-off.
            const double rates[] = { 44100.0, 48000.0, 96000.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() };
            host.processor.prepareToPlay (rates[pick (0, 5)], pick (0, 1024));
        }

        positionKnown = ! chance (0.01);
        // Lost information acts like a transport stop, so it is not tried while a key is held.
        infoKnown = keyHeld || ! chance (0.005);
    }

    void releaseKey()
    {
        // Only queues the note-off, which goes out with the next block. Position 0 is valid for a
        // block of any length.
        pendingKeyEvents.push_back ({ juce::MidiMessage::noteOff (2, heldKey, (juce::uint8) 0), 0 });
        heldKey = -1;
    }

    void runBlock()
    {
        // Played keys go in on channel 2 and are never held across a transport stop, so every
        // message on channel 1 comes from the preview.
        const int samples = chance (0.01) ? 0 : pick (1, 1024);

        if (heldKey >= 0 && chance (0.05))
            releaseKey();
        else if (heldKey < 0 && playing && chance (0.003))
            pendingKeyEvents.push_back ({ juce::MidiMessage::noteOn (2, heldKey = pick (40, 80), (juce::uint8) 90), pick (0, juce::jmax (0, samples - 1)) });
        host.playHead.set (ppq, bpm, playing);
        // Set after playHead.set(), which makes information and position available again; the
        // other way round the gaps would be lost.
        host.playHead.hasInfo = infoKnown;

        if (! positionKnown)
            host.playHead.ppq = {};

        const auto sent = host.run (pendingKeyEvents, samples);
        // The queue must be emptied after each block, or the same key events would be sent again.
        pendingKeyEvents.clear();

        // A block of 0 samples counts as one of the prepared size, both for the allowed positions
        // and for the time that passes.
        const int blockLength = samples > 0 ? samples : host.processor.getPreparedBlockSize();

        for (size_t i = 0; i < sent.size(); ++i)
        {
            const auto& m = sent[i];
            EXPECT_GE (host.lastSamplePositions[i], 0);
            EXPECT_LT (host.lastSamplePositions[i], juce::jmax (1, blockLength));

            if (m.getChannel() != 1)
                continue;

            // A reference, so the state is updated even after a failed check and keeps following
            // what was really sent.
            auto& isOn = sounding[(size_t) m.getNoteNumber()];

            if (m.isNoteOn())
            {
                EXPECT_FALSE (isOn) << "second note-on for " << m.getNoteNumber() << ", seed " << seed;
                isOn = true;
                ++noteOns;
            }
            else if (m.isNoteOff())
            {
                EXPECT_TRUE (isOn) << "note-off for silent " << m.getNoteNumber() << ", seed " << seed;
                isOn = false;
            }
        }

        if (playing)
        {
            const double effectiveBpm = std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0;
            // Uses the rate the processor settled on, not the one passed in, because a rate of 0
            // or NaN would ruin ppq for the rest of the run. For example, 512 samples at 120 bpm
            // and 48 kHz add 512 * 120 / 60 / 48000 = 0.0213 beats.
            ppq += blockLength * effectiveBpm / 60.0 / host.processor.getPreparedSampleRate();
        }
    }

    std::mt19937 random;
    unsigned seed = 0;
    ProcessorHarness host;
    // Covers channel 1 only, indexed by note number.
    std::array<bool, 128> sounding {};
    std::vector<std::pair<juce::MidiMessage, int>> pendingKeyEvents;
    double ppq = 0.0;
    double bpm = 120.0;
    bool playing = true;
    bool positionKnown = true;
    bool infoKnown = true;
    // The key as played, not the note it was turned into; -1 when none is held.
    int heldKey = -1;
    int noteOns = 0;
};
} // namespace

TEST (ProgressionPreviewProperty, EveryNoteOnGetsExactlyOneNoteOffOverLongRandomRuns)
{
    // Each seed gets its own processor, so no state carries over. The loop ends at the first
    // failing seed, which keeps its messages from being buried under those of later runs.
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        PreviewNoteBalance balance (seed);
        balance.run (20000);

        if (::testing::Test::HasFailure())
            break;
    }
}

// This thread runs the blocks while a second one changes the preview, as a user interface would.
// The actions come from a fixed seed, but their timing against the blocks differs from run to run.
TEST (ProgressionPreviewProperty, NotesStayBalancedWhileTheMessageThreadStartsAndStopsIt)
{
    ProcessorHarness host;
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 }, { { 7, 11, 2 }, 7 } }, cMajorScale, 0);
    std::atomic<bool> done { false };

    std::thread messageThread ([&] {
        std::mt19937 random (7);

        while (! done.load())
        {
            switch (random() % 4)
            {
                case 0:
                    host.processor.startPreview();
                    break;
                case 1:
                    host.processor.getPreview().stop();
                    break;
                case 2:
                    host.processor.getPreview().setSuppressed (random() % 2 == 0);
                    break;
                default:
                    host.processor.getSnapper().setSnapMode (allSnapModes[(size_t) (random() % numSnapModes)]);
                    break;
            }

            std::this_thread::yield();
        }
    });

    std::array<bool, 128> sounding {};
    double ppq = 0.0;

    for (int i = 0; i < 20000; ++i)
    {
        // Stops the transport for one block in 997, the first included, so that stops and restarts
        // also meet the other thread's calls.
        host.playHead.set (ppq, 120.0, i % 997 != 0);
        ppq += 0.0213;

        for (const auto& m : host.run())
        {
            if (m.isNoteOn())
            {
                // std::exchange stores the new state and returns the old one, so the check sees
                // whether the note was already sounding. No keys are played here, so every message
                // belongs to the preview.
                EXPECT_FALSE (std::exchange (sounding[(size_t) m.getNoteNumber()], true)) << m.getNoteNumber();
            }
            else if (m.isNoteOff())
            {
                EXPECT_TRUE (std::exchange (sounding[(size_t) m.getNoteNumber()], false)) << m.getNoteNumber();
            }
        }
    }

    done.store (true);
    // Joined before the stop, or a late startPreview() could switch the preview on again. It must
    // also end before host and done, which the lambda holds by reference, are destroyed.
    messageThread.join();
    host.processor.getPreview().stop();

    // This last block carries the note-offs for whatever sounded when the preview stopped; a note
    // still marked afterwards was left hanging.
    for (const auto& m : host.run())
        if (m.isNoteOff())
            sounding[(size_t) m.getNoteNumber()] = false;

    EXPECT_EQ (std::count (sounding.begin(), sounding.end(), true), 0);
}
