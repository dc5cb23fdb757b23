// The chord map: the octave shift of its voicings, and the pixels it paints for chords, boundaries,
// sounding notes and snapping off.
// Also writes pictures of the map at the editor's size for a person to look at.
#include "editor/Fonts.h"
#include "editor/PianoRollDisplay.h"
#include "editor/Palette.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/ProcessorHarness.h"
#include "theory/ChordMapVoicing.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// The opaque colour of the strip above the grid. Ticks and boundary handles are blended over it,
// and a pixel there with nothing drawn must equal it.
const juce::Colour mapBody { 0xff0f172a };
const juce::Colour gridBackground { 0xff141f38 };
const juce::Colour soundingOrange { 0xfff97316 };

// The tests that use fixed pixel positions rely on this size. The grid starts at x = 43 and is 862
// px wide, so it ends at 905, 7 px short of the right edge.
constexpr int mapWidth = 912;
constexpr int mapHeight = 430;

// Compares red, green and blue separately and ignores alpha. The tolerance absorbs rounding from
// blending, and the expectations don't stop the test, so one run reports each wrong cell with its
// own label.
void expectColourNear (juce::Colour actual, juce::Colour expected, const std::string& where, int tolerance = 3)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << where;
}

// Light pixels (text, lit cells) in an integer rectangle of an image.
int countLightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // Counts rather than compares, because the exact pixels of antialiased text depend on how the
    // font is rendered. The right and bottom edges of the area are exclusive.
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                ++count;

    return count;
}

// Holds a processor driven by the harness and a display that paints it. googletest builds a new
// fixture for each test, so snap modes, chords and clock changes don't carry over from one test to
// the next.
class PianoRoll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display.setSize (mapWidth, mapHeight);
        // The display reads the time from the fixture's counter, so a test moves a fade along by
        // adding to `now` and needs no waiting.
        display.setClock ([this] { return now; });
    }

    // The middle of a note's cell in a column of the displayed timeline.
    juce::Point<int> cellCentre (int column, int note) const
    {
        // Kept in a local because the geometry and the timeline are taken from it by reference and
        // must outlive the statement that fetched them.
        const auto layout = display.getLayout();
        const auto& geometry = layout.getGeometry();
        const auto& timeline = layout.getDisplayedTimeline();
        // The checked access makes a column that doesn't exist fail the test with an exception
        // instead of reading past the end.
        const auto& segment = timeline.segments.at ((size_t) column);
        const float x = geometry.xOfBeat (segment.startBeat, timeline.loopLengthBeats);
        // The last pixel before the next column is left out of the width. The hint test takes off
        // the same pixel when it works out its column.
        const float width = geometry.xOfBeat (segment.endBeat, timeline.loopLengthBeats) - x - 1.0f;
        return geometry.cell (note, x, width).getCentre().toInt();
    }

    juce::Colour pixelOfCell (const juce::Image& image, int column, int note) const
    {
        const auto centre = cellCentre (column, note);
        return image.getPixelAt (centre.x, centre.y);
    }

    // A custom progression of chords with the given lengths in beats.
    void useChordsOfLengths (const std::vector<std::pair<std::vector<int>, int>>& chords, std::vector<double> lengths)
    {
        // The chords go in before their lengths, because the lengths belong to the progression
        // stored at that moment. Each chord is its pitch classes and its root, with an empty list
        // and -1 for an empty chord. The dragged flag is read back and passed on unchanged.
        host.useChords (chords);
        setStoredChordLengths (processor, std::move (lengths), processor.getModel().getCustomChords().timingDragged);
    }

    void makeCurrent (int chord) { host.makeChordCurrent (chord); }

    // A key on a note of the sounding chord sounds that note until it is released.
    void soundNote (int note)
    {
        // The check below looks for the very note that was struck, so callers must pick one that
        // belongs to the current chord.
        host.strike (note);
        EXPECT_TRUE (processor.getSoundingNotes().isSounding (note)) << note;
    }

    void releaseNote (int note)
    {
        host.release (note);
        EXPECT_FALSE (processor.getSoundingNotes().isSounding (note)) << note;
    }

    // The order of these members matters: the reference binds into the harness and the display
    // takes the processor's address, so both must be built after the harness and destroyed before
    // it.
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    PianoRollDisplay display { &processor };
    juce::uint32 now = 1000000; // the map's clock, in milliseconds
};

// Background of a column that is not the current one, and of the current one.
const juce::Colour otherColumn = gridBackground;
// The tint is part of the column's background, so expected colours for cells in the current column
// are blended over this colour and not over the bare grid.
const juce::Colour currentColumn = gridBackground.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 36));
} // namespace

//==============================================================================
TEST (ChordMapVoicing, ShiftsAnOctaveUpOnlyWhenThatIsNearerTheMiddle)
{
    struct Case
    {
        const char* name;
        std::vector<int> voicing;
        std::vector<int> expected;
    };

    // The centre is halfway between the lowest and highest note, and the middle of the map's C3 to
    // B4 (48 to 71) is 59.5. A centre of 53 is 6.5 away and would be 5.5 away after moving to 65,
    // so it moves. A centre of 53.5 is 6 away either way, so it stays. A move that puts the top
    // note above 71 is refused: 60 would become 72.
    const Case cases[] = {
        { "C major from C3, centre 51.5, moves up", { 48, 52, 55 }, { 60, 64, 67 } },
        { "F major from C3, centre 56.5, stays", { 53, 57, 60 }, { 53, 57, 60 } },
        { "one root note moves up", { 48 }, { 60 } },
        { "centre 53.5 is a tie and keeps the lower octave", { 48, 59 }, { 48, 59 } },
        { "centre 53 moves up", { 48, 58 }, { 60, 70 } },
        { "would move up but the top note would pass B4", { 41, 60 }, { 41, 60 } },
        { "top note exactly reaches B4 after the move", { 47, 59 }, { 59, 71 } },
        { "empty", {}, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (shiftVoicingTowardMiddle (c.voicing), c.expected) << c.name;
}

//==============================================================================
TEST_F (PianoRoll, TheHandButtonSitsInTheCornerAfterAPaint)
{
    // The bounds are worked out while painting, so they are empty until a first paint and follow a
    // new size only after another one.
    EXPECT_TRUE (display.getHandButtonBounds().isEmpty()) << "no button before the first paint";
    render (display);
    // A 30 px square, 8 px in from the right and bottom edges: 912 - 38 = 874 and 430 - 38 = 392.
    EXPECT_EQ (display.getHandButtonBounds(), juce::Rectangle<float> (874.0f, 392.0f, 30.0f, 30.0f));

    display.setSize (500, 200);
    render (display);
    EXPECT_EQ (display.getHandButtonBounds(), juce::Rectangle<float> (462.0f, 162.0f, 30.0f, 30.0f)) << "follows the size";
}

TEST_F (PianoRoll, NarrowAndTinySizesPaintWithoutFailing)
{
    // The first three sizes are narrower than the 43 px to the left of the grid, which leaves the
    // grid no room at all. The last leaves it a sliver in a tall window.
    for (const auto& size : { juce::Point<int> (1, 1), juce::Point<int> (14, 12), juce::Point<int> (40, 30), juce::Point<int> (60, 500) })
    {
        display.setSize (size.x, size.y);
        const auto image = render (display);
        // The real check is that painting gets this far; the width only confirms that a picture of
        // the asked size came back.
        EXPECT_EQ (image.getWidth(), size.x);
    }
}

//==============================================================================
TEST_F (PianoRoll, VoicedCellsAreLitStronglyAndTheirOtherOctavesFaintly)
{
    struct Case
    {
        const char* name;
        SnapMode snapMode;
        std::vector<int> chord;
        int root;
        std::vector<int> strong;
        std::vector<int> faint;
    };

    // The faint notes are the same pitch classes elsewhere between 48 and 71. C major is voiced at
    // 60, 64 and 67, which leaves 48, 52 and 55. F major stays at 53, 57 and 60, which leaves the
    // C below at 48 and the F and A above at 65 and 69.
    const Case cases[] = {
        { "C major moves up an octave", SnapMode::chords, { 0, 4, 7 }, 0, { 60, 64, 67 }, { 48, 52, 55 } },
        { "F major stays low", SnapMode::chords, { 0, 5, 9 }, 5, { 53, 57, 60 }, { 48, 65, 69 } },
        { "ROOT shows only the root", SnapMode::root, { 0, 4, 7 }, 0, { 60 }, { 48 } },
    };

    // Two layers: the column's own tint first, then the faint cell over it. Blending the cell
    // straight over the grid background would give a darker expectation.
    const auto faintInCurrent = currentColumn.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 56));

    for (const auto& c : cases)
    {
        processor.getSnapper().setSnapMode (c.snapMode);
        host.useSingleChord (c.chord, c.root);
        const auto image = render (display);

        // Goes through all 24 rows, so a cell lit where it shouldn't be fails as surely as one
        // that is missing.
        for (int note = 48; note <= 71; ++note)
        {
            const auto where = std::string (c.name) + ", note " + std::to_string (note);
            const bool strong = std::find (c.strong.begin(), c.strong.end(), note) != c.strong.end();
            const bool faint = std::find (c.faint.begin(), c.faint.end(), note) != c.faint.end();
            const auto expected = strong ? Palette::accentLight : (faint ? faintInCurrent : currentColumn);
            expectColourNear (pixelOfCell (image, 0, note), expected, where);
        }
    }
}

TEST_F (PianoRoll, OnlyTheCurrentChordsColumnIsHighlighted)
{
    // Both orders are tried below, so each column is seen once as the current one and once as the
    // other.
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 } });

    for (const int current : { 0, 1 })
    {
        makeCurrent (current);
        const auto image = render (display);
        const int other = 1 - current;
        const auto where = "current " + std::to_string (current);

        // C3-voiced C major moved up to C4; F major stays at F3. Both hold C4 (60).
        const int currentVoiced = current == 0 ? 64 : 53;
        // E4 (64) belongs only to C major and F3 (53) only to F major, so a column drawn with the
        // wrong chord can't pass by showing a shared note.
        const int otherVoiced = other == 0 ? 64 : 53;
        expectColourNear (pixelOfCell (image, current, currentVoiced), Palette::accentLight, where);
        // Outside the current column a voiced cell is the accent at partial strength over the
        // plain grid, not the opaque light accent.
        expectColourNear (pixelOfCell (image, other, otherVoiced), otherColumn.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 140)), where);
        // Row 50 is a D, which neither chord contains in any octave, so it shows the bare
        // background of each column.
        expectColourNear (pixelOfCell (image, current, 50), currentColumn, where + ", empty row");
        expectColourNear (pixelOfCell (image, other, 50), otherColumn, where + ", empty row");
    }
}

TEST_F (PianoRoll, FoldedKeyViewIsOneScaleColumnWithoutEdgesOrHandles)
{
    // In this mode the whole loop is one column showing the scale, whatever chords the pattern has
    // underneath.
    processor.getSnapper().setSnapMode (SnapMode::key);
    const auto image = render (display);
    const auto scale = processor.getModel().getScaleSnapshot();

    // The default pattern is in C natural minor: C D Eb F G Ab Bb, voiced from C3 to Bb3 with
    // its centre at 53, so it moves up to C4 - Bb4 and the lower octave shows faintly.
    ASSERT_EQ (scale.keyPitchClass, 0);
    const auto faintInCurrent = currentColumn.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 56));

    // 0.5 and 0.75 of the 8-beat loop are beats 4 and 6, exactly where the pattern's chords
    // change. A column split or an edge line left there would show up at these two points.
    for (const float fraction : { 0.05f, 0.5f, 0.75f, 0.95f })
    {
        const int x = (int) (43.0f + fraction * 862.0f);
        const auto where = "at " + std::to_string (fraction) + " of the loop";
        // Column 0 only supplies the height of the row here; the x comes from the fraction.
        expectColourNear (image.getPixelAt (x, cellCentre (0, 60).y), Palette::accentLight, where + ", C4");
        expectColourNear (image.getPixelAt (x, cellCentre (0, 58).y), faintInCurrent, where + ", Bb3");
        expectColourNear (image.getPixelAt (x, cellCentre (0, 61).y), currentColumn, where + ", C#4 is out of the scale");
    }

    // Where the pattern's boundaries would be: no edge line and no handle.
    for (const float beat : { 4.0f, 6.0f })
    {
        const int x = (int) (43.0f + beat / 8.0f * 862.0f);
        // Row 49 is a C#, outside the scale, so no lit cell can hide an edge line at this spot.
        expectColourNear (image.getPixelAt (x, cellCentre (0, 49).y), currentColumn, "no edge at beat " + std::to_string (beat));
        expectColourNear (image.getPixelAt (x, 13), mapBody, "no handle at beat " + std::to_string (beat));
    }
}

TEST_F (PianoRoll, HoveredOrDraggedBoundaryLightsItsHandleAndEdge)
{
    useChordsOfLengths ({ { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 } }, { 4.0, 4.0 });
    makeCurrent (0);
    // The boundary between two 4-beat chords is halfway along the grid: 43 + 431 = 474.
    const int x = (int) (43.0f + 0.5f * 862.0f);
    const int edgeY = cellCentre (1, 50).y; // a row without cells in either column
    // A handle is drawn even when nothing points at it, at about half strength, so the unlit state
    // has a colour of its own to compare with.
    const auto unlitHandle = mapBody.overlaidWith (Palette::textPrimary.withAlpha ((juce::uint8) 128));

    const juce::Point<float> onBoundary ((float) x, 100.0f);
    const juce::Point<float> onCell (300.0f, 100.0f);

    struct Case
    {
        const char* name;
        std::function<void()> point;
        bool lit;
    };

    // These cases are steps of one gesture and must run in this order, as each starts from the
    // state the one before left behind.
    const Case cases[] = {
        { "the pointer over a cell", [&] { display.mouseMove (mouseAt (display, onCell)); }, false },
        { "hovered", [&] { display.mouseMove (mouseAt (display, onBoundary)); }, true },
        { "held after the pointer left it", [&] {
             // Leaving first clears the hover from the previous step, so the light seen afterwards
             // comes from holding the boundary and not from the pointer having moved over it.
             display.mouseExit (mouseAt (display, onCell));
             display.mouseDown (mouseAt (display, onBoundary));
         },
          true },
        { "released and left", [&] {
             // Both calls are needed to go dark: the release ends the hold, and the exit makes
             // sure no hover remains.
             display.mouseUp (mouseAt (display, onBoundary));
             display.mouseExit (mouseAt (display, onCell));
         },
          false },
    };

    for (const auto& c : cases)
    {
        c.point();
        const auto image = render (display);

        expectColourNear (image.getPixelAt (x, 13), c.lit ? Palette::accentLight : unlitHandle, std::string (c.name) + ", handle");

        if (c.lit)
            expectColourNear (image.getPixelAt (x, edgeY), Palette::accentLight, std::string (c.name) + ", edge");
        else
            EXPECT_LT (image.getPixelAt (x, edgeY).getBrightness(), 0.3f) << c.name << ", edge";
    }
}

TEST_F (PianoRoll, EmptyChordsInvitePlayingNotes)
{
    host.useChords ({});
    auto image = render (display);
    const auto geometry = display.getLayout().getGeometry();
    // The bottom of the C4 row, where the upper octave ends. Higher notes have smaller y values,
    // so everything from C4 up lies above it.
    const int octaveLine = (int) (geometry.rowTop (60) + geometry.rowHeight);
    // This is a height and not a position: areas that start at y = 20 with this height end exactly
    // on the octave line.
    const int upperOctave = octaveLine - 20;

    EXPECT_GT (countLightPixels (image, { 60, 20, 800, upperOctave }), 50) << "the first-chord hint";
    // With no chords at all the single column gets the current column's tint, although no chord
    // was made current, and a further weak accent wash on top.
    expectColourNear (image.getPixelAt (100, 40), currentColumn.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 13)), "empty single column");

    useChordsOfLengths ({ { { 0, 4, 7 }, 0 }, { {}, -1 }, { { 7, 11, 2 }, 7 } }, { 4.0, 4.0, 4.0 });
    makeCurrent (0);
    image = render (display);

    // About 287 px for each of three equal columns. The text area below starts 4 px inside the
    // middle column and stops 4 px before its end, so the neighbours' lit cells aren't counted as
    // text.
    const int columnWidth = (int) (862.0f / 3.0f);
    const juce::Rectangle<int> emptyColumnText (43 + columnWidth + 4, 20, columnWidth - 8, upperOctave);
    EXPECT_GT (countLightPixels (image, emptyColumnText), 30) << "the fill-this-chord hint";
    expectColourNear (image.getPixelAt (43 + columnWidth + columnWidth / 2, 40), otherColumn.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 13)), "empty column");
}

TEST_F (PianoRoll, EmptyChordHintsSitClearOfTheOctaveLineAndWrapInNarrowColumns)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::vector<int>, int>> chords;
        int loopBars;
        size_t emptyColumn;
        const char* hint;
        float fontHeight;
    };

    const std::pair<std::vector<int>, int> cMajor { { 0, 4, 7 }, 0 };
    const std::pair<std::vector<int>, int> empty { {}, -1 };

    // The last case is the tightest: an eighth of the 862 px grid is about 107 px, so the sentence
    // has to wrap to fit.
    const Case cases[] = {
        { "no chords yet: one column over the whole grid", {}, 4, 0, "Click a note to start your first chord", 13.0f },
        { "an empty chord among three", { cMajor, empty, cMajor }, 4, 1, "Click notes to fill this chord", 11.0f },
        { "the narrowest column: 8 chords over 1 bar", { cMajor, cMajor, cMajor, empty, cMajor, cMajor, cMajor, cMajor }, 1, 3, "Click notes to fill this chord", 11.0f },
    };

    for (const auto& c : cases)
    {
        host.useChords (c.chords);
        processor.getModel().setLoopBars (c.loopBars); // the default chord lengths over that loop
        // With no current chord, the picture checked further down has no column tinted as current
        // because of playback.
        ASSERT_EQ (processor.getSnapper().getCurrentSegmentIndex(), -1) << "no block has had a position";

        const auto layout = display.getLayout();
        const auto& geometry = layout.getGeometry();
        const auto& timeline = layout.getDisplayedTimeline();
        // Stops here if there are too few columns, because the index on the next line is
        // unchecked.
        ASSERT_GT (timeline.segments.size(), c.emptyColumn) << c.name;
        const auto& segment = timeline.segments[c.emptyColumn];
        const float x = geometry.xOfBeat (segment.startBeat, timeline.loopLengthBeats);
        const float width = geometry.xOfBeat (segment.endBeat, timeline.loopLengthBeats) - x - 1.0f;
        // Cut to a whole pixel to match the row where the painted line is looked for below.
        const float octaveLineY = (float) (int) (geometry.rowTop (60) + geometry.rowHeight);

        // The last argument chooses the wording: false for an empty progression, which invites a
        // first chord, and true for an empty chord among others.
        auto hint = PianoRollDisplay::layoutEmptyChordHint (geometry, x, width, ! c.chords.empty());
        const auto font = makeFont ("Medium", c.fontHeight);

        // Every letter is there (no ellipsis), inside the column and above the C4 line; each line
        // of words keeps its natural width, so nothing is squeezed sideways.
        juce::String letters;
        // An exact float works as the key because all glyphs of one line share the same baseline
        // value.
        std::map<float, juce::String> lines; // baseline -> text

        for (int i = 0; i < hint.getNumGlyphs(); ++i)
        {
            const auto& glyph = hint.getGlyph (i);
            // Spaces are kept in the line's text because they count towards its natural width, but
            // they are left out of the letters, since wrapping may drop the space at a line break.
            lines[glyph.getBaselineY()] += juce::String::charToString (glyph.getCharacter());

            if (glyph.isWhitespace())
                continue;

            letters += juce::String::charToString (glyph.getCharacter());
            EXPECT_GE (glyph.getLeft(), x + 3.5f) << c.name;
            EXPECT_LE (glyph.getRight(), x + width - 3.5f) << c.name;
            EXPECT_GE (glyph.getBounds().getY(), 20.0f) << c.name;
            EXPECT_LT (glyph.getBounds().getBottom(), octaveLineY) << c.name;
        }

        EXPECT_EQ (letters, juce::String (c.hint).removeCharacters (" ")) << c.name;
        EXPECT_LE (lines.size(), 3u) << c.name;

        for (const auto& [baseline, text] : lines)
        {
            // Starting from impossible extremes lets the first visible glyph set both ends.
            float left = 1.0e9f, right = -1.0e9f;

            for (int i = 0; i < hint.getNumGlyphs(); ++i)
                if (const auto& glyph = hint.getGlyph (i); glyph.getBaselineY() == baseline && ! glyph.isWhitespace())
                {
                    left = juce::jmin (left, glyph.getLeft());
                    right = juce::jmax (right, glyph.getRight());
                }

            // Trimmed because the measured span runs from the first visible glyph to the last.
            // Squeezed text would span less than the font's own width for the same words.
            EXPECT_NEAR (right - left, font.getStringWidthFloat (text.trim()), 0.5f) << c.name << ": '" << text << "'";
        }

        // The painted picture: the hint above the line, and the rows around the line untouched by it.
        const auto image = render (display);
        const auto column = juce::Rectangle<int> ((int) x + 2, 20, (int) width - 4, (int) octaveLineY - 20);
        EXPECT_GT (countLightPixels (image, column), 30) << c.name;

        // Takes the line and three rows on either side of it, and compares each pixel with the
        // first one of its row. A line or tint running right across is uniform and passes; part of
        // a letter reaching into these rows does not.
        for (int y = (int) octaveLineY - 3; y <= (int) octaveLineY + 3; ++y)
        {
            int marked = 0;

            for (int px = column.getX(); px < column.getRight(); ++px)
                if (image.getPixelAt (px, y) != image.getPixelAt (column.getX(), y))
                    ++marked;

            EXPECT_EQ (marked, 0) << c.name << ", row " << y;
        }
    }
}

TEST_F (PianoRoll, SoundingNotesLightOrangeInTheCurrentColumnAndFadeOut)
{
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 } });
    makeCurrent (1);

    // A C in any octave lights the C of the current column (C4 in F major) and nothing else.
    soundNote (36);
    auto image = render (display);
    expectColourNear (pixelOfCell (image, 1, 60), soundingOrange, "sounding C");
    expectColourNear (pixelOfCell (image, 1, 53), Palette::accentLight, "silent F");
    expectColourNear (pixelOfCell (image, 0, 60), otherColumn.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 140)), "C of the other column");
    expectColourNear (pixelOfCell (image, 1, 48), currentColumn.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 56)), "faint C3 is not lit");

    // Released half of the fade time after the paint that last saw it sounding: half orange over the
    // lit cell, fading from when it was last seen.
    releaseNote (36);
    // The fade lasts 480 ms and is counted from the last paint that saw the note sounding, not
    // from the release. At 240 ms half of the orange is left.
    now += 240;
    image = render (display);
    expectColourNear (pixelOfCell (image, 1, 60), Palette::accentLight.interpolatedWith (soundingOrange, 0.5f), "halfway", 4);
    expectColourNear (pixelOfCell (image, 1, 53), Palette::accentLight, "F never sounded");

    // Longer ago than the fade: gone.
    now += 241;
    image = render (display);
    expectColourNear (pixelOfCell (image, 1, 60), Palette::accentLight, "faded out");

    // With no current column nothing is lit, even while a note sounds: a processor that has never had
    // a block with a host position.
    ProcessorHarness unplaced;
    unplaced.useChords ({ { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 } });
    // Must be set before the first block runs, or the processor would get a position and with it a
    // current chord.
    unplaced.playHead.hasInfo = false;
    unplaced.run ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } });
    // These two checks keep the last one meaningful: without a sounding note or with a current
    // column, the plain colour would prove nothing.
    ASSERT_TRUE (unplaced.processor.getSoundingNotes().isSounding (60));
    ASSERT_EQ (unplaced.processor.getSnapper().getCurrentSegmentIndex(), -1);
    PianoRollDisplay unplacedDisplay { &unplaced.processor };
    unplacedDisplay.setSize (mapWidth, mapHeight);
    image = render (unplacedDisplay);
    // The cell's position comes from the fixture's own display. That works because both displays
    // have the same size and show the same two chords.
    expectColourNear (pixelOfCell (image, 1, 60), otherColumn.overlaidWith (Palette::accent.withAlpha ((juce::uint8) 140)), "no current column");
}

TEST_F (PianoRoll, ALoopOfFourBarsIsNumberedAndTickedOnTheBeats)
{
    useChordsOfLengths ({ { { 0, 4, 7 }, 0 } }, { 16.0 });
    // The positions below are worked out for 16 beats, so a loop of another length has to stop the
    // test here.
    ASSERT_DOUBLE_EQ (display.getLayout().getDisplayedTimeline().loopLengthBeats, 16.0);
    const auto image = render (display);
    const auto geometry = display.getLayout().getGeometry();
    const auto beatTick = mapBody.overlaidWith (Palette::textSecondary.withAlpha ((juce::uint8) 89));
    // Half beats have a weaker tick than beats. They are sampled lower down, at y = 17 instead of
    // 14.
    const auto halfBeatTick = mapBody.overlaidWith (Palette::textSecondary.withAlpha ((juce::uint8) 51));

    for (int beat = 1; beat < 16; ++beat)
    {
        const int x = (int) geometry.xOfBeat (beat, 16.0);
        const auto where = "beat " + std::to_string (beat);

        // Beats 4, 8 and 12 start a bar, and there the number stands in place of a tick.
        if (beat % 4 == 0)
            expectColourNear (image.getPixelAt (x, 14), mapBody, where + " starts a bar: no tick");
        else
            expectColourNear (image.getPixelAt (x, 14), beatTick, where);

        expectColourNear (image.getPixelAt ((int) geometry.xOfBeat (beat - 0.5, 16.0), 17), halfBeatTick, "half " + where);
    }

    for (int bar = 0; bar < 4; ++bar)
        EXPECT_GT (countLightPixels (image, { (int) geometry.xOfBeat (4.0 * bar, 16.0) + 2, 6, 12, 14 }), 3) << "bar " << bar + 1;

    // x = 44 lies between the grid's left edge at 43 and the first label at 45, so any light pixel
    // there means a label has started too early.
    EXPECT_EQ (countLightPixels (image, { 44, 6, 1, 14 }), 0) << "labels start 2 px right of the bar";
}

TEST_F (PianoRoll, SnappingOffDimsTheWholeMap)
{
    host.useSingleChord ({ 0, 4, 7 }, 0);
    const auto keyPoint = juce::Point<int> (9, cellCentre (0, 60).y); // left of the key's label

    auto image = render (display);
    expectColourNear (pixelOfCell (image, 0, 60), Palette::accentLight, "lit");
    expectColourNear (image.getPixelAt (keyPoint.x, keyPoint.y), juce::Colour (0xffe8edf5), "white key");

    processor.getSnapper().setBypassed (true);
    image = render (display);
    // Dimming is a layer of the background colour at 60% over the finished picture, keys included.
    // The expected colours are therefore the undimmed ones with that layer on top.
    const auto dim = Palette::background.withAlpha ((juce::uint8) 153);
    expectColourNear (pixelOfCell (image, 0, 60), Palette::accentLight.overlaidWith (dim), "lit, dimmed");
    expectColourNear (image.getPixelAt (keyPoint.x, keyPoint.y), juce::Colour (0xffe8edf5).overlaidWith (dim), "white key, dimmed");
}

TEST_F (PianoRoll, HandButtonShowsWhetherThereIsAnythingToDrag)
{
    const juce::Point<int> rim (874 + 15, 392); // on the circle's stroke, above the hand
    auto image = render (display);
    // Read before the pointer moves, so it is the reference for the hovered picture.
    const auto idle = image.getPixelAt (rim.x, rim.y);

    display.mouseMove (mouseAt (display, { 880.0f, 400.0f }));
    ASSERT_TRUE (display.isHandHovered());
    image = render (display);
    const auto hovered = image.getPixelAt (rim.x, rim.y);
    // Compares the two pictures instead of testing an exact colour, because the stroke's edge is
    // blended with what lies behind it. The red channel separates white from the accent.
    EXPECT_LT (hovered.getRed(), idle.getRed() - 20) << "the hovered rim is drawn in the light accent, not white";

    const juce::Point<int> palm (889, 410);
    EXPECT_GT (image.getPixelAt (palm.x, palm.y).getBrightness(), 0.9f) << "the hand, fully opaque when hovered";
}

//==============================================================================
TEST_F (PianoRoll, SnapshotsForAPersonToLookAt)
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("MISTREL_EDITOR_SNAPSHOT_DIR", {});
    const auto folder = fromEnvironment.isNotEmpty() ? juce::File (fromEnvironment)
                                                     : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("MistrelEditorSnapshots");
    ASSERT_TRUE (folder.createDirectory());

    // The assertions inside return from this lambda only, so a picture that can't be written fails
    // the test but the remaining ones are still attempted.
    const auto save = [&folder] (const juce::Image& image, const juce::String& name) {
        const auto file = folder.getChildFile ("pianoroll-" + name + ".png");
        // juce::FileOutputStream appends to a file that already exists, so without this the new
        // picture would land behind the old one's bytes.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
        std::cout << "[ snapshot ] " << file.getFullPathName() << std::endl;
    };

    makeCurrent (1);
    soundNote (60 + 8); // G# in the second chord
    // Hovers the second boundary, so this picture shows a lit handle and edge together with the
    // sounding note.
    display.mouseMove (mouseAt (display, { display.getLayout().getBoundaryPositions().at (1).x, 100.0f }));
    save (render (display), "default");

    // Released while its chord is still current, before the progression is replaced.
    releaseNote (68);
    now += 1000; // no fading note carried over from the picture before
    display.mouseExit (mouseAt (display, { 300.0f, 100.0f }));
    useChordsOfLengths ({ { { 0, 4, 7 }, 0 }, { {}, -1 }, { { 9, 0, 4 }, 9 }, { { 7, 11, 2 }, 7 } }, { 4.0, 4.0, 4.0, 4.0 });
    makeCurrent (0);
    save (render (display), "custom-empty-chord");

    // The narrowest columns: 8 chords over 1 bar, the fourth one empty.
    const int loopBars = processor.getModel().getSelection().loopBars;
    // The loop length is remembered above and put back before the last picture, because the next
    // two use a loop of one bar.
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 }, { { 7, 11, 2 }, 7 }, { {}, -1 }, { { 9, 0, 4 }, 9 }, { { 2, 5, 9 }, 2 }, { { 4, 7, 11 }, 4 }, { { 0, 4, 7 }, 0 } });
    processor.getModel().setLoopBars (1);
    save (render (display), "custom-eight-chords-one-bar");

    host.useChords ({});
    save (render (display), "custom-no-chords");

    processor.getModel().setLoopBars (loopBars);
    // Goes back to the built-in pattern, so the key picture isn't taken from the empty custom
    // progression left by the one before.
    processor.getModel().setUseCustomProgression (false);
    processor.getSnapper().setSnapMode (SnapMode::key);
    save (render (display), "key");
}
