#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class CustomChords : public ::testing::Test
{
protected:
    void setChords (const std::vector<std::vector<int>>& chords)
    {
        replaceCustomChordNotes (processor, chords);
    }

    void dragLengths (std::vector<double> lengths)
    {
        processor.customChordDurationsBeats = std::move (lengths);
        processor.timingDragged = true;
        processor.rebuildChordTimeline();
    }

    std::vector<int> roots() const
    {
        std::vector<int> result;

        for (int i = 0; i < processor.getCustomChordCount(); ++i)
            result.push_back (processor.customChordRoots[(size_t) i]);

        return result;
    }

    TonvaleMistrelMidiFxProcessor processor;
};

const std::vector<int> cMajor { 0, 4, 7 };
const std::vector<int> fMajor { 0, 5, 9 };
const std::vector<int> gMajor { 2, 7, 11 };
} // namespace

TEST_F (CustomChords, AddAndRemoveAtTheLimitsStillRebuild)
{
    setChords ({ cMajor, fMajor, gMajor, cMajor, fMajor, gMajor, cMajor, fMajor });
    int generation = processor.getTimelineGeneration();
    EXPECT_FALSE (processor.addCustomChord());
    EXPECT_EQ (processor.getCustomChordCount(), 8);
    EXPECT_EQ (processor.getTimelineGeneration(), generation + 1);

    processor.clearCustomChords();
    generation = processor.getTimelineGeneration();
    EXPECT_FALSE (processor.removeLastCustomChord());
    EXPECT_TRUE (processor.useCustomProgression);
    EXPECT_EQ (processor.getTimelineGeneration(), generation + 1);
}

TEST_F (CustomChords, NothingHappensInPatternModeWithoutASelection)
{
    processor.selectedPatternIndex = -1;
    const int generation = processor.getTimelineGeneration();
    EXPECT_FALSE (processor.addCustomChord());
    EXPECT_FALSE (processor.removeLastCustomChord());
    EXPECT_FALSE (processor.useCustomProgression);
    EXPECT_EQ (processor.getTimelineGeneration(), generation);
}

TEST_F (CustomChords, AddingInPatternModeForksThePattern)
{
    // The default pattern: three chords, no timing override.
    const auto patternTimeline = processor.getChordTimelineCopy();
    ASSERT_EQ (patternTimeline.segments.size(), 3u);

    EXPECT_TRUE (processor.addCustomChord());
    EXPECT_TRUE (processor.useCustomProgression);
    EXPECT_EQ (processor.getCustomChordCount(), 4);
    EXPECT_EQ (roots(), (std::vector<int> { 0, 8, 10, -1 }));
    EXPECT_EQ (processor.getCustomChordNotes (1), (std::vector<int> { 0, 2, 3, 8 }));
    EXPECT_TRUE (processor.getCustomChordNotes (3).empty());
    EXPECT_EQ (processor.rememberedKeyTonic, 0);
    EXPECT_EQ (processor.getScaleSnapshot().scalePitchClasses, (std::vector<int> { 0, 2, 3, 5, 7, 8, 10 }));
    EXPECT_FALSE (processor.timingDragged); // no override: default lengths
    EXPECT_TRUE (processor.customChordDurationsBeats.empty());
}

TEST_F (CustomChords, AddingAfterADragSplitsTheLastChord)
{
    processor.movePatternChordBoundary (0, 3.0); // the default pattern now has an override
    EXPECT_TRUE (processor.addCustomChord());
    EXPECT_TRUE (processor.timingDragged);
    EXPECT_EQ (processor.customChordDurationsBeats, (std::vector<double> { 3, 3, 1, 1 }));
}

TEST_F (CustomChords, SplitOfTheLastLength)
{
    struct Case
    {
        double last;
        std::vector<double> expected;
    };

    const Case cases[] = {
        { 4.0, { 2.0, 2.0 } },
        { 3.0, { 1.5, 1.5 } },
        { 2.5, { 1.5, 1.0 } },
        { 1.5, { 1.0, 0.5 } },
        { 1.0, { 0.5, 0.5 } },
        { 0.5, {} }, // too short to split: all lengths go
    };

    for (const auto& c : cases)
    {
        setChords ({ cMajor });
        dragLengths ({ c.last });
        processor.addCustomChord();
        EXPECT_EQ (processor.customChordDurationsBeats, c.expected) << c.last;
        EXPECT_EQ (processor.timingDragged, ! c.expected.empty()) << c.last;
    }
}

TEST_F (CustomChords, RemovingCarriesDraggedLengthsAlong)
{
    struct Case
    {
        std::vector<double> before;
        std::vector<double> after;
        bool dragged;
    };

    const Case cases[] = {
        { { 2, 1, 1 }, { 2, 2 }, true },
        { { 3, 1 }, { 4 }, true },
        { { 4 }, {}, false },
    };

    for (const auto& c : cases)
    {
        setChords (std::vector<std::vector<int>> (c.before.size(), cMajor));
        dragLengths (c.before);
        EXPECT_TRUE (processor.removeLastCustomChord());
        EXPECT_EQ (processor.customChordDurationsBeats, c.after);
        EXPECT_EQ (processor.timingDragged, c.dragged);
        EXPECT_EQ (processor.getCustomChordCount(), (int) c.before.size() - 1);
    }
}

TEST_F (CustomChords, Rotation)
{
    setChords ({ cMajor, fMajor, gMajor });
    dragLengths ({ 2, 1, 1 });

    processor.rotateCustomChords (-1);
    EXPECT_EQ (processor.getCustomChordNotes (0), gMajor);
    EXPECT_EQ (processor.getCustomChordNotes (1), cMajor);
    EXPECT_EQ (processor.customRotationOffset, 2);
    EXPECT_EQ (processor.customChordDurationsBeats, (std::vector<double> { 1, 2, 1 }));

    processor.rotateCustomChords (1);
    EXPECT_EQ (processor.getCustomChordNotes (0), cMajor);
    EXPECT_EQ (processor.customRotationOffset, 0);

    processor.rotateCustomChords (std::numeric_limits<int>::max());
    EXPECT_GE (processor.customRotationOffset, 0);
    EXPECT_LT (processor.customRotationOffset, 3);

    setChords ({ cMajor });
    const int generation = processor.getTimelineGeneration();
    processor.rotateCustomChords (1);
    EXPECT_EQ (processor.getTimelineGeneration(), generation);
}

TEST_F (CustomChords, Transposition)
{
    struct Case
    {
        int semitones;
        std::vector<int> notes;
        int root;
    };

    const Case cases[] = {
        { 14, { 2, 6, 9 }, 2 },
        { 6, { 6, 10, 1 }, 6 }, // shifted in place, not re-sorted
        { -12, { 0, 4, 7 }, 0 },
        { -1, { 11, 3, 6 }, 11 },
    };

    for (const auto& c : cases)
    {
        setChords ({ cMajor });
        ASSERT_EQ (processor.customChordRoots[0], 0);
        processor.transposeCustomChords (c.semitones);
        EXPECT_EQ (processor.getCustomChordNotes (0), c.notes) << c.semitones;
        EXPECT_EQ (processor.customChordRoots[0], c.root) << c.semitones;
    }
}

TEST_F (CustomChords, SettingNotesBeyondTheCountGrowsTheProgression)
{
    setChords ({ cMajor, fMajor });
    dragLengths ({ 6, 2 });
    processor.customRotationOffset = 1;

    processor.setCustomChordNotes (5, { 4, 0, 7, 7 });
    EXPECT_EQ (processor.getCustomChordNotes (5), cMajor);
    EXPECT_EQ (processor.getCustomChordCount(), 6);
    EXPECT_EQ (processor.countNonEmptyCustomChords(), 3);
    EXPECT_EQ (processor.customRotationOffset, 0);
    EXPECT_TRUE (processor.customChordDurationsBeats.empty());
    EXPECT_FALSE (processor.timingDragged);

    processor.setCustomChordNotes (1, {});
    EXPECT_EQ (processor.getCustomChordCount(), 6);
    EXPECT_EQ (processor.customChordRoots[1], -1);

    for (int slot : { -1, 8, 1000 })
    {
        processor.setCustomChordNotes (slot, cMajor);
        EXPECT_TRUE (processor.getCustomChordNotes (slot).empty());
    }
}

TEST_F (CustomChords, RootFollowsTheNoteJustAdded)
{
    setChords ({ { 4, 9 } }); // two notes: no root can be named
    processor.customChordRoots[0] = -1;

    processor.setCustomChordNotes (0, { 1, 4, 9 }); // A major: the added C# is the hint, A wins
    EXPECT_EQ (processor.customChordRoots[0], 9);

    processor.setCustomChordNotes (0, { 1, 4 }); // the root is gone
    EXPECT_NE (processor.customChordRoots[0], 9);
}

TEST_F (CustomChords, ClearForgetsEverything)
{
    processor.forkPatternToCustomChords();
    processor.clearCustomChords();
    EXPECT_EQ (processor.getCustomChordCount(), 0);
    EXPECT_TRUE (processor.rememberedKeyScale.empty());
    EXPECT_EQ (processor.rememberedKeyTonic, -1);
    EXPECT_TRUE (processor.useCustomProgression);
    EXPECT_TRUE (processor.getChordTimelineCopy().segments.empty());
}
