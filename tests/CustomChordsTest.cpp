/*
 * Exercises edits to the custom chord progression held by the processor's model: adding, removing,
 * rotating, transposing, setting and clearing chords. Helpers put the model into a known state, a
 * test makes its edits, and the getters then show what became of notes, roots, chord lengths and
 * mode. Dragged lengths have to stay matched to their chords, and the timeline generation reveals
 * whether an edit caused a rebuild. Chords are lists of pitch classes from 0 to 11, and a root of
 * -1 means that none is known.
 */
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

    // Takes lengths in beats, one per chord, so call it after setChords and with as many values as
    // there are chords.
    void dragLengths (std::vector<double> lengths)
    {
        setStoredChordLengths (processor, std::move (lengths), true);
    }

    // Stops at the model's chord count, so an empty slot inside the progression shows up as -1
    // while unused slots after it are left out.
    std::vector<int> roots() const
    {
        std::vector<int> result;

        for (int i = 0; i < processor.getModel().getCustomChordCount(); ++i)
            result.push_back (processor.getModel().getCustomChordRoot (i));

        return result;
    }

    TonvaleMistrelMidiFxProcessor processor;
};

// Written in ascending order, as the model stores them, not from the root up: F major is 5, 9, 0
// but stands here as 0, 5, 9. Comparisons with the getters depend on that order.
const std::vector<int> cMajor { 0, 4, 7 };
const std::vector<int> fMajor { 0, 5, 9 };
const std::vector<int> gMajor { 2, 7, 11 };
} // namespace

// A refused edit in custom mode still moves the generation on by exactly one, both at the upper
// limit of eight chords and at zero.
TEST_F (CustomChords, AddAndRemoveAtTheLimitsStillRebuild)
{
    setChords ({ cMajor, fMajor, gMajor, cMajor, fMajor, gMajor, cMajor, fMajor });
    int generation = processor.getModel().getTimelineGeneration();
    EXPECT_FALSE (processor.getModel().addCustomChord());
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 8);
    EXPECT_EQ (processor.getModel().getTimelineGeneration(), generation + 1);

    processor.getModel().clearCustomChords();
    // Read again after the clear, so that only the refused removal is measured.
    generation = processor.getModel().getTimelineGeneration();
    EXPECT_FALSE (processor.getModel().removeLastCustomChord());
    EXPECT_TRUE (processor.getModel().isCustomMode());
    EXPECT_EQ (processor.getModel().getTimelineGeneration(), generation + 1);
}

// Needs a suite name of its own because GoogleTest doesn't let TEST and TEST_F share one. With no
// pattern to fork, both edits are refused without a rebuild or a switch of mode, unlike the
// refusals in custom mode.
TEST (CustomChordsWithoutCatalogue, NothingHappensInPatternModeWithoutASelection)
{
    TonvaleMistrelMidiFxProcessor processor (std::vector<ProgressionPattern> {});
    ASSERT_FALSE (processor.getModel().getSelectedPattern().isValid());
    const int generation = processor.getModel().getTimelineGeneration();
    EXPECT_FALSE (processor.getModel().addCustomChord());
    EXPECT_FALSE (processor.getModel().removeLastCustomChord());
    EXPECT_FALSE (processor.getModel().isCustomMode());
    EXPECT_EQ (processor.getModel().getTimelineGeneration(), generation);
}

TEST_F (CustomChords, AddingInPatternModeForksThePattern)
{
    // The default pattern: three chords, no timing override.
    const auto patternTimeline = processor.getModel().getChordTimelineCopy();
    ASSERT_EQ (patternTimeline.segments.size(), 3u);

    EXPECT_TRUE (processor.getModel().addCustomChord());
    EXPECT_TRUE (processor.getModel().isCustomMode());
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 4);
    // The pattern's three roots are carried over, and the new fourth chord is an empty slot with
    // no root.
    EXPECT_EQ (roots(), (std::vector<int> { 0, 8, 10, -1 }));
    EXPECT_EQ (processor.getModel().getCustomChordNotes (1), (std::vector<int> { 0, 2, 3, 8 }));
    EXPECT_TRUE (processor.getModel().getCustomChordNotes (3).empty());
    EXPECT_EQ (processor.getModel().getCustomChords().rememberedKeyTonic, 0);
    EXPECT_EQ (processor.getModel().getScaleSnapshot().scalePitchClasses, (std::vector<int> { 0, 2, 3, 5, 7, 8, 10 }));
    EXPECT_FALSE (processor.getModel().getCustomChords().timingDragged); // no override: default lengths
    EXPECT_TRUE (processor.getModel().getCustomChords().durationsBeats.empty());
}

TEST_F (CustomChords, AddingAfterADragSplitsTheLastChord)
{
    processor.getModel().movePatternChordBoundary (0, 3.0); // the default pattern now has an override
    EXPECT_TRUE (processor.getModel().addCustomChord());
    EXPECT_TRUE (processor.getModel().getCustomChords().timingDragged);
    // Forking takes the pattern's override along. The last chord's 2 beats become 1 and 1, so the
    // total stays at 8.
    EXPECT_EQ (processor.getModel().getCustomChords().durationsBeats, (std::vector<double> { 3, 3, 1, 1 }));
}

// The old last chord keeps half its length, rounded up to a half beat, and the new one gets the
// rest: 2.5 halves to 1.25, giving 1.5 and 1.0. From 0.5 nothing would be left for the new chord.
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
        // Back to a single chord, since the previous case has added a second one.
        setChords ({ cMajor });
        dragLengths ({ c.last });
        processor.getModel().addCustomChord();
        EXPECT_EQ (processor.getModel().getCustomChords().durationsBeats, c.expected) << c.last;
        EXPECT_EQ (processor.getModel().getCustomChords().timingDragged, ! c.expected.empty()) << c.last;
    }
}

// The removed chord's length goes to the one before it, so 2, 1, 1 becomes 2, 2 and the total is
// kept. Removing the last remaining chord leaves no lengths and clears the dragged flag.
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
        EXPECT_TRUE (processor.getModel().removeLastCustomChord());
        EXPECT_EQ (processor.getModel().getCustomChords().durationsBeats, c.after);
        EXPECT_EQ (processor.getModel().getCustomChords().timingDragged, c.dragged);
        EXPECT_EQ (processor.getModel().getCustomChordCount(), (int) c.before.size() - 1);
    }
}

TEST_F (CustomChords, Rotation)
{
    setChords ({ cMajor, fMajor, gMajor });
    dragLengths ({ 2, 1, 1 });

    // A step of -1 brings the last chord to the front together with its length. The offset wraps
    // into the range of the count: -1 with three chords is stored as 2.
    processor.getModel().rotateCustomChords (-1);
    EXPECT_EQ (processor.getModel().getCustomChordNotes (0), gMajor);
    EXPECT_EQ (processor.getModel().getCustomChordNotes (1), cMajor);
    EXPECT_EQ (processor.getModel().getCustomRotationOffset(), 2);
    EXPECT_EQ (processor.getModel().getCustomChords().durationsBeats, (std::vector<double> { 1, 2, 1 }));

    processor.getModel().rotateCustomChords (1);
    EXPECT_EQ (processor.getModel().getCustomChordNotes (0), cMajor);
    EXPECT_EQ (processor.getModel().getCustomRotationOffset(), 0);

    // Only the range is checked here: a huge step must still end in an offset from 0 to 2.
    processor.getModel().rotateCustomChords (std::numeric_limits<int>::max());
    EXPECT_GE (processor.getModel().getCustomRotationOffset(), 0);
    EXPECT_LT (processor.getModel().getCustomRotationOffset(), 3);

    setChords ({ cMajor });
    const int generation = processor.getModel().getTimelineGeneration();
    // With one chord there is nothing to turn, so no rebuild is expected.
    processor.getModel().rotateCustomChords (1);
    EXPECT_EQ (processor.getModel().getTimelineGeneration(), generation);
}

// Notes and root wrap modulo 12 in both directions. A shift of 14 acts as 2, and -1 takes pitch
// class 0 to 11, which a plain C++ remainder would leave at -1.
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
        ASSERT_EQ (processor.getModel().getCustomChordRoot (0), 0);
        processor.getModel().transposeCustomChords (c.semitones);
        EXPECT_EQ (processor.getModel().getCustomChordNotes (0), c.notes) << c.semitones;
        EXPECT_EQ (processor.getModel().getCustomChordRoot (0), c.root) << c.semitones;
    }
}

TEST_F (CustomChords, SettingNotesBeyondTheCountGrowsTheProgression)
{
    setChords ({ cMajor, fMajor });
    dragLengths ({ 6, 2 });
    // A non-zero offset is planted so that its reset by the next edit can be seen.
    changeCustomChords (processor, [] (SavedCustomChords& custom) { custom.rotationOffset = 1; });

    // Slot 5 stretches the count from 2 to 6, with slots 2 to 4 empty. The notes are sorted and
    // the double 7 dropped. Two lengths can't describe six chords, so they go too.
    processor.getModel().setCustomChordNotes (5, { 4, 0, 7, 7 });
    EXPECT_EQ (processor.getModel().getCustomChordNotes (5), cMajor);
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 6);
    EXPECT_EQ (processor.getModel().countNonEmptyCustomChords(), 3);
    EXPECT_EQ (processor.getModel().getCustomRotationOffset(), 0);
    EXPECT_TRUE (processor.getModel().getCustomChords().durationsBeats.empty());
    EXPECT_FALSE (processor.getModel().getCustomChords().timingDragged);

    // Emptying a slot keeps its place: the count stays and later chords don't move up.
    processor.getModel().setCustomChordNotes (1, {});
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 6);
    EXPECT_EQ (processor.getModel().getCustomChordRoot (1), -1);

    // Slots run from 0 to 7, so 8 is the first one past the end. Writing there is ignored and
    // reading gives an empty list.
    for (int slot : { -1, 8, 1000 })
    {
        processor.getModel().setCustomChordNotes (slot, cMajor);
        EXPECT_TRUE (processor.getModel().getCustomChordNotes (slot).empty());
    }
}

TEST_F (CustomChords, RootFollowsTheNoteJustAdded)
{
    setChords ({ { 4, 9 } }); // two notes: no root can be named
    // Forces an unknown root, so the 9 expected next can only come from the edit.
    changeCustomChords (processor, [] (SavedCustomChords& custom) { custom.roots[0] = -1; });

    processor.getModel().setCustomChordNotes (0, { 1, 4, 9 }); // A major: the added C# is the hint, A wins
    EXPECT_EQ (processor.getModel().getCustomChordRoot (0), 9);

    processor.getModel().setCustomChordNotes (0, { 1, 4 }); // the root is gone
    EXPECT_NE (processor.getModel().getCustomChordRoot (0), 9);
}

TEST_F (CustomChords, ClearForgetsEverything)
{
    // Forking first gives the clear some chords and a remembered key to forget. Afterwards the
    // model stays in custom mode with an empty timeline instead of falling back to the pattern.
    processor.getModel().forkPatternToCustomChords();
    processor.getModel().clearCustomChords();
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 0);
    EXPECT_TRUE (processor.getModel().getCustomChords().rememberedKeyScale.empty());
    EXPECT_EQ (processor.getModel().getCustomChords().rememberedKeyTonic, -1);
    EXPECT_TRUE (processor.getModel().isCustomMode());
    EXPECT_TRUE (processor.getModel().getChordTimelineCopy().segments.empty());
}
