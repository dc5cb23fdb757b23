/*
 * Changes the chord progression through the model's calls and compares what is then published
 * (chord timeline, scale, generation count, saved state) with hand-worked numbers. A completed
 * change rebuilds the timeline and raises the generation by one, while a refused call leaves both
 * alone, so the count shows whether a rebuild took place. Catalogue patterns and custom chords are
 * kept apart, and the mode decides which of them the live timeline plays; a test must be in the
 * right mode before it drags a boundary. Some tables build a new processor for each row, while
 * others run their rows on one processor and first select a pattern or loop length to clear what
 * the row before left.
 */
#include "processor/progression/SharedPatternCatalogue.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"
#include "theory/SnapPitchClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// Gives the length of each segment in beats, in playing order, so a test can check timing without
// spelling out notes and roots. An empty timeline gives an empty list.
std::vector<double> segmentLengths (const ChordTimeline& timeline)
{
    std::vector<double> lengths;

    for (const auto& segment : timeline.segments)
        lengths.push_back (segment.endBeat - segment.startBeat);

    return lengths;
}

// GoogleTest builds a new fixture object for each TEST_F, so each of these tests starts with its
// own processor in the default state. That is why the first one can expect a generation of exactly
// 1.
class Progression : public ::testing::Test
{
protected:
    // Returns the index of the first catalogue pattern that the predicate accepts, or -1 when
    // there is none. A -1 cast to size_t becomes a huge index, so check the result before using it
    // to index the catalogue.
    int findPattern (const std::function<bool (const ProgressionPattern&)>& matches) const
    {
        for (size_t i = 0; i < processor.getModel().getCatalogue().size(); ++i)
            if (matches (processor.getModel().getCatalogue()[i]))
                return (int) i;

        return -1;
    }

    // A four-chord pattern of equal 384-tick chords, the shape of most of the catalogue.
    int evenFourChordPattern() const
    {
        return findPattern ([] (const ProgressionPattern& p) {
            return p.chordCount == 4 && p.chordDurationsTicks == std::vector<int> { 384, 384, 384, 384 };
        });
    }

    // Takes a new copy of the live timeline at each call, so it has to be called after the change
    // under test; an earlier result does not follow later edits.
    std::vector<double> liveLengths() const { return segmentLengths (processor.getModel().getChordTimelineCopy()); }

    // Replaces the custom chords by their notes. The tests that use it go straight on to read the
    // custom chords from the live timeline, so they rely on this call leaving custom mode on.
    void setCustomChords (const std::vector<std::vector<int>>& chords)
    {
        replaceCustomChordNotes (processor, chords);
    }

    TonvaleMistrelMidiFxProcessor processor;
};
} // namespace

TEST_F (Progression, StartsWithTheDefaultProgression)
{
    // The index is asserted, not just expected, because the lines below describe this one pattern
    // and would mean nothing for another.
    ASSERT_EQ (processor.getModel().getSelection().patternIndex, 162);
    const auto& pattern = processor.getModel().getCatalogue()[162];
    EXPECT_EQ (pattern.id, "167A_natural_minor_Emotional-Uplifting");
    EXPECT_EQ (pattern.qualityFolder, "extended");
    EXPECT_EQ (processor.getModel().getSelection().keyOffset, 0);
    EXPECT_EQ (processor.getModel().getSelection().loopBars, 2);
    EXPECT_FALSE (processor.getModel().isCustomMode());
    // Construction publishes one timeline, not one for each default it sets.
    EXPECT_EQ (processor.getModel().getTimelineGeneration(), 1);

    const auto timeline = processor.getModel().getChordTimelineCopy();
    // Pitch classes are listed in ascending order, so the root has to be stored separately: the
    // second chord has root 8, yet its list begins with 0. Two bars of four beats give the 8 beats
    // that the three chords share as 4, 2 and 2.
    const std::vector<ChordSegment> expected = {
        { 0.0, 4.0, { 0, 2, 3, 7 }, 0 },
        { 4.0, 6.0, { 0, 2, 3, 8 }, 8 },
        { 6.0, 8.0, { 2, 3, 5, 10 }, 10 },
    };
    EXPECT_EQ (timeline.segments, expected);
    EXPECT_EQ (timeline.loopLengthBeats, 8.0);

    const auto scale = processor.getModel().getScaleSnapshot();
    EXPECT_EQ (scale.scalePitchClasses, (std::vector<int> { 0, 2, 3, 5, 7, 8, 10 }));
    EXPECT_EQ (scale.keyPitchClass, 0);
}

TEST_F (Progression, DefaultProgressionAtEveryLoopLengthAndRotation)
{
    struct Case
    {
        int bars;
        int rotation;
        std::vector<double> lengths;
        std::vector<int> roots;
    };

    // Lengths travel with their chords. At 4 bars the unrotated order is 0, 8, 10 with 8, 4 and 4
    // beats; a rotation of -1 brings the last chord to the front, giving 10, 0, 8 with 4, 8 and 4.
    const Case cases[] = {
        { 1, 0, { 2, 1, 1 }, { 0, 8, 10 } },
        { 2, 0, { 4, 2, 2 }, { 0, 8, 10 } },
        { 4, 0, { 8, 4, 4 }, { 0, 8, 10 } },
        { 8, 0, { 16, 8, 8 }, { 0, 8, 10 } },
        { 2, 1, { 2, 2, 4 }, { 8, 10, 0 } },
        { 4, -1, { 4, 8, 4 }, { 10, 0, 8 } },
        { 8, 5, { 8, 16, 8 }, { 10, 0, 8 } }, // five steps of three chords is two
    };

    for (const auto& c : cases)
    {
        // Selecting the pattern again puts the rotation back to zero, so the steps of one row do
        // not add to those of the next. Otherwise the -1 after the row with 1 would end unrotated.
        processor.getModel().selectPattern (162, 0, c.bars);
        processor.getModel().rotateProgression (c.rotation);
        const auto timeline = processor.getModel().getChordTimelineCopy();
        EXPECT_EQ (segmentLengths (timeline), c.lengths) << c.bars << " bars, rotation " << c.rotation;

        std::vector<int> roots;
        for (const auto& segment : timeline.segments)
            roots.push_back (segment.rootPitchClass);

        EXPECT_EQ (roots, c.roots) << c.bars << " bars, rotation " << c.rotation;
    }
}

// Each row starts from a fresh instance (the default pattern: 3 chords with the roots 0, 8 and 10,
// at 2 bars), sets something up, makes one change and checks what the change kept and dropped.
TEST (ProgressionModelChanges, WhatEachChangeKeepsAndDrops)
{
    using Processor = TonvaleMistrelMidiFxProcessor;
    using Action = std::function<void (Processor&)>;

    // One row of the table, run as setUp, change, check on the same processor. A failed ASSERT
    // inside one of these functions returns from that function alone, so the later steps of the
    // row still run.
    struct Case
    {
        const char* what;
        Action setUp;
        Action change;
        Action check;
    };

    // Lists the roots in playing order, which is enough to tell the rotations of the default
    // pattern apart because its three roots differ.
    const auto roots = [] (const Processor& p) {
        std::vector<int> list;

        for (const auto& segment : p.getModel().getChordTimelineCopy().segments)
            list.push_back (segment.rootPitchClass);

        return list;
    };
    // Stores three custom chords and then makes sure custom mode is on. Rows that rotate or drag
    // custom chords need this first, since those calls are refused without chords or in pattern
    // mode.
    const auto threeCustomChords = [] (Processor& p) {
        replaceCustomChordNotes (p, { { 0, 4, 7 }, { 5, 9, 0 }, { 7, 11, 2 } });
        p.getModel().setUseCustomProgression (true);
    };
    // A function that does nothing, for rows without preparation. An empty std::function would
    // throw when called.
    const auto none = [] (Processor&) {};

    const Case cases[] = {
        { "rotating a pattern counts the steps taken", none,
          [] (Processor& p) {
              for (int i = 0; i < 5; ++i)
                  p.getModel().rotateProgression (1);
          },
          [&] (Processor& p) {
              // The count keeps the raw number of steps and is not reduced by the chord count.
              // Five steps over three chords play like 5 % 3 = 2, so the third chord, root 10,
              // comes first.
              EXPECT_EQ (p.getModel().getPatternRotation(), 5);
              EXPECT_EQ (roots (p), (std::vector<int> { 10, 0, 8 }));
          } },
        { "setting the rotation count plays the chords in that order", none,
          [] (Processor& p) { p.getModel().setPatternRotation (4); },
          [&] (Processor& p) {
              // The same rule for a count set directly: 4 stays stored as 4, and 4 % 3 = 1 puts
              // the second chord, root 8, in front.
              EXPECT_EQ (p.getModel().getPatternRotation(), 4);
              EXPECT_EQ (roots (p), (std::vector<int> { 8, 10, 0 }));
          } },
        { "the rotation count stops at its bound", [] (Processor& p) { p.getModel().setPatternRotation (maxPatternRotationSteps); },
          [] (Processor& p) { p.getModel().rotateProgression (1); },
          [&] (Processor& p) {
              EXPECT_EQ (p.getModel().getPatternRotation(), maxPatternRotationSteps);
              // Only the number of chords is checked here, as their order depends on the remainder
              // of the bound. The next row starts from the largest int, where adding a step to an
              // unlimited count would overflow.
              EXPECT_EQ (roots (p).size(), 3u);
          } },
        { "a count beyond the bound is brought back within it", [] (Processor& p) { p.getModel().setPatternRotation (std::numeric_limits<int>::max()); },
          [] (Processor& p) { p.getModel().rotateProgression (1); },
          [] (Processor& p) { EXPECT_EQ (p.getModel().getPatternRotation(), maxPatternRotationSteps); } },
        { "selecting another pattern leaves custom mode", threeCustomChords,
          [] (Processor& p) { p.getModel().selectPattern (0, 0, 2); },
          [&] (Processor& p) {
              // Selecting a different pattern changes what plays but does not delete the custom
              // chords: the timeline has the chord count of pattern 0, while the three stored
              // chords are still there to go back to.
              EXPECT_FALSE (p.getModel().isCustomMode());
              EXPECT_EQ (p.getModel().getChordTimelineCopy().segments.size(), (size_t) p.getModel().getCatalogue()[0].chordCount);
              EXPECT_EQ (p.getModel().getCustomChordCount(), 3);
          } },
        { "selecting the shown pattern again keeps custom mode", threeCustomChords,
          [] (Processor& p) { p.getModel().selectPattern (p.getModel().getSelection().patternIndex, 0, 4); },
          [] (Processor& p) {
              // The pattern index is unchanged and just the loop length differs, so this is not
              // taken as choosing another pattern, and the first custom chord still plays.
              EXPECT_TRUE (p.getModel().isCustomMode());
              EXPECT_EQ (p.getModel().getChordTimelineCopy().segments.front().pitchClasses, (std::vector<int> { 0, 4, 7 }));
          } },
        { "switching custom mode on resets the rotation offset",
          [&] (Processor& p) {
              // The offset outlives switching custom mode off, which the ASSERT confirms. Without
              // that, the final check for 0 could pass even if switching on reset nothing.
              threeCustomChords (p);
              p.getModel().rotateCustomChords (1);
              p.getModel().setUseCustomProgression (false);
              ASSERT_EQ (p.getModel().getCustomRotationOffset(), 1);
          },
          [] (Processor& p) { p.getModel().setUseCustomProgression (true); },
          [] (Processor& p) { EXPECT_EQ (p.getModel().getCustomRotationOffset(), 0); } },
        { "switching custom mode on while it is on keeps the offset",
          [&] (Processor& p) {
              // Custom mode is already on, so the change is no real switch and the reset of the
              // row above must not happen.
              threeCustomChords (p);
              p.getModel().rotateCustomChords (1);
          },
          [] (Processor& p) { p.getModel().setUseCustomProgression (true); },
          [] (Processor& p) { EXPECT_EQ (p.getModel().getCustomRotationOffset(), 1); } },
        { "a key change in custom mode transposes the remembered key scale",
          [] (Processor& p) {
              // The fork stores the scale of the shown pattern as the remembered key scale. It is
              // checked before the change so that the transposed scale has a known starting point.
              p.getModel().forkPatternToCustomChords();
              p.getModel().setUseCustomProgression (true);
              ASSERT_EQ (p.getModel().getCustomChords().rememberedKeyScale, (std::vector<int> { 0, 2, 3, 5, 7, 8, 10 }));
          },
          [] (Processor& p) { p.getModel().selectPattern (p.getModel().getSelection().patternIndex, 3, 2); },
          [] (Processor& p) {
              // Each entry moves up by 3 and wraps at 12, so the last one, 10, becomes 13 - 12 =
              // 1. The order of the list is kept and not sorted again, hence the 1 at the end.
              const std::vector<int> scale { 3, 5, 6, 8, 10, 11, 1 };
              EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyScale, scale);
              EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyTonic, 3);
              EXPECT_EQ (p.getModel().getScaleSnapshot().scalePitchClasses, scale);
          } },
        { "a new loop length drops dragged custom lengths",
          [&] (Processor& p) {
              // Three chords at 2 bars start as 4, 2 and 2 beats, so moving the first boundary
              // from beat 4 towards 6 is a real drag and sets the flag that the loop change then
              // has to clear.
              threeCustomChords (p);
              p.getModel().moveCustomChordBoundary (0, 6.0);
              ASSERT_TRUE (p.getModel().getCustomChords().timingDragged);
          },
          [] (Processor& p) { p.getModel().setLoopBars (1); },
          [] (Processor& p) {
              EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty());
              EXPECT_FALSE (p.getModel().getCustomChords().timingDragged);
              EXPECT_EQ (p.getModel().getChordTimelineCopy().loopLengthBeats, 4.0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each row keeps modes, rotations and custom chords from leaking into
        // the next one.
        Processor processor;
        c.setUp (processor);
        c.change (processor);
        c.check (processor);
    }
}

TEST_F (Progression, KeyOffsetMovesChordsAndScale)
{
    processor.getModel().selectPattern (162, 3, 2);
    const auto timeline = processor.getModel().getChordTimelineCopy();
    // The first chord { 0, 2, 3, 7 } moved up by 3, as are its root and the key.
    EXPECT_EQ (timeline.segments[0].pitchClasses, (std::vector<int> { 3, 5, 6, 10 }));
    EXPECT_EQ (timeline.segments[0].rootPitchClass, 3);
    EXPECT_EQ (processor.getModel().getScaleSnapshot().keyPitchClass, 3);

    // Offsets beyond an octave, and negative ones, name the same key.
    processor.getModel().selectPattern (162, -9, 2);
    // Both offsets reduce to 3: -9 + 12 = 3, and below 15 - 12 = 3. The complete segments are
    // compared, so notes and roots must match as well as the key.
    EXPECT_EQ (processor.getModel().getChordTimelineCopy().segments, timeline.segments);
    processor.getModel().selectPattern (162, 15, 2);
    EXPECT_EQ (processor.getModel().getChordTimelineCopy().segments, timeline.segments);
    processor.getModel().selectPattern (162, std::numeric_limits<int>::min(), 2);
    // In C++ the remainder of a negative number is negative or zero, so 12 is added before the
    // second remainder. For the smallest int the first remainder is -8 and the key is 4; negating
    // that int instead would overflow.
    EXPECT_EQ (processor.getModel().getScaleSnapshot().keyPitchClass, ((std::numeric_limits<int>::min() % 12) + 12) % 12);
}

TEST_F (Progression, RejectedCallsChangeNothingAndDoNotRebuild)
{
    const int generation = processor.getModel().getTimelineGeneration();
    const auto timeline = processor.getModel().getChordTimelineCopy();
    const int size = (int) processor.getModel().getCatalogue().size();

    // The key offset 5 and the 4 bars differ from the current 0 and 2, so a call that stored them
    // before refusing the index would show in the checks below.
    processor.getModel().selectPattern (-1, 5, 4);
    processor.getModel().selectPattern (size, 5, 4);
    processor.getModel().movePatternChordBoundary (2, 3.0); // the last chord has no boundary after it
    processor.getModel().movePatternChordBoundary (-1, 3.0);
    processor.getModel().moveCustomChordBoundary (0, 3.0); // pattern mode
    processor.getModel().transposeCustomChords (-12);
    processor.getModel().rotateCustomChords (1); // no custom chords

    // An unchanged generation proves more than an equal timeline: a rebuild that happened to give
    // the same chords would still raise the count.
    EXPECT_EQ (processor.getModel().getTimelineGeneration(), generation);
    EXPECT_EQ (processor.getModel().getChordTimelineCopy().segments, timeline.segments);
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, 162);
    EXPECT_EQ (processor.getModel().getSelection().keyOffset, 0);
}

// One change publishes one chord map, so the audio thread never snaps to a half-made one.
TEST_F (Progression, EveryCompletedChangeCountsOneGeneration)
{
    // Saved before any of the operations, so restoring it later brings back the default
    // progression in one step, although it sets several values at once.
    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    ChordDetectionResult detection;
    detection.ok = true;
    detection.loopBars = 1;
    // Two chords of two beats each fill the one detected bar. The values of a chord are its pitch
    // classes, its root, and its start and end beat.
    detection.chords = { { { 0, 4, 7 }, 0, 0.0, 2.0 }, { { 2, 7, 11 }, 7, 2.0, 4.0 } };

    // The operations run in this order on one processor, each on what the ones before left. The
    // boundary drag needs pattern mode, so it comes before the switch to custom mode, and the last
    // toggle edits the second of the detected chords.
    const std::function<void()> operations[] = {
        [&] { processor.getModel().selectPattern (162, 2, 4); },
        [&] { processor.getModel().rotateProgression (1); },
        [&] { processor.getModel().setPatternRotation (4); },
        [&] { processor.setStateInformation (savedState.getData(), (int) savedState.getSize()); },
        [&] { processor.getModel().movePatternChordBoundary (0, 3.0); },
        [&] { processor.getModel().resetPatternTiming(); },
        [&] { processor.getModel().setLoopBars (8); },
        [&] { processor.getModel().setUseCustomProgression (true); },
        [&] { processor.getModel().clearCustomChords(); },
        [&] { processor.getModel().setCustomChordNotes (0, { 0, 4, 7 }); },
        [&] { processor.getModel().addCustomChord(); },
        [&] { processor.getModel().clearCustomChordDurations(); },
        [&] { processor.getModel().applyDetectedChords (detection, "x.mid"); },
        [&] { processor.getModel().toggleCustomChordNote (1, 9); },
    };

    for (size_t i = 0; i < std::size (operations); ++i)
    {
        // Read again before each operation, so a failure points to the operation that caused it:
        // no rebuild gives the same number, and two give one too many.
        const int before = processor.getModel().getTimelineGeneration();
        operations[i]();
        EXPECT_EQ (processor.getModel().getTimelineGeneration(), before + 1) << "operation " << i;
    }
}

// A chord-map click as one change: the same progression, mode and saved state as forking the shown
// pattern, setting the chord's notes and switching to custom mode one after the other, but one rebuild.
TEST (ProgressionModelToggle, ACellToggleEqualsForkSetAndSwitchWithOneRebuild)
{
    // One row: how to prepare both models, which cell is clicked, and whether the click is
    // expected to add the note or take it out. Without a catalogue the model has no pattern to
    // fork.
    struct Case
    {
        const char* what;
        bool withCatalogue;
        std::function<void (ProgressionModel&)> setUp;
        int chordIndex;
        int pitchClass;
        bool adds;
    };

    // The chords have to be loaded first, since a rotation without custom chords is refused. The
    // one step leaves an offset that the click must keep.
    const auto useCustomChords = [] (ProgressionModel& model) {
        model.loadCustomChords ({ { 0, 4, 7 }, { 5, 9 } });
        model.rotateCustomChords (1);
    };

    // In the default pattern chord 1 is { 0, 2, 3, 8 }, so clicking 7 adds it. Rotated by one step
    // that chord becomes chord 0, and clicking 2 leaves { 0, 3, 8 }. Taking the 4 out of { 4 }
    // leaves a chord with no notes.
    const Case cases[] = {
        { "pattern mode: the shown pattern is forked", true, [] (ProgressionModel&) {}, 1, 7, true },
        { "pattern mode, a rotated pattern: a note taken out", true, [] (ProgressionModel& m) { m.rotateProgression (1); }, 0, 2, false },
        { "custom mode, a rotated progression: the rotation stays", true, useCustomChords, 1, 2, true },
        { "custom mode: the only note of a chord taken out", true, [] (ProgressionModel& m) { m.loadCustomChords ({ { 4 } }); }, 0, 4, false },
        { "custom mode: a click past the last chord edits the last slot", true, useCustomChords, 11, 2, true },
        { "no pattern: the custom chords shown in pattern mode", false,
          [] (ProgressionModel& m) {
              // With custom mode off and no pattern selected, the chord count is 0 and nothing is
              // forked, so the click has to edit the custom chords already stored.
              m.loadCustomChords ({ { 0, 4, 7 }, { 5, 9 } });
              m.setUseCustomProgression (false);
          },
          1, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto catalogue = c.withCatalogue ? *getSharedPatternCatalogue() : std::vector<ProgressionPattern> {};
        // Both processors get the same catalogue and the same preparation, so any difference at
        // the end comes from the one call against the three steps.
        TonvaleMistrelMidiFxProcessor toggled { catalogue };
        TonvaleMistrelMidiFxProcessor stepwise { catalogue };
        c.setUp (toggled.getModel());
        c.setUp (stepwise.getModel());

        // The three steps as they were taken one after the other.
        auto& model = stepwise.getModel();
        int slot = c.chordIndex;

        // A fork is made only in pattern mode with at least one chord to copy. It must come before
        // the edit, because it replaces the custom chords that the edit works on. The clicked
        // index then wraps round the pattern's chords: with three chords, index 4 means chord 1.
        if (const int chords = model.getSelectedPattern().chordCount; ! model.isCustomMode() && chords >= 1)
        {
            model.forkPatternToCustomChords();
            slot = c.chordIndex % chords;
        }

        // Unlike the wrap above, an index beyond the available slots is held at the last one. This
        // keeps the click on chord 11 within range.
        slot = juce::jmin (slot, maxCustomChords - 1);
        auto notes = model.getCustomChordNotes (slot);

        if (c.adds)
            notes.push_back (c.pitchClass);
        else
            notes.erase (std::remove (notes.begin(), notes.end(), c.pitchClass), notes.end());

        model.setCustomChordNotes (slot, notes);
        // Switching on comes last. From pattern mode this resets the custom rotation; when custom
        // mode is already on it keeps the offset, so the rotated rows stay comparable.
        model.setUseCustomProgression (true);

        const int before = toggled.getModel().getTimelineGeneration();
        // The toggle returns true when it put the note in and false when it took the note out.
        EXPECT_EQ (toggled.getModel().toggleCustomChordNote (c.chordIndex, c.pitchClass), c.adds);
        EXPECT_EQ (toggled.getModel().getTimelineGeneration(), before + 1) << "one rebuild, one published chord map";

        EXPECT_TRUE (toggled.getModel().isCustomMode());
        EXPECT_EQ (toggled.getModel().getChordTimelineCopy().segments, stepwise.getModel().getChordTimelineCopy().segments);
        EXPECT_EQ (toggled.getModel().getScaleSnapshot().scalePitchClasses, stepwise.getModel().getScaleSnapshot().scalePitchClasses);

        // The saved bytes also cover what the timeline does not show, such as stored roots,
        // remembered key and rotation. MemoryBlock compares both size and content.
        juce::MemoryBlock toggledState, stepwiseState;
        toggled.getStateInformation (toggledState);
        stepwise.getStateInformation (stepwiseState);
        EXPECT_EQ (toggledState, stepwiseState);
    }
}

TEST_F (Progression, DraggingAPatternBoundary)
{
    const int index = evenFourChordPattern();
    ASSERT_GE (index, 0);
    const auto id = processor.getModel().getCatalogue()[(size_t) index].id;

    // The boundary is numbered by the chord before it, and the beat counts from the start of the
    // loop. The ticks are what is stored, and the beats are what plays at that loop length.
    struct Case
    {
        int bars;
        int boundary;
        double beat;
        std::vector<int> ticks;
        std::vector<double> beats;
    };

    // The four chords hold 1536 ticks, so at 4 bars one beat is 96 ticks. Beat 5.3 snaps to 5.5,
    // which is 528 ticks and leaves 768 - 528 = 240 for the next chord. Far-off beats stop 24
    // ticks from the neighbouring boundary, giving 744 and 24. Converting 1.0e300 to an int is
    // undefined in C++, so it has to be limited while still a double.
    const Case cases[] = {
        { 4, 0, 5.3, { 528, 240, 384, 384 }, { 5.5, 2.5, 4, 4 } },
        { 2, 0, 2.6, { 480, 288, 384, 384 }, { 2.5, 1.5, 2, 2 } },
        { 4, 0, 20.0, { 744, 24, 384, 384 }, { 7.75, 0.25, 4, 4 } },
        { 4, 1, -7.0, { 384, 24, 744, 384 }, { 4, 0.25, 7.75, 4 } },
        { 4, 2, 1.0e300, { 384, 384, 744, 24 }, { 4, 4, 7.75, 0.25 } },
        { 1, 2, 2.25, { 384, 384, 192, 576 }, { 1, 1, 0.5, 1.5 } }, // 2.25 is halfway: rounds up to 2.5
    };

    for (const auto& c : cases)
    {
        // Another pattern is selected in between because selecting the same index again would keep
        // its dragged lengths.
        processor.getModel().selectPattern (index == 0 ? 1 : 0, 0, 4); // a fresh selection drops earlier drags
        processor.getModel().selectPattern (index, 0, c.bars);
        processor.getModel().movePatternChordBoundary (c.boundary, c.beat);
        // Asserted before the lookup below, since operator[] on a map adds an empty entry for a
        // missing id.
        ASSERT_EQ (processor.getModel().getChordTimingOverrides().count (id), 1u) << c.beat;
        EXPECT_EQ (processor.getModel().getChordTimingOverrides()[id], c.ticks) << c.beat;
        EXPECT_EQ (liveLengths(), c.beats) << c.beat;
    }
}

TEST_F (Progression, OverridesLiveAcrossKeyChangesButNotRotations)
{
    const int index = evenFourChordPattern();
    processor.getModel().selectPattern (index, 0, 4);
    processor.getModel().movePatternChordBoundary (0, 5.3);

    processor.getModel().selectPattern (index, 7, 4); // same pattern, new key
    EXPECT_EQ (liveLengths(), (std::vector<double> { 5.5, 2.5, 4, 4 }));
    EXPECT_EQ (processor.getModel().getPatternRotation(), 0);

    processor.getModel().setLoopBars (2); // overrides scale with the loop
    processor.getModel().selectPattern (index, 7, 2);
    // Overrides are stored in ticks and stretched to the loop without snapping again: 528 of 1536
    // ticks over 8 beats is 2.75, which is off the half-beat grid used for dragging.
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2.75, 1.25, 2, 2 }));

    processor.getModel().rotateProgression (1);
    // A rotation removes the stored override altogether, so the chords return to equal lengths
    // instead of carrying the dragged ones to new places.
    EXPECT_EQ (processor.getModel().getChordTimingOverrides().count (processor.getModel().getCatalogue()[(size_t) index].id), 0u);
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2, 2, 2, 2 }));

    // An override of the wrong length (one a saved state may hold) is ignored but kept.
    SavedPluginState state;
    processor.getModel().save (state);
    // Two lengths cannot fit four chords, so the pattern's own durations are played. The rest of
    // the saved state is untouched, which leaves this entry as the only difference on restoring.
    state.chordTimingOverrides[processor.getModel().getCatalogue()[(size_t) index].id] = { 100, 200 };
    processor.getModel().restore (state);
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2, 2, 2, 2 }));
    EXPECT_EQ (processor.getModel().getChordTimingOverrides().size(), 1u);
}

TEST_F (Progression, LoopLengthsOutsideTheMenuNeverDivideByZero)
{
    const int index = evenFourChordPattern();

    // A loop of zero or negative length would make a beat zero or negative ticks long. Selecting
    // such a length must still give a timeline whose segments run forwards.
    for (int bars : { 0, -4 })
    {
        processor.getModel().selectPattern (index, 0, bars);
        const auto timeline = processor.getModel().getChordTimelineCopy();
        ASSERT_FALSE (timeline.segments.empty());

        for (const auto& segment : timeline.segments)
            EXPECT_GT (segment.endBeat, segment.startBeat) << bars;

        // With no usable loop length a beat cannot be turned into ticks, so the drag is refused
        // and nothing is rebuilt.
        const int generation = processor.getModel().getTimelineGeneration();
        processor.getModel().movePatternChordBoundary (0, 3.0);
        EXPECT_EQ (processor.getModel().getTimelineGeneration(), generation) << bars;
    }
}

TEST_F (Progression, OneChordPatternsSpanSixteenBeatsButOneCustomChordFollowsTheLoop)
{
    const int single = findPattern ([] (const ProgressionPattern& p) { return p.chordCount == 1; });
    ASSERT_GE (single, 0);

    for (int bars : { 1, 2, 4, 8 })
    {
        processor.getModel().selectPattern (single, 0, bars);
        EXPECT_EQ (processor.getModel().getChordTimelineCopy().loopLengthBeats, 16.0) << bars;
    }

    // Same number of chords, different rule: from here on the single chord is a custom one and
    // fills the chosen loop, 4 beats for each bar.
    setCustomChords ({ { 0, 4, 7 } });

    for (int bars : { 1, 2, 4, 8 })
    {
        processor.getModel().setLoopBars (bars);
        EXPECT_EQ (processor.getModel().getChordTimelineCopy().loopLengthBeats, 4.0 * bars) << bars;
    }
}

TEST_F (Progression, CustomChordDefaultLengths)
{
    struct Case
    {
        int bars;
        int count;
        std::vector<double> lengths;
    };

    // The lengths depend on the count passed in, not on stored chords, so none are set up. Ten
    // chords at 8 bars take nine half beats, 4.5, and the first gets the remaining 27.5 of 32. At
    // 1 bar ten half beats make 5 beats, more than the bar holds, and no length falls below half a
    // beat.
    const Case cases[] = {
        { 2, 3, { 4, 2, 2 } },
        { 1, 5, { 1, 1, 1, 0.5, 0.5 } },
        { 8, 8, { 4, 4, 4, 4, 4, 4, 4, 4 } },
        { 1, 8, { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 } },
        { 4, 0, {} },
        { 4, -2, {} },
        { 1, 10, { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 } }, // more than eight: half beats
        { 8, 10, { 27.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 } },
    };

    for (const auto& c : cases)
    {
        processor.getModel().setLoopBars (c.bars);
        EXPECT_EQ (processor.getModel().getCustomChordDurations (c.count), c.lengths) << c.count << " chords at " << c.bars << " bars";
    }
}

TEST_F (Progression, DraggingACustomBoundary)
{
    setCustomChords ({ { 0, 4, 7 }, { 5, 9, 0 }, { 7, 11, 2 }, { 0, 4, 7 } });
    // The loop length is set before dragging, because changing it afterwards would drop the
    // dragged lengths. Four chords in one bar start with one beat each.
    processor.getModel().setLoopBars (1);

    processor.getModel().moveCustomChordBoundary (1, 1.2); // snaps to 1.0, clamps to 1.5
    EXPECT_EQ (liveLengths(), (std::vector<double> { 1, 0.5, 1.5, 1 }));
    EXPECT_TRUE (processor.getModel().getCustomChords().timingDragged);

    processor.getModel().moveCustomChordBoundary (3, 2.0); // no boundary after the last chord
    EXPECT_EQ (liveLengths(), (std::vector<double> { 1, 0.5, 1.5, 1 }));

    processor.getModel().clearCustomChordDurations();
    EXPECT_EQ (liveLengths(), (std::vector<double> { 1, 1, 1, 1 }));
    EXPECT_FALSE (processor.getModel().getCustomChords().timingDragged);
}

TEST_F (Progression, EmptyCustomProgression)
{
    processor.getModel().setLoopBars (4);
    processor.getModel().clearCustomChords();
    // The live timeline of an empty progression has no segments and a loop length of 0, so code
    // that divides by the loop length or wraps a position with it has to check for this case.
    const auto live = processor.getModel().getChordTimelineCopy();
    EXPECT_TRUE (live.segments.empty());
    EXPECT_EQ (live.loopLengthBeats, 0.0);

    const auto shown = processor.getModel().buildCustomChordTimelineOrEmpty();
    ASSERT_EQ (shown.segments.size(), 1u);
    // One segment without notes spans the 4 bars, and its root of -1 means that there is none.
    // This timeline is built on request and does not replace the empty live one.
    EXPECT_EQ (shown.segments[0], (ChordSegment { 0.0, 16.0, {}, -1 }));
    EXPECT_EQ (shown.loopLengthBeats, 16.0);
}

TEST_F (Progression, KeyChangeInCustomModeTransposesInPlace)
{
    processor.getModel().selectPattern (162, 0, 2);
    processor.getModel().forkPatternToCustomChords();
    processor.getModel().setUseCustomProgression (true);
    processor.getModel().setCustomChordNotes (0, { 0, 4, 7 });
    processor.getModel().setCustomChordNotes (1, { 0, 4, 9 });

    // The root is written directly so that the test knows it is 9 and does not depend on which
    // root would be detected for these notes.
    changeCustomChords (processor, [] (SavedCustomChords& custom) { custom.roots[1] = 9; });

    processor.getModel().selectPattern (162, 3, 2);
    EXPECT_EQ (processor.getModel().getCustomChordNotes (0), (std::vector<int> { 3, 7, 10 }));
    // { 0, 4, 9 } moved up by 3 is { 3, 7, 12 }, and 12 wraps to 0. The root 9 wraps to 0 in the
    // same way.
    EXPECT_EQ (processor.getModel().getCustomChordNotes (1), (std::vector<int> { 3, 7, 0 })); // stored order kept
    EXPECT_EQ (processor.getModel().getCustomChordRoot (1), 0);
    EXPECT_EQ (processor.getModel().getCustomChords().rememberedKeyTonic, 3);
    EXPECT_TRUE (processor.getModel().isCustomMode());

    processor.getModel().selectPattern (162, 0, 2); // back down: an interval of 9
    // Going from key 3 to key 0 is -3, or 9 upwards: 3, 7 and 10 become 12, 16 and 19, which wrap
    // back to 0, 4 and 7.
    EXPECT_EQ (processor.getModel().getCustomChordNotes (0), (std::vector<int> { 0, 4, 7 }));
    EXPECT_EQ (processor.getModel().getCustomChords().rememberedKeyTonic, 0);
}

TEST (SnapPitchClasses, ModesChooseTheirSet)
{
    struct Case
    {
        SnapMode mode;
        std::vector<int> chord;
        int root;
        std::vector<int> scale;
        int key;
        std::vector<int> expected;
        int expectedRoot;
    };

    // The chords mode ignores the scale even when one is given. The key mode falls back to the
    // chord when the scale is empty, and the root mode does so when the root is -1, so a missing
    // key or root still leaves notes to snap to.
    const Case cases[] = {
        { SnapMode::chords, { 0, 4, 7 }, 0, { 9, 11, 1, 2, 4, 6, 8 }, 9, { 0, 4, 7 }, 0 },
        { SnapMode::key, { 0, 4, 7 }, 0, {}, -1, { 0, 4, 7 }, 0 },
        { SnapMode::key, { 0, 4, 7 }, 0, { 9, 11, 1, 2, 4, 6, 8 }, 9, { 9, 11, 1, 2, 4, 6, 8 }, 9 },
        { SnapMode::root, { 0, 4, 7 }, -1, {}, -1, { 0, 4, 7 }, -1 },
        { SnapMode::root, { 2, 7, 11 }, 7, {}, -1, { 7 }, 7 },
        { SnapMode::chords, { 2, 7, 11 }, 7, { 0 }, 0, { 2, 7, 11 }, 7 },
    };

    for (const auto& c : cases)
    {
        // Both outputs start with a value that no case expects. The check then fails if the
        // function leaves one unwritten or adds to the list instead of replacing it.
        std::vector<int> pitchClasses { 42 };
        int root = 42;
        selectSnapPitchClasses (c.mode, c.chord, c.root, c.scale, c.key, pitchClasses, root);
        EXPECT_EQ (pitchClasses, c.expected) << "mode " << toStoredValue (c.mode);
        EXPECT_EQ (root, c.expectedRoot) << "mode " << toStoredValue (c.mode);
    }
}

// The one query for the selected pattern: the pattern and its chord count, or nothing at all.
TEST (SelectedPattern, IsThePatternWithItsChordCountOrNothing)
{
    // A copy of the shared catalogue. The model gets its own from it, so this one serves just for
    // finding indices and for its size.
    auto catalogue = *getSharedPatternCatalogue();
    const auto indexWithChords = [&catalogue] (int chords) {
        for (size_t i = 0; i < catalogue.size(); ++i)
            if (catalogue[i].chordCount == chords)
                return (int) i;

        return -1;
    };

    // A bare model starts with nothing selected, unlike the processor, which has the default
    // pattern selected once it is built.
    ProgressionModel model (catalogue);
    EXPECT_FALSE (model.getSelectedPattern().isValid()) << "nothing selected yet";
    EXPECT_EQ (model.getSelectedPattern().chordCount, 0);

    for (const int chords : { 1, 2, 3, 4 })
    {
        const int index = indexWithChords (chords);
        ASSERT_GE (index, 0) << chords;
        model.selectPattern (index, 0, 4);

        const auto selected = model.getSelectedPattern();
        ASSERT_TRUE (selected.isValid()) << chords;
        EXPECT_EQ (selected.index, index);
        // The pointer leads into the model's own catalogue and not to a copy, so it must not be
        // used after the model is gone.
        EXPECT_EQ (selected.pattern, &model.getCatalogue()[(size_t) index]);
        EXPECT_EQ (selected.chordCount, chords);
    }

    // Custom mode keeps the pattern it would go back to; an index outside the catalogue is refused.
    const auto before = model.getSelectedPattern();
    model.setUseCustomProgression (true);
    // The size is the first index past the end and -1 the last before the start, so these two
    // calls test both edges of the range.
    model.selectPattern ((int) catalogue.size(), 0, 4);
    model.selectPattern (-1, 0, 4);
    EXPECT_EQ (model.getSelectedPattern().index, before.index);

    ProgressionModel empty (std::vector<ProgressionPattern> {});
    // With no patterns even index 0 is out of range, so the selection stays empty and the chord
    // count stays 0.
    empty.selectPattern (0, 0, 4);
    EXPECT_FALSE (empty.getSelectedPattern().isValid());
    EXPECT_EQ (empty.getSelectedPattern().chordCount, 0);
}
