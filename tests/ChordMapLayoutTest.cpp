// What the chord map shows, without painting it: its geometry, which timeline and boundaries it shows
// in each mode, and which cell, boundary or beat lies under a point.
#include "editor/ChordMapLayout.h"
#include "tests/CustomChordNotes.h"
#include "tests/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using Chords = std::vector<std::pair<std::vector<int>, int>>;

// The margins take 50 px off the width and 26 px off the height, which leaves a grid of 862 by
// 404.
constexpr int mapWidth = 912;
constexpr int mapHeight = 430;

// GoogleTest builds a new fixture for each test, so a snap mode or progression set in one can't
// leak into the next. Tests change the processor first and then ask layout() what the map shows.
class ChordMap : public ::testing::Test
{
protected:
    // Builds a new layout on each call. After changing chords or snap mode, tests call it again
    // instead of relying on an older one.
    ChordMapLayout layout (int width = mapWidth, int height = mapHeight) const { return { processor, width, height }; }

    // A custom progression of chords with the given lengths in beats.
    void useChordsOfLengths (const Chords& chords, std::vector<double> lengths)
    {
        // Chords go in first, then their lengths. Callers give one length per chord, such as {
        // 4.0, 0.5, 3.5 } for three.
        host.useChords (chords);
        setStoredChordLengths (processor, std::move (lengths), true);
    }

    ProcessorHarness host;
    // Refers into host, so host has to be declared above it: members are initialised in order of
    // declaration.
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
};

// The default pattern: C minor add9 {0 2 3 7} root C over beats 0-4, {0 2 3 8} root G# over 4-6 and
// {2 3 5 10} root A# over 6-8. At 912 x 430 the grid runs from x 43 to 905 and y 20 to 424, rows
// 404/24 high, so the boundaries sit at x 474 (beat 4) and 689.5 (beat 6).
} // namespace

//==============================================================================
TEST_F (ChordMap, GeometryAtTheEditorsSize)
{
    // Rows run down from note 71 at the top to 48, 23 rows lower, which makes 24 rows for two
    // octaves. Beat 6 of 8 lies three quarters along the grid: 43 + 0.75 * 862 = 689.5.
    const auto geometry = layout().getGeometry();
    EXPECT_FLOAT_EQ (geometry.rowHeight, 404.0f / 24.0f);
    EXPECT_FLOAT_EQ (geometry.gridWidth, 862.0f);
    EXPECT_FLOAT_EQ (geometry.gridHeight, 404.0f);
    EXPECT_FLOAT_EQ (geometry.rowTop (71), 20.0f);
    EXPECT_FLOAT_EQ (geometry.rowTop (48), 20.0f + 23.0f * 404.0f / 24.0f);
    EXPECT_FLOAT_EQ (geometry.xOfBeat (6.0, 8.0), 43.0f + 0.75f * 862.0f);
}

TEST_F (ChordMap, DefaultPatternShowsTheLiveTimelineWithOneBoundaryPerChordChange)
{
    // The default pattern: three chords of 4, 2 and 2 beats over two bars.
    const auto live = processor.getModel().getChordTimelineCopy();
    // Stops the test if the default pattern has another shape, since the boundary positions below
    // are worked out for it.
    ASSERT_EQ (live.segments.size(), 3u);
    ASSERT_DOUBLE_EQ (live.loopLengthBeats, 8.0);

    const auto map = layout();
    EXPECT_EQ (map.getChordCount(), 3);
    EXPECT_FALSE (map.isKeyCollapsed());
    EXPECT_EQ (map.getDisplayedTimeline().segments, live.segments);
    EXPECT_DOUBLE_EQ (map.getDisplayedTimeline().loopLengthBeats, live.loopLengthBeats);

    // Boundaries lie between chords, so three chords give two, at beats 4 and 6; the start and end
    // of the loop don't count. Each has the index of the chord on its left.
    const auto& boundaries = map.getBoundaryPositions();
    ASSERT_EQ (boundaries.size(), 2u);
    EXPECT_FLOAT_EQ (boundaries[0].x, 43.0f + 0.5f * 862.0f);
    EXPECT_EQ (boundaries[0].boundaryIndex, 0);
    EXPECT_FLOAT_EQ (boundaries[1].x, 43.0f + 0.75f * 862.0f);
    EXPECT_EQ (boundaries[1].boundaryIndex, 1);
}

TEST_F (ChordMap, SnapModesDecideWhetherTheMapFoldsIntoOneScaleColumn)
{
    struct Case
    {
        const char* name;
        SnapMode snapMode;
        bool collapsed;
    };

    const Case cases[] = { { "CHORDS", SnapMode::chords, false }, { "KEY", SnapMode::key, true }, { "ROOT", SnapMode::root, false } };
    // Read before the loop, so that every snap mode is held against the same chords and loop
    // length.
    const auto live = processor.getModel().getChordTimelineCopy();
    const auto scale = processor.getModel().getScaleSnapshot();
    // Folding needs a scale, so without one the KEY row could not collapse and the test would fail
    // for the wrong reason.
    ASSERT_FALSE (scale.scalePitchClasses.empty());

    for (const auto& c : cases)
    {
        processor.getSnapper().setSnapMode (c.snapMode);
        const auto map = layout();
        EXPECT_EQ (map.isKeyCollapsed(), c.collapsed) << c.name;
        const auto& shown = map.getDisplayedTimeline();
        EXPECT_DOUBLE_EQ (shown.loopLengthBeats, live.loopLengthBeats) << c.name;

        if (c.collapsed)
        {
            // The folded view is a single segment over the whole loop, with the scale's tones and
            // the key as its root. A single column leaves no boundary to drag.
            const ChordSegment scaleColumn { 0.0, live.loopLengthBeats, scale.scalePitchClasses, scale.keyPitchClass };
            EXPECT_EQ (shown.segments, std::vector<ChordSegment> { scaleColumn }) << c.name;
            EXPECT_TRUE (map.getBoundaryPositions().empty()) << c.name;
        }
        else
        {
            EXPECT_EQ (shown.segments, live.segments) << c.name;
            EXPECT_EQ (map.getBoundaryPositions().size(), 2u) << c.name;
        }

        EXPECT_EQ (map.getChordCount(), 3) << c.name << ": the count is the pattern's, folded or not";
    }
}

TEST_F (ChordMap, CustomProgressionsInKeyModeFoldOnlyWithAScaleAndTwoChords)
{
    struct Case
    {
        const char* name;
        Chords chords;
        std::vector<int> scale;
        bool collapsed;
    };

    const std::vector<int> cMajor { 0, 2, 4, 5, 7, 9, 11 };
    // Folding takes both a scale and a second chord. Each row that stays unfolded lacks just one
    // of them, so a failure tells which condition broke.
    const Case cases[] = {
        { "two chords with a remembered key", { { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } }, cMajor, true },
        { "two chords without a key", { { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } }, {}, false },
        { "one chord with a key", { { { 0, 4, 7 }, 0 } }, cMajor, false },
    };

    processor.getSnapper().setSnapMode (SnapMode::key);

    for (const auto& c : cases)
    {
        // The key is 0 when the row has a scale and -1, for none, when it doesn't.
        host.useChords (c.chords, c.scale, c.scale.empty() ? -1 : 0);
        const auto map = layout();
        EXPECT_EQ (map.isKeyCollapsed(), c.collapsed) << c.name;
        EXPECT_EQ (map.getChordCount(), (int) c.chords.size()) << c.name;
        EXPECT_EQ (map.getDisplayedTimeline().segments.size(), c.collapsed ? 1u : c.chords.size()) << c.name;
        // Unfolded, n chords have n - 1 boundaries. size() is unsigned, so the subtraction relies
        // on every row having at least one chord.
        EXPECT_EQ (map.getBoundaryPositions().size(), c.collapsed ? 0u : c.chords.size() - 1) << c.name;
    }
}

TEST_F (ChordMap, CustomModeShowsTheCustomChordsOrOneEmptyChord)
{
    host.useChords ({});
    auto map = layout();
    EXPECT_EQ (map.getChordCount(), 0);
    ASSERT_EQ (map.getDisplayedTimeline().segments.size(), 1u) << "one empty chord to click notes into";
    // Asks the model how long a lone custom chord is, so the test holds whatever that default may
    // be.
    const double length = processor.getModel().getCustomChordDurations (1).front();
    // The placeholder has no tones and root -1, and it isn't counted: the chord count is 0
    // although one segment is shown.
    EXPECT_EQ (map.getDisplayedTimeline().segments[0], (ChordSegment { 0.0, length, {}, -1 }));
    EXPECT_DOUBLE_EQ (map.getDisplayedTimeline().loopLengthBeats, length);
    EXPECT_TRUE (map.getBoundaryPositions().empty());

    useChordsOfLengths ({ { { 0, 4, 7 }, 0 }, { {}, -1 }, { { 7, 11, 2 }, 7 } }, { 2.0, 4.0, 2.0 });
    map = layout();
    EXPECT_EQ (map.getChordCount(), 3);
    ASSERT_EQ (map.getDisplayedTimeline().segments.size(), 3u);
    // An empty chord in the middle keeps its column and its 4 beats, so the boundaries below fall
    // at beats 2 and 6 of 8, x 258.5 and 689.5.
    EXPECT_TRUE (map.getDisplayedTimeline().segments[1].pitchClasses.empty());

    const auto& boundaries = map.getBoundaryPositions();
    ASSERT_EQ (boundaries.size(), 2u);
    EXPECT_FLOAT_EQ (boundaries[0].x, 43.0f + 0.25f * 862.0f);
    EXPECT_FLOAT_EQ (boundaries[1].x, 43.0f + 0.75f * 862.0f);
}

TEST (ChordMapWithoutCatalogue, PatternModeWithoutASelectionShowsTheCustomChordsWithoutBoundaries)
{
    // Uses its own host with an empty catalogue, because the one in the ChordMap fixture starts
    // with a default pattern selected.
    ProcessorHarness host { std::vector<ProgressionPattern> {} };
    // Makes a new layout per call, so each check sees the processor as it stands at that moment.
    const auto layoutNow = [&host] { return ChordMapLayout (host.processor, mapWidth, mapHeight); };
    ASSERT_FALSE (host.processor.getModel().getSelectedPattern().isValid());
    EXPECT_EQ (layoutNow().getChordCount(), 0);
    EXPECT_TRUE (layoutNow().getBoundaryPositions().empty());

    host.processor.getModel().selectPattern (0, 0, 4);
    EXPECT_EQ (layoutNow().getChordCount(), 0) << "an index past the catalogue";

    setCustomChordsWithRoots (host.processor, { { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } });
    // The custom chords are stored while custom mode stays off, which is the case under test: both
    // appear as segments, but without the boundary that two chords would have in custom mode.
    ASSERT_FALSE (host.processor.getModel().isCustomMode());
    EXPECT_EQ (layoutNow().getDisplayedTimeline().segments.size(), 2u);
    EXPECT_TRUE (layoutNow().getBoundaryPositions().empty()) << "no chord count to drag boundaries of";
}

//==============================================================================
TEST_F (ChordMap, CellUnderAPosition)
{
    const float row = 404.0f / 24.0f;

    struct Case
    {
        const char* what;
        juce::Point<float> position;
        ChordMapLayout::Cell expected;
    };

    // Rows count down from note 71, and the pitch class is the note modulo 12: 10.5 rows down is
    // row 10, note 61, pitch class 1. The left and right edges are inside the grid; x 905 is beat
    // 8, the loop's end, and goes to the last chord. A default Cell means no hit.
    const Case cases[] = {
        { "top-left corner of the grid: B4 of the first chord", { 43.0f, 20.0f }, { 0, 11 } },
        { "second row: A#", { 100.0f, 20.0f + 1.5f * row }, { 0, 10 } },
        { "bottom row: C3", { 100.0f, 423.9f }, { 0, 0 } },
        { "C#4 row", { 100.0f, 20.0f + 10.5f * row }, { 0, 1 } },
        { "just left of a chord start", { 473.9f, 20.0f }, { 0, 11 } },
        { "a chord's start belongs to it", { 474.0f, 20.0f }, { 1, 11 } },
        { "the grid's right edge is the last chord", { 905.0f, 20.0f }, { 2, 11 } },
        { "the key strip", { 42.9f, 100.0f }, {} },
        { "right of the grid", { 905.1f, 100.0f }, {} },
        { "above the grid", { 100.0f, 19.9f }, {} },
        { "below the grid", { 100.0f, 424.1f }, {} },
    };

    const auto map = layout();

    for (const auto& c : cases)
    {
        const auto cell = map.getCellAt (c.position);
        EXPECT_EQ (cell.chordIndex, c.expected.chordIndex) << c.what;
        EXPECT_EQ (cell.pitchClass, c.expected.pitchClass) << c.what;
    }

    processor.getSnapper().setSnapMode (SnapMode::key);
    ASSERT_TRUE (layout().isKeyCollapsed());
    EXPECT_EQ (layout().getCellAt ({ 100.0f, 100.0f }), ChordMapLayout::Cell()) << "the folded KEY view";

    processor.getSnapper().setSnapMode (SnapMode::chords);
    // The side margins use up all 50 px, so the grid is 0 px wide and a position can't be turned
    // into a beat by dividing by its width.
    EXPECT_EQ (layout (50, 430).getCellAt ({ 43.0f, 100.0f }), ChordMapLayout::Cell()) << "a grid with no width";
}

TEST_F (ChordMap, BoundaryWithinGrabDistanceOfAnX)
{
    struct Case
    {
        float x;
        int boundary;
    };

    const auto map = layout();

    // The grab distance is 5 px to either side, inclusive: 469 and 479 reach the boundary at 474,
    // while 468.9 and 479.1 miss. The grid's edges at 43 and 905 can't be grabbed.
    for (const auto& c : { Case { 474.0f, 0 }, Case { 469.0f, 0 }, Case { 479.0f, 0 }, Case { 468.9f, -1 }, Case { 479.1f, -1 },
                           Case { 689.5f, 1 }, Case { 694.5f, 1 }, Case { 300.0f, -1 }, Case { 43.0f, -1 }, Case { 905.0f, -1 } })
        EXPECT_EQ (map.getBoundaryUnder (c.x), c.boundary) << c.x;

    processor.getSnapper().setSnapMode (SnapMode::key);
    EXPECT_EQ (layout().getBoundaryUnder (474.0f), -1) << "the folded KEY view";
}

TEST_F (ChordMap, TheFirstOfTwoNearbyBoundariesWins)
{
    // On a 100 px map a half-beat chord is 3 px wide: boundaries at x 68 and 71.1.
    useChordsOfLengths ({ { { 0 }, 0 }, { { 2 }, 2 }, { { 4 }, 4 } }, { 4.0, 0.5, 3.5 });
    // x 72 is 4 px from the first boundary and less than 1 px from the second. Both are within the
    // 5 px reach, so order decides, not distance.
    EXPECT_EQ (layout (100, 430).getBoundaryUnder (72.0f), 0);
}

TEST_F (ChordMap, BeatUnderAnX)
{
    struct Case
    {
        float x;
        double beat;
    };

    const auto map = layout();

    // x 258.5 is 215.5 px into the grid, a quarter of 862, which makes beat 2 of 8. Positions
    // outside are held to the ends of the loop: x 0 gives beat 0 and x 2000 gives beat 8.
    for (const auto& c : { Case { 43.0f, 0.0 }, Case { 474.0f, 4.0 }, Case { 258.5f, 2.0 }, Case { 0.0f, 0.0 }, Case { 2000.0f, 8.0 } })
        EXPECT_NEAR (map.xToBeat (c.x), c.beat, 1e-6) << c.x;

    EXPECT_EQ (layout (50, 430).xToBeat (60.0f), 0.0) << "a grid with no width";
}

TEST_F (ChordMap, ShownNoteOfAPitchClassInAColumn)
{
    struct Case
    {
        const char* what;
        int chord;
        int pitchClass;
        int note;
    };

    // C major voiced up to 60 64 67; F major stays at 53 57 60.
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 } });

    // A tone of the chord is shown where its voicing puts it. Otherwise the note is 48 plus the
    // pitch class, so 2 gives 50. A column index that is negative or too high gives the same
    // fallback: 48 + 7 = 55 and 48 + 11 = 59.
    const Case cases[] = {
        { "a chord note where the column draws it", 0, 4, 64 },
        { "the root moved up", 0, 0, 60 },
        { "a chord that stays low", 1, 5, 53 },
        { "a note the chord lacks: from C3", 1, 2, 50 },
        { "no such column", 5, 7, 55 },
        { "a negative index", -1, 11, 59 },
    };

    const auto map = layout();

    for (const auto& c : cases)
        EXPECT_EQ (map.getShownNote (c.chord, c.pitchClass), c.note) << c.what;
}
