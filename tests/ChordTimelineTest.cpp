/*
 * Checks chord lookup by beat position and the note helpers around it: snap candidates, nearest
 * candidate and chord voicing. The timeline tests cover the short look-ahead, wrapping at the loop
 * length, and what answers when no segment contains the position. The helper tests are tables of
 * inputs and results, working on plain pitch class and note lists without a timeline.
 */
#include "theory/ChordTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Two chords that fill beats 0 to 8 without a gap. The loop length is passed separately so that a
// test can pair the same segments with a zero or negative one.
ChordTimeline twoChordTimeline (double loopLength)
{
    ChordTimeline timeline;
    timeline.segments = { { 0.0, 4.0, { 0, 4, 7 }, 0 }, { 4.0, 8.0, { 5, 9, 0 }, 5 } };
    timeline.loopLengthBeats = loopLength;
    return timeline;
}
} // namespace

TEST (ChordTimeline, SegmentAtLooksAheadAndWraps)
{
    const auto timeline = twoChordTimeline (8.0);

    struct Case
    {
        double beat;
        int expectedIndex;
    };

    // The look-ahead of 0.02 is added before wrapping: -8.0 becomes -7.98 and wraps to 0.02, in
    // the first chord, while 7.97 becomes 7.99 and stays in the second.
    const Case cases[] = {
        { 0.0, 0 },
        { 3.97, 0 },
        { 3.99, 1 }, // 3.99 + 0.02 reaches the next chord
        { 7.97, 1 },
        { 7.99, 0 }, // wraps to 0.01
        { -0.5, 1 }, // wraps to 7.52
        { 16.5, 0 }, // two loops later
        { -8.0, 0 },
        { 1.0e9, 0 }, // far into a long song: 1e9 + 0.02 wraps to 0.02
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (timeline.indexAt (c.beat), c.expectedIndex) << "beat " << c.beat;
        // Comparing addresses shows that segmentAt refers to the element inside the timeline, and
        // that it agrees with indexAt.
        EXPECT_EQ (&timeline.segmentAt (c.beat), &timeline.segments[(size_t) c.expectedIndex]) << "beat " << c.beat;
    }
}

TEST (ChordTimeline, NonPositiveLoopLengthLooksUpPositionZeroOnly)
{
    for (double loop : { 0.0, -4.0 })
    {
        auto timeline = twoChordTimeline (loop);
        // Beat 5.0 lies in the second chord, yet the first answers: without a positive loop length
        // the position asked for plays no part.
        EXPECT_EQ (timeline.indexAt (5.0), 0) << loop;
        EXPECT_EQ (timeline.indexAt (-3.0), 0) << loop;

        // Nothing contains 0: the last segment answers.
        timeline.segments[0].startBeat = 1.0;
        EXPECT_EQ (timeline.indexAt (0.0), 1) << loop;
    }
}

TEST (ChordTimeline, GapsAndPositionsPastTheEndReturnTheLastSegment)
{
    ChordTimeline timeline;
    timeline.segments = { { 0.0, 2.0, { 0 }, 0 }, { 3.0, 4.0, { 2 }, 2 }, { 4.0, 6.0, { 4 }, 4 } };
    timeline.loopLengthBeats = 8.0;

    EXPECT_EQ (timeline.indexAt (2.5), 2); // in the gap: the last one, not the one before it
    // 7.0 plus the look-ahead is 7.02, still below the loop length of 8, so it does not wrap to
    // the first chord.
    EXPECT_EQ (timeline.indexAt (7.0), 2); // past the last end
}

TEST (ChordTimeline, NonFinitePositionsStillAnswerWithASegment)
{
    const auto timeline = twoChordTimeline (8.0);

    for (double beat : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        const int index = timeline.indexAt (beat);
        // No chord is the right one for such a position; what counts is that the index can be used
        // on the two segments.
        EXPECT_TRUE (index == 0 || index == 1);
    }
}

TEST (SnapCandidates, StartAtTheLowestRootNoteAndEndAt119)
{
    struct Case
    {
        std::vector<int> pitchClasses;
        int root;
        std::vector<int> expectedStart;
        std::vector<int> expectedEnd;
    };

    // Candidates lie between 21 and 119. A root moves the start up to its own lowest note in that
    // range: for root 7 that is 31, since 19 is too low, so 24 and 28 are left out. For root 8 the
    // note 20 just misses, giving 32. With -1 the first fitting note starts the list.
    const Case cases[] = {
        { { 0, 4, 7 }, 0, { 24, 28, 31, 36 }, { 103, 108, 112, 115 } },
        { { 0, 4, 7 }, 7, { 31, 36, 40, 43 }, { 103, 108, 112, 115 } },
        { { 8 }, 8, { 32, 44 }, { 104, 116 } }, // G# starts at 32
        { { 9 }, 9, { 21, 33 }, { 105, 117 } }, // A starts at A0 itself
        { { 0, 4, 7 }, -1, { 24, 28, 31 }, { 108, 112, 115 } },
        { { 9, 11 }, -1, { 21, 23, 33 }, { 107, 117, 119 } },
    };

    for (const auto& c : cases)
    {
        const auto candidates = collectSnapCandidates (c.pitchClasses, c.root);
        // std::equal below reads as many candidates as the expected list holds, without checking
        // the end. The start and end lists of each row have the same length, so this guards both
        // comparisons.
        ASSERT_GE (candidates.size(), c.expectedStart.size());
        EXPECT_TRUE (std::equal (c.expectedStart.begin(), c.expectedStart.end(), candidates.begin())) << "root " << c.root;
        // Both sides run backwards, so the last values line up whatever the number of candidates
        // in between.
        EXPECT_TRUE (std::equal (c.expectedEnd.rbegin(), c.expectedEnd.rend(), candidates.rbegin())) << "root " << c.root;
        EXPECT_TRUE (std::is_sorted (candidates.begin(), candidates.end()));
    }
}

TEST (SnapCandidates, EmptySetGivesNothingAndTheFullSetGivesEveryNote)
{
    EXPECT_TRUE (collectSnapCandidates ({}, 0).empty());

    const auto all = collectSnapCandidates ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, -1);
    // 21 to 119 inclusive is 99 notes.
    ASSERT_EQ (all.size(), 99u);
    EXPECT_EQ (all.front(), 21);
    EXPECT_EQ (all.back(), 119);
}

TEST (NearestCandidate, TiesGoToTheLowerNote)
{
    struct Case
    {
        std::vector<int> candidates;
        int note;
        // An index into candidates, not a note. An empty list also gives 0, so a caller has to
        // check for emptiness before using it.
        int expected;
    };

    const Case cases[] = {
        { { 60, 64 }, 62, 0 },
        { { 60, 64 }, 63, 1 },
        { { 60, 64 }, 0, 0 },
        { { 60, 64 }, 127, 1 },
        { {}, 60, 0 },
        { { 24, 28, 31 }, 30, 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findNearestIndex (c.candidates, c.note), c.expected) << "note " << c.note;
}

TEST (ChordVoicing, StacksUpwardRootFirst)
{
    struct Case
    {
        std::vector<int> pitchClasses;
        int root;
        int base;
        std::vector<int> expected;
    };

    // The first note is the lowest one of its pitch class at or above base, and each further note
    // is the next one strictly above its predecessor. For root 7 and base 60 that gives 67, then
    // 72 and 76. With base 61, C cannot be 60 and becomes 72, which is base + 11.
    const Case cases[] = {
        { { 0, 4, 7 }, 7, 60, { 67, 72, 76 } },
        { { 0, 4, 7 }, -1, 60, { 60, 64, 67 } },
        { { 0, 4, 7 }, 2, 60, { 60, 64, 67 } }, // root not in the set
        { { 2 }, 2, 72, { 74 } },
        { { 0, 0 }, -1, 60, { 60, 72 } }, // repeats climb an octave
        { { 7, 11, 2, 5 }, 7, 48, { 55, 59, 62, 65 } },
        { { 4, 0, 7 }, 0, 61, { 72, 76, 79 } }, // first note lies in [base, base + 11]
        { {}, 0, 60, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (buildChordVoicing (c.pitchClasses, c.root, c.base), c.expected) << "root " << c.root << " base " << c.base;
}
