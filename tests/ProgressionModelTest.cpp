#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"
#include "theory/SnapPitchClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
std::vector<double> segmentLengths (const ChordTimeline& timeline)
{
    std::vector<double> lengths;

    for (const auto& segment : timeline.segments)
        lengths.push_back (segment.endBeat - segment.startBeat);

    return lengths;
}

class ProgressionModel : public ::testing::Test
{
protected:
    int findPattern (const std::function<bool (const ProgressionPattern&)>& matches) const
    {
        for (size_t i = 0; i < processor.patternCatalogue.size(); ++i)
            if (matches (processor.patternCatalogue[i]))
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

    std::vector<double> liveLengths() const { return segmentLengths (processor.getChordTimelineCopy()); }

    void setCustomChords (const std::vector<std::vector<int>>& chords)
    {
        replaceCustomChordNotes (processor, chords);
    }

    TonvaleMistrelMidiFxProcessor processor;
};
} // namespace

TEST_F (ProgressionModel, StartsWithTheDefaultProgression)
{
    ASSERT_EQ (processor.selectedPatternIndex, 162);
    const auto& pattern = processor.patternCatalogue[162];
    EXPECT_EQ (pattern.id, "167A_natural_minor_Emotional-Uplifting");
    EXPECT_EQ (pattern.qualityFolder, "extended");
    EXPECT_EQ (processor.keyOffset, 0);
    EXPECT_EQ (processor.loopBars, 2);
    EXPECT_FALSE (processor.useCustomProgression);
    EXPECT_EQ (processor.getTimelineGeneration(), 1);

    const auto timeline = processor.getChordTimelineCopy();
    const std::vector<ChordSegment> expected = {
        { 0.0, 4.0, { 0, 2, 3, 7 }, 0 },
        { 4.0, 6.0, { 0, 2, 3, 8 }, 8 },
        { 6.0, 8.0, { 2, 3, 5, 10 }, 10 },
    };
    EXPECT_EQ (timeline.segments, expected);
    EXPECT_EQ (timeline.loopLengthBeats, 8.0);

    const auto scale = processor.getScaleSnapshot();
    EXPECT_EQ (scale.scalePitchClasses, (std::vector<int> { 0, 2, 3, 5, 7, 8, 10 }));
    EXPECT_EQ (scale.keyPitchClass, 0);
}

TEST_F (ProgressionModel, DefaultProgressionAtEveryLoopLengthAndRotation)
{
    struct Case
    {
        int bars;
        int rotation;
        std::vector<double> lengths;
        std::vector<int> roots;
    };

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
        processor.selectPattern (162, 0, c.bars);
        processor.rotateProgression (c.rotation);
        const auto timeline = processor.getChordTimelineCopy();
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

    struct Case
    {
        const char* what;
        Action setUp;
        Action change;
        Action check;
    };

    const auto roots = [] (const Processor& p) {
        std::vector<int> list;

        for (const auto& segment : p.getChordTimelineCopy().segments)
            list.push_back (segment.rootPitchClass);

        return list;
    };
    const auto threeCustomChords = [] (Processor& p) {
        replaceCustomChordNotes (p, { { 0, 4, 7 }, { 5, 9, 0 }, { 7, 11, 2 } });
        p.setUseCustomProgression (true);
    };
    const auto none = [] (Processor&) {};

    const Case cases[] = {
        { "rotating a pattern counts the steps taken", none,
          [] (Processor& p) {
              for (int i = 0; i < 5; ++i)
                  p.rotateProgression (1);
          },
          [&] (Processor& p) {
              EXPECT_EQ (p.patternRotation, 5);
              EXPECT_EQ (roots (p), (std::vector<int> { 10, 0, 8 }));
          } },
        { "the rotation count stops at its bound", [] (Processor& p) { p.patternRotation = maxPatternRotationSteps; },
          [] (Processor& p) { p.rotateProgression (1); },
          [&] (Processor& p) {
              EXPECT_EQ (p.patternRotation, maxPatternRotationSteps);
              EXPECT_EQ (roots (p).size(), 3u);
          } },
        { "a count beyond the bound is brought back within it", [] (Processor& p) { p.patternRotation = std::numeric_limits<int>::max(); },
          [] (Processor& p) { p.rotateProgression (1); },
          [] (Processor& p) { EXPECT_EQ (p.patternRotation, maxPatternRotationSteps); } },
        { "selecting another pattern leaves custom mode", threeCustomChords,
          [] (Processor& p) { p.selectPattern (0, 0, 2); },
          [&] (Processor& p) {
              EXPECT_FALSE (p.useCustomProgression);
              EXPECT_EQ (p.getChordTimelineCopy().segments.size(), (size_t) p.patternCatalogue[0].chordCount);
              EXPECT_EQ (p.getCustomChordCount(), 3);
          } },
        { "selecting the shown pattern again keeps custom mode", threeCustomChords,
          [] (Processor& p) { p.selectPattern (p.selectedPatternIndex, 0, 4); },
          [] (Processor& p) {
              EXPECT_TRUE (p.useCustomProgression);
              EXPECT_EQ (p.getChordTimelineCopy().segments.front().pitchClasses, (std::vector<int> { 0, 4, 7 }));
          } },
        { "switching custom mode on resets the rotation offset",
          [&] (Processor& p) {
              threeCustomChords (p);
              p.rotateCustomChords (1);
              p.setUseCustomProgression (false);
              ASSERT_EQ (p.customRotationOffset, 1);
          },
          [] (Processor& p) { p.setUseCustomProgression (true); },
          [] (Processor& p) { EXPECT_EQ (p.customRotationOffset, 0); } },
        { "switching custom mode on while it is on keeps the offset",
          [&] (Processor& p) {
              threeCustomChords (p);
              p.rotateCustomChords (1);
          },
          [] (Processor& p) { p.setUseCustomProgression (true); },
          [] (Processor& p) { EXPECT_EQ (p.customRotationOffset, 1); } },
        { "a key change in custom mode transposes the remembered key scale",
          [] (Processor& p) {
              p.forkPatternToCustomChords();
              p.setUseCustomProgression (true);
              ASSERT_EQ (p.rememberedKeyScale, (std::vector<int> { 0, 2, 3, 5, 7, 8, 10 }));
          },
          [] (Processor& p) { p.selectPattern (p.selectedPatternIndex, 3, 2); },
          [] (Processor& p) {
              const std::vector<int> scale { 3, 5, 6, 8, 10, 11, 1 };
              EXPECT_EQ (p.rememberedKeyScale, scale);
              EXPECT_EQ (p.rememberedKeyTonic, 3);
              EXPECT_EQ (p.getScaleSnapshot().scalePitchClasses, scale);
          } },
        { "a new loop length drops dragged custom lengths",
          [&] (Processor& p) {
              threeCustomChords (p);
              p.moveCustomChordBoundary (0, 6.0);
              ASSERT_TRUE (p.timingDragged);
          },
          [] (Processor& p) { p.setLoopBars (1); },
          [] (Processor& p) {
              EXPECT_TRUE (p.customChordDurationsBeats.empty());
              EXPECT_FALSE (p.timingDragged);
              EXPECT_EQ (p.getChordTimelineCopy().loopLengthBeats, 4.0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor processor;
        c.setUp (processor);
        c.change (processor);
        c.check (processor);
    }
}

TEST_F (ProgressionModel, KeyOffsetMovesChordsAndScale)
{
    processor.selectPattern (162, 3, 2);
    const auto timeline = processor.getChordTimelineCopy();
    EXPECT_EQ (timeline.segments[0].pitchClasses, (std::vector<int> { 3, 5, 6, 10 }));
    EXPECT_EQ (timeline.segments[0].rootPitchClass, 3);
    EXPECT_EQ (processor.getScaleSnapshot().keyPitchClass, 3);

    // Offsets beyond an octave, and negative ones, name the same key.
    processor.selectPattern (162, -9, 2);
    EXPECT_EQ (processor.getChordTimelineCopy().segments, timeline.segments);
    processor.selectPattern (162, 15, 2);
    EXPECT_EQ (processor.getChordTimelineCopy().segments, timeline.segments);
    processor.selectPattern (162, std::numeric_limits<int>::min(), 2);
    EXPECT_EQ (processor.getScaleSnapshot().keyPitchClass, ((std::numeric_limits<int>::min() % 12) + 12) % 12);
}

TEST_F (ProgressionModel, RejectedCallsChangeNothingAndDoNotRebuild)
{
    const int generation = processor.getTimelineGeneration();
    const auto timeline = processor.getChordTimelineCopy();
    const int size = (int) processor.patternCatalogue.size();

    processor.selectPattern (-1, 5, 4);
    processor.selectPattern (size, 5, 4);
    processor.movePatternChordBoundary (2, 3.0); // the last chord has no boundary after it
    processor.movePatternChordBoundary (-1, 3.0);
    processor.moveCustomChordBoundary (0, 3.0); // pattern mode
    processor.transposeCustomChords (-12);
    processor.rotateCustomChords (1); // no custom chords

    EXPECT_EQ (processor.getTimelineGeneration(), generation);
    EXPECT_EQ (processor.getChordTimelineCopy().segments, timeline.segments);
    EXPECT_EQ (processor.selectedPatternIndex, 162);
    EXPECT_EQ (processor.keyOffset, 0);
}

TEST_F (ProgressionModel, EveryCompletedChangeCountsOneGeneration)
{
    const std::function<void()> operations[] = {
        [&] { processor.selectPattern (162, 2, 4); },
        [&] { processor.rotateProgression (1); },
        [&] { processor.movePatternChordBoundary (0, 3.0); },
        [&] { processor.resetPatternTiming(); },
        [&] { processor.setLoopBars (8); },
        [&] { processor.setUseCustomProgression (true); },
        [&] { processor.clearCustomChords(); },
        [&] { processor.setCustomChordNotes (0, { 0, 4, 7 }); },
        [&] { processor.addCustomChord(); },
        [&] { processor.clearCustomChordDurations(); },
    };

    for (size_t i = 0; i < std::size (operations); ++i)
    {
        const int before = processor.getTimelineGeneration();
        operations[i]();
        EXPECT_EQ (processor.getTimelineGeneration(), before + 1) << "operation " << i;
    }
}

TEST_F (ProgressionModel, DraggingAPatternBoundary)
{
    const int index = evenFourChordPattern();
    ASSERT_GE (index, 0);
    const auto id = processor.patternCatalogue[(size_t) index].id;

    struct Case
    {
        int bars;
        int boundary;
        double beat;
        std::vector<int> ticks;
        std::vector<double> beats;
    };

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
        processor.selectPattern (index == 0 ? 1 : 0, 0, 4); // a fresh selection drops earlier drags
        processor.selectPattern (index, 0, c.bars);
        processor.movePatternChordBoundary (c.boundary, c.beat);
        ASSERT_EQ (processor.chordTimingOverrides.count (id), 1u) << c.beat;
        EXPECT_EQ (processor.chordTimingOverrides[id], c.ticks) << c.beat;
        EXPECT_EQ (liveLengths(), c.beats) << c.beat;
    }
}

TEST_F (ProgressionModel, OverridesLiveAcrossKeyChangesButNotRotations)
{
    const int index = evenFourChordPattern();
    processor.selectPattern (index, 0, 4);
    processor.movePatternChordBoundary (0, 5.3);

    processor.selectPattern (index, 7, 4); // same pattern, new key
    EXPECT_EQ (liveLengths(), (std::vector<double> { 5.5, 2.5, 4, 4 }));
    EXPECT_EQ (processor.patternRotation, 0);

    processor.setLoopBars (2); // overrides scale with the loop
    processor.selectPattern (index, 7, 2);
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2.75, 1.25, 2, 2 }));

    processor.rotateProgression (1);
    EXPECT_EQ (processor.chordTimingOverrides.count (processor.patternCatalogue[(size_t) index].id), 0u);
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2, 2, 2, 2 }));

    // An override of the wrong length is ignored but kept.
    processor.chordTimingOverrides[processor.patternCatalogue[(size_t) index].id] = { 100, 200 };
    processor.rebuildChordTimeline();
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2, 2, 2, 2 }));
    EXPECT_EQ (processor.chordTimingOverrides.size(), 1u);
}

TEST_F (ProgressionModel, LoopLengthsOutsideTheMenuNeverDivideByZero)
{
    const int index = evenFourChordPattern();

    for (int bars : { 0, -4 })
    {
        processor.selectPattern (index, 0, bars);
        const auto timeline = processor.getChordTimelineCopy();
        ASSERT_FALSE (timeline.segments.empty());

        for (const auto& segment : timeline.segments)
            EXPECT_GT (segment.endBeat, segment.startBeat) << bars;

        const int generation = processor.getTimelineGeneration();
        processor.movePatternChordBoundary (0, 3.0);
        EXPECT_EQ (processor.getTimelineGeneration(), generation) << bars;
    }
}

TEST_F (ProgressionModel, OneChordPatternsSpanSixteenBeatsButOneCustomChordFollowsTheLoop)
{
    const int single = findPattern ([] (const ProgressionPattern& p) { return p.chordCount == 1; });
    ASSERT_GE (single, 0);

    for (int bars : { 1, 2, 4, 8 })
    {
        processor.selectPattern (single, 0, bars);
        EXPECT_EQ (processor.getChordTimelineCopy().loopLengthBeats, 16.0) << bars;
    }

    setCustomChords ({ { 0, 4, 7 } });

    for (int bars : { 1, 2, 4, 8 })
    {
        processor.setLoopBars (bars);
        EXPECT_EQ (processor.getChordTimelineCopy().loopLengthBeats, 4.0 * bars) << bars;
    }
}

TEST_F (ProgressionModel, CustomChordDefaultLengths)
{
    struct Case
    {
        int bars;
        int count;
        std::vector<double> lengths;
    };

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
        processor.setLoopBars (c.bars);
        EXPECT_EQ (processor.getCustomChordDurations (c.count), c.lengths) << c.count << " chords at " << c.bars << " bars";
    }
}

TEST_F (ProgressionModel, DraggingACustomBoundary)
{
    setCustomChords ({ { 0, 4, 7 }, { 5, 9, 0 }, { 7, 11, 2 }, { 0, 4, 7 } });
    processor.setLoopBars (1);

    processor.moveCustomChordBoundary (1, 1.2); // snaps to 1.0, clamps to 1.5
    EXPECT_EQ (liveLengths(), (std::vector<double> { 1, 0.5, 1.5, 1 }));
    EXPECT_TRUE (processor.timingDragged);

    processor.moveCustomChordBoundary (3, 2.0); // no boundary after the last chord
    EXPECT_EQ (liveLengths(), (std::vector<double> { 1, 0.5, 1.5, 1 }));

    processor.clearCustomChordDurations();
    EXPECT_EQ (liveLengths(), (std::vector<double> { 1, 1, 1, 1 }));
    EXPECT_FALSE (processor.timingDragged);
}

TEST_F (ProgressionModel, EmptyCustomProgression)
{
    processor.setLoopBars (4);
    processor.clearCustomChords();
    const auto live = processor.getChordTimelineCopy();
    EXPECT_TRUE (live.segments.empty());
    EXPECT_EQ (live.loopLengthBeats, 0.0);

    const auto shown = processor.buildCustomChordTimelineOrEmpty();
    ASSERT_EQ (shown.segments.size(), 1u);
    EXPECT_EQ (shown.segments[0], (ChordSegment { 0.0, 16.0, {}, -1 }));
    EXPECT_EQ (shown.loopLengthBeats, 16.0);
}

TEST_F (ProgressionModel, KeyChangeInCustomModeTransposesInPlace)
{
    processor.selectPattern (162, 0, 2);
    processor.forkPatternToCustomChords();
    processor.setUseCustomProgression (true);
    processor.setCustomChordNotes (0, { 0, 4, 7 });
    processor.setCustomChordNotes (1, { 0, 4, 9 });

    {
        const juce::ScopedLock lock (processor.customChordsLock);
        processor.customChordRoots[1] = 9;
    }

    processor.selectPattern (162, 3, 2);
    EXPECT_EQ (processor.getCustomChordNotes (0), (std::vector<int> { 3, 7, 10 }));
    EXPECT_EQ (processor.getCustomChordNotes (1), (std::vector<int> { 3, 7, 0 })); // stored order kept
    EXPECT_EQ (processor.customChordRoots[1], 0);
    EXPECT_EQ (processor.rememberedKeyTonic, 3);
    EXPECT_TRUE (processor.useCustomProgression);

    processor.selectPattern (162, 0, 2); // back down: an interval of 9
    EXPECT_EQ (processor.getCustomChordNotes (0), (std::vector<int> { 0, 4, 7 }));
    EXPECT_EQ (processor.rememberedKeyTonic, 0);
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
        std::vector<int> pitchClasses { 42 };
        int root = 42;
        selectSnapPitchClasses (c.mode, c.chord, c.root, c.scale, c.key, pitchClasses, root);
        EXPECT_EQ (pitchClasses, c.expected) << "mode " << toStoredValue (c.mode);
        EXPECT_EQ (root, c.expectedRoot) << "mode " << toStoredValue (c.mode);
    }
}
